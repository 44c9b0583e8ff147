#!/usr/bin/env bash
# The web door's figures, one run, fresh processes, in a network namespace of its own:
#  1. `get` round trips over the WebSocket with 1 and 8 clients (Python's websockets, one process
#     each), against the station (the door and its API: the value is read on the window thread)
#     and against a bare TLS WebSocket echo server on the same Qt library (web_echo_server), both
#     with the station's certificate; the goal: the station within 2x of the echo server.
#  2. Hostile clients, each while a console client asks every 100 ms: 10,000 connections a second
#     from an address outside AllowedPeers for 30 s; 100 connections from a listed address
#     trickling a head a byte a second; the station's resident memory before and after each.
# Run by hand (not in CI):   bench/web_door.sh [BUILD_DIR]
set -euo pipefail
BUILD_DIR=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
if [ "${KELONET_BENCH_NETNS:-}" != 1 ]; then
    exec env KELONET_BENCH_NETNS=1 unshare -rn bash "$0" "$@"
fi
ip link set lo up
ip addr add 10.9.0.1/24 dev lo
ip addr add 10.9.0.2/24 dev lo
python=/usr/bin/python3
clients=$here/web_door_clients.py
work=$(mktemp -d)
trap 'kill $station $echo 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$BUILD_DIR/bin" "$work/pf"
password=Bench-Web-Pass-1
sed -e "s/^password=Administrator,,1-32/password=Administrator,$password,1-32\npassword=guest,,3/" "$here/../demo/Demo.pn" >"$work/A.pn"
printf '[Settings]\nAllowedPeers=10.9.0.1\nWebPort=8443\n' >"$work/k.ini"
QT_QPA_PLATFORM=offscreen "$work/pf/Kelonet" --program-folder "$work/pf" --settings "$work/k.ini" "$work/A.pn" \
    >"$work/out" 2>"$work/err" &
station=$!
until grep -q "running headless" "$work/out"; do kill -0 $station; sleep 0.2; done
ca=$work/pf/Certificates/station.pem
"$BUILD_DIR/bench/web_echo_server" "$ca" "$work/pf/Certificates/station.key" 9443 >"$work/echo.out" &
echo=$!
until grep -q listening "$work/echo.out"; do kill -0 $echo; sleep 0.1; done
session=$(curl -sS --cacert "$ca" -X POST --data "{\"user\":\"Administrator\",\"password\":\"$password\"}" \
    https://10.9.0.1:8443/api/v1/login | $python -c 'import json, sys; print(json.load(sys.stdin)["session"])')
rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$station/status"; }

echo "--- get round trips over the WebSocket, 10 s each"
for n in 1 8; do
    printf 'station     '; $python "$clients" gets wss://10.9.0.1:8443/api/v1/socket "$ca" "$session" $n 10
    printf 'echo server '; $python "$clients" gets wss://10.9.0.1:9443/ "$ca" - $n 10
done

echo "--- hostile clients (resident memory of the station in KiB)"
start=$(rss)
echo "resident at the start: $start"
$python "$clients" console 23 32 >"$work/console1" &
probe=$!
$python "$clients" flood 10.9.0.1 8443 10.9.0.2 30 10000
wait $probe
cat "$work/console1"
echo "resident after the flood: $(rss) (start $start)"
$python "$clients" console 23 45 >"$work/console2" &
probe=$!
$python "$clients" trickle 10.9.0.1 8443 "$ca" 100 40
wait $probe
cat "$work/console2"
echo "resident after the trickle: $(rss) (start $start)"
grep -a "web: 10.9.0.2 is not an allowed peer" "$work/err" | head -2 || true
