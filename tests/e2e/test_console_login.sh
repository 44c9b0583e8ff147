#!/usr/bin/env bash
# The console's login (ConsoleLogin=1) with the real console client, connecting from addresses of
# the namespace other than the loopback's: a value of the key that does not read ends the start with exit code 2;
# without a login no line changes anything and nothing is read; a password the administrator
# changes and a project load without the same user and password log sessions out; five failed
# logins refuse an address while another logs in; an address holds three sessions without a
# login; and an administrator without password is warned of at the project's open.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)
demo=$here/../../demo/Demo.pn
banner="Welcome to Kelo"

# A dummy interface where the system has the module, else the loopback holds the addresses.
if ip link add d0 type dummy 2>/dev/null; then
    device=d0
    ip link set d0 up
else
    device=lo
fi
for host in 2 3 4 5; do ip addr add "10.9.0.$host/24" dev "$device"; done

# The key's values that do not read.
for value in 2 yes "" 01 -1; do
    printf '[Settings]\nConsoleLogin=%s\n' "$value" >"$work/bad.ini"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/bad.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" -eq 2 ] || fail "ConsoleLogin='$value': exit code $rc, not 2"
    grep -qF "Kelonet: ConsoleLogin: '$value' is neither 0 nor 1" "$out.err" || fail "ConsoleLogin='$value': no message"
done
echo "ConsoleLogin values that do not read: exit code 2"

# project NAME BOB_PASSWORD: the demo with passwords for the administrator, bob and carol, and a
# guest without one, whom the window logs in at the open (nobody answers a login dialog here).
project() {
    sed -e "s/^password=Administrator,,1-32/password=Administrator,adminpw,1-32\npassword=bob,$2,1\npassword=carol,carolpw,2\npassword=guest,,3/" \
        "$demo" >"$work/$1"
    grep -q "^password=carol," "$work/$1" || fail "no users in $1"
}
project A.pn bobpw
project B.pn bobnew
printf '[Settings]\nConsoleLogin=1\n' >"$work/k.ini"

# ask FROM NAME LINE... EXPECTED: console_ask from the local address FROM.
ask() {
    local from=$1
    shift
    KELONET_CONSOLE_FROM=$from console_ask "$@"
}
# answered TEXT: the last answer holds TEXT (CR LF written as \r\n).
answered() {
    "$python" - "$work/answer" "$1" <<'PY' || { logs+=("$work/answer"); fail "not answered: $1"; }
import sys
answer = open(sys.argv[1], encoding="latin-1", newline="").read()
sys.exit(0 if sys.argv[2].encode().decode("unicode_escape") in answer else 1)
PY
}
# a client from FROM that runs in the background; its answer goes to $work/NAME.
background() {
    local from=$1 name=$2
    shift 2
    KELONET_CONSOLE_FROM=$from timeout "$hang" "$python" "$console_client" "$@" >"$work/$name" &
}

headless_start --settings "$work/k.ini" "$work/A.pn"
grep -q "has no password" "$out.err" && fail "a warning though the administrator has a password"

# Without a login: every line comes back with its own object and keyword and an empty value.
ask 10.9.0.2 "before the login" "Speaker1*interval=999" "Speaker1*interval=" "doc*password=Administrator,x" \
    "doc*changecurrentuser=" dir "Speaker1*" "interval=5" 7 .. "doc*login=nobody,x" "doc*login=0 "
answered 'Speaker1*interval=\r\nSpeaker1*interval=\r\ndoc*password=\r\ndoc*changecurrentuser=\r\n\r\n\r\nSpeaker1*\r\ninterval=\r\n\r\n\r\ndoc*login=0 \r\n'
ask 10.9.0.3 "the administrator" "doc*login=Administrator,adminpw" "Speaker1*interval=" "Speaker1*interval=250 "
answered 'doc*login=1 \r\nSpeaker1*interval=250 \r\n'
grep -q "adminpw" "$out" "$out.err" && fail "a password in the trace"

