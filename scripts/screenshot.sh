#!/usr/bin/env bash
# Starts Fylora on a virtual X server of the most common small laptop screen
# (1366x768 at 96 dpi) with a window manager, and a demo folder of photos picked for
# it, and writes five pictures: docs/screenshot.png, the main window with its title
# bar; docs/screenshot-1366x768.png, the whole screen, which shows that the window
# fits; docs/screenshot-maximised.png, the window maximised, its list taking the
# room; docs/screenshot-order.png, the element order editor;
# docs/screenshot-picker.png, the folder picker; and docs/screenshot-date.png, the
# window with the date-taken prefix over a folder of dated photos.
#   scripts/screenshot.sh [path to the fylora_screenshot_demo executable]
# Without a path it builds the tool first; the dated photos are written by
# fylora_screenshot_photos beside it. The tool is the program's own start-up
# with the folder picked through the folder picker's seam and a few rules switched
# on (scripts/screenshot/demo.cpp). It runs with a config folder of its own, so the
# window opens as on a first start, whatever an earlier run of the program kept.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb)
command -v xauth >/dev/null || missing+=(xauth)
command -v import >/dev/null || missing+=(imagemagick)
command -v xwininfo >/dev/null || missing+=(x11-utils)
command -v openbox >/dev/null || missing+=(openbox)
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
    # A folder of its own: the options here must not stay behind in the cache of the
    # folder the tests are built in.
    scripts/build.sh build-screenshot -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFYLORA_BUILD_TESTS=OFF -DFYLORA_BUILD_BENCH=OFF
    exe=$PWD/build-screenshot/scripts/screenshot/fylora_screenshot_demo
fi
docs=$PWD/docs

# The demo folder: photos of three trips and a cover, a note the extension list
# leaves out, and a folder of old photos whose name is still raw Shift-JIS, as an
# archive made on Windows unpacks it; as many rows as the list shows without
# scrolling.
demo=$(mktemp -d "${TMPDIR:-/tmp}/fylora-demo.XXXXXX")
# The program's remembered folders and its journals, kept apart from the user's and
# out of the demo tree that the folder picker shows.
home=$(mktemp -d "${TMPDIR:-/tmp}/fylora-home.XXXXXX")
trap 'rm -rf "$demo" "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state
photos=$demo/写真
raw=$(printf '古い写真' | iconv -f UTF-8 -t CP932)
mkdir -p "$photos/北海道" "$photos/京都" "$photos/沖縄" "$photos/$raw"
touch "$photos/表紙.jpg" "$photos/メモ.txt"
touch "$photos/北海道/"{DSC00412.JPG,小樽_運河.jpg}
touch "$photos/京都/"{IMG_0931.jpg,金閣寺_01.jpg,清水寺_01.jpg}
touch "$photos/沖縄/海_ビーチ.jpg"
touch "$photos/$raw/IMG_0001.JPG"
# The photos of a trip from a camera and a phone, dated in Japanese time.
dated=$demo/旅行
"$(dirname "$exe")/fylora_screenshot_photos" "$dated"

# Runs the tool inside the virtual server with a window manager, waits until the
# window titled title is mapped and painted, pictures it with its frame into out
# and, when a third path is given, the whole screen into it; then ends both. The
# demo folder is target where that is set.
#   shoot <window: main, maximised, order, picker or date> <title> <out> [screen]
shoot() {
    xvfb-run --auto-servernum --server-args="-screen 0 1366x768x24 -dpi 96" \
        bash -c '
            set -euo pipefail
            openbox --sm-disable &
            wm=$!
            sleep 1
            QT_QPA_PLATFORM=xcb "$1" "$2" "$3" &
            app=$!
            window=
            # awk reads the whole tree: leaving early would end xwininfo by SIGPIPE,
            # which pipefail takes for a failure.
            for _ in $(seq 100); do
                window=$(xwininfo -root -tree | awk -v title="\"$4" "index(\$0, title) && !found {print \$1; found = 1}")
                [ -n "$window" ] && break
                sleep 0.1
            done
            if [ -z "$window" ]; then
                kill "$app" "$wm"
                echo "No window titled $4 opened." >&2
                exit 1
            fi
            # The list fills and the previews move to the demo row within three
            # chains of the 200 ms refresh delay; the other windows open after them.
            sleep 3
            import -frame -window "$window" "$5"
            [ -n "${6:-}" ] && import -window root "$6"
            # The frame the window manager adds (left, right, top, bottom), for the
            # size of the whole window.
            extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -dc "0-9 ")
            read -r left right top bottom <<< "$extents"
            width=$(xwininfo -id "$window" | awk "/Width:/{print \$2}")
            height=$(xwininfo -id "$window" | awk "/Height:/{print \$2}")
            echo "$4 with its frame: $((width + left + right)) x $((height + top + bottom)) px" \
                 "(inside: $width x $height, title bar and border: $top px above, $bottom px below)"
            kill "$app"
            wait "$app" || true
            kill "$wm"
        ' screenshot "$exe" "${target:-$photos}" "$@"
}

shoot main "Fylora! - " "$docs/screenshot.png" "$docs/screenshot-1366x768.png"
shoot maximised "Fylora! - " "$docs/screenshot-maximised.png"
shoot order "ﾌｧｲﾙ名要素オーダー編集" "$docs/screenshot-order.png"
shoot picker "ﾌｫﾙﾀﾞを選択して下さい" "$docs/screenshot-picker.png"
TZ=JST-9 target=$dated shoot date "Fylora! - " "$docs/screenshot-date.png"
echo "Wrote the pictures in $docs"
