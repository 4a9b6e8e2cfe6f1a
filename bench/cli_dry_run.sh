#!/usr/bin/env bash
# Times fylora-rename's dry run of a 1,000,000-file tree beside the dialog's whole
# chain (bench/chain_driver: from a target folder to a filled converted list) on the
# same tree, under the same rules, in one run: each round runs both, the one that
# goes first taking turns, and the ratio is taken per round. Prints each round, the
# median ratio and its range.
#   bench/cli_dry_run.sh [rounds]    BUILD=<folder> picks the build folder (build-bench-ui)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-5}
build=${BUILD:-build-bench-ui}
rows=${ROWS:-1000000}
extensions="jpg jpeg JPG mp4 pdf"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target chain_driver fylora-rename name_engine_bench >/dev/null
make_name_tree "$build/bench/name_engine_bench" "$rows"
tree=$PWD/bench/out/names-$rows

# The rules bench/DialogDriver.cpp sets in the dialog, as a rule-set file.
rules=bench/out/cli-dry-run.fylora-rules
cat >"$rules" <<RULES
fylora-rules 1
extensions=$extensions
sequence=yes
digits=4
prefix=yes
prefix-mode=subfolder
mark=_
replace-mark=yes
replacement=-
order=e1 d1 e2 d2 e3 d3="+" e4 d4 e5 d5 e6 d6 e7 d7 e8
RULES
report=bench/out/cli-dry-run.txt

field() { tr ' ' '\n' | awk -F= -v key="$1" '$1 == key { print $2 }'; }
chain() { "$build/bench/chain_driver" "$tree" "$extensions" 2>/dev/null | field chain_ms; }
# The whole process, from its start to its last line written to a file.
tool() {
    local start end
    start=$(date +%s%N)
    "$build/app/cli/fylora-rename" --rules="$rules" "$tree" >"$report" || [ $? -eq 1 ]
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", ns / 1e6 }'
}

chain >/dev/null # warm the caches
tool >/dev/null
echo "$rows files, $(nproc) cores, $rounds rounds (wall time; the chain inside its process)"
ratios=()
for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then c=$(chain); t=$(tool); else t=$(tool); c=$(chain); fi
    ratio=$(awk -v t="$t" -v c="$c" 'BEGIN { printf "%.3f", t / c }')
    ratios+=("$ratio")
    echo "  round $((round + 1)): tool $t ms   chain $c ms   tool/chain $ratio"
done
sorted=$(printf '%s\n' "${ratios[@]}" | sort -n)
echo "median tool/chain $(printf '%s\n' "${ratios[@]}" | median)   range $(head -1 <<<"$sorted") to $(tail -1 <<<"$sorted")"
echo "lines printed: $(wc -l <"$report")"
