#!/usr/bin/env bash
# Times the name engine's converted-list pass (parse, element order, conversion
# rules, composition and the name.csv line) over 10,000 and 1,000,000 generated rows,
# and in the same run the Venloc walk of trees holding exactly those rows as files.
# Repetitions of all four are interleaved at random, so that a slow spell of the
# machine falls on all of them alike; the medians give the two ratios.
#   bench/name_engine.sh [repetitions]   BUILD=<folder> picks the build folder (build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
repetitions=${1:-9}
build=${BUILD:-build-bench}
sizes=(10000 1000000)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_UI=OFF -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target name_engine_bench >/dev/null
driver=$build/bench/name_engine_bench

# The trees are made once from the same generator as the rows and kept.
walks=()
for rows in "${sizes[@]}"; do
    make_name_tree "$driver" "$rows"
    walks+=(--walk_tree="bench/out/names-$rows:$rows")
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$driver" "${walks[@]}" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$results"

# Median wall time in ms of one benchmark, e.g. benchmark_median NamePass 10000.
benchmark_median() { awk -F, -v name="\"$1/$2/real_time_median\"" '$1 == name { print $3 }' "$results"; }

echo "medians of $repetitions interleaved repetitions, wall time"
for rows in "${sizes[@]}"; do
    pass=$(benchmark_median NamePass "$rows")
    walk=$(benchmark_median VenlocWalk "$rows")
    awk -v n="$rows" -v p="$pass" -v w="$walk" 'BEGIN {
        printf "  %8d rows: name pass %9.1f ms (%6.1f ns/row)   Venloc walk %9.1f ms (%6.1f ns/file)   pass/walk %.2f\n",
            n, p, p * 1e6 / n, w, w * 1e6 / n, p / w }'
done
small=$(benchmark_median NamePass "${sizes[0]}")
large=$(benchmark_median NamePass "${sizes[1]}")
awk -v s="$small" -v l="$large" -v a="${sizes[0]}" -v b="${sizes[1]}" 'BEGIN {
    printf "  per-row cost at %d rows / at %d rows: %.2f\n", b, a, (l / b) / (s / a) }'
