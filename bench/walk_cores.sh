#!/usr/bin/env bash
# Times the Venloc walk (extension list "jpg", depth 32) beside find and fdfind (all
# its threads) looking for *.jpg on the chain benchmark's trees, warm and with cold
# caches (the page cache dropped before every single command, where
# /proc/sys/vm/drop_caches can be written), on every core and pinned to two, in
# alternating rounds, and prints the medians and ratios to find.
#   bench/walk_cores.sh [rounds]   BUILD=<folder> (build-bench-ui), SIZES="1000000",
#   CORES="all 0,1", CACHES="warm cold"
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
build=${BUILD:-build-bench-ui}
read -r -a sizes <<<"${SIZES:-100000 1000000}"
read -r -a cores <<<"${CORES:-all 0,1}"
read -r -a caches <<<"${CACHES:-warm cold}"

# fdfind comes from Debian's fd-find.
command -v fdfind >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq fd-find >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target venloc_walk name_engine_bench >/dev/null
for rows in "${sizes[@]}"; do make_name_tree "$build/bench/name_engine_bench" "$rows"; done

drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }
if ! (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    echo "caches cannot be dropped here; cold rounds are left out"
    caches=(warm)
fi

set -f
for rows in "${sizes[@]}"; do
    tree=bench/out/names-$rows
    declare -A commands=(
        [find]="find $tree -name *.jpg"
        [venloc]="$build/bench/venloc_walk $tree jpg"
        [fdfind]="fdfind -u -g *.jpg $tree"
    )
    order=(find venloc fdfind)
    for cache in "${caches[@]}"; do
        for set in "${cores[@]}"; do
            pin=()
            [ "$set" != all ] && pin=(taskset -c "$set")
            declare -A samples=()
            for name in "${order[@]}"; do ${commands[$name]} >/dev/null; done # warm
            for ((round = 0; round < rounds; round++)); do
                for name in "${order[@]}"; do
                    [ "$cache" = cold ] && drop
                    start=$(date +%s%N)
                    "${pin[@]}" ${commands[$name]} >/dev/null
                    samples[$name]+="$(( ($(date +%s%N) - start) / 1000 )) "
                done
            done
            findMedian=$(median <<<"${samples[find]}")
            echo "$rows files, $cache, cores: $set, medians of $rounds rounds (wall time, start-up included)"
            for name in "${order[@]}"; do
                m=$(median <<<"${samples[$name]}")
                printf '  %-7s %9.1f ms  %5.2fx find\n' "$name" "$(awk "BEGIN { print $m / 1000 }")" \
                    "$(awk "BEGIN { print $m / $findMedian }")"
            done
        done
    done
done
