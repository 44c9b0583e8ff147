#!/usr/bin/env bash
# The console over SSH with stock clients, the plain console closed (TelnetConsole=0): OpenSSH's
# ssh and Python's paramiko log in as the project's users by key, by password and by the one
# keyboard-interactive prompt, run lines as commands and in a shell, and are refused with a key
# not listed for the user or a wrong password; only publickey, password and keyboard-interactive
# are offered. The host key is made at the first start (mode 0600) and named by its fingerprint.
# Settings that do not read end the start with exit code 2, the key and the entry named; and a
# capture of all the script's traffic holds no password.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
root_netns=1
isolate_network "$@"
require_isolation
require_tools ssh ssh-keygen python3 tcpdump ss
"$python" -c "import paramiko" 2>/dev/null || { echo "SKIP: python3-paramiko missing"; exit 77; }
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)
export QT_QPA_PLATFORM=offscreen
demo=$here/../../demo/Demo.pn
ip addr add 10.9.0.1/24 dev lo
host=10.9.0.1
port=2222

# The demo with passwords for the administrator and bob, and a guest without one, whom the window
# logs in at the open (nobody answers a login dialog here). What the capture must not hold: either
# password, nor the wrong one tried.
adminpw=Kelo-Ssh-Admin-5521
bobpw=Kelo-Ssh-Bob-8830
wrongpw=Kelo-Ssh-Wrong-1177
sed -e "s/^password=Administrator,,1-32/password=Administrator,$adminpw,1-32\npassword=bob,$bobpw,1\npassword=guest,,3/" "$demo" >"$work/A.pn"
grep -q "^password=bob," "$work/A.pn" || fail "no users in A.pn"

# Keys: one listed for the administrator, one for bob, one for no one.
for name in admin bob stranger; do ssh-keygen -q -t ed25519 -N '' -C "$name" -f "$work/$name.key"; done
{
    echo "# project user, then the key as OpenSSH writes it"
    echo "Administrator $(cat "$work/admin.key.pub")"
    echo "bob $(cat "$work/bob.key.pub")"
} >"$work/authorized"
chmod 600 "$work/authorized"
cp "$work/authorized" "$work/authorized-644" && chmod 644 "$work/authorized-644"
printf 'bob ssh-ed25519 not-base64\n' >"$work/authorized-bad" && chmod 600 "$work/authorized-bad"

# Each start ends with exit code 2 and says why, the key and the entry named.
while IFS='|' read -r settings message; do
    printf '[Settings]\n%b\n' "$settings" >"$work/bad.ini"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/bad.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" = 2 ] || fail "$settings: exit code $rc, not 2"
    grep -qxF "Kelonet: $message" "$out.err" || { logs+=("$out.err"); fail "$settings: no line \"Kelonet: $message\""; }
    echo "refused, exit 2: $message"
done <<TABLE
SshPort=0|SshPort: '0' is not a port from 1 to 65535
SshPort=70000|SshPort: '70000' is not a port from 1 to 65535
TelnetConsole=2|TelnetConsole: '2' is neither 0 nor 1
TelnetConsole=|TelnetConsole: '' is neither 0 nor 1
SshPort=$port\\nSshAuthorizedKeys=$work/authorized-644|SshAuthorizedKeys: '$work/authorized-644' may be read by others (mode 0644): only its owner may (chmod 600)
SshPort=$port\\nSshAuthorizedKeys=$work/authorized-bad|SshAuthorizedKeys: '$work/authorized-bad' line 1: the key does not read as a ssh-ed25519 key
SshPort=$port\\nSshHostKey=$work/missing.key|SshHostKey: '$work/missing.key' can not be opened: No such file or directory
SshPort=$port\\nSshHostKey=$work/bob.key.pub|SshHostKey: '$work/bob.key.pub' may be read by others (mode 0644): only its owner may (chmod 600)
TABLE
[ -e "$pf/Certificates/ssh_host_ed25519_key" ] && fail "a refused start made the host key"

