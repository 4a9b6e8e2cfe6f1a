#!/usr/bin/env bash
# Builds Fylora and runs every test twice: a normal build, and one under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run.
# Both build with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFYLORA_WERROR=ON -DFYLORA_BUILD_TESTS=ON -DFYLORA_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure -j"$jobs"

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DFYLORA_SANITIZE=ON -DFYLORA_WERROR=ON -DFYLORA_BUILD_TESTS=ON -DFYLORA_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j"$jobs"
