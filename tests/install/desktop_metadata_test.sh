#!/usr/bin/env bash
# The staged menu entry and AppStream metadata pass their validators (offline), and
# the menu entry's icon is there in every size its folder name claims.
#   desktop_metadata_test.sh <build folder>
source "$(dirname "$0")/lib.sh"

stage "$1" runtime
share=$prefix/share
desktop-file-validate "$share/applications/fylora.desktop"
grep -qx 'Exec=fylora %f' "$share/applications/fylora.desktop" || fail "the menu entry does not start fylora from the command search path"
appstreamcli validate --no-net "$share/metainfo/org.fylora.Fylora.metainfo.xml"

for size in 16 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/fylora.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size x $size PNG"
done
file "$share/icons/hicolor/scalable/apps/fylora.svg" | grep -q 'SVG' || fail "no scalable icon"
