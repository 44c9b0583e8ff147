#!/usr/bin/env bash
# Every stop request ends a headless Kelonet and releases its program folder: SIGTERM while the
# start-up login dialog waits for a password (nobody is logged in), and the console's
# "doc*exit=1", also while a curve fit runs.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
begin_run "$bin"
out=$work/out
logs=("$out")

# The output file is emptied before each start: the earlier run's lines must not answer the waits.
start() { : >"$out"; "$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" "$@" >"$out" 2>&1 & }

# wait_for_console PID -> 0 once the console accepts connections on the loopback; 1 when the
# process ended first
wait_for_console() {
    until (exec 3<>/dev/tcp/127.0.0.1/23) 2>/dev/null; do
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
}

# ends PID: waits for the process; its exit code in $rc. A stop that waits for what never comes
# (a password nobody types) never ends, which the test's own time-out reports.
ends() {
    rc=0
    wait "$1" || rc=$?
}

# A project that asks for the administrator's password when it is shown.
sed -e 's/^password=Administrator,,/password=Administrator,secret,/' -e '/^autologin=/d' \
    "$here/../../demo/Demo.pn" >"$work/Locked.pn"
grep -q "^password=Administrator,secret," "$work/Locked.pn" || fail "no password in the test project"

start "$work/Locked.pn"
pid=$!
wait_for_console "$pid" || fail "the console did not come up"
kill -TERM "$pid"
ends "$pid"
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM during the login"
grep -q "Kelonet: stopped" "$out" || fail "no stop message after SIGTERM during the login"

# The console's exit: the services stop, the settings are written and the process ends.
start "$here/../../demo/Demo.pn"
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "no headless start"
wait_for_console "$pid" || fail "the console did not come up"
exec 3<>/dev/tcp/127.0.0.1/23
printf 'doc*exit=1\r\n' >&3
ends "$pid"
exec 3>&-
[ "$rc" -eq 0 ] || fail "exit code $rc after doc*exit=1"
[ -f "$pf/Kelo.INI" ] || fail "the settings were not written"

# A curve fit over a data file of huge values holds neither a second file nor the stop (each
# once waited for the whole fit, over a minute).
fixture=$(cd "$here/../plugins/fixtures/curvefit" && pwd)/huge-and-not-finite.txt
start "$here/../../demo/Demo.pn"
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "no headless start for the fit"
wait_for_console "$pid" || fail "the console did not come up for the fit"
exec 3<>/dev/tcp/127.0.0.1/23
printf 'Fit1*filename=%s\r\nFit1*filename=%s\r\ndoc*exit=1\r\n' "$fixture" "$fixture" >&3
ends "$pid"
exec 3>&-
[ "$rc" -eq 0 ] || fail "exit code $rc after doc*exit=1 during a fit"

# The program folder is free again.
start
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "no new start after the exit"
grep -q "already running" "$out" && fail "the lock outlived the program"
stop_kelonet "$pid" || fail "the new start did not stop cleanly"
