#!/usr/bin/env bash
# Installs the Debian packages for real with dpkg, inside a mount namespace of its
# own (run it through `unshare -m`) where /usr, /etc and /var are overlays whose
# changes live in a folder given to it, so the system outside never sees them; the
# caller removes that folder once the namespace, and with it the overlays, is gone.
# Checks
# that dpkg installs fylora only beside libvenloc1, that the linker cache then knows
# the library, that fylora-rename runs from /usr/bin, that libvenloc1 cannot be
# removed while fylora needs it, and that purging all three leaves none of their
# files behind. Exits 77 when overlays cannot be mounted here.
#   unshare -m private_install.sh <overlay folder> <libvenloc1.deb> <fylora.deb> <libvenloc-dev.deb>
source "$(dirname "$0")/lib.sh"
overlays=$1 library=$2 program=$3 dev=$4

# Never mount over the system's own folders.
[ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/$PPID/ns/mnt)" ] || fail "not in a mount namespace of its own"
for folder in usr etc var; do
    mkdir -p "$overlays/$folder.upper" "$overlays/$folder.work"
    mount -t overlay overlay -o "lowerdir=/$folder,upperdir=$overlays/$folder.upper,workdir=$overlays/$folder.work" "/$folder" \
        || { echo "no overlay over /$folder: the real installation skipped"; exit 77; }
done

if dpkg -i "$program" >"$scratch/dpkg.log" 2>&1; then fail "dpkg installed fylora without libvenloc1"; fi
grep -q 'depends on libvenloc1' "$scratch/dpkg.log" || { cat "$scratch/dpkg.log"; fail "dpkg refused fylora for another reason"; }
dpkg -i "$library" "$program" "$dev" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not install the packages"; }

ldconfig -p | awk '$1 == "libvenloc.so.1" {found = 1} END {exit !found}' || fail "the linker cache does not know libvenloc.so.1"
env -u LD_LIBRARY_PATH /usr/bin/fylora-rename --help >/dev/null || fail "the installed fylora-rename does not run"

if dpkg -r libvenloc1 >"$scratch/dpkg.log" 2>&1; then fail "dpkg removed libvenloc1 from under fylora"; fi
dpkg -P libvenloc-dev fylora libvenloc1 >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not purge the packages"; }
for package in "$library" "$program" "$dev"; do
    dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print substr($6, 2)}' | while read -r file; do
        [ ! -e "$file" ] || fail "purging left $file"
    done
done
