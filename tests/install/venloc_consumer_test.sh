#!/usr/bin/env bash
# Another program builds against the staged Venloc and runs: through
# find_package(Venloc) (which also compiles every installed header on its own), or
# through pkg-config with the staging folder as its sysroot. Neither build can
# reach this build folder or a Venloc installed in the system.
#   venloc_consumer_test.sh <build folder> <cmake|pkg-config>
source "$(dirname "$0")/lib.sh"
build=$(realpath "$1") way=$2
consumer=$(dirname "$(realpath "$0")")/consumer

stage "$build"
libdir=$(dirname "$(find "$prefix" -name libvenloc.so)")
mkdir -p "$scratch/walk"
case $way in
cmake)
    cmake -S "$consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DVENLOC_EXPECTED_PREFIX="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
    cmake --build "$scratch/consumer" >/dev/null
    env -u LD_LIBRARY_PATH "$scratch/consumer/venloc_consumer" "$scratch/walk"
    ;;
pkg-config)
    export PKG_CONFIG_SYSROOT_DIR=$scratch/stage PKG_CONFIG_LIBDIR=$libdir/pkgconfig
    [ "$(pkg-config --modversion venloc)" = 1.0.0.1 ] || fail "pkg-config gives version $(pkg-config --modversion venloc)"
    # shellcheck disable=SC2046 # the flags are meant to be split into words
    c++ -std=c++17 -Wall -Wextra -Werror "$consumer/main.cpp" $(pkg-config --cflags --libs venloc) \
        -o "$scratch/venloc_consumer"
    LD_LIBRARY_PATH=$libdir "$scratch/venloc_consumer" "$scratch/walk"
    ;;
*)
    fail "unknown way '$way'"
    ;;
esac
