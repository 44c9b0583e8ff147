#!/usr/bin/env bash
# The web door with stock clients, in a network namespace of its own: it is closed without WebPort;
# with it, the station makes its certificate at the first start (the key 0600, the station's
# address in it), names its fingerprint on the standard error and keeps it for the next start;
# curl with that certificate as its CA reaches the door, a peer outside AllowedPeers is reset
# before any TLS, plain HTTP gets no answer in the clear, a head trickled a byte a second is
# closed, a body of 2 GiB announced is refused at its bound, and a capture of the whole traffic
# holds nothing of the requests in the clear. Web keys that do not read end the start (exit 2).
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
root_netns=1
isolate_network "$@"
require_isolation
require_tools openssl python3 curl tcpdump
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
export QT_QPA_PLATFORM=offscreen
clients=$here/web_clients.py
# What the capture must not hold: a text in the request's path, a header and the body.
marker=KELONET-WEB-SECRET-$RANDOM$RANDOM

ip addr add 10.9.0.1/24 dev lo
ip addr add 10.9.0.2/24 dev lo
host=10.9.0.1
port=8443

# Keys that do not read end the start with exit code 2, naming the key.
while IFS='|' read -r lines message; do
    printf '[Settings]\n%b' "$lines" >"$work/k.ini"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" = 2 ] || fail "$lines: exit code $rc, not 2"
    grep -qxF "Kelonet: $message" "$out.err" || fail "$lines: no line \"Kelonet: $message\""
    echo "refused, exit 2: $message"
done <<'TABLE'
WebPort=84430\n|WebPort: '84430' is not a port from 1 to 65535
webport=8443\n|webport: the door key WebPort but for case (line 2)
WebPort=8443\nWebCertificate=/nowhere.pem\n|WebPrivateKey: '' is not set, but WebCertificate is
TABLE

# Closed without WebPort: nothing listens on its port, and the start names no web door.
printf '[Settings]\nAllowedPeers=10.9.0.1\n' >"$work/k.ini"
headless_start --settings "$work/k.ini"
if (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then fail "something listens on $port without WebPort"; fi
grep -q "web door" "$out.err" && fail "the start names a web door without WebPort"
[ -e "$pf/Certificates/station.pem" ] && fail "a certificate was made without WebPort"
stop_kelonet "$pid" || fail "exit code"
echo "without WebPort: closed, no certificate made"

tcpdump -i any -s 0 -B 131072 -U -w "$work/capture.pcap" 2>"$work/tcpdump.err" &
capture=$!
logs+=("$work/tcpdump.err")
timeout "$hang" bash -c "until grep -q 'listening on' '$work/tcpdump.err'; do kill -0 $capture || exit 1; sleep 0.1; done" ||
    fail "tcpdump did not start"

printf '[Settings]\nAllowedPeers=10.9.0.1\nWebPort=%s\n' "$port" >"$work/k.ini"
headless_start --settings "$work/k.ini"
wait_for_text "$out.err" "web door (HTTPS) listening" "$pid" || fail "the door did not open"
certificate=$pf/Certificates/station.pem
key=$pf/Certificates/station.key
[ "$(stat -c %a "$key")" = 600 ] || fail "the key's mode is $(stat -c %a "$key"), not 600"
fingerprint=$(openssl x509 -in "$certificate" -noout -fingerprint -sha256 | sed 's/^.*=//')
grep -qF "certificate $certificate (the station's own) SHA256:$fingerprint" "$out.err" ||
    fail "the start does not name the fingerprint SHA256:$fingerprint"
openssl x509 -in "$certificate" -noout -ext subjectAltName | grep -qF "IP Address:$host" ||
    fail "the certificate does not name $host"
echo "made: $certificate, key 0600, SHA256:$fingerprint named on the standard error"

# curl checks the door against the station's certificate, no --insecure: the transport answers.
status=$(timeout "$hang" curl -sS --cacert "$certificate" -o "$work/curl.body" -w '%{http_code}' \
    -H "Authorization: Bearer $marker" --data-binary "$marker" "https://$host:$port/api/v1/values/$marker/x") ||
    fail "curl --cacert did not reach the door"
case $status in 2??|4??|503) ;; *) fail "curl: status $status" ;; esac
echo "curl --cacert: HTTP $status"
# TLS 1.2 only with a forward-secret suite; TLS 1.1 not at all.
timeout "$hang" openssl s_client -connect "$host:$port" -tls1_2 -cipher AES256-GCM-SHA384 </dev/null \
    >"$work/s_client.out" 2>&1 && fail "a TLS 1.2 suite without ECDHE was taken"
timeout "$hang" openssl s_client -connect "$host:$port" -tls1_2 -cipher ECDHE-ECDSA-AES128-GCM-SHA256 </dev/null \
    >"$work/s_client.out" 2>&1 || fail "ECDHE on TLS 1.2 was refused"
timeout "$hang" openssl s_client -connect "$host:$port" -tls1_1 </dev/null >"$work/s_client.out" 2>&1 &&
    fail "TLS 1.1 was taken"
echo "TLS 1.2 with ECDHE taken; without it, and TLS 1.1, refused"

timeout "$hang" "$python" "$clients" reset "$host" "$port" 10.9.0.2 || fail "an unlisted peer was not reset"
wait_for_text "$out.err" "web: 10.9.0.2 is not an allowed peer" "$pid" || fail "the refusal was not traced"
timeout "$hang" "$python" "$clients" plain "$host" "$port" || fail "plain HTTP"
timeout "$hang" "$python" "$clients" body "$host" "$port" "$certificate" || fail "the body's bound"
timeout "$hang" "$python" "$clients" trickle "$host" "$port" "$certificate" "$host" || fail "the head's time"
stop_kelonet "$pid" || fail "exit code"

# The next start keeps the pair.
headless_start --settings "$work/k.ini"
wait_for_text "$out.err" "web door (HTTPS) listening" "$pid" || fail "the door did not open again"
grep -qF "SHA256:$fingerprint" "$out.err" || fail "the next start shows another certificate"
stop_kelonet "$pid" || fail "exit code"
echo "the next start: the same certificate"

last_datagram="end-of-capture-$RANDOM$RANDOM"
python3 -c 'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.argv[1].encode(), ("127.0.0.1", 9))' "$last_datagram"
timeout "$hang" bash -c "until grep -qaF '$last_datagram' '$work/capture.pcap'; do sleep 0.1; done" ||
    fail "the capture did not reach its last datagram"
kill -INT "$capture"
wait "$capture" || true
grep -qx "0 packets dropped by kernel" "$work/tcpdump.err" || fail "tcpdump lost packets"
grep -qaF "GET / HTTP/1.1" "$work/capture.pcap" || fail "the capture lacks the plain request: it saw nothing"
if grep -qaF "$marker" "$work/capture.pcap"; then fail "the capture holds the request's text"; fi
echo "capture: the plain attempt, nothing of the requests over TLS"
echo "PASS"
