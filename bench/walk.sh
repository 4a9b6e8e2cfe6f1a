#!/usr/bin/env bash
# Times the Venloc folder walk beside find (and fd, where it is installed) on one warm
# tree, in rotating rounds, and prints the medians, the ratios to find within each
# round (their median and range) and the memory use.
#   bench/walk.sh [rounds]          BUILD=<folder> picks the build folder (build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-11}
build=${BUILD:-build-bench}
tree=bench/out/walk-tree

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_UI=OFF -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target venloc_walk >/dev/null
driver=$build/bench/venloc_walk

# 40 folders holding 49 subfolders each make 2,000 folders; each holds 50 .jpg and
# 50 .txt files, 200,000 files in all. The tree is made once and kept.
make_walk_tree "$tree" g s f f f

declare -A commands=(
    [find]="find $tree -name *.jpg"
    [venloc]="$driver $tree jpg"
)
order=(find venloc)
if command -v fdfind >/dev/null; then
    commands[fd]="fdfind -j1 -s -u -g *.jpg $tree"
    order+=(fd)
fi

time_rounds "$rounds"

declare -A med
for name in "${order[@]}"; do med[$name]=$(median <<<"${samples[$name]}"); done

echo "tree: $(find $tree -type d | tail -n +2 | wc -l) folders, $(find $tree -type f | wc -l) files; $rounds rotated rounds, medians of wall time"
for name in "${order[@]}"; do
    peak=$(/usr/bin/time -f %M ${commands[$name]} 2>&1 >/dev/null | tail -1)
    printf '  %-7s %8.1f ms  %-26s peak RSS %6d KiB   %s\n' "$name" \
        "$(awk "BEGIN { print ${med[$name]} / 1000 }")" "$(round_ratios "$name" find) find" "$peak" "${commands[$name]}"
done
echo "venloc: $($driver $tree jpg)"
