#!/usr/bin/env bash
# Hostile browsers of the panel, one run, one fresh station showing the demo on a virtual display
# of its own, in a network namespace of its own (bench/panel_hostile_clients.py):
#  1. one session sends input messages at 10,000 a second for 20 s;
#  2. for 20 s, while the console changes a button's caption on the watched layer 10 times a second: a session
#     that reads but never acknowledges a frame, one that never reads at all, one that acknowledges;
#     the door's send queue to each (`ss`);
#  3. 1,000 panel sockets opened at once from a listed address.
# Before them, 20 s with the same probes and no client at all: what the machine itself costs them.
# Throughout each: the station's resident memory (goal: within 64 MiB of its start), a console
# `get` every 100 ms (goal: at most 50 ms) and a _NET_WM_PING round trip to the station's main
# window every 100 ms, which its window thread answers (goal: at most 50 ms). Prints each run's
# figures, then a table of the goals, met or missed.
# Run by hand (not in CI):   bench/panel_hostile.sh [BUILD_DIR]
set -euo pipefail
BUILD_DIR=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
if [ "${KELONET_BENCH_NETNS:-}" != 1 ]; then
    exec env KELONET_BENCH_NETNS=1 unshare -rn bash "$0" "$@"
fi
if [ -z "${KELONET_BENCH_DISPLAY:-}" ]; then
    source "$here/../tests/common/own_display.sh"
    run_on_own_display 1280x1024x24 env -u QT_QPA_PLATFORM KELONET_BENCH_DISPLAY=1 bash "$0" "$@"
    exit
fi
ip link set lo up
ip addr add 10.9.0.1/24 dev lo
python=/usr/bin/python3
clients=$here/panel_hostile_clients.py
work=$(mktemp -d)
trap 'kill $station 2>/dev/null && wait $station; rm -rf "$work"' EXIT
cp -r "$BUILD_DIR/bin" "$work/pf"
password=Bench-Panel-Pass-1
base=https://10.9.0.1:8443
# The guest, without a password, is logged in at the station's own screen.
sed -e "s/^password=Administrator,,1-32/password=Administrator,$password,1-32\npassword=guest,,3/" \
    "$here/../demo/Demo.pn" >"$work/A.pn"
printf '[Settings]\nAllowedPeers=10.9.0.1\nWebPort=8443\n' >"$work/k.ini"
"$work/pf/Kelonet" --program-folder "$work/pf" --settings "$work/k.ini" "$work/A.pn" >"$work/out" 2>"$work/err" &
station=$!
until window=$(xdotool search --onlyvisible --name '^Kelo-Net' | head -1) && [ -n "$window" ]; do
    kill -0 $station
    sleep 0.2
done
until grep -q "web door (HTTPS) listening" "$work/err" "$work/out"; do kill -0 $station; sleep 0.2; done
until (exec 3<>/dev/tcp/127.0.0.1/23) 2>/dev/null; do kill -0 $station; sleep 0.2; done
ca=$work/pf/Certificates/station.pem
rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$station/status"; }
start=$(rss)
echo "station: pid $station, window $window, resident at the start $((start / 1024)) MiB"

# phase NAME ARGS...: runs the hostile client NAME with the probes beside it; shows both outputs.
phase() {
    local name=$1 probe
    shift
    rm -f "$work/stop"
    $python "$clients" watch "$station" "$window" "$work/stop" >"$work/$name.watch" &
    probe=$!
    $python "$clients" "$name" "$base" "$ca" Administrator "$password" "$@" >"$work/$name.out" 2>&1 || true
    touch "$work/stop"
    wait $probe
    echo "--- $name"
    grep -v '^GOALS' "$work/$name.out" "$work/$name.watch" | sed 's/^[^:]*://'
}

phase quiet 20
phase inputs 3 10000 20
phase silent 5 20
phase crowd 1000
echo "resident at the end: $(($(rss) / 1024)) MiB (start $((start / 1024)) MiB)"
kill -0 $station || { echo "the station ended"; exit 1; }

echo "--- goals"
$python - "$work" <<'PY'
import sys
work = sys.argv[1]
def goals(name, kind):
    for line in open(f"{work}/{name}.{kind}"):
        if line.startswith("GOALS "):
            words = line.split()[1:]
            return dict(zip(words[::2], map(float, words[1::2])))
    return {}
rows = []
def row(run, goal, value, met):
    rows.append((run, goal, value, "met" if met else "MISSED"))
for name in ("quiet", "inputs", "silent", "crowd"):
    watch = goals(name, "watch")
    if not watch:
        row(name, "probes ran", "no figures", False)
        continue
    row(name, "resident memory within 64 MiB of the start", f"+{watch['growth']:.1f} MiB", watch["growth"] <= 64)
    row(name, "console get at most 50 ms", f"{watch['console_max']:.1f} ms", watch["console_max"] <= 50)
    row(name, "own screen (ping) at most 50 ms", f"{watch['screen_max']:.1f} ms", 0 <= watch["screen_max"] <= 50)
inputs, silent, crowd = goals("inputs", "out"), goals("silent", "out"), goals("crowd", "out")
row("inputs", "10,000 messages a second sent", f"{inputs.get('rate', 0):.0f}/s", inputs.get("rate", 0) >= 9900)
row("inputs", "input behind the flood drained (no backlog)", f"{inputs.get('drained', -1):.0f} ms",
    0 <= inputs.get("drained", -1) <= 1000)
row("silent", "at most 2 frames unacknowledged", f"{silent.get('unacked_frames', -1):.0f} frames",
    0 <= silent.get("unacked_frames", -1) <= 2)
row("silent", "send queue to a session never reading bounded (4 MiB)", f"{silent.get('mute_queue', -1):.0f} bytes",
    0 <= silent.get("mute_queue", -1) <= 4 * 1024 * 1024)
row("silent", "the acknowledging session still served (>= 5 frames/s)",
    f"{silent.get('control_rate', 0):.1f}/s", silent.get("control_rate", 0) >= 5)
row("crowd", "admitted: WebPanelSessionsPerAddress (8)", f"{crowd.get('admitted', -1):.0f}",
    crowd.get("admitted", -1) == 8)
width = [max(len(str(r[i])) for r in rows) for i in range(4)]
for r in rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, width)))
PY
grep -a "panel" "$work/err" | sort | uniq -c | sort -rn | head -8 || true
