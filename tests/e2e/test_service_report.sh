#!/usr/bin/env bash
# A headless start says, without any trace switch, where each service listens and which one
# could not bind, with the system's reason: its log pane's lines, on the standard error.
# A start with a window shows the same lines in its log pane. An event-log file that can not be
# opened is named there too, and kept in Kelo.INI.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3
begin_run "$bin"
out=$work/out
err=$work/out.err
logs=("$out" "$err")
# run_and_stop [TRACE]: a headless start, with KELONET_TRACE set to TRACE when given.
run_and_stop() {
    : >"$out"  # the earlier run's lines must not answer the wait
    env -u KELONET_TRACE ${1:+KELONET_TRACE=$1} "$bin/Kelonet" --program-folder "$pf" \
        --settings "$work/settings.ini" >"$out" 2>"$err" &
    local pid=$!
    wait_for_text "$out" "running headless" "$pid" || fail "no headless start"
    stop_kelonet "$pid" || fail "exit code"
}
# The line once on the standard error, in one form, and not on the standard output.
expect() {
    [ "$(grep -cxF "$1" "$err")" = 1 ] || fail "not once on the standard error: \"$1\""
    grep -qF "$1" "$out" && fail "also on the standard output: \"$1\""
    return 0
}

# hold_port PORT: something else listens on TCP PORT of every address; sets `holder`.
hold_port() {
    rm -f "$work/taken"
    python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("0.0.0.0", int(sys.argv[2]))); s.listen(1)
open(sys.argv[1], "w").close(); time.sleep(60)' "$work/taken" "$1" &
    holder=$!
    until [ -f "$work/taken" ]; do sleep 0.1; done
}

# The console's port is taken: its line says so and why; the others listen or are off.
hold_port 23
run_and_stop
kill "$holder"
expect "console (telnet) not listening on 0.0.0.0:23: Address already in use (retrying every second)"
expect "UDP discovery listening on 0.0.0.0:2223"
expect "FTP server off (ftp=1 in Kelo.INI turns it on)"

# FTP's port is taken: it retries its bind as the console does, and says so.
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
hold_port 21
run_and_stop
kill "$holder"
expect "FTP server not listening on 0.0.0.0:21: Address already in use (retrying every second)"

# With the FTP server turned on in Kelo.INI, all three listen; the trace switch adds no second copy.
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
run_and_stop 1
expect "console (telnet) listening on 0.0.0.0:23"
expect "UDP discovery listening on 0.0.0.0:2223"
expect "FTP server listening on 0.0.0.0:21"

# A start with a window writes the same lines into its log pane, and with KELONET_TRACE=1 to the
# standard error as well, once each.
if command -v Xvfb >/dev/null && command -v xauth >/dev/null; then
    KELONET_TRACE=1 program_screenshot "$work/window.png" "$here/../../demo/Demo.pn"
    for line in "console (telnet) listening on 0.0.0.0:23" "UDP discovery listening on 0.0.0.0:2223" \
        "FTP server listening on 0.0.0.0:21"; do
        grep -qxF "Kelonet: log pane $line" "$work/out" || fail "log pane lacks \"$line\""
        [ "$(grep -cxF "$line" "$work/out.err")" = 1 ] || fail "not once on the standard error: \"$line\""
    done
    echo "window start: the lines are in the log pane and on the standard error"
fi

# An event-log file whose folder is missing (a share not mounted yet): a line names it and the
# file that stands in; the exit keeps the configured name.
printf 'eventlogger.file=Share\\kept.db\r\n' >"$pf/Kelo.INI"
run_and_stop
expect "event log: can not open $pf/Share/kept.db, the events go to $pf/Log/event.log"
kept=$(grep -a '^eventlogger.file=' "$pf/Kelo.INI" | tr -d '\r')
[ "$kept" = 'eventlogger.file=.\Share\kept.db' ] || fail "Kelo.INI after the exit holds \"$kept\""
echo "Kelo.INI after the exit: $kept"
