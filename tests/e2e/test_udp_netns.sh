#!/usr/bin/env bash
# Discovery, set-address and reboot of the UDP service end to end between two network
# namespaces joined by a veth pair: the station (the service with its real port, multicast
# group, adapters and address-change notifications; fake runner and account check) in one, the
# management tool in the other. Exit code 77 (skipped) where namespaces cannot be created.
set -uo pipefail
build=$2
here=$(cd "$(dirname "$0")" && pwd)
tool="$here/../services/udp_tool.py"
station_test="$build/tests/test_services"

skip() { echo "SKIPPED: $*"; exit 77; }
command -v ip >/dev/null || skip "iproute2 (ip) is not installed"
# The system's python (the Debian package) starts fastest.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || skip "python3 is not installed"
[ -x "$station_test" ] || skip "$station_test is not built"

id=$$
ns_station="kelo-st-$id"
ns_tool="kelo-tl-$id"
if_station="kst$id"
if_tool="ktl$id"
dir=$(mktemp -d)
station_pid=""

cleanup() {
    [ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null && wait "$station_pid" 2>/dev/null
    ip netns del "$ns_station" 2>/dev/null
    ip netns del "$ns_tool" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

ip netns add "$ns_station" 2>/dev/null || skip "cannot create network namespaces here (needs root or CAP_NET_ADMIN)"
ip netns add "$ns_tool" || skip "cannot create a second network namespace"
ip link add "$if_station" type veth peer name "$if_tool" 2>/dev/null || skip "cannot create a veth pair"

fail() { echo "FAIL: $*"; [ -f "$dir/trace.txt" ] && cat "$dir/trace.txt"; exit 1; }

station_mac=02:4b:4c:00:00:01
ip link set "$if_station" netns "$ns_station"
ip link set "$if_tool" netns "$ns_tool"
ip -n "$ns_station" link set "$if_station" address "$station_mac"
for side in "$ns_station:$if_station:10.231.0.1" "$ns_tool:$if_tool:10.231.0.2"; do
    IFS=: read -r ns dev addr <<<"$side"
    ip -n "$ns" link set lo up
    ip -n "$ns" address add "$addr/24" dev "$dev"
    ip -n "$ns" link set "$dev" up
    ip -n "$ns" route add 224.0.0.0/4 dev "$dev"
done
ip -n "$ns_station" route add default via 10.231.0.254 dev "$if_station"

in_tool() { ip netns exec "$ns_tool" "$python" "$tool" "$@"; }
discover() {
    in_tool discover --local 10.231.0.2 --mac "$station_mac" --ip 10.231.0.1 --mask 255.255.255.0 \
        --gateway 10.231.0.254 --version netns-station "$@"
}

ip netns exec "$ns_station" env KELONET_UDP_STATION="$dir" QT_QPA_PLATFORM=offscreen \
    "$station_test" --gtest_filter='UdpNetnsStation.*' >"$dir/station.log" 2>&1 &
station_pid=$!
until [ -f "$dir/ready" ]; do
    kill -0 "$station_pid" 2>/dev/null || { cat "$dir/station.log"; fail "the station did not start"; }
    sleep 0.1
done

# Discovery: the reply reaches the tool's namespace on port 2224 with the station's fields,
# while a listener on the station's own host hears nothing (multicast loopback is off).
ip netns exec "$ns_station" "$python" "$tool" listen --local 10.231.0.1 --seconds 1 --ready "$dir/listening" &
listener=$!
until [ -f "$dir/listening" ]; do sleep 0.1; done
discover --tag 0x1234 || fail "discovery not answered as expected"
wait "$listener" || fail "the station's own host received its reply"

# Commands naming another station change nothing.
in_tool set-address --local 10.231.0.2 --mac 02:4b:4c:00:00:99 --user admin --password secret \
    --ip 10.231.0.7 --mask 255.255.255.0 --gateway 10.231.0.254
in_tool reboot --local 10.231.0.2 --mac 02:4b:4c:00:00:99 --user admin --password secret
discover --tag 0x0101 || fail "discovery after a foreign command"

# Reboot (the fake runner records it) and a wrong password (runs nothing).
in_tool reboot --local 10.231.0.2 --mac "$station_mac" --user admin --password wrong
in_tool reboot --local 10.231.0.2 --mac "$station_mac" --user admin --password secret
discover --tag 0x0202 || fail "discovery after reboot requests"

# Set-address: the station stops answering until the kernel reports an address change, then
# listens again.
in_tool set-address --local 10.231.0.2 --mac "$station_mac" --user admin --password secret \
    --ip 10.231.0.7 --mask 255.255.255.0 --gateway 10.231.0.254
# The station has taken the request once its port is closed.
service_bound() { [ -n "$(ip netns exec "$ns_station" ss -Hlun 'sport = :2223')" ]; }
while service_bound; do sleep 0.1; done
if discover --tag 0x0303 --timeout 1 >/dev/null; then fail "the station answered while waiting for the address change"; fi
ip -n "$ns_station" address add 10.231.0.7/24 dev "$if_station"
# A request sent before the station listens again is lost: ask until it answers.
until discover --tag 0x0404 --timeout 1 >/dev/null; do :; done

touch "$dir/stop"
wait "$station_pid"
rc=$?
station_pid=""
cat "$dir/station.log"
[ "$rc" -eq 0 ] || fail "the station ended with $rc"
grep -q "IP Address Table changed" "$dir/trace.txt" || fail "no address change traced"
grep -q "reboot failed" "$dir/trace.txt" || fail "the wrong password was not refused"
if grep -q "secret" "$dir/trace.txt"; then fail "a password reached the trace"; fi

expected="systemctl reboot
ip address flush dev $if_station
ip address add 10.231.0.7/24 dev $if_station
ip route replace default via 10.231.0.254 dev $if_station metric 1"
actual=$(cat "$dir/commands.txt")
[ "$actual" = "$expected" ] || fail "programs run:
$actual
expected:
$expected"
echo "namespace test passed"
