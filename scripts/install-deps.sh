#!/usr/bin/env bash
# Installs the Debian packages Fylora needs to build, test and run, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libtbb-dev libexiv2-dev qt6-translations-l10n
    fonts-ipafont-gothic xvfb xauth
    desktop-file-utils appstream dpkg-dev file lintian
    libicu-dev
    # The disks photos arrive on, made and mounted by the tests of foreign disks.
    exfatprogs exfat-fuse dosfstools fusefat ntfs-3g fuse3
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
