#!/usr/bin/env bash
# Builds Fylora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFYLORA_BUILD_TESTS=OFF -DFYLORA_BUILD_BENCH=OFF
if [ -x build/app/ui/fylora ]; then
    scripts/install-desktop-entry.sh build/app/ui/fylora || true
    exec build/app/ui/fylora "$@"
fi
echo "Fylora is built; its window is not part of this build yet."
