#!/usr/bin/env bash
# The installed program runs from its installation alone: its search path for
# libraries is relative to itself and finds the staged Venloc, neither binary names
# the source or the build folder, and, started offscreen with nothing of the build
# in its environment, it shows its main window and ends without a message when
# that window is closed. The installed fylora-rename plans a folder the same way.
#   installed_program_test.sh <build folder> <source folder> <window probe plugin>
source "$(dirname "$0")/lib.sh"
build=$(realpath "$1") source_dir=$(realpath "$2") probe=$3

stage "$build" library runtime
program=$prefix/bin/fylora
tool=$prefix/bin/fylora-rename
library=$(find "$prefix" -name libvenloc.so.1)
[ -x "$program" ] || fail "no program at $program"
[ -x "$tool" ] || fail "no program at $tool"
[ -n "$library" ] || fail "no libvenloc.so.1 below $prefix"

for binary in "$program" "$tool"; do
    runpath=$(readelf -d "$binary" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [[ $runpath == '$ORIGIN/'* ]] || fail "$(basename "$binary")'s library search path is '$runpath', not relative to itself"
    resolved=$(env -u LD_LIBRARY_PATH ldd "$binary" | awk '$1 == "libvenloc.so.1" {print $3}')
    [ "$(realpath "$resolved")" = "$(realpath "$library")" ] || fail "libvenloc.so.1 resolves to '$resolved', not to the installed $library"
done

# Debug information names the sources by design; anything else naming them would
# be a path baked into the program (a translation or icon folder, say).
for binary in "$program" "$tool" "$library"; do
    objcopy --strip-debug "$binary" "$scratch/stripped"
    for folder in "$source_dir" "$build"; do
        if grep -a -q -F "$folder" "$scratch/stripped"; then
            fail "$(basename "$binary") names $folder"
        fi
    done
done

mkdir -p "$scratch/plugins/generic" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$probe" "$scratch/plugins/generic/"
cd "$scratch"
status=0
env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$scratch/plugins" QT_QPA_GENERIC_PLUGINS=fylorawindowprobe \
    timeout 60 "$program" >"$scratch/out" 2>"$scratch/err" || status=$?
cat "$scratch/out"
cat "$scratch/err" >&2
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^shown: Fylora! - 高機能ﾌｧｲﾙ名一括変換ﾂｰﾙ - ([0-9]*x[0-9]*)$' "$scratch/out" || fail "the main window was not shown"
# The offscreen platform says once that it cannot pass on size hints; that line is
# Qt's, not the program's.
if grep -v -x -F 'This plugin does not support propagateSizeHints()' "$scratch/err"; then
    fail "the program printed messages"
fi

# Started on a folder, as a file manager's "open with" starts it, the program opens
# with that folder as its target and lists its files.
mkdir -p "$scratch/photos/sub"
touch "$scratch/photos/a.jpg" "$scratch/photos/sub/b.jpg"
env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$scratch/plugins" QT_QPA_GENERIC_PLUGINS=fylorawindowprobe \
    WINDOW_PROBE_AWAIT=個のﾌｧｲﾙを検出しました。 \
    timeout 60 "$program" "$scratch/photos/" >"$scratch/out" 2>/dev/null || status=$?
cat "$scratch/out"
[ "$status" -eq 0 ] || fail "the program started on a folder ended with status $status"
grep -qx "target: $scratch/photos" "$scratch/out" || fail "the folder given is not the target folder"
grep -qx 'log: 2個のﾌｧｲﾙを検出しました。' "$scratch/out" || fail "the folder given was not listed"

plan=$(env -i PATH=/usr/bin:/bin HOME="$scratch/home" "$tool" --format=tsv "$scratch/photos")
[ "$plan" = "$(printf 'a.jpg\ta.jpg\tunchanged\nsub/b.jpg\tsub/b.jpg\tunchanged')" ] \
    || fail "the installed fylora-rename planned: $plan"
