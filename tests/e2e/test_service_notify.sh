#!/usr/bin/env bash
# Under a service manager (a notify socket of the script's own, WATCHDOG_USEC set): READY=1 comes
# when the console answers, at a login prompt, and also when its port is taken; a status line
# follows; watchdog pings come while the station idles and while a large project loads, and stop
# while the window thread is held; STOPPING=1 comes at the exit. Without NOTIFY_SOCKET nothing is
# sent. Every check is on the order of events; the only time limit detects a hang, and the times
# measured (ping gaps, the hold, the load) are printed.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 strace ss
begin_run "$bin"
# The program that strace starts is strace's child, not a job of this script: whatever ends the
# script ends it too.
traced=
trap 'kill -KILL $traced 2>/dev/null || true; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" "$pf"' EXIT
hang=$(hang_limit 60)
out=$work/out
notes=$work/notes
logs=("$out" "$out.err" "$notes")
python3 "$here/notify_receiver.py" "$work/notify" "$notes" &
until [ -S "$work/notify" ]; do sleep 0.05; done

# await WHAT COMMAND...: waits until COMMAND succeeds; fails when the program ($pid) ends first or
# after `hang` seconds, which means it hung.
await() {
    local what=$1 end=$((SECONDS + hang))
    shift
    until "$@"; do
        if ! kill -0 "$pid" 2>/dev/null; then "$@" && return; fail "$what: the program ended"; fi
        [ "$SECONDS" -lt "$end" ] || fail "$what: nothing after $hang s"
        sleep 0.05
    done
}
received() { grep -qF -- " $1" "$notes"; }
# console_tried: the receiver tried the console as READY=1 came; ready_answered: it answered.
console_tried() { grep -qE '^[0-9.]+ console (answers|closed)$' "$notes"; }
ready_answered() { [ "$(grep -A1 -F " READY=1" "$notes" | tail -1 | cut -d' ' -f2-)" = "console answers" ]; }
# mark NAME: "mark:NAME" through the notify socket, once received: all the program sent before it
# is in the notes by then, as datagrams on one socket are received in the order they were sent.
mark() {
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM).sendto(sys.argv[2].encode(), sys.argv[1])' \
        "$work/notify" "mark:$1"
    timeout "$hang" bash -c "until grep -qF ' mark:$1' '$notes'; do sleep 0.05; done" || fail "the receiver lost a mark"
}
# pings_after TEXT: the watchdog pings received after the first message starting with TEXT.
pings_after() { awk -v t="$1" 'index($2, t) == 1 { on = 1 } on && $2 == "WATCHDOG=1" { n++ } END { print n + 0 }' "$notes"; }
# has_pings N TEXT: N pings or more were received after TEXT.
has_pings() { [ "$(pings_after "$2")" -ge "$1" ]; }
# pings_between FROM TO: the pings received after the message FROM and before the message TO.
pings_between() { awk -v a="$1" -v b="$2" '$2 == b { exit } on && $2 == "WATCHDOG=1" { n++ } $2 == a { on = 1 } END { print n + 0 }' "$notes"; }
# gaps_after TEXT: the times between the pings after the first message starting with TEXT.
gaps_after() {
    awk -v t="$1" 'index($2, t) == 1 { on = 1 } on && $2 == "WATCHDOG=1" { if (last) printf "%.2f ", $1 - last; last = $1 }' "$notes"
}
# gap_around FROM TO: the time from the last ping before the message FROM to the first after TO.
gap_around() {
    awk -v a="$1" -v b="$2" '$2 == a { from = last } $2 == b { on = 1 } $2 != "WATCHDOG=1" { next }
        on { printf "%.2f", $1 - from; exit } { last = $1 }' "$notes"
}
# time_of TEXT: when the message TEXT was received first.
time_of() { awk -v t="$1" '$2 == t { print $1; exit }' "$notes"; }
show_received() {
    echo "$1: the notify socket received (pings left out):"
    grep -vF "WATCHDOG=1" "$notes" | cut -d' ' -f2- | sed 's/^/    /'
}
notified_start() {
    : >"$notes"
    export NOTIFY_SOCKET=$work/notify WATCHDOG_USEC=2000000
    headless_start "$@"
    unset NOTIFY_SOCKET WATCHDOG_USEC
}

# A station whose console listens, with a watchdog of 2 s: READY=1 only once the console answers
# (the receiver tries it as READY=1 comes), then a status line and pings.
notified_start
await "READY=1" console_tried
ready_answered || fail "READY=1 before the console answered"
await "a status line" received "STATUS=project"
await "pings while idling" has_pings 4 STATUS=
echo "idle: $(pings_after STATUS=) pings after the status line, $(gaps_after STATUS=)s apart (half the watchdog is 1 s)"

