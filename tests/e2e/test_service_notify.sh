#!/usr/bin/env bash
# Under a service manager (a notify socket of the script's own, with a watchdog of 2 s): READY=1
# comes when the console answers, at a login prompt, and also when its port is taken; a status
# line follows; the watchdog pings every second while the station idles, go on while a large
# project loads and stop while the window thread is held by a long run of lines; STOPPING=1 comes
# at the exit. Without NOTIFY_SOCKET nothing is sent.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3
begin_run "$bin"
hang=$(hang_limit 60)
out=$work/out
notes=$work/notes
logs=("$out" "$out.err" "$notes")
python3 "$here/notify_receiver.py" "$work/notify" "$notes" &
until [ -S "$work/notify" ]; do sleep 0.05; done

# wait_note TEXT: waits until the socket received TEXT.
wait_note() {
    timeout "$hang" bash -c "until grep -qF -- '$1' '$notes'; do kill -0 $pid || exit 1; sleep 0.1; done" ||
        fail "no \"$1\" from the program"
}
# pings_between FROM TO: the watchdog pings received between two monotonic times.
pings_between() { awk -v a="$1" -v b="$2" '$2 == "WATCHDOG=1" && $1 > a && $1 < b' "$notes" | wc -l; }
# longest_gap FROM TO: the longest time from FROM to TO without a ping.
longest_gap() {
    awk -v a="$1" -v b="$2" 'BEGIN { last = a } $2 == "WATCHDOG=1" && $1 > a && $1 < b { if ($1 - last > g) g = $1 - last; last = $1 }
        END { if (b - last > g) g = b - last; printf "%.1f", g }' "$notes"
}
# note_time TEXT: when the socket received TEXT first.
note_time() { awk -v t="$1" '$2 == t { print $1; exit }' "$notes"; }
now() { python3 -c 'import time; print("%.3f" % time.monotonic())'; }
notified_start() {
    : >"$notes"
    export NOTIFY_SOCKET=$work/notify WATCHDOG_USEC=${watchdog_usec:-2000000}
    headless_start "$@"
    unset NOTIFY_SOCKET WATCHDOG_USEC
}

# A station whose console listens: READY=1 only once it answers; then a status line and pings.
notified_start
wait_note "READY=1"
grep -A1 -F "READY=1" "$notes" | grep -qF "console answers" || fail "READY=1 before the console answered"
wait_note "STATUS=project"
idle_from=$(now)
python3 -c 'import time; time.sleep(4.5)'
idle_pings=$(pings_between "$idle_from" "$(now)")
[ "$idle_pings" -ge 3 ] || fail "$idle_pings watchdog pings in 4.5 s of idling"
echo "idle: $idle_pings watchdog pings in 4.5 s"

# The window thread held by a long run of lines (each new text box looks at all the others): no
# ping while it runs.
for i in $(seq 1 2000); do echo "doc*textbox=16,16,560x44,Title"; done >"$work/long.pn"
held_from=$(now)
console_ask "long run" "doc*file=$work/long.pn" "doc*fp=" "doc*fp=" >/dev/null
held_to=$(now)
held=$(awk -v a="$held_from" -v b="$held_to" 'BEGIN { printf "%.1f", b - a }')
gap=$(longest_gap "$held_from" "$held_to")
echo "held for $held s: the longest gap between pings was $gap s"
awk -v g="$gap" 'BEGIN { exit !(g > 3) }' || fail "pings went on while the window thread was held"
sigterm_stop "notified"
wait_note "STOPPING=1"
echo "--- the notify socket received:"
grep -v "WATCHDOG=1" "$notes" | head -20

# A large project, with a watchdog of 0.2 s: the load's progress pings every 0.1 s until READY=1.
{
    head -n 11 "$here/../../demo/Demo.pn"
    for i in $(seq 1 200000); do printf 'textbox=16,16,560x44,Title\r\n'; done
} >"$work/Large.pn"
watchdog_usec=200000 notified_start "$work/Large.pn"
wait_note "READY=1"
ready=$(note_time "READY=1")
load_from=$(note_time "WATCHDOG=1")
load_to=$(awk -v b="$ready" '$2 == "WATCHDOG=1" && $1 < b { t = $1 } END { print t }' "$notes")
load=$(awk -v a="$load_from" -v b="$load_to" 'BEGIN { printf "%.3f", b - a }')
pings=$(pings_between 0 "$ready")
gap=$(longest_gap "$load_from" "$load_to")
echo "large project: $pings pings over $load s of loading; the longest gap was $gap s"
# Pings at 0.1 s; a gap of ten times that is a load that fed no watchdog.
[ "$pings" -ge 3 ] && awk -v g="$gap" 'BEGIN { exit !(g < 1) }' || fail "no pings while the project loaded"
sigterm_stop "large project"

# A project that asks for a login: READY=1 once the prompt shows, which may wait long.
printf 'Version=V 1.0.0\r\npassword=Administrator,secret,1-32\r\nlayer=1,Main,,0x00c0c0c0,,\r\nautologin=no\r\n' \
    >"$work/Login.pn"
: >"$notes"
NOTIFY_SOCKET=$work/notify KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" "$work/Login.pn" >"$out" 2>"$out.err" &
pid=$!
wait_note "READY=1"
grep -A1 -F "READY=1" "$notes" | grep -qF "console answers" || fail "READY=1 at the login prompt before the console answered"
echo "login prompt: READY=1 arrived, the console answers"
grep -qF "running headless" "$out" && fail "the start went past the login prompt"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true

# The console's port is taken: READY=1 comes all the same.
python3 -c 'import socket, time; s = socket.socket(); s.bind(("0.0.0.0", 23)); s.listen(1); time.sleep(600)' &
holder=$!
timeout "$hang" bash -c "until ss -Hltn 'sport = :23' | grep -q .; do sleep 0.1; done"
: >"$notes"
NOTIFY_SOCKET=$work/notify WATCHDOG_USEC=2000000 KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" >"$out" 2>"$out.err" &
pid=$!
wait_note "READY=1"
echo "console taken: READY=1 arrived"
sigterm_stop "console taken"
kill "$holder"

# Without NOTIFY_SOCKET nothing is sent.
: >"$notes"
headless_start
console_ask "unnotified" "doc*fp=" "doc*fp=" >/dev/null
sigterm_stop "unnotified"
[ ! -s "$notes" ] || fail "the program sent without NOTIFY_SOCKET"
echo "without NOTIFY_SOCKET: nothing received"
