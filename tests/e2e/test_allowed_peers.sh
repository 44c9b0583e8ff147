#!/usr/bin/env bash
# AllowedPeers at every door, tried with the real clients from a second network namespace: from a
# listed address each door answers as it always did; from an unlisted one none answers (a TCP peer
# is reset before a byte, a datagram is dropped unread). Prints the table, door by door. A value
# of AllowedPeers, ListenAddress, ConsolePort or FtpPort that does not read ends the start (exit 2),
# as does a door key in another case, misspelt or given twice, and half of FTP's certificate and
# key pair.
set -euo pipefail
bin=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 curl nsenter ss
sender=$build/tests/update_send
[ -x "$sender" ] || fail "$sender is not built"
begin_run "$bin"
hang=$(hang_limit 60)
out=$work/out
logs=("$out" "$out.err")

# Settings that do not read: exit code 2 and the key and entry on the standard error. A `\n` in a
# row stands between two lines.
while IFS='|' read -r line message; do
    printf '[Settings]\n%b\n' "$line" >"$work/bad.ini"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/bad.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" = 2 ] || fail "$line: exit code $rc, not 2"
    grep -qxF "Kelonet: $message" "$out.err" || fail "$line: no message \"$message\""
    echo "refused start: $line -> $message"
done <<'EOF'
AllowedPeers=10.0.0.300|AllowedPeers: '10.0.0.300' is neither an IPv4 address nor a CIDR block
AllowedPeers=192.168.10.0/24,,10.1.2.3|AllowedPeers: '' is neither an IPv4 address nor a CIDR block
AllowedPeers=10.1.2.3/24|AllowedPeers: '10.1.2.3/24' is neither an IPv4 address nor a CIDR block
AllowedPeers=station.local|AllowedPeers: 'station.local' is neither an IPv4 address nor a CIDR block
ListenAddress=10.9.0.256|ListenAddress: '10.9.0.256' is not an IPv4 address
ListenAddress=::1|ListenAddress: '::1' is not an IPv4 address
ConsolePort=0|ConsolePort: '0' is not a port from 1 to 65535
ConsolePort=65536|ConsolePort: '65536' is not a port from 1 to 65535
FtpPort=21x|FtpPort: '21x' is not a port from 1 to 65535
FtpPort=|FtpPort: '' is not a port from 1 to 65535
allowedpeers=10.9.0.2|allowedpeers: the door key AllowedPeers but for case (line 2)
consolelogin=1|consolelogin: the door key ConsoleLogin but for case (line 2)
AllowedPeer=10.9.0.2|AllowedPeer: no key of the program, but within two edits of the door key AllowedPeers (line 2)
AllowedPeers=;10.9.0.2|AllowedPeers: ';10.9.0.2' is neither an IPv4 address nor a CIDR block
AllowedPeers=10.9.0.2\nAllowedPeers=|AllowedPeers: a door key given twice (lines 2 and 3)
FtpPrivateKey=/etc/kelonet/key.pem|FtpCertificate: '' is not set, but FtpPrivateKey is
FtpCertificate=/etc/kelonet/cert.pem|FtpPrivateKey: '' is not set, but FtpCertificate is
EOF

listed=10.9.0.2
outsider=10.9.0.3
station=10.9.0.1
update_port=47311
client_namespace "$station" "$listed $outsider"

# The station: console, FTP (ftp=1), Update Mode from its project, discovery, and the demo's
# building-automation displays listening on the veth.
printf '[Settings]\nAllowedPeers=%s\nMulticastInterface=%s\nUpdatePort=%s\n' "$listed" "$station" "$update_port" \
    >"$work/k.ini"
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
mkdir -p "$pf/Projects"
{ cat "$here/../../demo/Demo.pn"; printf 'update=start\r\n'; } >"$work/Station.pn"
KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" "$work/Station.pn" >"$out" 2>"$out.err" &
pid=$!
wait_listening 23 21 "$update_port"
wait_for_text "$out.err" "udpserver: waiting for data" "$pid" || fail "discovery did not start"
head -c 4096 /dev/urandom >"$work/sent.pn"

