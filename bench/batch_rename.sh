#!/usr/bin/env bash
# Times the batch rename of the real dialog (offscreen) over 100,000 listed files
# beside a bare renameat2(RENAME_NOREPLACE) loop over the same paths and Debian's
# rename command doing the same renames, in rounds whose order rotates; prints each
# round, the medians and the ratios to the bare loop.
#   bench/batch_rename.sh [rounds] [files]   BUILD=<folder> picks the build folder (build-bench-ui),
#   WORK=<folder> where the trees are made (bench/out/rename, on the disk of the checkout)
#   JOURNAL=1 sets the pass beside the same pass with journal writing turned off instead
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rounds=${1:-7}
files=${2:-100000}
build=${BUILD:-build-bench-ui}
work=${WORK:-bench/out/rename}

[ -n "${JOURNAL:-}" ] || command -v rename >/dev/null || { echo "needs Debian's rename command: apt-get install -y rename" >&2; exit 1; }
# The build is quiet unless it fails.
log=$( { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_TESTS=OFF &&
         cmake --build "$build" --target batch_rename_bench; } 2>&1) || { echo "$log" >&2; exit 1; }
"$build/bench/batch_rename_bench" --files="$files" --rounds="$rounds" --work="$work" ${JOURNAL:+--journal}
