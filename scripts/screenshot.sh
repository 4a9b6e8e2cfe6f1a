#!/usr/bin/env bash
# Starts Fylora on a virtual X server and writes a picture of its main window to
# docs/screenshot.png: scripts/screenshot.sh [path to the fylora executable]
# Without a path it builds Fylora first, as scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb)
command -v xauth >/dev/null || missing+=(xauth)
command -v import >/dev/null || missing+=(imagemagick)
command -v xwininfo >/dev/null || missing+=(x11-utils)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ $# -ge 1 ]; then
    exe=$(readlink -f "$1")
else
    scripts/install-deps.sh
    scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFYLORA_BUILD_TESTS=OFF -DFYLORA_BUILD_BENCH=OFF
    exe=$PWD/build/app/ui/fylora
fi
out=$PWD/docs/screenshot.png

# The inner script runs inside the virtual server: start Fylora, wait until its
# window is mapped and painted, take the picture, end Fylora.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96" \
    bash -c '
        set -euo pipefail
        QT_QPA_PLATFORM=xcb "$1" &
        app=$!
        window=
        for _ in $(seq 100); do
            window=$(xwininfo -root -tree | awk "/\"Fylora! - /{print \$1; exit}")
            [ -n "$window" ] && break
            sleep 0.1
        done
        if [ -z "$window" ]; then
            kill "$app"
            echo "Fylora did not open its window." >&2
            exit 1
        fi
        sleep 1
        import -window "$window" "$2"
        kill "$app"
        wait "$app" || true
    ' screenshot "$exe" "$out"
echo "Wrote $out"
