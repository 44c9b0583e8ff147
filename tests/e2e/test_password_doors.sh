#!/usr/bin/env bash
# The station's password doors, the console (ConsoleLogin=1) and FTP, with real clients from
# addresses of the script's own network namespace: FtpLogin and FtpUsers that do not read end the
# start with exit code 2; root never logs in at FTP, an account without a login shell only when
# FtpUsers names it; guessers on many connections at both doors get at most five guesses checked
# in any 60 s, counted from the station's trace (one line per check) and by the clients; and while
# nine addresses hold all the sessions each may, the administrator logs in from a tenth.
# KELONET_GUESS_SECONDS sets how long the guessers go on (70 s unless given).
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 openssl unshare
own_mount_namespace "$@"
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)
export QT_QPA_PLATFORM=offscreen
clients=$here/door_clients.py
demo=$here/../../demo/Demo.pn
seconds=${KELONET_GUESS_SECONDS:-70}

lend_ftp_account kelo secret
lend_ftp_account nobodyshell nologinpw /usr/sbin/nologin
lend_ftp_account root rootpw "" 0

# Addresses besides 127.0.0.0/8 on a dummy interface, else on the loopback device.
if ip link add d0 type dummy 2>/dev/null; then
    device=d0
    ip link set d0 up
else
    device=lo
fi
for host in $(seq 2 30); do ip addr add "10.9.0.$host/24" dev "$device"; done
# The doors listen on the loopback's address; the clients speak from the addresses above.
station=127.0.0.1

# FtpLogin and FtpUsers that do not read.
while IFS='|' read -r key value message; do
    printf '[Settings]\n%s=%s\n' "$key" "$value" >"$work/bad.ini"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/bad.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" -eq 2 ] || fail "$key=$value: exit code $rc, not 2"
    grep -qF "Kelonet: $key: '$value' $message" "$out.err" || fail "$key=$value: no message"
    echo "$key=$value: exit code 2"
done <<'EOF'
FtpLogin|pam|is neither system nor project
FtpUsers|kelo,-x|names '-x', which is no account name
FtpUsers|kelo:root|names 'kelo:root', which is no account name
EOF

sed -e "s/^password=Administrator,,1-32/password=Administrator,adminpw,1-32\npassword=guest,,3/" "$demo" >"$work/A.pn"
grep -q "^password=guest," "$work/A.pn" || fail "no guest in the project"
printf 'ftp=1\r\n' >"$pf/Kelo.INI"

# The accounts FTP takes, each tried from an address of its own so that no guess budget is spent.
while IFS='|' read -r users user password expected from; do
    ftp_account_row "FtpUsers=$users" "$(printf 'ConsoleLogin=1\nFtpUsers=%s' "$users")" "$user" "$password" "$expected" "$from"
done <<'EOF'
|root|rootpw|530|10.9.0.20
|nobodyshell|nologinpw|530|10.9.0.21
|kelo|secret|230|10.9.0.22
root kelo|root|rootpw|530|10.9.0.23
nobodyshell|nobodyshell|nologinpw|230|10.9.0.24
nobodyshell|kelo|secret|530|10.9.0.25
EOF

# The stamped trace: each line of the standard error after the time (the clients' clock).
launcher=("$python" -c '
import signal, subprocess, sys, time
program = subprocess.Popen(sys.argv[1:], stderr=subprocess.PIPE)
signal.signal(signal.SIGTERM, lambda *_: program.terminate())
for line in program.stderr:
    sys.stderr.write("%.3f %s" % (time.monotonic(), line.decode("latin-1")))
    sys.stderr.flush()
sys.exit(program.wait())
')
printf '[Settings]\nConsoleLogin=1\n' >"$work/k.ini"
headless_start --settings "$work/k.ini" "$work/A.pn"

# Thirty connections guess from one address, half at the console and half at FTP.
timeout $((seconds + hang)) "$python" "$clients" guess "$station" "$seconds" 30 10.9.0.3 >"$work/guesses" ||
    fail "the guessers"
tail -1 "$work/guesses"
"$python" - "$out.err" "$work/guesses" <<'PY' || { logs+=("$work/guesses"); fail "more than five guesses checked in 60 s"; }
import re, sys
trace = [float(line.split()[0]) for line in open(sys.argv[1], encoding="latin-1")
         if re.search(r" (telnet|ftp): password check from 10\.9\.0\.3: ", line)]
clients = [float(line.split()[2]) for line in open(sys.argv[2]) if line.startswith("checked ")]
def most(times):
    return max((sum(1 for u in times if t <= u < t + 60) for t in times), default=0)
print("trace: %d password checks from the guessers, at most %d in any 60 s" % (len(trace), most(trace)))
sys.exit(0 if most(trace) <= 5 and most(clients) <= 5 and len(trace) == len(clients) and trace else 1)
PY
sigterm_stop "guessers"

# Nine addresses hold all the sessions each may; the administrator logs in from a tenth.
unset launcher
headless_start --settings "$work/k.ini" "$work/A.pn"
holders=()
for host in $(seq 11 19); do
    timeout $((hang * 3)) "$python" "$clients" hold "$station" "$work/stop" "10.9.0.$host" >"$work/hold$host" &
    holders+=($!)
done
timeout "$hang" bash -c "until [ \$(cat '$work'/hold1? | grep -c '^holding') -eq 9 ]; do sleep 0.1; done" ||
    fail "the holders did not take their sessions"
cat "$work"/hold1? | sort | uniq -c
timeout "$hang" "$python" "$clients" admin "$station" 10.9.0.30 Administrator adminpw kelo secret >"$work/admin" ||
    { logs+=("$work/admin"); fail "the administrator did not log in beside the holders"; }
cat "$work/admin"
touch "$work/stop"
wait "${holders[@]}" || fail "a holder"
sigterm_stop "holders"
echo "PASS"
