#!/usr/bin/env bash
# The Debian packages that cpack makes from this build: their names, what each
# holds (and that nothing in them lies outside /usr or carries a library search
# path), their dependencies, lintian's verdict where lintian is installed, and,
# where apt knows Debian's archive, whether apt could install them. Nothing is
# installed into the system.
#   debian_package_test.sh <build folder>
source "$(dirname "$0")/lib.sh"
build=$(realpath "$1")

for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; fail "cpack failed"; }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
program=$scratch/packages/fylora_${version}_$arch.deb
dev=$scratch/packages/libvenloc-dev_${version}_$arch.deb
[ -f "$program" ] && [ -f "$dev" ] || fail "cpack made $(ls "$scratch/packages"/*.deb)"

# holds <package> <path>...: every path is a file or link in the package.
holds() {
    local package=$1 path
    shift
    dpkg-deb -c "$package" | awk '{print $6}' >"$scratch/contents"
    for path in "$@"; do
        grep -qx "./$path" "$scratch/contents" || fail "$(basename "$package") lacks $path"
    done
    if grep -v '^\./usr/' "$scratch/contents" | grep -vx './'; then
        fail "$(basename "$package") holds files outside /usr"
    fi
}
lib=usr/lib/$multiarch
icons=usr/share/icons/hicolor
holds "$program" usr/bin/fylora usr/bin/fylora-rename "$lib/libvenloc.so.1" "$lib/libvenloc.so.1.0.0.1" \
    usr/share/applications/fylora.desktop usr/share/metainfo/org.fylora.Fylora.metainfo.xml \
    $icons/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/fylora.png $icons/scalable/apps/fylora.svg \
    usr/share/man/man1/{fylora,fylora-rename}.1.gz usr/share/doc/fylora/{copyright,changelog.gz,README.md,RULESETS.md}
if grep -E '\.h$|libvenloc\.so$' "$scratch/contents"; then fail "fylora holds development files"; fi
holds "$dev" usr/include/venloc/{SerchFiles.h,FileInfo.h,export.h,platform/types.h} "$lib/libvenloc.so" \
    "$lib"/cmake/Venloc/{VenlocConfig.cmake,VenlocConfigVersion.cmake,VenlocTargets.cmake} \
    "$lib/pkgconfig/venloc.pc" usr/share/doc/libvenloc-dev/{copyright,changelog.gz}

dpkg-deb -x "$program" "$scratch/unpacked"
for binary in usr/bin/fylora usr/bin/fylora-rename "$lib/libvenloc.so.1.0.0.1"; do
    if readelf -d "$scratch/unpacked/$binary" | grep -E 'RPATH|RUNPATH'; then fail "$binary carries a library search path"; fi
    file "$scratch/unpacked/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
grep -qx 'prefix=/usr' <(dpkg-deb --fsys-tarfile "$dev" | tar -xO "./$lib/pkgconfig/venloc.pc") \
    || fail "venloc.pc does not name the prefix /usr"

# field <package> <field>: one control field, split at its commas into lines.
field() { dpkg-deb -f "$1" "$2" | sed 's/, /\n/g'; }
# The first four come from dpkg-shlibdeps, the others are named by the packaging.
for needed in libc6 libqt6widgets6 libstdc++6 libexiv2-27 qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic; do
    field "$program" Depends | awk '{print $1}' | grep -q -x -F "$needed" || fail "fylora does not depend on $needed"
done
[ "$(field "$program" Recommends)" = fcitx5-frontend-qt6 ] || fail "fylora does not recommend fcitx5-frontend-qt6"
[ "$(field "$dev" Depends)" = "fylora (= $version)" ] || fail "libvenloc-dev does not depend on this fylora"
grep -qx 'activate-noawait ldconfig' <(dpkg-deb --ctrl-tarfile "$program" | tar -xO ./triggers) \
    || fail "fylora does not renew the linker cache"

if command -v lintian >/dev/null; then
    lintian --fail-on error "$program" "$dev" 2>/dev/null || fail "lintian reports errors"
else
    echo "no lintian: its check skipped"
fi
# A simulated installation changes nothing and takes no lock; it needs apt to know
# the archive's packages, which it does once `apt-get update` has run.
if apt-cache show qt6-translations-l10n fonts-ipafont-gothic >/dev/null 2>&1; then
    apt-get install --simulate -qq "$program" "$dev" >"$scratch/apt.log" 2>&1 \
        || { cat "$scratch/apt.log"; fail "apt could not install the packages"; }
else
    echo "apt knows no package lists: the simulated installation skipped"
fi
