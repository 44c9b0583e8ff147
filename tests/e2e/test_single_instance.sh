#!/usr/bin/env bash
# While one Kelonet runs on a program folder, a second start on the same folder is refused with
# the message and ends before loading any module; once the first has ended a new start works.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
begin_run "$bin"
first=$work/first second=$work/second third=$work/third
logs=("$first" "$second" "$third")
start() { "$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" >"$1" 2>&1 & }

start "$first"
pid=$!
wait_for_text "$first" "running headless" "$pid" || fail "first instance did not start"

rc=0
"$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" >"$second" 2>&1 || rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "second instance was not refused (exit $rc)"
grep -qF "One Instance of Kelo-Net already running!" "$second" || fail "no refusal message"
grep -q "module(s) loaded" "$second" && fail "second instance loaded modules"
kill -0 "$pid" || fail "first instance ended"

rc=0
stop_kelonet "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "first instance exit code $rc"

start "$third"
pid=$!
wait_for_text "$third" "running headless" "$pid" || fail "no new start after the first ended"
rc=0
stop_kelonet "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "third instance exit code $rc"