# The window thread (the main thread) held: stopped through ptrace while the other threads run on,
# for three ping periods. The holder's marks are sent while it stands still, so no ping of that
# thread can be received between them; pings come again after the release.
python3 "$here/hold_thread.py" "$pid" "$work/notify" 3 || fail "the window thread could not be held"
await "pings after the hold" has_pings 1 mark:released
held=$(pings_between mark:held mark:released)
echo "held for $(awk -v a="$(time_of mark:held)" -v b="$(time_of mark:released)" 'BEGIN { printf "%.2f", b - a }') s:" \
    "$held pings while held; from the last ping before to the first after: $(gap_around mark:held mark:released) s"
[ "$held" -eq 0 ] || fail "$held pings while the window thread was held"
sigterm_stop "notified"
mark "ended"
[ "$(grep -B1 -F " mark:ended" "$notes" | head -1 | cut -d' ' -f2-)" = "STOPPING=1" ] || fail "no STOPPING=1 as the last message"
show_received "notified"

# A large project with a watchdog of 2 ms: pings from the load's progress. strace writes the
# window thread's calls in the order it made them, so the pings counted lie strictly between the
# project's last open and READY=1 whatever the machine's speed. Half the watchdog is 1 ms, far
# less than any machine takes for the load's 200,000 objects (its length is printed), so the
# progress after each 64 KiB block read may ping.
{
    head -n 11 "$here/../../demo/Demo.pn"
    for i in $(seq 1 200000); do printf 'textbox=16,16,560x44,Title\r\n'; done
} >"$work/Large.pn"
: >"$notes"
NOTIFY_SOCKET=$work/notify WATCHDOG_USEC=2000 KELONET_TRACE=1 strace -f -qq --seccomp-bpf -e trace=openat,sendmsg \
    -e signal=none -s 64 -ttt -o "$work/calls" "$bin/Kelonet" --program-folder "$pf" "$work/Large.pn" >"$out" 2>"$out.err" &
tracer=$!
# strace starts children of its own to probe the system first: the program is the one running it.
program_of_tracer() {
    local child
    for child in $(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null); do
        [ "/proc/$child/exe" -ef "$bin/Kelonet" ] && pid=$child && return
    done
    kill -0 "$tracer" 2>/dev/null || fail "strace did not start the program"
    return 1
}
until program_of_tracer; do sleep 0.05; done
traced=$pid
await "READY=1 after the large project" grep -qF 'iov_base="READY=1"' "$work/calls"
# The window thread's pings from the project's last open (the reading that loads it) to READY=1.
read -r pings span gap < <(awk -v tid="$pid" '$1 != tid { next }
    /^[0-9]+ +[0-9.]+ openat\(.*Large\.pn"/ { from = last = $2; n = gap = 0 }
    from && /iov_base="WATCHDOG=1"/ { n++; if ($2 - last > gap) gap = $2 - last; last = $2 }
    from && /iov_base="READY=1"/ { if ($2 - last > gap) gap = $2 - last; printf "%d %.2f %.3f\n", n, $2 - from, gap; exit }' \
    "$work/calls") || true
echo "large project: $pings pings in $span s from its open to READY=1; the longest time without one was $gap s"
[ "${pings:-0}" -ge 2 ] || fail "no pings while the project loaded"
kill -KILL "$pid"
wait "$tracer" 2>/dev/null || true
traced=
show_received "large project"

# A project that asks for a login: READY=1 once the prompt shows, which may wait long.
printf 'Version=V 1.0.0\r\npassword=Administrator,secret,1-32\r\nlayer=1,Main,,0x00c0c0c0,,\r\nautologin=no\r\n' \
    >"$work/Login.pn"
: >"$notes"
NOTIFY_SOCKET=$work/notify KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" "$work/Login.pn" >"$out" 2>"$out.err" &
pid=$!
await "READY=1 at the login prompt" console_tried
ready_answered || fail "READY=1 at the login prompt before the console answered"
grep -qF "running headless" "$out" && fail "the start went past the login prompt"
echo "login prompt: READY=1 arrived, the console answers"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
show_received "login prompt"

# The console's port is taken: READY=1 comes all the same, and the status says the console is
# closed (the port's holder is what answers the receiver's try).
python3 -c 'import socket, time; s = socket.socket(); s.bind(("0.0.0.0", 23)); s.listen(1); time.sleep(600)' &
holder=$!
timeout "$hang" bash -c "until ss -Hltn 'sport = :23' | grep -q .; do sleep 0.1; done"
: >"$notes"
NOTIFY_SOCKET=$work/notify WATCHDOG_USEC=2000000 KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" >"$out" 2>"$out.err" &
pid=$!
await "READY=1 with the console's port taken" received "READY=1"
await "a status line with the console's port taken" received "STATUS="
grep -F "STATUS=" "$notes" | head -1 | grep -qF "console closed" || fail "the status does not say the console is closed"
sigterm_stop "console taken"
kill "$holder"
show_received "console taken"

# Without NOTIFY_SOCKET nothing is sent.
: >"$notes"
headless_start
console_ask "unnotified" "doc*fp=" "doc*fp=" >/dev/null
sigterm_stop "unnotified"
mark "unnotified"
[ "$(cut -d' ' -f2- "$notes")" = "mark:unnotified" ] || fail "the program sent without NOTIFY_SOCKET"
echo "without NOTIFY_SOCKET: nothing received"
