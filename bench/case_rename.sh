#!/usr/bin/env bash
# Times a pass of case-only renames (IMG_00001.JPG to img_00001.jpg, the commonest
# rename of camera files) on an exFAT disk through its FUSE driver: the 変換 of the
# real dialog (bench/case_rename_driver.cpp, its whole process timed, start-up
# included) beside a loop of plain `mv` doing the same renames, one process per file,
# as a user's shell loop does. The disk is an image on a loop device, formatted by
# mkfs.exfat and mounted by exfat-fuse; every contender starts from a fresh folder
# written out to it, and every round checks that each file ends under exactly its new
# spelling with its own content. The order of the two alternates from round to round;
# prints each round, the medians and the median of the per-round ratios with its range.
#   bench/case_rename.sh [rounds] [files]   (5 10000)   needs root (loop device and mount)
#   BUILD=<folder> the build folder (build-bench-ui), WORK=<folder> where the image goes (bench/out/exfat)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
files=${2:-10000}
build=${BUILD:-build-bench-ui}
work=${WORK:-bench/out/exfat}

[ "$(id -u)" = 0 ] || { echo "needs root for the loop device and the mount" >&2; exit 1; }
command -v mount.exfat-fuse >/dev/null && command -v mkfs.exfat >/dev/null ||
    { echo "needs exfat-fuse and exfatprogs: scripts/install-deps.sh" >&2; exit 1; }
# The build is quiet unless it fails.
log=$( { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF &&
         cmake --build "$build" --target case_rename_driver; } 2>&1) || { echo "$log" >&2; exit 1; }
driver=$build/bench/case_rename_driver

mkdir -p "$work/disk"
image=$work/disk.img
rm -f "$image"
truncate -s 256M "$image"
device=$(losetup -f --show "$image")
cleanup() {
    umount "$work/disk" 2>/dev/null || umount -l "$work/disk" 2>/dev/null || true
    losetup -d "$device" 2>/dev/null || true
    rm -f "$image"
}
trap cleanup EXIT
mkfs.exfat "$device" >/dev/null
mount.exfat-fuse "$device" "$work/disk" >/dev/null 2>&1
tree=$work/disk/DCIM

fresh() {
    rm -rf "$tree"
    mkdir "$tree"
    "$driver" --make="$tree" --files="$files"
    sync -f "$tree"
}

run() {
    case $1 in
        fylora) "$driver" --rename="$tree" --files="$files" >"$work/click-ms" 2> >(tail -1 >"$work/summary") ;;
        mv) (cd "$tree" && for name in *; do mv -- "$name" "${name,,}"; done) ;;
    esac
}

contenders=(fylora mv)
declare -A times
clicks=""
ratios=""
echo "$files case-only renames on exFAT (exfat-fuse, loop device), $rounds rounds, $(nproc) cores"
for ((r = 0; r < rounds; r++)); do
    line="round $((r + 1)):"
    declare -A round=()
    for ((c = 0; c < ${#contenders[@]}; c++)); do
        who=${contenders[$(((c + r) % ${#contenders[@]}))]}
        fresh
        start=$(date +%s%N)
        run "$who"
        end=$(date +%s%N)
        "$driver" --check="$tree" --files="$files" || { echo "$who lost a file or left a spelling" >&2; exit 1; }
        ms=$(((end - start) / 1000000))
        times[$who]="${times[$who]:-} $ms"
        round[$who]=$ms
        line="$line $who ${ms} ms;"
        [ "$who" = fylora ] && clicks="$clicks $(cat "$work/click-ms")" && line="$line (click $(cat "$work/click-ms") ms, $(cat "$work/summary"))"
    done
    ratios="$ratios $(awk -v f="${round[fylora]}" -v m="${round[mv]}" 'BEGIN { printf "%.3f", f / m }')"
    echo "$line"
done

for who in "${contenders[@]}"; do
    m=$(echo "${times[$who]}" | median)
    awk -v w="$who" -v m="$m" -v n="$files" 'BEGIN { printf "%-7s median %8.1f ms  %7.1f us/file\n", w, m, m * 1000 / n }'
done
echo "fylora's click on 変換 alone: median $(echo "$clicks" | median) ms"
sorted=$(echo "$ratios" | tr ' ' '\n' | grep . | sort -n)
echo "fylora / mv per round: median $(echo "$ratios" | median)x, range $(echo "$sorted" | head -1)x to $(echo "$sorted" | tail -1)x"
