#!/usr/bin/env bash
# The web door's figures, one run, fresh processes, in a network namespace of its own:
#  1. `get` round trips over the WebSocket with 1 and 8 clients (Python's websockets, one process
#     each), against the station (the door and its API: the value is read on the window thread)
#     and against a bare TLS WebSocket echo server on the same Qt library (web_echo_server), both
#     with the station's certificate; the goal: the station within 2x of the echo server.
#  2. Pushes: the time from a console client's set to its push to a WebSocket subscriber while 8
#     console clients ask in tight loops (goal: median 50 ms, 99th percentile 200 ms); the station's
#     processor time with 8 WebSockets subscribed to 200 unchanging items each, against the same
#     station without them (goal: at most 1 % of a core); and its processor time per pushed change
#     against its time per polled console answer (goal: below), measured in this one run.
#  3. Hostile clients, each while a console client asks every 100 ms: 10,000 connections a second
#     from an address outside AllowedPeers for 30 s; 100 connections from a listed address
#     trickling a head a byte a second; 10,000 subscriptions in one call (one subscribe of 10,000
#     items, a batch of 10,000 subscribe calls); the station's resident memory before and after each.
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
trap 'kill $station $echo 2>/dev/null || true; wait 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$BUILD_DIR/bin" "$work/pf"
password=Bench-Web-Pass-1
sed -e "s/^password=Administrator,,1-32/password=Administrator,$password,1-32\npassword=guest,,3/" "$here/../demo/Demo.pn" >"$work/A.pn"
# 400 loudspeakers B0..B399 for the subscriptions: 4 keywords each, so 8 clients can watch 200
# items of their own.
for i in $(seq 0 399); do
    printf 'control=0x00000000 LOUDSPEAKER "B%d" 0x50000000 %d,%d,20x10\n' $i $((600 + i % 20 * 22)) $((600 + i / 20 * 12))
    printf 'B%d*bitmap=\nB%d*click=\nB%d*interval=250\nB%d*speakerfile=Hall_A\nB%d*layer=0\n' $i $i $i $i $i
done >>"$work/A.pn"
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
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$station/stat"; }  # the station's processor time in ticks
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors)"; }
socket_url=wss://10.9.0.1:8443/api/v1/socket

echo "--- get round trips over the WebSocket, 10 s each"
for n in 1 8; do
    printf 'station     '; $python "$clients" gets wss://10.9.0.1:8443/api/v1/socket "$ca" "$session" $n 10
    printf 'echo server '; $python "$clients" gets wss://10.9.0.1:9443/ "$ca" - $n 10
done

echo "--- pushes $(load)"
$python "$clients" work 23 40 8 &
workers=$!
sleep 2
$python "$clients" latency "$socket_url" "$ca" "$session" 23 400
echo "  (while 8 console clients asked in tight loops; goal: median 50 ms, p99 200 ms)"
wait $workers

# idle SECONDS: the station's share of a core over SECONDS, in percent.
idle() {
    local before
    before=$(cpu)
    sleep "$1"
    awk -v t=$(($(cpu) - before)) -v hz="$ticks" -v s="$1" 'BEGIN {printf "%.2f", 100 * t / hz / s}'
}
# idle_subscribed INTERVAL: the station's share of a core while 8 WebSockets watch 200 unchanging
# items of their own each at INTERVAL ms; then the pushes they saw and the items unknown.
idle_subscribed() {
    coproc subs { $python "$clients" subscribers "$socket_url" "$ca" "$session" 8 200 25 \
        interval,speakerfile,bitmap,layer 1 "$1"; }
    read -r line <&"${subs[0]}"
    echo go >&"${subs[1]}"
    echo "station idle, 8 WebSockets x 200 items of their own at $1 ms: $(idle 20) % of a core $(load)"
    read -r pushes unknown <&"${subs[0]}"
    wait $subs_PID 2>/dev/null || true
    echo "  (pushes while idle: $pushes, items unknown: $unknown)"
}
echo "station idle, no WebSocket: $(idle 20) % of a core $(load)"
idle_subscribed 100
echo "  (100 ms is the default interval; goal: at most 1 % of a core above the station without them)"
idle_subscribed 20

echo "--- processor time of the station, per polled answer and per pushed change $(load)"
before=$(cpu)
answers=$($python "$clients" poll 23 10)
poll_us=$(awk -v t=$(($(cpu) - before)) -v hz="$ticks" -v n="$answers" 'BEGIN {printf "%.1f", 1e6 * t / hz / n}')
echo "console polling doc*grid= for 10 s: $answers answers, $poll_us us of the station's time per answer"
before=$(cpu)
sets0=$($python "$clients" sets 23 10 200)
set0_ticks=$(($(cpu) - before))
set0_us=$(awk -v t=$set0_ticks -v hz="$ticks" -v n="$sets0" 'BEGIN {printf "%.1f", 1e6 * t / hz / n}')
echo "console setting B0..B199*interval in turn for 10 s, no subscriber: $sets0 sets, $set0_us us per set"
coproc subs { $python "$clients" subscribers "$socket_url" "$ca" "$session" 8 200 12 interval 0 20; }
read -r line <&"${subs[0]}"
echo go >&"${subs[1]}"
before=$(cpu)
sets1=$($python "$clients" sets 23 10 200)
set1_ticks=$(($(cpu) - before))
read -r pushes unknown <&"${subs[0]}"
wait $subs_PID 2>/dev/null || true
awk -v t1=$set1_ticks -v t0=$set0_ticks -v n1="$sets1" -v n0="$sets0" -v p="$pushes" -v hz="$ticks" -v poll="$poll_us" 'BEGIN {
    extra = t1 / hz - (t0 / hz) * n1 / n0
    printf "the same with 8 WebSockets subscribed to all 200 at 20 ms: %d sets, %d pushes, %.1f us per set\n", n1, p, 1e6 * t1 / hz / n1
    printf "per pushed change: %.1f us of the station'"'"'s time (the sets'"'"' own time taken out), per polled answer %.1f us: %s\n", 1e6 * extra / p, poll, (1e6 * extra / p < poll) ? "below (goal met)" : "NOT below (goal missed)"
}'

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
start=$(rss)
$python "$clients" console 23 10 >"$work/console3" &
probe=$!
$python "$clients" hostile "$socket_url" "$ca" "$session"
wait $probe
cat "$work/console3"
echo "resident after 10,000 subscriptions in one call: $(rss) (before it $start)"
grep -a "web: 10.9.0.2 is not an allowed peer" "$work/err" | head -2 || true
