#!/usr/bin/env bash
# What reading names in every form (UTF-8 by the Windows or the JIS mapping, raw
# Shift-JIS) costs the folder walk. Times the Venloc walk of this checkout beside the
# walk built from an earlier commit and beside find, in rotating rounds, on three
# trees of one shape (2,000 folders, 200,000 files):
#   ascii     the tree of bench/walk.sh
#   japanese  UTF-8 names by the Windows mapping only (写真00/旅行00/夕焼け00.jpg)
#   forms     the same with every subfolder's name in raw Shift-JIS, half the .jpg
#             files named with U+301C (〜夕焼け00.jpg) and half in raw Shift-JIS
# The earlier walk is timed on the first two only: it leaves out what the third holds.
#   bench/walk_forms.sh <earlier commit> [rounds]   BUILD=<folder> picks the build folder (build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
base=${1:?usage: bench/walk_forms.sh <earlier commit> [rounds]}
rounds=${2:-11}
build=${BUILD:-build-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_UI=OFF -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target venloc_walk >/dev/null
earlierWalk=$(earlier_walk "$base")

declare -A trees=([ascii]=bench/out/walk-tree [japanese]=bench/out/walk-tree-ja [forms]=bench/out/walk-tree-forms)
make_walk_tree "${trees[ascii]}" g s f f f
make_walk_tree "${trees[japanese]}" 写真 旅行 夕焼け 夕焼け メモ
make_walk_tree "${trees[forms]}" 写真 $'\x97\xb7\x8d\x73' $'\xe3\x80\x9c'夕焼け $'\x83\x65\x83\x58\x83\x67' メモ

declare -A commands
order=()
for kind in ascii japanese forms; do
    commands[$kind/find]="find ${trees[$kind]} -name *.jpg"
    commands[$kind/venloc]="$build/bench/venloc_walk ${trees[$kind]} jpg"
    order+=("$kind/find" "$kind/venloc")
    if [ "$kind" != forms ]; then
        commands[$kind/earlier]="$earlierWalk ${trees[$kind]} jpg"
        order+=("$kind/earlier")
    fi
done

time_rounds "$rounds"

echo "$rounds rotated rounds on $(nproc) cores, medians of wall time, ratios within each round; earlier walk: $(git rev-parse --short "$base")"
for kind in ascii japanese forms; do
    find=$(median <<<"${samples[$kind/find]}")
    venloc=$(median <<<"${samples[$kind/venloc]}")
    line=$(printf '  %-8s find %7.1f ms  venloc %7.1f ms (%s find)' "$kind" \
        "$(awk "BEGIN { print $find / 1000 }")" "$(awk "BEGIN { print $venloc / 1000 }")" \
        "$(round_ratios "$kind/venloc" "$kind/find")")
    if [ -n "${samples[$kind/earlier]:-}" ]; then
        earlierTime=$(median <<<"${samples[$kind/earlier]}")
        line+=$(printf '  earlier %7.1f ms (this one %s)' "$(awk "BEGIN { print $earlierTime / 1000 }")" \
            "$(round_ratios "$kind/venloc" "$kind/earlier")")
    fi
    echo "$line"
    echo "           $(${commands[$kind/venloc]})"
done
