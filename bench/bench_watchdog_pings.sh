#!/usr/bin/env bash
# The watchdog's pings during the window thread's longest steps, as a service manager's notify
# socket receives them (WATCHDOG_USEC=30000000: a ping every 15 s at most): the save of a project
# whose Temp holds about 1 GiB that deflate can not shrink, and its reopen (the unpack at the
# start, up to READY=1). Prints each step's length and the gaps between the pings around it, from
# the last ping before it to the first one after. Usage: bench_watchdog_pings.sh <program folder>
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3
begin_run "$bin"
out=$work/out
notes=$work/notes
logs=("$out" "$out.err")
hang=$(hang_limit 600)
"$python" "$here/notify_receiver.py" "$work/notify" "$notes" &
until [ -S "$work/notify" ]; do sleep 0.05; done
mark() {
    "$python" -c 'import socket, sys; socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM).sendto(sys.argv[2].encode(), sys.argv[1])' \
        "$work/notify" "mark:$1"
    timeout "$hang" bash -c "until grep -qF ' mark:$1' '$notes'; do sleep 0.05; done"
}
# gaps FROM TO: the ping gaps from the last ping before FROM to the first one after TO, the longest last.
gaps() {
    awk -v a="$1" -v b="$2" '$2 == "WATCHDOG=1" { if (on || done) { gaps = gaps sprintf("%.2f ", $1 - last); if ($1 - last > max) max = $1 - last } last = $1; if (done) exit; next }
        $2 == a { on = 1 } on && $2 == b { done = 1 }
        END { printf "%sthe longest %.2f s\n", gaps, max }' "$notes"
}
span() { awk -v a="$1" -v b="$2" '$2 == a { from = $1 } from && $2 == b { printf "%.2f", $1 - from; exit }' "$notes"; }

cp "$here/../../demo/Demo.pn" "$work/Big.pn"
export NOTIFY_SOCKET=$work/notify WATCHDOG_USEC=30000000
headless_start --settings "$work/k.ini" "$work/Big.pn"
for i in 1 2 3 4; do head -c $((248 << 20)) /dev/urandom >"$pf/Temp/noise$i.bin"; done
echo "Temp: $(du -sm "$pf/Temp" | cut -f1) MiB"
mark save
console_ask "save" "doc*save=yes" "doc*fp=" "doc*fp="
mark saved
sigterm_stop "after the save" >/dev/null
echo "archive: $(du -m "$work/Big.pn" | cut -f1) MiB"
echo "save: $(span mark:save mark:saved) s; ping gaps: $(gaps mark:save mark:saved)"

mark reopen
headless_start --settings "$work/k.ini" "$work/Big.pn"
timeout "$hang" bash -c "until grep -qF ' READY=1' '$notes'; do sleep 0.1; done"
echo "reopen: $(span mark:reopen READY=1) s to READY=1; ping gaps: $(gaps mark:reopen READY=1)"
sigterm_stop "after the reopen" >/dev/null
