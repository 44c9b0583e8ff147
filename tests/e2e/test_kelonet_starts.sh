#!/usr/bin/env bash
# Kelonet starts headless with the demo project from its program folder where no display is
# named, loads both plug-in modules, serves, writes its log pane's lines to the standard error,
# and ends cleanly on SIGTERM. --help and --version need no display, whatever Qt options stand
# beside them; a bad option is refused before any display is tried; a display that can not be
# reached ends the program with a message naming what the user named and exit code 1.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
begin_run "$bin"
out=$work/out
err=$work/err
logs=("$out" "$err")
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELONET_TRACE)

# The note of a recovery copy is one of the log pane's lines at the start.
note="The last run was stopped with unsaved changes; they are in the recovery copy $work/Show.recovery.pn"
printf '[Settings]\nRecoveryCopy=%s\n' "$work/Show.recovery.pn" >"$work/settings.ini"
"${no_display[@]}" "$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" \
    "$here/../../demo/Demo.pn" >"$out" 2>"$err" &
pid=$!
wait_for_text "$out" "Kelonet: running headless (no display)" "$pid" || fail "no headless start"
grep -q "module(s) loaded: .*KeloSupportLib" "$out" || fail "KeloSupportLib not loaded"
grep -q "Vexo" "$out" || fail "Vexo not loaded"
grep -q "Can't open" "$out" && fail "the demo project did not open"
sleep 0.5
kill -0 "$pid" || fail "Kelonet did not keep serving"
rc=0
stop_kelonet "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q "Kelonet: stopped" "$out" || fail "no stop message"
[ "$(grep -cxF "$note" "$err")" = 1 ] || fail "the log pane's line is not once on the standard error"

# A bad option is refused with a usage text and exit code 2.
rc=0
"$bin/Kelonet" --no-such-option >"$out" 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "bad option gave $rc"
grep -q "usage: Kelonet" "$out" || fail "no usage text"

# --version and --help answer and end, without a display, whatever Qt options stand beside them.
for platform in offscreen xcb; do
    "${no_display[@]}" "$bin/Kelonet" -platform "$platform" --version >"$out" 2>&1 ||
        fail "-platform $platform --version failed: $(cat "$out")"
    grep -q "^Kelonet V [0-9]*\.[0-9]*\.[0-9]*$" "$out" || fail "no version text: $(cat "$out")"
done
"${no_display[@]}" "$bin/Kelonet" --help -platform xcb -display 127.0.0.1:7 >"$out" 2>&1 ||
    fail "--help beside -platform xcb failed: $(cat "$out")"
grep -qxF "Usage: $bin/Kelonet [options] [project]" "$out" || fail "no usage line beside -platform"
"${no_display[@]}" "$bin/Kelonet" --version >"$out" 2>&1 || fail "--version failed"
grep -q "^Kelonet V [0-9]*\.[0-9]*\.[0-9]*$" "$out" || fail "no version text: $(cat "$out")"
"${no_display[@]}" "$bin/Kelonet" --help >"$out" 2>&1 || fail "--help failed"
grep -qxF "Usage: $bin/Kelonet [options] [project]" "$out" || fail "no usage line"
grep -q -- "--program-folder <DIR>" "$out" || fail "no help text"

# Nothing listens on the display's port in this network namespace.
rc=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=127.0.0.1:7 "$bin/Kelonet" --program-folder "$pf" \
    --settings "$work/settings.ini" >"$out" 2>"$err" || rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc for a display that can not be reached"
grep -qxF "Kelonet: the user interface can not start: the display named (DISPLAY=127.0.0.1:7) can not be reached; without DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, -platform and -display Kelonet runs headless" \
    "$err" || fail "no clear message"

# The message names the display as the user named it, on the command line too.
rc=0
"${no_display[@]}" "$bin/Kelonet" -platform xcb --program-folder "$pf" --settings "$work/settings.ini" \
    >"$out" 2>"$err" || rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc for -platform xcb without a display"
grep -qF "the display named (-platform xcb) can not be reached" "$err" || fail "the message does not name -platform xcb"

# A bad option is refused before any display is tried.
rc=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=127.0.0.1:7 "$bin/Kelonet" --no-such-option >"$out" 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "bad option beside a display that can not be reached gave $rc"
grep -q "usage: Kelonet" "$out" || fail "no usage text beside a display that can not be reached"

# -platform still chooses the platform: offscreen beside a display that can not be reached.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELONET_TRACE DISPLAY=127.0.0.1:7 "$bin/Kelonet" -platform offscreen \
    --program-folder "$pf" --settings "$work/settings.ini" >"$out" 2>"$err" &
pid=$!
wait_for_text "$out" "Kelonet: running headless (no display)" "$pid" || fail "-platform offscreen did not start headless"
rc=0
stop_kelonet "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after -platform offscreen"
