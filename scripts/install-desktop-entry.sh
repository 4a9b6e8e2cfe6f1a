#!/usr/bin/env bash
# Installs Fylora's menu entry and icon for the current user:
# scripts/install-desktop-entry.sh <path to the fylora executable>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=$(readlink -f "$1")
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/applications"
for size in 16 32 48 64 128 256; do
    dir="$data/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    cp "$top/app/res/icons/fylora-$size.png" "$dir/fylora.png"
done
mkdir -p "$data/icons/hicolor/scalable/apps"
cp "$top/app/res/icons/fylora.svg" "$data/icons/hicolor/scalable/apps/fylora.svg"
sed "s|@FYLORA_EXEC@|$exe|" "$top/app/res/fylora.desktop.in" > "$data/applications/fylora.desktop"
