#!/usr/bin/env bash
# The events as the system journal receives them, with eventlogger.journal=1: a journal socket of
# the script's own, bound in a mount namespace at the path libsystemd always sends to, receives
# the start's events and an entry a console line writes, each with its fields. The datagrams are
# printed as received. The limits below only detect a hang.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
own_mount_namespace "$@"
require_tools timeout python3
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
demo=$here/../../demo/Demo.pn

# The journal socket: only in this namespace; the host's /run/systemd stays as it is.
mount -t tmpfs kelonet-journal /run/systemd || fail "can not mount a tmpfs on /run/systemd"
mkdir -p /run/systemd/journal
received=$work/journal.txt
: >"$received"
python3 - "$received" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind("/run/systemd/journal/socket")
with open(sys.argv[1], "ab", buffering=0) as f:
    while True:
        f.write(s.recv(1 << 20) + b"\n--\n")
PY
timeout "$hang" bash -c 'until [ -S /run/systemd/journal/socket ]; do sleep 0.1; done' || fail "no journal socket"

printf 'logging=applicationstart,projectchange\r\neventlogger.journal=1\r\n' >"$pf/Kelo.INI"
headless_start --settings "$work/journal.ini" "$demo"
console_ask "own entry" "doc*logevent=warning,Door_opened,east" "doc*fp=" "doc*fp="
timeout "$hang" bash -c "until grep -qaF 'KELONET_DETAIL=Door_opened,east' '$received'; do sleep 0.1; done" ||
    { logs+=("$received"); fail "the own entry did not reach the journal socket"; }
sigterm_stop "journal"

entry=$(awk 'BEGIN { RS = "\n--\n" } /KELONET_DETAIL=Door_opened,east/ { print; exit }' "$received")
echo "the entry as the journal socket received it:"
echo "$entry" | sed 's/^/    /'
for field in 'MESSAGE=Application: Door_opened,east' PRIORITY=4 SYSLOG_IDENTIFIER=Kelonet KELONET_LEVEL=2 \
    KELONET_FACILITY=user KELONET_DEVICE=Application KELONET_MSGID=100; do
    grep -qxF "$field" <<<"$entry" || fail "the entry lacks $field"
done
grep -qaF 'KELONET_FACILITY=' "$received" && [ "$(grep -caF 'SYSLOG_IDENTIFIER=Kelonet' "$received")" -ge 2 ] ||
    fail "the start's events did not reach the journal socket"
echo "datagrams received: $(grep -caF 'SYSLOG_IDENTIFIER=Kelonet' "$received")"
