#!/usr/bin/env bash
# The Debian packages that cpack makes from this build: their names, what each
# holds (and that nothing in them lies outside /usr or carries a library search
# path), that the program runs on the library package's files, their dependencies,
# lintian's verdict where lintian is installed, and, where apt knows Debian's
# archive, whether apt could install them together and refuses them without the
# library; then, where we may mount, an installation with dpkg that the system never
# sees (private_install.sh).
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
library=$scratch/packages/libvenloc1_${version}_$arch.deb
program=$scratch/packages/fylora_${version}_$arch.deb
dev=$scratch/packages/libvenloc-dev_${version}_$arch.deb
[ -f "$library" ] && [ -f "$program" ] && [ -f "$dev" ] || fail "cpack made $(ls "$scratch/packages"/*.deb)"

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
holds "$library" "$lib/libvenloc.so.1" "$lib/libvenloc.so.1.0.0.1" usr/share/doc/libvenloc1/{copyright,changelog.gz}
if grep -vE '^\./(usr/share/doc/libvenloc1/.*|.*/)$|/libvenloc\.so\.1' "$scratch/contents"; then fail "libvenloc1 holds more than the library"; fi
holds "$program" usr/bin/fylora usr/bin/fylora-rename \
    usr/share/applications/fylora.desktop usr/share/metainfo/org.fylora.Fylora.metainfo.xml \
    $icons/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/fylora.png $icons/scalable/apps/fylora.svg \
    usr/share/man/man1/{fylora,fylora-rename}.1.gz usr/share/doc/fylora/{copyright,changelog.gz,README.md,RULESETS.md}
if grep -E '\.h$|libvenloc\.so' "$scratch/contents"; then fail "fylora holds the library or development files"; fi
holds "$dev" usr/include/venloc/{SerchFiles.h,FileInfo.h,export.h,platform/types.h} "$lib/libvenloc.so" \
    "$lib"/cmake/Venloc/{VenlocConfig.cmake,VenlocConfigVersion.cmake,VenlocTargets.cmake} \
    "$lib/pkgconfig/venloc.pc" usr/share/doc/libvenloc-dev/{copyright,changelog.gz}

# The library's and the program's packages unpacked into one tree: fylora-rename
# takes Venloc from libvenloc1's files there and runs.
dpkg-deb -x "$library" "$scratch/unpacked"
dpkg-deb -x "$program" "$scratch/unpacked"
for binary in usr/bin/fylora usr/bin/fylora-rename "$lib/libvenloc.so.1.0.0.1"; do
    if readelf -d "$scratch/unpacked/$binary" | grep -E 'RPATH|RUNPATH'; then fail "$binary carries a library search path"; fi
    file "$scratch/unpacked/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
resolved=$(LD_LIBRARY_PATH="$scratch/unpacked/$lib" ldd "$scratch/unpacked/usr/bin/fylora-rename" | awk '$1 == "libvenloc.so.1" {print $3}')
[ "$resolved" = "$scratch/unpacked/$lib/libvenloc.so.1" ] || fail "fylora-rename takes libvenloc.so.1 from '$resolved'"
LD_LIBRARY_PATH="$scratch/unpacked/$lib" "$scratch/unpacked/usr/bin/fylora-rename" --help >/dev/null \
    || fail "fylora-rename does not run on libvenloc1's library"
grep -qx 'prefix=/usr' <(dpkg-deb --fsys-tarfile "$dev" | tar -xO "./$lib/pkgconfig/venloc.pc") \
    || fail "venloc.pc does not name the prefix /usr"

# field <package> <field>: one control field, split at its commas into lines.
field() { dpkg-deb -f "$1" "$2" | sed 's/, /\n/g'; }
# The first four come from dpkg-shlibdeps, the others are named by the packaging.
for needed in libc6 libqt6widgets6 libstdc++6 libexiv2-27 qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic; do
    field "$program" Depends | awk '{print $1}' | grep -q -x -F "$needed" || fail "fylora does not depend on $needed"
done
[ "$(field "$program" Recommends)" = fcitx5-frontend-qt6 ] || fail "fylora does not recommend fcitx5-frontend-qt6"
for package in "$program" "$dev"; do
    field "$package" Depends | grep -q -x -F "libvenloc1 (= $version)" \
        || fail "$(basename "$package") does not depend on this build's libvenloc1"
done
# Programs built on Venloc get their dependency on libvenloc1 from its shlibs.
[ "$(dpkg-deb --ctrl-tarfile "$library" | tar -xO ./shlibs)" = "libvenloc 1 libvenloc1 (>= $version)" ] \
    || fail "libvenloc1 does not declare its library"
grep -qx 'activate-noawait ldconfig' <(dpkg-deb --ctrl-tarfile "$library" | tar -xO ./triggers) \
    || fail "libvenloc1 does not renew the linker cache"

if command -v lintian >/dev/null; then
    lintian --fail-on error "$library" "$program" "$dev" 2>/dev/null || fail "lintian reports errors"
else
    echo "no lintian: its check skipped"
fi
# A simulated installation changes nothing and takes no lock; it needs apt to know
# the archive's packages, which it does once `apt-get update` has run.
if apt-cache show qt6-translations-l10n fonts-ipafont-gothic >/dev/null 2>&1; then
    apt-get install --simulate -qq "$library" "$program" "$dev" >"$scratch/apt.log" 2>&1 \
        || { cat "$scratch/apt.log"; fail "apt could not install the packages"; }
    # Without libvenloc1, which no archive holds, neither of the others installs.
    for package in "$program" "$dev"; do
        if apt-get install --simulate "$package" >"$scratch/apt.log" 2>&1; then
            fail "apt would install $(basename "$package") without libvenloc1"
        fi
        grep -q 'Depends: libvenloc1 ' "$scratch/apt.log" \
            || { cat "$scratch/apt.log"; fail "apt refuses $(basename "$package") for another reason"; }
    done
else
    echo "apt knows no package lists: the simulated installation skipped"
fi
# A real installation, with dpkg, where only this test sees it.
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the real installation skipped"
elif ! unshare -m true 2>/dev/null; then
    echo "no mount namespace of our own: the real installation skipped"
else
    unshare -m "$(dirname "$0")/private_install.sh" "$scratch/overlays" "$library" "$program" "$dev" || [ $? -eq 77 ] \
        || fail "the real installation failed"
fi
