#!/usr/bin/env bash
# Times the Venloc walk (extension list "jpg", depth 32) beside find and fdfind (all
# its threads, case-sensitive like the other two) looking for *.jpg on the chain
# benchmark's trees, warm and with cold caches (the page cache dropped before every
# single command, where /proc/sys/vm/drop_caches can be written), on every core and
# pinned to fewer; with EARLIER=<commit>, also beside the walk built from that commit.
# The rounds rotate the order of the commands, and each ratio is the median of the
# ratios within one round, with their range.
#   bench/walk_cores.sh [rounds]   BUILD=<folder> (build-bench-ui), SIZES="1000000",
#   CORES="all 0-6 0,1", CACHES="warm cold", EARLIER=<commit>
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
build=${BUILD:-build-bench-ui}
read -r -a sizes <<<"${SIZES:-100000 1000000}"
read -r -a cores <<<"${CORES:-all 0-6 0,1}"
read -r -a caches <<<"${CACHES:-warm cold}"

# fdfind comes from Debian's fd-find.
command -v fdfind >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq fd-find >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target venloc_walk name_engine_bench >/dev/null
for rows in "${sizes[@]}"; do make_name_tree "$build/bench/name_engine_bench" "$rows"; done
[ -n "${EARLIER:-}" ] && earlierWalk=$(earlier_walk "$EARLIER")

drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }
if ! (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    echo "caches cannot be dropped here; cold rounds are left out"
    caches=(warm)
fi

set -f
order=(find venloc fdfind)
[ -n "${EARLIER:-}" ] && order+=(earlier)
for rows in "${sizes[@]}"; do
    tree=bench/out/names-$rows
    declare -A commands=(
        [find]="find $tree -name *.jpg"
        [venloc]="$build/bench/venloc_walk $tree jpg"
        [fdfind]="fdfind -s -u -g *.jpg $tree"
        [earlier]="${earlierWalk:-} $tree jpg"
    )
    # All must do the same work: each lists exactly the tree's .jpg files (the walks
    # list the folders as well, counted apart).
    declare -A listed=(
        [find]=$(${commands[find]} | wc -l)
        [venloc]=$(${commands[venloc]} | sed -n 's/.* files=\([0-9]*\) .*/\1/p')
        [fdfind]=$(${commands[fdfind]} | wc -l)
    )
    [ -n "${EARLIER:-}" ] && listed[earlier]=$(${commands[earlier]} | sed -n 's/.* files=\([0-9]*\) .*/\1/p')
    for name in "${order[@]}"; do
        echo -n "$name lists ${listed[$name]} files; "
        if [ "${listed[$name]}" != "${listed[find]}" ]; then
            echo "not what find lists; no figures"
            exit 1
        fi
    done
    echo "$rows-file tree"
    for cache in "${caches[@]}"; do
        before_each=
        [ "$cache" = cold ] && before_each=drop
        for set in "${cores[@]}"; do
            pin=()
            count=$(nproc)
            if [ "$set" != all ]; then
                pin=(taskset -c "$set")
                count=$(taskset -c "$set" nproc)
            fi
            time_rounds "$rounds"
            echo "$rows files, $cache, $count cores ($set), $rounds rotated rounds: medians of wall time (start-up included), ratios to find per round"
            for name in "${order[@]}"; do
                printf '  %-7s %9.1f ms' "$name" "$(awk "BEGIN { print $(median <<<"${samples[$name]}") / 1000 }")"
                [ "$name" != find ] && printf '  %s find' "$(round_ratios "$name" find)"
                [ "$name" = earlier ] && printf ', this walk %s of it' "$(round_ratios venloc earlier)"
                echo
            done
        done
    done
done
