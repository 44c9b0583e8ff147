#!/usr/bin/env bash
# The start-up project: a file that cannot be opened (named on the command line or remembered
# as LastProject) and the new-project template Default.pn give the message and a new project;
# the program keeps serving.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
begin_run "$bin"
out=$work/out
logs=("$out")

# expect_new_project NAME SETTINGS [PROJECT]: starts, checks the message for NAME, stops.
expect_new_project() {
    local name=$1 settings=$2
    shift 2
    : >"$out"  # the earlier run's lines must not answer the wait
    "$bin/Kelonet" --program-folder "$pf" --settings "$settings" "$@" >"$out" 2>"$out.err" &
    local pid=$!
    logs=("$out" "$out.err")
    wait_for_text "$out" "running headless" "$pid" || fail "$name: no start"
    grep -qF "Can't open \"$name\"" "$out.err" || fail "$name: no Can't open message"
    grep -qF "Starting new project ...            " "$out.err" || fail "$name: no new-project message"
    kill -0 "$pid" || fail "$name: did not keep serving"
    local rc=0
    stop_kelonet "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "$name: exit code $rc"
}

missing=$work/no-such-project.pn
expect_new_project "$missing" "$work/a.ini" "$missing"

printf '[Settings]\nLastProject=%s\n' "$missing" >"$work/b.ini"
expect_new_project "$missing" "$work/b.ini"

# The template of new projects is never opened, whatever the letter case.
expect_new_project "$pf/DEFAULT.PN" "$work/c.ini" "$pf/DEFAULT.PN"

# LastProject names a project that opens: it is opened and stays remembered.
cp "$here/../../demo/Demo.pn" "$work/Show.pn"
printf '[Settings]\nLastProject=%s\n' "$work/Show.pn" >"$work/e.ini"
: >"$out"
"$bin/Kelonet" --program-folder "$pf" --settings "$work/e.ini" >"$out" 2>&1 &
pid=$!
logs=("$out")
wait_for_text "$out" "running headless" "$pid" || fail "LastProject start"
grep -q "Can't open" "$out" && fail "LastProject did not open"
stop_kelonet "$pid" || fail "LastProject start exit code"
grep -q "^LastProject=$work/Show.pn" "$work/e.ini" || fail "LastProject not kept"

# Without a file and without LastProject: a new project, no message.
: >"$out"
"$bin/Kelonet" --program-folder "$pf" --settings "$work/d.ini" >"$out" 2>&1 &
pid=$!
logs=("$out")
wait_for_text "$out" "running headless" "$pid" || fail "plain start"
grep -q "Can't open" "$out" && fail "plain start gave a Can't open message"
stop_kelonet "$pid" || fail "plain start exit code"
