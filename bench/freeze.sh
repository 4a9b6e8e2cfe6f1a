#!/usr/bin/env bash
# Measures the longest single event dispatch of each interaction with the real main
# dialog (offscreen, the product's 200 ms delay) over a filled list of 100,000 and
# 1,000,000 rows, on every core and pinned to two, and prints the medians of the
# rounds beside the targets, and the memory each row costs.
#   bench/freeze.sh [rounds]    BUILD=<folder> picks the build folder (build-bench-ui)
#   CORES="all 0,1" picks the core sets (taskset -c); SIZES="100000" the lists
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-3}
build=${BUILD:-build-bench-ui}
read -r -a sizes <<<"${SIZES:-100000 1000000}"
read -r -a cores <<<"${CORES:-all 0,1}"
extensions="jpg jpeg JPG mp4 pdf"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target freeze_driver name_engine_bench >/dev/null
for rows in "${sizes[@]}"; do make_name_tree "$build/bench/name_engine_bench" "$rows"; done

# The budget of an interaction: a refill may take 300 ms, every other one 100 ms.
target() { case $1 in first_fill | refresh | key_extensions* | tick_no_subdirs*) echo 300 ;; *) echo 100 ;; esac; }

for set in "${cores[@]}"; do
    pin=()
    [ "$set" != all ] && pin=(taskset -c "$set")
    for rows in "${sizes[@]}"; do
        samples=$(mktemp)
        for ((round = 0; round < rounds; round++)); do
            "${pin[@]}" "$build/bench/freeze_driver" "bench/out/names-$rows" "$extensions" 2>/dev/null >>"$samples"
        done
        echo "$rows rows, cores: $set, medians of $rounds rounds (longest dispatch; time to the last status line)"
        for key in first_fill_bytes_per_row refill_bytes_per_row; do
            printf '  %-26s %8.1f\n' "$key" "$(grep -o "$key=[0-9.]*" "$samples" | cut -d= -f2 | median)"
        done
        for name in $(grep -o 'interaction=[a-z_]*' "$samples" | cut -d= -f2 | awk '!seen[$0]++'); do
            freeze=$(grep "interaction=$name " "$samples" | grep -o 'freeze_ms=[0-9.]*' | cut -d= -f2 | median)
            done_ms=$(grep "interaction=$name " "$samples" | grep -o 'done_ms=[0-9.]*' | cut -d= -f2 | median)
            budget=$(target "$name")
            verdict=$(awk -v f="$freeze" -v b="$budget" 'BEGIN { print (f <= b ? "ok" : "OVER") }')
            printf '  %-26s %8.1f ms  (target %3d ms, %s)   last line after %7.1f ms\n' "$name" "$freeze" "$budget" "$verdict" "$done_ms"
        done
        rm -f "$samples"
    done
done
