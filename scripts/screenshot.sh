#!/usr/bin/env bash
# Starts Fylora on a virtual X server with a demo folder of photos picked for it and
# writes a picture of its main window to docs/screenshot.png:
#   scripts/screenshot.sh [path to the fylora_screenshot_demo executable]
# Without a path it builds the tool first. The tool is the program's own start-up
# with the folder picked through the folder picker's seam and a few rules switched
# on (scripts/screenshot/demo.cpp); the program itself reads no argument.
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
    exe=$PWD/build/scripts/screenshot/fylora_screenshot_demo
fi
out=$PWD/docs/screenshot.png

# The demo folder: photos of three trips and a cover, and a note the extension list
# leaves out; as many rows as the list shows without scrolling.
demo=$(mktemp -d /tmp/fylora-demo.XXXXXX)
trap 'rm -rf "$demo"' EXIT
photos=$demo/写真
mkdir -p "$photos/北海道" "$photos/京都" "$photos/沖縄"
touch "$photos/表紙.jpg" "$photos/メモ.txt"
touch "$photos/北海道/"{DSC00412.JPG,小樽_運河.jpg}
touch "$photos/京都/"{IMG_0931.jpg,金閣寺_01.jpg,清水寺_01.jpg}
touch "$photos/沖縄/海_ビーチ.jpg"

# The inner script runs inside the virtual server: start Fylora, wait until its
# window is mapped and painted, take the picture, end Fylora.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96" \
    bash -c '
        set -euo pipefail
        QT_QPA_PLATFORM=xcb "$1" "$3" &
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
        # The list fills and the previews move to the demo row within three chains
        # of the 200 ms refresh delay.
        sleep 3
        import -window "$window" "$2"
        kill "$app"
        wait "$app" || true
    ' screenshot "$exe" "$out" "$photos"
echo "Wrote $out"
