#!/usr/bin/env bash
# Times the whole chain of the real main dialog (offscreen): from a target folder to a
# filled converted list, at 100,000 and 1,000,000 files, beside the bare Venloc walk
# of the same tree, in alternating rounds, and prints the medians, the ratio and the
# memory each row costs above the empty program.
#   bench/chain.sh [rounds]    BUILD=<folder> picks the build folder (build-bench-ui)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
build=${BUILD:-build-bench-ui}
sizes=(100000 1000000)
extensions="jpg jpeg JPG mp4 pdf"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target chain_driver venloc_walk name_engine_bench >/dev/null

# The trees are the name engine benchmark's (the same generator, the same folders),
# made once and kept.
for rows in "${sizes[@]}"; do make_name_tree "$build/bench/name_engine_bench" "$rows"; done

field() { tr ' ' '\n' | awk -F= -v key="$1" '$1 == key { print $2 }'; }

echo "medians of $rounds alternating rounds, wall time inside each process (caches warm)"
for rows in "${sizes[@]}"; do
    tree=bench/out/names-$rows
    "$build/bench/venloc_walk" "$tree" "$extensions" 32 >/dev/null # warm the caches
    walks=() chains=() lists=() results=() memory=() changes=()
    for ((round = 0; round < rounds; round++)); do
        walks+=("$("$build/bench/venloc_walk" "$tree" "$extensions" 32 | field walk_ms)")
        line=$("$build/bench/chain_driver" "$tree" "$extensions" 2>/dev/null)
        chains+=("$(field chain_ms <<<"$line")")
        lists+=("$(field list_ms <<<"$line")")
        results+=("$(field result_list_ms <<<"$line")")
        memory+=("$(field bytes_per_row <<<"$line")")
        changes+=("$(field settings_change_ms <<<"$line")")
    done
    walk=$(printf '%s\n' "${walks[@]}" | median)
    chain=$(printf '%s\n' "${chains[@]}" | median)
    list=$(printf '%s\n' "${lists[@]}" | median)
    result=$(printf '%s\n' "${results[@]}" | median)
    bytes=$(printf '%s\n' "${memory[@]}" | median)
    change=$(printf '%s\n' "${changes[@]}" | median)
    awk -v n="$rows" -v w="$walk" -v c="$chain" -v l="$list" -v r="$result" -v b="$bytes" -v s="$change" 'BEGIN {
        printf "  %8d files: walk %8.1f ms   chain %8.1f ms (refill %8.1f, converted list %7.1f)   chain/walk %.2f   peak %5.1f bytes/row   settings change %7.1f ms\n",
            n, w, c, l, r, c / w, b, s }'
done