# try_doors ADDRESS: each door with its real client from ADDRESS; one word per door into `row`.
try_doors() {
    local from=$1 name
    row=()
    from_address "$from"
    # Console.
    if KELONET_CONSOLE=$station:23 in_client timeout "$hang" "$python" "$console_client" "doc*fp=" "doc*fp=" \
        >"$work/console.$from"; then
        row+=("answered")
    else
        grep -qx "received 0 bytes" "$work/console.$from" || fail "console from $from: $(cat "$work/console.$from")"
        row+=("0 bytes")
    fi
    # FTP control connection.
    in_client timeout "$hang" curl -sv --user anonymous:guest "ftp://$station/" >"$work/ftp.$from" 2>&1 || true
    if grep -q '^< 220' "$work/ftp.$from"; then row+=("220 greeting"); else
        grep -q '^< ' "$work/ftp.$from" && fail "FTP from $from answered: $(cat "$work/ftp.$from")"
        row+=("0 bytes")
    fi
    # Project transfer.
    name=from-$from.pn
    cp "$work/sent.pn" "$work/$name"
    in_client timeout "$hang" "$sender" "$station" "$update_port" "$work/$name" >"$work/send.$from" 2>&1 || true
    if [ "$from" = "$listed" ]; then
        timeout "$hang" bash -c "until cmp -s '$work/$name' '$pf/Projects/$name'; do sleep 0.1; done" ||
            fail "the listed sender's file was not stored: $(cat "$work/send.$from")"
        row+=("stored")
    else
        row+=("not stored")
    fi
    # Discovery: the listed address is answered; an unlisted one waits out its hang limit.
    if [ "$from" = "$listed" ]; then
        in_client timeout "$hang" "$python" "$here/../services/udp_tool.py" discover --local "$from" \
            >"$work/discover.$from" 2>&1 || fail "discovery from $from: $(cat "$work/discover.$from")"
        row+=("reply")
    else
        in_client "$python" "$here/../services/udp_tool.py" discover --local "$from" --timeout "$(hang_limit 3)" \
            >"$work/discover.$from" 2>&1 && fail "discovery from $from was answered"
        grep -qx "no reply" "$work/discover.$from" || fail "discovery from $from: $(cat "$work/discover.$from")"
        row+=("no reply")
    fi
    # The heating gateway's datagrams (the demo's gateway): taken, or dropped unread.
    in_client "$python" "$here/../../scripts/demo-gateway.py" --interface "$from" --period 0.2 >"$work/gateway.$from" 2>&1 &
    local gateway=$!
    if [ "$from" = "$listed" ]; then
        wait_for_text "$out.err" "logamatic recvfrom 384 bytes received ($from)" "$pid" || fail "no datagram taken"
        row+=("taken")
    else
        wait_for_text "$out.err" "building automation UDP 1501: $from is not an allowed peer" "$pid" ||
            fail "no refused datagram"
        row+=("dropped")
    fi
    kill "$gateway"
    wait "$gateway" 2>/dev/null || true
}

try_doors "$outsider"
outside=("${row[@]}")
try_doors "$listed"
inside=("${row[@]}")

# What the station's trace says of the outsider: every door refused it, none read a byte of it.
[ -e "$pf/Projects/from-$outsider.pn" ] && fail "the outsider's file was stored"
for door in telnet ftp update udpserver "building automation UDP 1501"; do
    grep -qF "$door: $outsider is not an allowed peer, refused" "$out.err" || fail "$door traced no refusal"
done
grep -E "(accepting|Received cmd from:|received \()[^\n]*$outsider" "$out.err" && fail "a door took the outsider in"
kill -0 "$pid" || fail "the station ended"
stop_kelonet "$pid" || fail "the station's exit code"

doors=("console (console_client.py)" "FTP control (curl)" "project transfer (update_send)" "UDP discovery (udp_tool.py)"
    "heating gateway UDP 1501 (demo-gateway.py)")
printf '%-44s | %-14s | %s\n' "door" "listed $listed" "unlisted $outsider"
for i in "${!doors[@]}"; do
    printf '%-44s | %-14s | %s\n' "${doors[$i]}" "${inside[$i]}" "${outside[$i]}"
done
echo "PASS"
