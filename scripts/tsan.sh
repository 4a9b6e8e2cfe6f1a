#!/usr/bin/env bash
# Builds the tests of the parallel passes (the folder walk, the rows made from it, the
# converted list and its marks, a pass's journal and fingerprints) under
# ThreadSanitizer and runs them; any report fails the run. Not part of scripts/test.sh:
# oneTBB itself is not built for the sanitizer, see tests/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFYLORA_BUILD_UI=OFF -DFYLORA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
    -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --target venloc_parallel_walk_tests engine_tests
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp"
build-tsan/tests/venloc/venloc_parallel_walk_tests
build-tsan/tests/engine/engine_tests --gtest_filter='*ConvertList*:RowMarks*:RowsFromWalk*:PassJournal*:*LargePass*'
