#!/usr/bin/env bash
# Whom discovery answers, on one link of three hosts joined by a bridge: the station, a manager
# (10.9.0.2) and a third host (10.9.0.3) that listens on the group's reply port and captures what
# reaches its interface. Without AllowedPeers the reply goes to the group and the third host hears
# it; with AllowedPeers=10.9.0.2 it goes to the manager alone and the third host hears nothing. The
# manager marks the end of each round with a datagram of its own to the group: sent after its
# reply came, it reaches the third host after anything the station sent to the group before.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 nsenter
begin_run "$bin"
hang=$(hang_limit 60)
out=$work/out
logs=("$out" "$out.err")
tool=$here/../services/udp_tool.py
station=10.9.0.1
manager=10.9.0.2
third=10.9.0.3

# The link: a bridge in the station's namespace that floods multicast to every port, and a
# namespace of its own for each of the two other hosts.
ip link add kbr type bridge
ip link set kbr type bridge mcast_snooping 0
ip addr add "$station/24" dev kbr
ip link set kbr up
ip route add 224.0.0.0/4 dev kbr
host_pids=()
# add_host NUMBER ADDRESS: a host on the link; its pid goes into host_pids.
add_host() {
    unshare -n sleep infinity &
    local pid=$!
    until [ "$(readlink "/proc/$pid/ns/net")" != "$(readlink /proc/self/ns/net)" ]; do sleep 0.05; done
    ip link add "kst$1" type veth peer name kcl
    ip link set kcl netns "$pid"
    ip link set "kst$1" master kbr up
    nsenter -t "$pid" -n sh -c "ip link set lo up && ip addr add $2/24 dev kcl && ip link set kcl up &&
        ip route add 224.0.0.0/4 dev kcl"
    host_pids+=("$pid")
}
add_host 1 "$manager"
add_host 2 "$third"
on_manager() { nsenter -t "${host_pids[0]}" -n "$@"; }
on_third() { nsenter -t "${host_pids[1]}" -n "$@"; }

# round SETTINGS NAME: the station started with SETTINGS ([Settings] lines), one discovery from the
# manager, the third host listening and capturing; their outputs go to $work/NAME.*.
round() {
    printf '[Settings]\n%s\n' "$1" >"$work/k.ini"
    headless_start --settings "$work/k.ini"
    wait_for_text "$out.err" "udpserver: waiting for data" "$pid" || fail "discovery did not start"
    local marker="end of round $2" listener capture
    rm -f "$work/hearing" "$work/capturing"
    on_third "$python" "$tool" hear --local "$third" --until "$marker" --ready "$work/hearing" >"$work/$2.heard" &
    listener=$!
    on_third "$python" "$tool" capture --interface kcl --until "$marker" --ready "$work/capturing" \
        >"$work/$2.capture" &
    capture=$!
    until [ -f "$work/hearing" ] && [ -f "$work/capturing" ]; do sleep 0.1; done
    on_manager timeout "$hang" "$python" "$tool" discover --local "$manager" >"$work/$2.manager" ||
        fail "$2: the manager had no reply: $(cat "$work/$2.manager")"
    on_manager "$python" "$tool" mark --local "$manager" --text "$marker"
    heard=0
    wait "$listener" || heard=1
    captured=0
    wait "$capture" || captured=1
    stop_kelonet "$pid" || fail "$2: the station's exit code"
    echo "--- $2: the manager $manager"
    cat "$work/$2.manager"
    echo "--- $2: heard on the third host $third, port 2224"
    cat "$work/$2.heard"
    echo "--- $2: captured on the third host's interface"
    cat "$work/$2.capture"
}

round "" "without AllowedPeers"
[ "$heard" = 1 ] && [ "$captured" = 1 ] || fail "without AllowedPeers the third host did not hear the reply on the group"

round "AllowedPeers=$manager" "AllowedPeers=$manager"
[ "$heard" = 0 ] || fail "with AllowedPeers the third host heard a reply on its reply port"
[ "$captured" = 0 ] || fail "with AllowedPeers a reply reached the third host's interface"
grep -q "discovery request" "$work/AllowedPeers=$manager.capture" || fail "the capture saw not even the request"
echo "PASS"
