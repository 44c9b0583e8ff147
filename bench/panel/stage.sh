# The stage of the panel figures (sourced by bench/panel_cost.sh and bench/panel_latency.sh): the
# script in a network namespace of its own, on a virtual X display of its own (1280x1024x24), the
# station shown there on bench/panel/meter.pn with its web door on port 8443, and the browsers'
# namespace joined by a veth pair (station side kst, clients kcl), so that what reaches the clients
# is counted on kst alone; the console's drivers stay on the loopback. The browsers come from four
# addresses, each to a station address of its own (10.9.0.2 to .1, .4 to .3, .6 to .5, .8 to .7),
# as the door's bounds per address would refuse twenty sessions from one.
# A script sets `build` (the build folder) before it sources this, and calls stage_begin "$@" first.
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/e2e/kelonet_lib.sh"
panel=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$build/bin
station_addresses=(10.9.0.1 10.9.0.3 10.9.0.5 10.9.0.7)
client_addresses=(10.9.0.2 10.9.0.4 10.9.0.6 10.9.0.8)
station_address=${station_addresses[0]}
web_port=8443
password=Bench-Panel-Pass-1
user=Watcher
# The reference: a VNC server of the X display behind a WebSocket bridge that serves its web client.
vnc_port=5900
bridge_port=6080
novnc=/usr/share/novnc

stage_begin() {
    isolate_network "$@"
    require_isolation
    require_tools Xvfb xauth xdotool x11vnc websockify chromium chromedriver curl
    use_own_display "$@"
    begin_run "$bin"
    kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")
    out=$work/out
    logs=("$out")
    hang=$(hang_limit 120)
    xvfb=$(tr -d ' ' <"/tmp/.X${DISPLAY#:}-lock")
    client_namespace "${station_addresses[*]}" "${client_addresses[*]}"
    local i
    for i in "${!station_addresses[@]}"; do
        in_client ip route add "${station_addresses[$i]}/32" dev kcl src "${client_addresses[$i]}"
    done
    # The station's own screen logs the administrator in by itself; the browsers log in as a user
    # of the same layers.
    sed "s/^password=Administrator,,1-32\r\$/&\npassword=$user,$password,1-32\r/" "$panel/meter.pn" >"$work/Meter.pn"
    printf '[Settings]\nAllowedPeers=10.9.0.0/24\nWebPort=%s\n' "$web_port" >"$work/k.ini"
    start_shown "$work/Meter.pn"
    station=$pid
    wait_listening 23 "$web_port"
    certificate=$pf/Certificates/station.pem
    echo "station: pid $station, window $window at $X,$Y ${WIDTH}x$HEIGHT; Xvfb pid $xvfb; $(uptime)"
}

# panel_served: the door serves the browser panel's page (a build with the panel).
panel_served() {
    local status
    status=$(curl -sk -o /dev/null -w '%{http_code}' "https://$station_address:$web_port/") || return 1
    [ "$status" = 200 ]
}

# reference_start: the VNC server on the station's display (on the loopback) and the bridge that
# serves it and its web client to the browsers over TLS on the station's certificate, as the
# station's door serves its panel; sets `vnc` and `bridge`.
reference_start() {
    x11vnc -display "$DISPLAY" -rfbport "$vnc_port" -localhost -shared -forever -nopw -quiet \
        >"$work/x11vnc.log" 2>&1 &
    vnc=$!
    websockify --web "$novnc" --cert "$certificate" --key "$pf/Certificates/station.key" \
        "$bridge_port" "127.0.0.1:$vnc_port" >"$work/websockify.log" 2>&1 &
    bridge=$!
    logs+=("$work/x11vnc.log" "$work/websockify.log")
    pid=$vnc
    wait_listening "$vnc_port"
    pid=$bridge
    wait_listening "$bridge_port"
    pid=$station
}

reference_stop() {
    kill "$bridge" "$vnc"
    wait "$bridge" "$vnc" 2>/dev/null || true
}

# urls PATTERN: the pattern with HOST replaced by each station address, joined by commas.
urls() {
    local address list=()
    for address in "${station_addresses[@]}"; do list+=("${1//HOST/$address}"); done
    (IFS=,; echo "${list[*]}")
}
reference_urls=$(urls "https://HOST:$bridge_port/vnc_lite.html?host=HOST&port=$bridge_port")
panel_urls=$(urls "https://HOST:$web_port/")

# browsers ARGS...: bench/panel/browsers.py in the clients' namespace, with a fresh profile.
browsers() {
    local profile
    profile=$(mktemp -d -p "$work")
    in_client env BROWSER_PROFILE="$profile" HOME="$profile" "$python" "$panel/browsers.py" "$@"
}

# meter_start RATE / meter_stop: the console sets the meter's caption RATE times a second.
meter_start() {
    "$python" "$panel/console.py" meter 23 "$1" &
    meter=$!
}

meter_stop() {
    kill "$meter"
    wait "$meter" 2>/dev/null || true
}
