# Shared by the install tests (sourced): a scratch folder that is removed at exit,
# and staging an installation of the build folder into it.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fylora-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# stage <build folder> [component]: installs below $scratch/stage as if into
# /usr/local (DESTDIR) and sets $prefix to where the files landed.
stage() {
    DESTDIR="$scratch/stage" cmake --install "$1" --prefix /usr/local ${2:+--component "$2"} >/dev/null
    prefix=$scratch/stage/usr/local
}
