#!/usr/bin/env bash
# The panel's idle logout with real X input and a clock the test drives: a library of the tests'
# preloaded into the program (tests/e2e/tools/driven_idle_clock.cpp) reads the idle watch's
# milliseconds from the file KELONET_IDLE_CLOCK names, and the watch traces each check and each input at a
# new reading ("idle logout: kept at 120500 ms"), so every step waits for the watch to have seen it.
# - IdleLogoutMinutes=0: the administrator stays logged in ten days on;
# - IdleLogoutMinutes=2: the start's prompt stays while nobody is logged in; a pointer move at
#   minute 1 after the login keeps the administrator at minute 2 and a bit; with no more input he is
#   logged out at minute 3 and a bit and the login prompt shows (its picture at
#   <build>/screenshots/idle_logout_prompt.png);
# - with autologin, the idle logout returns to the autologin user, without a prompt.
# Every wait is for a trace line or a state of the screen, bounded by hang_limit only.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
begin_screen_run "$@" -- "$python"
require_isolation
hang=$(hang_limit 60)
picture=$(fresh_screenshot idle_logout_prompt.png)
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"
clock=$work/clock
[ -f "$build/tests/libdriven_idle_clock.so" ] || { echo "SKIPPED: the driven clock is not built"; exit 77; }
# Only the station gets the driven clock; a sanitized build's library needs its runtime loaded first.
driven=$build/tests/libdriven_idle_clock.so
runtime=$(ldd "$driven" | awk '/lib[at]san\.so/ { print $3; exit }')
preload="${runtime:+$runtime }$driven"
export KELONET_IDLE_CLOCK=$clock KELONET_TRACE=1
MINUTE=60000

# project NAME AUTOLOGIN: the demo with the password adminpw for the administrator, a user Panel
# without one, and autologin AUTOLOGIN (yes/no).
project() {
    sed -e 's/^password=Administrator,,1-32/password=Administrator,adminpw,1-32\npassword=Panel,,1-32/' \
        -e "s/^autologin=yes/autologin=$2/" "$here/../../demo/Demo.pn" >"$work/$1.pn"
    grep -q '^password=Panel' "$work/$1.pn" || fail "no users in the project"
}
project prompt no
project auto yes

# until_true WHAT CMD...: until CMD succeeds; Kelonet ending or `hang` seconds (a hang) fail the script.
until_true() {
    local what=$1 end=$((SECONDS + hang))
    shift
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "Kelonet ended before $what"
        [ "$SECONDS" -lt "$end" ] || fail "no $what in $hang s: hung"
        sleep 0.05
    done
}
# at MS: the driven clock reads MS from now on.
at() {
    printf '%s\n' "$1" >"$clock.new"
    mv "$clock.new" "$clock"
}
# seen WHAT MS: the watch traced WHAT ("kept", "input", "logging out") at the clock's reading MS.
seen() { until_true "'$1 at $2 ms'" grep -qF "idle logout: $1 at $2 ms" "$out"; }
prompt() { xdotool search --onlyvisible --name '^Login$' | head -1; }
prompt_shows() { login=$(prompt) && [ -n "$login" ]; }
no_prompt() { [ -z "$(prompt)" ] || fail "$1"; }
main_window() { window=$(xdotool search --onlyvisible --name '^Kelo-Net' | head -1) && [ -n "$window" ]; }
current_user() { console_ask "current user" "doc*changecurrentuser=" "doc*changecurrentuser=$1"; }

# start MINUTES PROJECT: the program with IdleLogoutMinutes=MINUTES on PROJECT, the clock at 0;
# sets `pid`.
start() {
    at 0
    printf '[Settings]\nIdleLogoutMinutes=%s\n' "$1" >"$work/k.ini"
    LD_PRELOAD=$preload "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" "$work/$2.pn" >"$out" 2>&1 &
    pid=$!
}
# log_in: the administrator answers the login prompt; then the main window shows, at X and Y.
log_in() {
    until_true "login prompt" prompt_shows
    xdotool windowfocus --sync "$login"
    xdotool type --delay 20 adminpw
    xdotool key Return
    until_true "main window" main_window
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

start 0 prompt
log_in
at $((14400 * MINUTE))
seen kept $((14400 * MINUTE))
no_prompt "logged out with IdleLogoutMinutes=0"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
echo "case 1: IdleLogoutMinutes=0 kept the administrator ten days on the driven clock"

# Nobody is logged in at the start's prompt: it stays however long it rests.
start 2 prompt
until_true "login prompt" prompt_shows
t0=$((3 * MINUTE))
at $t0
seen "nobody to log out" $t0
prompt_shows || fail "the start's login prompt went away unanswered"
log_in
current_user Administrator

# A pointer move one minute after the login (the watch has seen the clock there first).
at $((t0 + MINUTE))
seen kept $((t0 + MINUTE))
xdotool mousemove $((X + 300)) $((Y + 300))
seen input $((t0 + MINUTE))
at $((t0 + 2 * MINUTE + 500))
seen kept $((t0 + 2 * MINUTE + 500))
no_prompt "logged out two minutes after the login although the pointer moved at one"
echo "case 2: a pointer move at minute 1 kept the administrator at minute 2 and a bit"

# No input since: two minutes after the move he is logged out and the prompt shows.
at $((t0 + 3 * MINUTE + 500))
seen "logging out" $((t0 + 3 * MINUTE + 500))
until_true "login prompt after the idle logout" prompt_shows
window_picture "$login" 10,10 "$picture"
echo "case 3: no input for two minutes logged the administrator out; the login prompt shows"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"

# With autologin the station starts with Panel; the administrator takes over at the console (no
# input), and the idle logout brings Panel back without a prompt.
start 2 auto
until_true "main window" main_window
current_user Panel
console_ask "administrator" "doc*changecurrentuser=Administrator" "doc*changecurrentuser=Administrator"
at $((2 * MINUTE + 500))
seen "logging out" $((2 * MINUTE + 500))
until_true "the idle logout's end" grep -qF "idle logout: over, nobody to log out" "$out"
no_prompt "a login prompt on a project with autologin"
current_user Panel
# Panel stays: logging the autologin user out would only log him in again.
at $((5 * MINUTE))
seen "nobody to log out" $((5 * MINUTE))
current_user Panel
echo "case 4: with autologin the idle logout returned to Panel, who then stays"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
echo "PASS: the idle logout kept the user after input, logged him out without, never with 0"
