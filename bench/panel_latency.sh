#!/usr/bin/env bash
# How long a value changed through the console takes to show in a browser, while 8 console clients
# ask gets in a loop, on the station shown under Xvfb (bench/panel/stage.sh): the console sets the
# meter's caption COUNT times, 350 to 500 ms apart, and a pixel probe in one headless chromium (in the
# clients' namespace) notes the first animation frame in which the meter changed after each. The
# station's browser panel, beside x11vnc behind websockify serving noVNC from the same display.
# Bounds: median 100 ms, 99th percentile 300 ms.
# Run by hand (not in CI):   bench/panel_latency.sh [BUILD_DIR]     (COUNT in the environment: changes)
set -euo pipefail
build=$(realpath "${1:-build}")
source "$(cd "$(dirname "$0")" && pwd)/panel/stage.sh"
stage_begin "$@"
count=${COUNT:-200}

# delays NAME KIND URL: one browser's delays, with the console's 8 askers working throughout.
delays() {
    local sent=$work/$1.sent
    "$python" "$panel/console.py" gets 23 8 "$work/$1.gets" &
    local askers=$!
    browsers latency "$work/$1.json" "$2" "$3" "$sent" --login "$user" "$password" &
    local browser=$!
    until [ -e "$sent.ready" ]; do kill -0 "$browser" || fail "$1: the browser ended"; sleep 0.2; done
    "$python" "$panel/console.py" changes 23 "$count" "$sent"
    wait "$browser"
    kill -TERM "$askers"
    wait "$askers"
    cat "$work/$1.gets"
}

reference_start
delays reference novnc "${reference_urls%%,*}"
reference_stop
if panel_served; then
    delays panel panel "${panel_urls%%,*}"
else
    echo "the station's panel: not measured, the door serves no panel page in this build"
fi
echo "$(uptime)"
rows=("$work/reference.json")
[ ! -e "$work/panel.json" ] || rows+=("$work/panel.json")
"$python" "$panel/browsers.py" delays "${rows[@]}"
