#!/usr/bin/env bash
# The panel's idle logout with real X input: the administrator logs in at the login prompt; while the
# pointer moves, each move well within IdleLogoutMinutes of the last, he stays logged in; once it
# rests for IdleLogoutMinutes, the login prompt shows again, its picture at
# <build>/screenshots/idle_logout_prompt.png; with IdleLogoutMinutes=0 a rest of three such periods
# keeps him. A minute lasts KELONET_IDLE_MINUTE_MS here, a test's
# hook; the count itself is tested with a driven clock in test_workspace.
# Every wait is for a state of the screen, with no time limit (the test's own time-out catches one
# that never comes).
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
begin_screen_run "$@" -- "$python"
picture=$(fresh_screenshot idle_logout_prompt.png)
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"
export KELONET_IDLE_MINUTE_MS=5000

# The demo with a password for the administrator and without autologin: the start asks for it.
project=$work/idle.pn
sed -e 's/^password=Administrator,,1-32/password=Administrator,adminpw,1-32/' -e 's/^autologin=yes/autologin=no/' \
    "$here/../../demo/Demo.pn" >"$project"
grep -q '^password=Administrator,adminpw' "$project" || fail "no administrator password in the project"
kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")

prompt() { xdotool search --onlyvisible --name '^Login$' | head -1; }
wait_prompt() {
    until login=$(prompt) && [ -n "$login" ]; do
        kill -0 "$pid" 2>/dev/null || fail "Kelonet ended"
        sleep 0.1
    done
}

# start_logged_in MINUTES [REST]: the program with IdleLogoutMinutes=MINUTES, the administrator
# logged in at its prompt after REST seconds; sets `pid` and the main window's X and Y.
start_logged_in() {
    printf '[Settings]\nIdleLogoutMinutes=%s\n' "$1" >"$work/k.ini"
    "${kelonet[@]}" "$project" >"$out" 2>&1 &
    pid=$!
    wait_prompt
    sleep "${2:-0}"
    [ -n "$(prompt)" ] || fail "the start's login prompt went away unanswered"
    xdotool windowfocus --sync "$login"
    xdotool type --delay 20 adminpw
    xdotool key Return
    while [ -n "$(prompt)" ]; do sleep 0.1; done
    window=$(xdotool search --onlyvisible --name '^Kelo-Net' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

start_logged_in 0
sleep 30
[ -z "$(prompt)" ] || fail "logged out with IdleLogoutMinutes=0"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
echo "case 1: IdleLogoutMinutes=0 kept the user through three idle periods"

# The start's prompt is no logged-in user: resting at it for longer than the minutes keeps it.
start_logged_in 2 15

# Input every half second for three idle periods (30 s): a move each time, so no gap comes near 2 minutes.
for i in $(seq 60); do
    xdotool mousemove $((X + 300 + i % 2 * 20)) $((Y + 300))
    sleep 0.5
    [ -z "$(prompt)" ] || fail "logged out although the pointer moved (move $i)"
done
echo "case 2: input within the minutes kept the user"

# No input now: the prompt comes back.
wait_prompt
window_picture "$login" 10,10 "$picture"
echo "case 3: no input for IdleLogoutMinutes logged out; the login prompt shows"
kill -0 "$pid" || fail "Kelonet ended"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
echo "PASS: the idle logout kept the user while the pointer moved and logged him out at rest"
