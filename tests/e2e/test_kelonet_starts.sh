#!/usr/bin/env bash
# Kelonet starts headless with the demo project from its program folder, loads both plug-in
# modules, serves, and ends cleanly on SIGTERM.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
begin_run "$bin"
out=$work/out
logs=("$out")

"$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" "$here/../../demo/Demo.pn" >"$out" 2>&1 &
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "no headless start"
grep -q "module(s) loaded: .*KeloSupportLib" "$out" || fail "KeloSupportLib not loaded"
grep -q "Vexo" "$out" || fail "Vexo not loaded"
grep -q "Can't open" "$out" && fail "the demo project did not open"
sleep 0.5
kill -0 "$pid" || fail "Kelonet did not keep serving"
rc=0
stop_kelonet "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q "Kelonet: stopped" "$out" || fail "no stop message"

# A bad option is refused with a usage text and exit code 2.
rc=0
"$bin/Kelonet" --no-such-option >"$out" 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "bad option gave $rc"
grep -q "usage: Kelonet" "$out" || fail "no usage text"

# --version and --help answer and end; Qt's own options are taken before the program's.
"$bin/Kelonet" -platform offscreen --version >"$out" 2>&1 || fail "--version failed"
grep -q "^Kelonet V [0-9]*\.[0-9]*\.[0-9]*$" "$out" || fail "no version text: $(cat "$out")"
"$bin/Kelonet" --help >"$out" 2>&1 || fail "--help failed"
grep -q -- "--program-folder <DIR>" "$out" || fail "no help text"
