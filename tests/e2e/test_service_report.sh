#!/usr/bin/env bash
# A headless start says, without any trace switch, where each service listens and which one
# could not bind, with the system's reason.
# A start with a window shows the same lines in its log pane.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3
begin_run "$bin"
out=$work/out
logs=("$out" "$work/out.err")
run_and_stop() {
    : >"$out"  # the earlier run's lines must not answer the wait
    env -u KELONET_TRACE "$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" >"$out" 2>&1 &
    local pid=$!
    wait_for_text "$out" "running headless" "$pid" || fail "no headless start"
    stop_kelonet "$pid" || fail "exit code"
}
expect() { grep -qxF "Kelonet: $1" "$out" || fail "no line \"$1\""; }

# The console's port is taken: its line says so and why; the others listen or are off.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("0.0.0.0", 23)); s.listen(1)
open(sys.argv[1], "w").close(); time.sleep(60)' "$work/taken" &
holder=$!
until [ -f "$work/taken" ]; do sleep 0.1; done
run_and_stop
kill "$holder"
expect "console (telnet) not listening on 0.0.0.0:23: Address already in use (retrying every second)"
expect "UDP discovery listening on 0.0.0.0:2223"
expect "FTP server off (ftp=1 in Kelo.INI turns it on)"

# With the FTP server turned on in Kelo.INI, all three listen.
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
run_and_stop
expect "console (telnet) listening on 0.0.0.0:23"
expect "UDP discovery listening on 0.0.0.0:2223"
expect "FTP server listening on 0.0.0.0:21"

# A start with a window writes the same lines into its log pane, and with KELONET_TRACE=1 to the
# standard error as well.
if command -v xvfb-run >/dev/null; then
    KELONET_TRACE=1 program_screenshot "$work/window.png" "$here/../../demo/Demo.pn"
    for line in "console (telnet) listening on 0.0.0.0:23" "UDP discovery listening on 0.0.0.0:2223" \
        "FTP server listening on 0.0.0.0:21"; do
        grep -qxF "Kelonet: log pane $line" "$work/out" || fail "log pane lacks \"$line\""
        grep -qxF "Kelonet: $line" "$work/out.err" || fail "standard error lacks \"$line\""
    done
    echo "window start: the lines are in the log pane and on the standard error"
fi