# A password the administrator changes logs the user's session out; the new one logs in.
background 10.9.0.2 carol "doc*login=carol,carolpw" "wait:$work/changed" "doc*changecurrentuser=" \
    "doc*login=carol,carolnew" "doc*login=1 "
timeout "$hang" bash -c "until grep -qF 'telnet: 10.9.0.2 logged in as carol' '$out.err'; do sleep 0.1; done" ||
    fail "carol did not log in"
ask 10.9.0.3 "password change" "doc*login=Administrator,adminpw" "doc*password=carol,carolnew,2" "doc*password="
touch "$work/changed"
wait $! || { logs+=("$work/carol"); fail "carol's session after the change"; }
grep -qF $'doc*login=1 \r\ndoc*changecurrentuser=\r\ndoc*login=1 ' "$work/carol" ||
    { logs+=("$work/carol"); fail "carol's session was not logged out by the change"; }
echo "password change: the user's session logged out, the new password logs in"

# A project load keeps the administrator (same password) and logs bob (another password) out.
background 10.9.0.2 bob "doc*login=bob,bobpw" "wait:$work/loaded" "Speaker1*interval=1" "doc*changecurrentuser=" \
    "doc*changecurrentuser="
timeout "$hang" bash -c "until grep -qF 'telnet: 10.9.0.2 logged in as bob' '$out.err'; do sleep 0.1; done" ||
    fail "bob did not log in"
ask 10.9.0.3 "project load" "doc*login=Administrator,adminpw" "doc*load=$work/B.pn" "Speaker1*interval=" \
    "Speaker1*interval=250 "
touch "$work/loaded"
wait $! || { logs+=("$work/bob"); fail "bob's session after the load"; }
grep -qF $'doc*login=1 \r\nSpeaker1*interval=\r\ndoc*changecurrentuser=\r\n' "$work/bob" ||
    { logs+=("$work/bob"); fail "bob's session was not logged out by the load"; }
ask 10.9.0.3 "after the load" "doc*login=Administrator,adminpw" "Speaker1*interval=" "Speaker1*interval=250 "
echo "project load: the administrator's session kept, bob's logged out"

# Five failures refuse the address; another address logs in meanwhile.
ask 10.9.0.4 "five guesses" "doc*login=bob,a" "doc*login=bob,b" "doc*login=bob,c" "doc*login=bob,d" \
    "doc*login=bob,e" "doc*login=bob,bobnew" $'doc*login=0 \r\ndoc*login=0 \r\ndoc*login=0 \r\ndoc*login=0 \r\ndoc*login=0 '
KELONET_CONSOLE_FROM=10.9.0.4 timeout "$hang" "$python" "$console_client" "$banner" >"$work/answer" &&
    fail "a refused address got the banner"
ask 10.9.0.3 "beside the refusal" "doc*login=bob,bobnew" "doc*login=1 "
[ "$(grep -c "failed password checks from 10.9.0.4" "$out.err")" -eq 1 ] || fail "the refusal was not traced once"
grep -q "10.9.0.4 logged in" "$out.err" && fail "the refused address's sixth login was checked"
echo "five failed logins: the address refused, another logs in"

# Three sessions without a login from one address; the fourth is closed before the banner.
waiting=()
for i in 1 2 3; do
    background 10.9.0.5 waiting$i "wait:$work/done" "$banner"
    waiting+=($!)
done
timeout "$hang" bash -c "until [ \$(grep -c 'telnet accepting 10.9.0.5' '$out.err') -ge 3 ]; do sleep 0.1; done" ||
    fail "the three sessions did not come"
KELONET_CONSOLE_FROM=10.9.0.5 timeout "$hang" "$python" "$console_client" "$banner" >"$work/answer" &&
    fail "a fourth session without a login got the banner"
touch "$work/done"
wait "${waiting[@]}" || fail "a waiting session without a login was not served"
echo "three sessions without a login per address"
sigterm_stop "login console"

# The demo's administrator has no password: its open warns on the standard error.
headless_start --settings "$work/k.ini" "$demo"
grep -qF "the project's administrator Administrator has no password" "$out.err" || fail "no warning of the open console"
sigterm_stop "open console"
echo "PASS"
