#!/usr/bin/env bash
# A project sent from one station to another: station A, in Update Mode from a line of its
# start-up project, receives a 50 MB project archive from the program's own sender (update_send,
# the sender the Update Mode dialog runs) into Projects/ of its program folder; the received
# file is byte for byte the sent one, and a third station opens it and unpacks its content.
set -euo pipefail
bin=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_tools python3
sender=$build/tests/update_send
[ -x "$sender" ] || fail "$sender is not built"
begin_run "$bin"
pf_b=$(make_program_folder "$bin")
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" "$pf" "$pf_b"' EXIT
port=47311
big_mb=50

# The archive as the program packs Temp: the main file and a data file that does not compress,
# entry names with '\', the archive comment the program writes and expects.
python3 - "$here/../../demo/Demo.pn" "$work/Big.pn" "$big_mb" <<'PY'
import os, sys, zipfile
demo, out, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(demo, "main.pn")
    z.writestr(zipfile.ZipInfo("Data\\payload.bin"), os.urandom(mb << 20), zipfile.ZIP_STORED)
    z.comment = b"ARCHIV"
PY
python3 -c 'import sys, zipfile; open(sys.argv[2], "wb").write(zipfile.ZipFile(sys.argv[1]).read("Data\\payload.bin"))' \
    "$work/Big.pn" "$work/payload.bin"
size=$(stat -c %s "$work/Big.pn")
[ "$size" -gt $((big_mb << 20)) ] || fail "archive only $size bytes"

# Station A: Update Mode from its start-up project, listening on the port of its settings.
# The receiver stores into the folder "Projects" of an installed program folder and does not make it.
mkdir -p "$pf/Projects"
{ cat "$here/../../demo/Demo.pn"; printf 'update=start\r\n'; } >"$work/Receive.pn"
printf '[Settings]\nUpdatePort=%s\nOnScreenKeyboard=true\n' "$port" >"$work/a.ini"
out_a=$work/a.out
logs=("$out_a")
"$bin/Kelonet" --program-folder "$pf" --settings "$work/a.ini" "$work/Receive.pn" >"$out_a" 2>&1 &
pid_a=$!
wait_for_text "$out_a" "running headless" "$pid_a" || fail "station A did not start"
grep -q "Can't open\|no Update Mode dialog" "$out_a" && fail "station A is not in Update Mode"
# The receiver listens once the dialog is up: wait for the port instead of a fixed time.
listening() { python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$port" 2>/dev/null; }
until listening; do
    kill -0 "$pid_a" || fail "station A ended before it listened on $port"
    sleep 0.1
done

# The sender.
start=$(date +%s.%N)
"$sender" 127.0.0.1 "$port" "$work/Big.pn" >"$work/send.out" 2>&1 || { logs+=("$work/send.out"); fail "send failed"; }
grep -q "^success" "$work/send.out" || fail "sender: $(cat "$work/send.out")"

# The received file is complete when it has the sent size; then it must be the sent bytes.
received=$pf/Projects/Big.pn
until [ -f "$received" ] && [ "$(stat -c %s "$received")" -eq "$size" ]; do
    kill -0 "$pid_a" || fail "station A ended before the whole file was in $pf/Projects"
    sleep 0.1
done
cmp "$work/Big.pn" "$received" || fail "received file differs"
end=$(date +%s.%N)
echo "sent and received $size bytes in $(python3 -c "print(round($end - $start, 2))") s"
kill -0 "$pid_a" || fail "station A ended"
# A received project becomes the one the station starts with next (taken on the dialog's next tick).
wait_for_text "$work/a.ini" "LastProject=$received" "$pid_a" || fail "LastProject is not the received project: $(cat "$work/a.ini")"
stop_kelonet "$pid_a" || fail "station A exit code"

# Station B opens the received archive: no message, and the data file unpacked into its Temp.
cp "$received" "$work/Opened.pn"
out_b=$work/b.out
logs=("$out_b")
printf '[Settings]\nOnScreenKeyboard=true\n' >"$work/b.ini"
"$bin/Kelonet" --program-folder "$pf_b" --settings "$work/b.ini" "$work/Opened.pn" >"$out_b" 2>&1 &
pid_b=$!
wait_for_text "$out_b" "running headless" "$pid_b" || fail "station B did not start"
grep -q "Can't open" "$out_b" && fail "station B could not open the received project"
[ -f "$pf_b/Temp/Data/payload.bin" ] || { ls -R "$pf_b/Temp"; fail "payload not unpacked"; }
cmp "$work/payload.bin" "$pf_b/Temp/Data/payload.bin" || fail "unpacked payload differs"
stop_kelonet "$pid_b" || fail "station B exit code"
echo "ok"
