#!/usr/bin/env bash
# Times moving a flat folder of files from tmpfs (/dev/shm) into a folder on the
# checkout's disk: one MovePass (bench/move_bench.cpp) beside `mv -n` followed by
# `sync -f` of the destination's file system, and plain `mv`, in rounds whose order
# rotates. Every round starts from a fresh source and an empty, written-out
# destination, and checks every file that arrived. Prints each round, the medians
# and the ratios to mv -n + sync.
#   bench/move.sh [rounds] [files] [bytes per file]   (5 100000 4096; 5 1000 1048576 for large files)
#   BUILD=<folder> the build folder (build-bench), DEST=<folder> the destination (bench/out/move),
#   SRC=<folder on tmpfs> the source (/dev/shm/fylora-move-bench), PIN="taskset -c 0,1" to pin every contender
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
files=${2:-100000}
size=${3:-4096}
build=${BUILD:-build-bench}
dest=${DEST:-bench/out/move}
src=${SRC:-/dev/shm/fylora-move-bench}
pin=${PIN:-}

# The build is quiet unless it fails.
log=$( { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF &&
         cmake --build "$build" --target move_bench; } 2>&1) || { echo "$log" >&2; exit 1; }
driver=$build/bench/move_bench

fresh() {
    rm -rf "$src" "$dest"
    mkdir -p "$src" "$dest"
    "$driver" --make="$src" --files="$files" --size="$size"
    sync -f "$dest"
}

run() {
    case $1 in
        fylora) $pin "$driver" --move="$src" --to="$dest" >/dev/null ;;
        mv-n+sync) find "$src" -mindepth 1 -maxdepth 1 -print0 | $pin xargs -0 mv -n -t "$dest" && $pin sync -f "$dest" ;;
        mv) find "$src" -mindepth 1 -maxdepth 1 -print0 | $pin xargs -0 mv -t "$dest" ;;
    esac
}

contenders=(fylora mv-n+sync mv)
declare -A times
echo "$files files of $size bytes, $src -> $dest, $rounds rounds, $(nproc) cores${pin:+, run under $pin}"
for ((r = 0; r < rounds; r++)); do
    line="round $((r + 1)):"
    for ((c = 0; c < ${#contenders[@]}; c++)); do
        who=${contenders[$(((c + r) % ${#contenders[@]}))]}
        fresh
        start=$(date +%s%N)
        run "$who"
        end=$(date +%s%N)
        "$driver" --check="$dest" --files="$files" --size="$size" || { echo "$who lost or damaged files" >&2; exit 1; }
        [ -z "$(ls -A "$src")" ] || { echo "$who left files at the source" >&2; exit 1; }
        ms=$(((end - start) / 1000000))
        times[$who]="${times[$who]:-} $ms"
        line="$line $who ${ms} ms;"
    done
    echo "$line"
done
rm -rf "$src" "$dest"

base=$(echo "${times[mv-n+sync]}" | median)
for who in "${contenders[@]}"; do
    m=$(echo "${times[$who]}" | median)
    awk -v w="$who" -v m="$m" -v b="$base" -v n="$files" \
        'BEGIN { printf "%-10s median %8.1f ms  %6.1f us/file  %.2fx of mv -n + sync\n", w, m, m * 1000 / n, m / b }'
done
