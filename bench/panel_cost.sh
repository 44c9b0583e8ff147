#!/usr/bin/env bash
# What 20 browsers watching a meter cost, in one run, side by side, on one station shown under Xvfb
# (bench/panel/stage.sh) whose console sets the meter's caption 10 times a second:
#  - the reference: x11vnc on the station's display behind websockify (TLS on the station's
#    certificate) serving noVNC's page, 20 noVNC clients;
#  - the station's own browser panel: 20 sessions of the panel page, logged in;
#  - each again with the meter still.
# The clients are windows of one headless chromium in a namespace of their own; a pixel probe in
# each counts the frames in which the meter's pixels changed. Measured over a window of SECONDS_MEASURED
# after WARM seconds: processor seconds a second (utime+stime of the processes and their children),
# bytes a second sent to the clients (by the serving sockets, and on the wire: the station side of
# the veth), frames a second at the clients.
# Bounds: the station's panel costs at most the reference's processor time and half its bytes; a
# still page sends nothing and costs at most 1 % of a core.
# Run by hand (not in CI):   bench/panel_cost.sh [BUILD_DIR]
#   (CLIENTS, WARM, SECONDS_MEASURED and RATE in the environment change the run's figures)
set -euo pipefail
build=$(realpath "${1:-build}")
source "$(cd "$(dirname "$0")" && pwd)/panel/stage.sh"
stage_begin "$@"
clients=${CLIENTS:-20}
warm=${WARM:-5}
seconds=${SECONDS_MEASURED:-30}
rate=${RATE:-10}
echo "clients: $clients, warm-up $warm s, measured $seconds s, the meter $rate times a second"

measure() {  # measure NAME KIND URLS CLIENTS PORT LABEL=PIDS...: PORT serves the clients
    local name=$1 kind=$2 url=$3 count=$4 port=$5 cpu=() label
    shift 5
    for label in "$@"; do cpu+=(--cpu "$label"); done
    browsers watch "$work/$name.json" "$kind" "$url" "$count" "$warm" "$seconds" \
        "${cpu[@]}" --cpu "station=$station" --cpu "Xvfb=$xvfb" --net $$ kst --sent $$ "$port" --login "$user" "$password"
}

# The station's own share: its screen, no client, the meter still.
measure station-alone none - 0 "$web_port"
reference_start
meter_start "$rate"
measure reference-moving novnc "$reference_urls" "$clients" "$bridge_port" "x11vnc+websockify=$vnc,$bridge"
meter_stop
measure reference-still novnc "$reference_urls" "$clients" "$bridge_port" "x11vnc+websockify=$vnc,$bridge"
reference_stop

rows=("$work/station-alone.json" "$work/reference-moving.json" "$work/reference-still.json")
if panel_served; then
    meter_start "$rate"
    measure panel-moving panel "$panel_urls" "$clients" "$web_port"
    meter_stop
    measure panel-still panel "$panel_urls" "$clients" "$web_port"
    rows+=("$work/panel-moving.json" "$work/panel-still.json")
else
    echo "the station's panel: not measured, the door serves no panel page in this build"
fi
echo "$(uptime)"
"$python" "$panel/browsers.py" table "${rows[@]}"
