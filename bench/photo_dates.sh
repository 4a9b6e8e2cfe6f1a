#!/usr/bin/env bash
# Sets the program's reading of dates taken beside exiftool, and the refill with the
# date-taken prefix beside the refill without it, each pair side by side in every
# round, the order of the two turned round from round to round, caches warm.
#   bench/photo_dates.sh [rounds]   FILES=<photos for exiftool> (10000)
#                                   ROWS=<photos for the refill> (100000)
#                                   WORK=<folder> keeps the trees there (bench/out)
#                                   BUILD=<folder> picks the build folder (build-bench-ui)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
files=${FILES:-10000}
rows=${ROWS:-100000}
build=${BUILD:-build-bench-ui}
work=${WORK:-bench/out}

# Debian's exiftool is the reference; install it where it is missing.
if ! command -v exiftool >/dev/null; then
    sudo=$([ "$(id -u)" -eq 0 ] || echo sudo)
    $sudo apt-get install -y libimage-exiftool-perl >/dev/null
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target photo_tree photo_dates_driver chain_driver >/dev/null
driver=$build/bench/photo_dates_driver

# The trees of photos are made once and kept.
make_photo_tree() {
    local tree=$work/photos-$1
    if [ ! -e "$tree.done" ]; then
        echo "making $tree ..." >&2
        rm -rf "$tree"
        mkdir -p "$work"
        "$build/bench/photo_tree" "$tree" "$1"
        touch "$tree.done"
    fi
    echo "$tree"
}
small=$(make_photo_tree "$files")
large=$(make_photo_tree "$rows")

# "path<TAB>date" per file with a DateTimeOriginal, sorted, from exiftool's output.
exiftool_dates() {
    exiftool -r -DateTimeOriginal "$1" | awk '
        /^======== / { file = substr($0, 10) }
        /^Date\/Time Original/ { sub(/^[^:]*: /, ""); print file "\t" $0 }' | LC_ALL=C sort
}
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
now_us() { echo $(($(date +%s%N) / 1000)); }
# median (min to max) of ratios, one per line
ratio_summary() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2fx (%.2fx to %.2fx)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds"

# Both read the same files and must find the same dates: this run also warms the caches.
ours=$(mktemp) theirs=$(mktemp)
trap 'rm -f "$ours" "$theirs"' EXIT
"$driver" "$small" 2>/dev/null | LC_ALL=C sort >"$ours"
exiftool_dates "$small" >"$theirs"
if ! cmp -s "$ours" "$theirs"; then
    echo "the dates differ from exiftool's:" >&2
    diff "$ours" "$theirs" | head >&2
    exit 1
fi
echo "$files photos: the same $(wc -l <"$ours") dates as exiftool's"

ratios=() fylora=() exif=()
for ((round = 0; round < rounds; round++)); do
    for side in $( ((round % 2)) && echo "exiftool fylora" || echo "fylora exiftool"); do
        start=$(now_us)
        if [ "$side" = fylora ]; then
            "$driver" "$small" >/dev/null 2>&1
            fylora+=($(($(now_us) - start)))
        else
            exiftool -r -DateTimeOriginal "$small" >/dev/null
            exif+=($(($(now_us) - start)))
        fi
    done
    ratios+=("$(awk -v a="${exif[round]}" -v b="${fylora[round]}" 'BEGIN { print a / b }')")
done
echo "reading the dates of $files JPEGs (wall time of the process, start-up included):"
echo "  fylora   $(ms "$(printf '%s\n' "${fylora[@]}" | median)") ms"
echo "  exiftool $(ms "$(printf '%s\n' "${exif[@]}" | median)") ms"
echo "  exiftool / fylora per round: $(printf '%s\n' "${ratios[@]}" | ratio_summary)"

field() { tr ' ' '\n' | awk -F= -v key="$1" '$1 == key { print $2 }'; }
"$build/bench/chain_driver" "$large" jpg date >/dev/null 2>&1 # warm the caches
ratios=() plain=() dated=()
for ((round = 0; round < rounds; round++)); do
    for side in $( ((round % 2)) && echo "date plain" || echo "plain date"); do
        mode=$([ "$side" = date ] && echo date || true)
        chain=$("$build/bench/chain_driver" "$large" jpg $mode 2>/dev/null | field chain_ms)
        if [ "$side" = date ]; then dated+=("$chain"); else plain+=("$chain"); fi
    done
    ratios+=("$(awk -v a="${dated[round]}" -v b="${plain[round]}" 'BEGIN { print a / b }')")
done
echo "refill of $rows photos to a filled converted list (inside the process):"
echo "  subfolder prefix  $(printf '%s\n' "${plain[@]}" | median) ms"
echo "  date-taken prefix $(printf '%s\n' "${dated[@]}" | median) ms"
echo "  date / subfolder per round: $(printf '%s\n' "${ratios[@]}" | ratio_summary)"
