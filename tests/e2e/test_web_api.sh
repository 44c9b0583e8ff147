#!/usr/bin/env bash
# The web door with its API, spoken to by stock clients in a network namespace of its own: curl
# with the station's certificate as its CA (no --insecure) logs in, gets and sets; without a session
# and with a wrong password it gets 401; Python's websockets gets over the WebSocket and has a value
# pushed that a console client set; a frame of 1 GiB announced closes the socket at its bound; and a
# capture of the whole traffic holds no password, session id or value in the clear.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
root_netns=1
isolate_network "$@"
require_isolation
require_tools openssl curl tcpdump
"$python" -c 'import websockets' 2>/dev/null || { echo "SKIP: Python's websockets is missing"; exit 77; }
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 300)
export QT_QPA_PLATFORM=offscreen
sockets=$here/web_socket_client.py
demo=$here/../../demo/Demo.pn
password=Kelo-Web-Pass-4711
grid=$((RANDOM % 50 + 17))

ip addr add 10.9.0.1/24 dev lo
host=10.9.0.1
port=8443
sed -e "s/^password=Administrator,,1-32/password=Administrator,$password,1-32\npassword=guest,,3/" "$demo" >"$work/A.pn"
grep -q "^password=Administrator,$password," "$work/A.pn" || fail "no administrator's password in the project"
printf '[Settings]\nAllowedPeers=10.9.0.1\nWebPort=%s\n' "$port" >"$work/k.ini"

tcpdump -i any -s 0 -B 131072 -U -w "$work/capture.pcap" 2>"$work/tcpdump.err" &
capture=$!
logs+=("$work/tcpdump.err")
timeout "$hang" bash -c "until grep -q 'listening on' '$work/tcpdump.err'; do kill -0 $capture || exit 1; sleep 0.1; done" ||
    fail "tcpdump did not start"

headless_start --settings "$work/k.ini" "$work/A.pn"
wait_for_text "$out.err" "web door (HTTPS) listening" "$pid" || fail "the door did not open"
ca=$pf/Certificates/station.pem
curl_tls=(timeout "$hang" curl -sS --cacert "$ca" -o "$work/body" -w '%{http_code}')
url=https://$host:$port/api/v1

status=$("${curl_tls[@]}" "$url/values/doc/grid") || fail "curl without a session"
[ "$status" = 401 ] || fail "without a session: $status, not 401"
echo "curl without a session: 401"
status=$("${curl_tls[@]}" -X POST --data '{"user":"Administrator","password":"wrong"}' "$url/login") ||
    fail "curl with a wrong password"
[ "$status" = 401 ] || fail "a wrong password: $status, not 401"
echo "curl with a wrong password: 401"
status=$("${curl_tls[@]}" -X POST --data "{\"user\":\"Administrator\",\"password\":\"$password\"}" "$url/login") ||
    fail "curl login"
[ "$status" = 200 ] || fail "login: $status, not 200 ($(cat "$work/body"))"
session=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["session"])' "$work/body")
echo "curl login: 200, a session of ${#session} characters"
bearer=(-H "Authorization: Bearer $session")
status=$("${curl_tls[@]}" "${bearer[@]}" -X PUT --data "{\"value\":\"$grid\"}" "$url/values/doc/grid") ||
    fail "curl set"
[ "$status" = 200 ] && grep -qF "\"value\":\"$grid\"" "$work/body" || fail "set: $status $(cat "$work/body")"
status=$("${curl_tls[@]}" "${bearer[@]}" "$url/values/doc/grid") || fail "curl get"
[ "$status" = 200 ] && grep -qF "\"value\":\"$grid\"" "$work/body" || fail "get: $status $(cat "$work/body")"
echo "curl set and get doc*grid: $grid"

# A machine's token, made and revoked beside the running station.
token=$("$bin/Kelonet" --program-folder "$pf" --add-token e2e --user Administrator 2>>"$work/tokens.err") ||
    fail "--add-token: $(cat "$work/tokens.err")"
status=$("${curl_tls[@]}" -H "Authorization: Bearer $token" "$url/values/doc/grid") || fail "curl with a token"
[ "$status" = 200 ] && grep -qF "\"value\":\"$grid\"" "$work/body" || fail "get with a token: $status $(cat "$work/body")"
"$bin/Kelonet" --program-folder "$pf" --revoke-token e2e 2>>"$work/tokens.err" || fail "--revoke-token: $(cat "$work/tokens.err")"
status=$("${curl_tls[@]}" -H "Authorization: Bearer $token" "$url/values/doc/grid") || fail "curl with a revoked token"
[ "$status" = 401 ] || fail "a revoked token: $status, not 401"
echo "curl with a token: 200; after --revoke-token: 401"

# socket_client NAME ARGS...: Python's websockets client NAME; its output is shown, and kept on a failure.
socket_client() {
    timeout "$hang" "$python" "$sockets" "$1" "$host" "$port" "$ca" "$session" "${@:2}" >"$work/$1.out" 2>&1 ||
        { logs+=("$work/$1.out"); fail "websockets $1"; }
    cat "$work/$1.out"
}
socket_client get
socket_client subscribe 23 $((grid + 1))
socket_client frame
stop_kelonet "$pid" || fail "exit code"

last_datagram="end-of-capture-$RANDOM$RANDOM"
"$python" -c 'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.argv[1].encode(), ("127.0.0.1", 9))' "$last_datagram"
timeout "$hang" bash -c "until grep -qaF '$last_datagram' '$work/capture.pcap'; do sleep 0.1; done" ||
    fail "the capture did not reach its last datagram"
kill -INT "$capture"
wait "$capture" || true
grep -qx "0 packets dropped by kernel" "$work/tcpdump.err" || fail "tcpdump lost packets"
grep -qaF "doc*grid=$((grid + 1))" "$work/capture.pcap" || fail "the capture lacks the console's plain line: it saw nothing"
for secret in "$password" "$session" "$token" "\"value\":\"$grid\""; do
    if grep -qaF "$secret" "$work/capture.pcap"; then fail "the capture holds \"$secret\""; fi
done
echo "capture: the console's plain line, no password, session id or value over TLS"
echo "PASS"
