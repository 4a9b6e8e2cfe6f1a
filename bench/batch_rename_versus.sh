#!/usr/bin/env bash
# Sets the batch rename of this checkout beside the one built from an earlier commit:
# both run bench/batch_rename_bench (the real dialog's 変換 putting P_ before every
# name of a fresh tree), one round each in turn, the order alternating from round to
# round; prints each round, the medians and the median of the per-round ratios (this
# checkout over the earlier one) with its range.
#   bench/batch_rename_versus.sh <earlier commit> [rounds] [files]   (5 100000)
#   BUILD=<folder> this checkout's build folder (build-bench-ui), WORK=<folder> where the trees are made
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
base=${1:?usage: bench/batch_rename_versus.sh <earlier commit> [rounds] [files]}
rounds=${2:-5}
files=${3:-100000}
build=${BUILD:-build-bench-ui}
work=${WORK:-bench/out/rename}
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF)

command -v rename >/dev/null || { echo "needs Debian's rename command: apt-get install -y rename" >&2; exit 1; }
log=$( { cmake -S . -B "$build" "${options[@]}" && cmake --build "$build" --target batch_rename_bench; } 2>&1) ||
    { echo "$log" >&2; exit 1; }
earlier=bench/out/earlier-$(git rev-parse --short "$base")
if [ ! -x "$earlier/build/bench/batch_rename_bench" ]; then
    rm -rf "$earlier"
    mkdir -p "$earlier"
    git archive "$base" | tar -x -C "$earlier"
    log=$( { cmake -S "$earlier" -B "$earlier/build" "${options[@]}" &&
             cmake --build "$earlier/build" --target batch_rename_bench; } 2>&1) || { echo "$log" >&2; exit 1; }
fi

declare -A binaries=([this]=$build/bench/batch_rename_bench [earlier]=$earlier/build/bench/batch_rename_bench)
sides=(this earlier)
declare -A times
ratios=""
echo "$files files, $rounds rounds, $(nproc) cores; earlier: $(git rev-parse --short "$base")"
for ((r = 0; r < rounds; r++)); do
    declare -A round=()
    for ((s = 0; s < 2; s++)); do
        side=${sides[$(((s + r) % 2))]}
        ms=$("${binaries[$side]}" --files="$files" --rounds=1 --work="$work" |
             awk '/^round 1 +Fylora batch rename/ { print $(NF - 1) }')
        round[$side]=$ms
        times[$side]="${times[$side]:-} $ms"
    done
    ratios="$ratios $(awk -v a="${round[this]}" -v b="${round[earlier]}" 'BEGIN { printf "%.3f", a / b }')"
    echo "round $((r + 1)): this ${round[this]} ms, earlier ${round[earlier]} ms"
done
for side in "${sides[@]}"; do
    echo "$side: median $(echo "${times[$side]}" | median) ms"
done
sorted=$(echo "$ratios" | tr ' ' '\n' | grep . | sort -n)
echo "this / earlier per round: median $(echo "$ratios" | median)x, range $(echo "$sorted" | head -1)x to $(echo "$sorted" | tail -1)x"
