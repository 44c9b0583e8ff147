#!/usr/bin/env bash
# Virtual X displays started side by side, every second one from a network namespace of its own,
# as the tests start theirs: while all of them are up their numbers differ and each command
# reaches its own server (told by its screen width); each command's exit code comes back, and its
# server is gone once it has ended. And a program connecting to a display just as its last client
# leaves is not cut off.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
require_tools Xvfb xauth xdotool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=16
namespaces=0
command -v unshare >/dev/null && unshare -rn true 2>/dev/null && namespaces=1

# Run on display I: notes the display and its server, holds it until every display is up (or its
# start failed), then checks that the server it reaches has its own screen width.
cat >"$work/hold.sh" <<'EOF'
id=$1 work=$2 count=$3
read -r server <"/tmp/.X${DISPLAY#:}-lock"
echo "$DISPLAY $server" >"$work/up.$id.tmp" && mv "$work/up.$id.tmp" "$work/up.$id"
for ((other = 0; other < count; other++)); do
    until [ -e "$work/up.$other" ] || [ -e "$work/rc.$other" ]; do sleep 0.05; done
done
geometry=$(xdotool getdisplaygeometry)
if [ "$geometry" != "$((640 + id)) 480" ]; then
    echo "display $id ($DISPLAY) is ${geometry:-unreachable}"
    exit 1
fi
exit $((10 + id))
EOF

helper=$here/../common/own_display.sh
for ((id = 0; id < count; id++)); do
    start=(bash -c 'source "$1"; shift; run_on_own_display "$@"' start "$helper"
        "$((640 + id))x480x24" bash "$work/hold.sh" "$id" "$work" "$count")
    if [ "$namespaces" = 1 ] && ((id % 2)); then start=(unshare -rn "${start[@]}"); fi
    { rc=0; "${start[@]}" || rc=$?; echo "$rc" >"$work/rc.$id"; } &
done
wait

displays=()
for ((id = 0; id < count; id++)); do
    rc=$(cat "$work/rc.$id")
    [ "$rc" = $((10 + id)) ] || fail "display $id: exit code $rc, not $((10 + id))"
    read -r display server <"$work/up.$id"
    displays+=("$display")
    ! kill -0 "$server" 2>/dev/null || fail "the server of $display still runs after its command"
done
[ "$(printf '%s\n' "${displays[@]}" | sort -u | wc -l)" = "$count" ] ||
    fail "two commands shared a display: ${displays[*]}"
echo "$count displays side by side: ${displays[*]}"

# A program connecting just as the display's last client leaves keeps its connection: connections
# opened before a client comes and goes (the server takes them in order, so they are taken before
# it) each still get the server's answer to their setup once it and another client have left.
run_on_own_display 640x480x24 "$python" - <<'PYTHON' || fail "a connection was lost"
import os, socket, struct, subprocess, sys
path = "\0/tmp/.X11-unix/X" + os.environ["DISPLAY"].lstrip(":")
waiting = []
for _ in range(4):
    connection = socket.socket(socket.AF_UNIX)
    connection.connect(path)
    waiting.append(connection)
for _ in range(2):
    subprocess.run(["xdotool", "getdisplaygeometry"], check=True, stdout=subprocess.DEVNULL)
for connection in waiting:
    try:
        connection.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        answered = len(connection.recv(8)) == 8
    except OSError:
        answered = False
    if not answered:
        sys.exit("a connection being set up was closed when another client left")
print("connections being set up outlive the clients that come and go")
PYTHON
