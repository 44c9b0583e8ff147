#!/usr/bin/env bash
# Kelonet --doors, without a display or the lock, beside what `ss` shows of the station started on
# the same settings: every door of the table is open or closed as it says, and the station has no
# socket the table does not name. The start writes the same table to the standard error (and the
# log pane); FtpPort and UpdatePort on one port with ftp=1, and a VNC display, are warned of there.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 ss
begin_run "$bin"
hang=$(hang_limit 60)
out=$work/out
logs=("$out" "$out.err")
mkdir -p "$pf/Projects"
# Update Mode opens with the project, and the demo's building-automation displays are on its pages.
{ cat "$here/../../demo/Demo.pn"; printf 'update=start\r\n'; } >"$work/Station.pn"
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
ip addr add 10.9.0.1/24 dev lo

# doors NAME ARGS...: --doors on the settings $work/k.ini into $work/NAME.doors.
doors() {
    local name=$1
    shift
    timeout "$hang" "$bin/Kelonet" --doors --program-folder "$pf" --settings "$work/k.ini" "$@" \
        >"$work/$name.doors" 2>"$work/$name.doors.err" || fail "$name: --doors: $(cat "$work/$name.doors.err")"
    [ -s "$work/$name.doors.err" ] && fail "$name: --doors wrote to the standard error"
    return 0
}
# wait_bound PORT...: waits until something of this namespace has each UDP PORT.
wait_bound() {
    local port
    for port in "$@"; do
        timeout "$hang" bash -c "until ss -Hlun 'sport = :$port' | grep -q .; do kill -0 $pid || exit 1; sleep 0.1; done" ||
            fail "nothing has UDP $port"
    done
}
# station NAME "TCP PORTS" ARGS...: the station started on the same settings until it listens on
# the TCP PORTS, discovery and the building-automation receivers, then `ss` beside --doors.
station() {
    local name=$1 ports=$2
    shift 2
    "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" "$@" "$work/Station.pn" >"$out" 2>"$out.err" &
    pid=$!
    # shellcheck disable=SC2086
    wait_listening $ports
    wait_bound 2223 1500 1501 1502 1503 1504
    wait_for_text "$out.err" "address:port" "$pid" || fail "$name: the start wrote no door table"
    ss -Hltnup >"$work/$name.ss"
    # Beside the running station, which holds the program folder's lock: the same table again.
    cp "$work/$name.doors" "$work/$name.before"
    doors "$name" "$@"
    cmp -s "$work/$name.doors" "$work/$name.before" || fail "$name: --doors beside the station printed another table"
    echo "--- $name: Kelonet --doors"
    cat "$work/$name.doors"
    echo "--- $name: ss -Hltnup"
    grep "pid=$pid," "$work/$name.ss" || true
    echo "--- $name: door by door"
    python3 "$here/doors_beside_ss.py" "$work/$name.doors" "$work/$name.ss" "$pid" || fail "$name: --doors and ss differ"
    # The start's table is --doors's, line for line.
    local line
    while IFS= read -r line; do
        grep -qxF -- "$line" "$out.err" || fail "$name: the start's table lacks \"$line\""
    done <"$work/$name.doors"
    stop_kelonet "$pid" || fail "$name: exit code"
}

# Every door open that this build serves: FTP and the transfer on ports of their own, the web door,
# a list of allowed peers, one listen address, and the panel served over VNC.
printf '[Settings]\nAllowedPeers=10.9.0.2\nListenAddress=10.9.0.1\nFtpPort=2121\nUpdatePort=47311\nFtpPassivePorts=50000-50100\nWebPort=8443\n' >"$work/k.ini"
vnc=(-platform vnc:size=640x480:port=5901)
doors open "${vnc[@]}"
grep -q "^warning: the VNC display on port 5901 has no password and is outside AllowedPeers" "$work/open.doors" ||
    fail "--doors does not warn of the VNC display"
station open "23 2121 47311 5901 8443" "${vnc[@]}"

# FtpPort and UpdatePort both 21: FTP holds the port, the transfer is closed, and the start says so
# naming both keys.
printf '[Settings]\nAllowedPeers=10.9.0.2\n' >"$work/k.ini"
doors shared
warning="warning: FtpPort and UpdatePort are both 21: Update Mode can not listen while FTP is on (ftp=1); move one of them"
grep -qxF "$warning" "$work/shared.doors" || fail "--doors does not warn of the shared port"
station shared "23 21"
grep -qxF "$warning" "$out.err" || fail "the start does not warn of the shared port"

# The same warning in the log pane of a start with a window.
if command -v Xvfb >/dev/null && command -v xauth >/dev/null; then
    program_screenshot "$work/window.png" "$work/Station.pn"
    grep -qxF "Kelonet: log pane $warning" "$work/out" || fail "the log pane lacks the warning"
    echo "window start: the log pane warns of the shared port"
fi
echo "PASS"