# The station, SSH only, and a capture of everything from before its start.
printf '[Settings]\nSshPort=%s\nSshAuthorizedKeys=%s\nTelnetConsole=0\n' "$port" "$work/authorized" >"$work/k.ini"
tcpdump -i any -s 0 -B 131072 -U -w "$work/capture.pcap" 2>"$work/tcpdump.err" &
capture=$!
logs+=("$work/tcpdump.err")
timeout "$hang" bash -c "until grep -q 'listening on' '$work/tcpdump.err'; do kill -0 $capture || exit 1; sleep 0.1; done" ||
    fail "tcpdump did not start"

# start: a headless run with its trace on the standard error, listening on the SSH port.
start() {
    : >"$out"
    : >"$out.err"
    KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" "$work/A.pn" >"$out" 2>"$out.err" &
    pid=$!
    timeout "$hang" bash -c "until grep -qF 'running headless' '$out'; do kill -0 $pid || exit 1; sleep 0.1; done" ||
        fail "no headless start"
    wait_listening "$port"
}
start
key=$pf/Certificates/ssh_host_ed25519_key
[ "$(stat -c %a "$key")" = 600 ] || fail "the host key's mode is $(stat -c %a "$key"), not 600"
fingerprint=$(ssh-keygen -lf "$key" | awk '{print $2}')
grep -qF "Kelonet: console (SSH) listening on 0.0.0.0:$port, host key $key $fingerprint" "$out.err" ||
    fail "the start did not name the host key's fingerprint $fingerprint"
ss -Hltn 'sport = :23' | grep -q . && fail "the plain console listens though TelnetConsole=0"
echo "host key made (mode 600), fingerprint named: $fingerprint; nothing on port 23"
echo "[$host]:$port $(ssh-keygen -yf "$key")" >"$work/known_hosts"

# ssh_to USER OPTION... [-- COMMAND]: OpenSSH's client against the station, its host key checked;
# output to $work/ssh.
ssh_to() {
    local user=$1 options=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    timeout "$hang" ssh -p "$port" -o UserKnownHostsFile="$work/known_hosts" -o StrictHostKeyChecking=yes \
        -o IdentitiesOnly=yes -o NumberOfPasswordPrompts=1 -o LogLevel=ERROR "${options[@]}" "$user@$host" "$@" \
        >"$work/ssh" 2>&1
}
# client_failed NAME: the script fails with the last client's output.
client_failed() {
    logs+=("$work/ssh")
    fail "$1"
}
# answered NAME TEXT: the last client's output holds TEXT (CR LF written as \r\n).
answered() {
    "$python" - "$work/ssh" "$2" <<'PY' || { logs+=("$work/ssh"); fail "$1: not answered: $2"; }
import sys
answer = open(sys.argv[1], encoding="latin-1", newline="").read()
sys.exit(0 if sys.argv[2].encode().decode("unicode_escape") in answer else 1)
PY
    echo "$1: answered"
}
# refused NAME CMD...: the client's login is refused.
refused() {
    local name=$1 rc=0
    shift
    "$@" || rc=$?
    case $rc in
        255 | 3) grep -qiE "permission denied|refused" "$work/ssh" || { logs+=("$work/ssh"); fail "$name: no refusal"; } ;;
        *) logs+=("$work/ssh"); fail "$name: exit code $rc, not a refused login" ;;
    esac
    echo "$name: refused"
}

# OpenSSH by key: a command, and lines through a shell (a pipe: LF ends a line).
ssh_to Administrator -i "$work/admin.key" -o BatchMode=yes -o PreferredAuthentications=publickey -- \
    'Speaker1*interval=250' || client_failed "ssh by key"
answered "ssh, key, command" 'Speaker1*interval=250 \r\n'
printf 'Speaker1*interval=\ndoc*login=bob,%s\n' "$wrongpw" |
    ssh_to Administrator -T -i "$work/admin.key" -o BatchMode=yes -o PreferredAuthentications=publickey ||
    client_failed "ssh shell by key"
answered "ssh, key, shell" 'Speaker1*interval=250 \r\ndoc*login=0 \r\n'
refused "ssh, a key listed for no one" ssh_to Administrator -i "$work/stranger.key" -o BatchMode=yes -v -- true
grep -qF "Authentications that can continue: publickey,keyboard-interactive,password" "$work/ssh" ||
    { logs+=("$work/ssh"); fail "other methods offered"; }
echo "methods offered: publickey,keyboard-interactive,password"
refused "ssh, bob's key as the administrator" ssh_to Administrator -i "$work/bob.key" -o BatchMode=yes -- true

