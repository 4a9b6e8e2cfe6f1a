# Shared by the install tests (sourced): a scratch folder that is removed at exit,
# and staging an installation of the build folder into it.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fylora-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# stage <build folder> [component...]: installs the components (all without one)
# below $scratch/stage as if into /usr/local (DESTDIR) and sets $prefix to where
# the files landed.
stage() {
    local build=$1 component
    shift
    for component in "${@:-}"; do
        DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr/local ${component:+--component "$component"} >/dev/null
    done
    prefix=$scratch/stage/usr/local
}