# OpenSSH by password and by the keyboard-interactive prompt; the password from an askpass program.
printf '#!/bin/sh\nprintf "%%s\\n" "$KELONET_SSH_PASSWORD"\n' >"$work/askpass"
chmod +x "$work/askpass"
with_password() {
    local password=$1
    shift
    KELONET_SSH_PASSWORD=$password SSH_ASKPASS="$work/askpass" SSH_ASKPASS_REQUIRE=force DISPLAY=none "$@" </dev/null
}
# bob's listing holds the objects of his layer alone.
for method in password keyboard-interactive; do
    with_password "$bobpw" ssh_to bob -o PubkeyAuthentication=no -o PreferredAuthentications=$method -- dir ||
        client_failed "ssh by $method"
    answered "ssh, $method, command" 'Speaker1,Fit1\r\n'
    refused "ssh, $method, wrong password" \
        with_password "$wrongpw" ssh_to bob -o PubkeyAuthentication=no -o PreferredAuthentications=$method -- true
done

# paramiko by password and by key; its shell ends lines with CR.
para() { timeout "$hang" "$python" "$here/ssh_client.py" "$host" "$port" --known-hosts "$work/known_hosts" "$@" >"$work/ssh" 2>&1; }
para Administrator --password "$adminpw" --exec 'Speaker1*interval=' --expect 'Speaker1*interval=250 \r\n' ||
    client_failed "paramiko by password"
echo "paramiko, password, command: answered"
para bob --key "$work/bob.key" --shell dir 'Speaker1*interval=' --expect 'Speaker1,Fit1\r\n\r\nSpeaker1*interval=250 \r\n' ||
    client_failed "paramiko by key"
echo "paramiko, key, shell: answered"
refused "paramiko, wrong password" para Administrator --password "$wrongpw" --exec 'Speaker1*interval=' --expect x
refused "paramiko, a key listed for no one" para bob --key "$work/stranger.key" --exec dir --expect x
# The guest has no password: he does not log in by one. (The fifth failure: the address is refused
# from here on, until the next start.)
refused "paramiko, the guest's empty password" para guest --password "" --exec dir --expect x
grep -qF "ssh: 10.9.0.1 logged in as bob" "$out.err" || fail "no login traced"
# Every wrong password was a guess of the station's budget: two of ssh, the shell's login line,
# the guest's empty one and paramiko's.
failed=$(grep -c "ssh: password check from 10.9.0.1: failed" "$out.err" || true)
[ "$failed" = 5 ] || fail "$failed failed password checks traced, not 5"
echo "5 failed password checks traced"

# The key made at the first start is the one served at the next.
sigterm_stop "SSH console"
start
grep -qF "host key $key $fingerprint" "$out.err" || fail "the second start serves another key"
ssh_to Administrator -i "$work/admin.key" -o BatchMode=yes -o PreferredAuthentications=publickey -- 'Speaker1*interval=' ||
    client_failed "ssh after the second start"
answered "ssh after the second start, the same host key" 'Speaker1*interval=250 \r\n'
sigterm_stop "SSH console"

# tcpdump ends at SIGINT without reading what the kernel still holds for it: a datagram sent last
# is in the file only once every packet before it is, and then it may stop.
last_datagram="end-of-capture-$RANDOM$RANDOM"
"$python" -c 'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.argv[1].encode(), ("127.0.0.1", 9))' "$last_datagram"
timeout "$hang" bash -c "until grep -qaF '$last_datagram' '$work/capture.pcap'; do sleep 0.1; done" ||
    fail "the capture did not reach its last datagram"
kill -INT "$capture"
wait "$capture" || true
grep -qx "0 packets dropped by kernel" "$work/tcpdump.err" || fail "tcpdump lost packets"
packets=$(tcpdump -r "$work/capture.pcap" 2>/dev/null | wc -l)
grep -qaF "SSH-2.0-" "$work/capture.pcap" || fail "the capture holds no SSH banner: it saw nothing"
for secret in "$adminpw" "$bobpw" "$wrongpw"; do
    if grep -qaF "$secret" "$work/capture.pcap"; then fail "the capture holds \"$secret\""; fi
done
echo "capture of $packets packets: SSH banners, no password"
