# Shared helpers of the end-to-end scripts (sourced). Every run gets its own program folder
# (a copy of the build's) and its own settings file, so scripts can run side by side; and its
# own network namespace, so the programs it starts bind their service ports (console 23, UDP
# 2223, FTP 21) without meeting a running Kelonet, another script or anything else on the host.

source "$(dirname "${BASH_SOURCE[0]}")/../common/own_display.sh"

# isolate_network "$@" (first thing in a script): runs the script again in a network namespace
# of its own with the loopback up: an unprivileged user namespace where the system allows one
# (`unshare -rn`), else a named namespace (root). Sets $isolated to 1 inside one; 0 when
# neither can be made (the script goes on on the host's ports, or skips with require_isolation).
# With root_netns=1 set before, only a named namespace: tcpdump gives up its root rights by calls
# that a user namespace refuses.
isolate_network() {
    if [ "${KELONET_E2E_NETNS:-}" = 1 ]; then
        ip link set lo up 2>/dev/null || true
        isolated=1
        return
    fi
    isolated=0
    if [ "${root_netns:-}" != 1 ] && command -v unshare >/dev/null && unshare -rn true 2>/dev/null; then
        exec env KELONET_E2E_NETNS=1 unshare -rn bash "$0" "$@"
    fi
    if command -v ip >/dev/null && [ "$(id -u)" -eq 0 ]; then
        local ns="kelonet-e2e-$$"
        if ip netns add "$ns" 2>/dev/null; then
            local rc=0
            KELONET_E2E_NETNS=1 ip netns exec "$ns" bash "$0" "$@" || rc=$?
            ip netns del "$ns" 2>/dev/null || true
            exit "$rc"
        fi
    fi
    echo "note: no network namespace can be made here; the services use the host's ports"
}

# require_isolation: a script that talks to the services skips (77) outside a namespace.
# Skips the script (exit code 77) unless every tool named is on the search path.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
    done
}

# Runs the script again, once, on a virtual X display of its own: the program, the pointer and
# the screen dumps meet on one display for the whole script. Give it the script's arguments.
use_own_display() {
    if [ -z "${KELONET_E2E_DISPLAY:-}" ]; then
        run_on_own_display 1280x1024x24 env -u QT_QPA_PLATFORM KELONET_E2E_DISPLAY=1 bash "$0" "$@"
        exit
    fi
}

# The start of a script driven with real X events: its own network and display, the tools the
# given ones beside Xvfb, xauth, xdotool and xwd, and a fresh run of the program in $bin whose
# output goes to $out. Give it the script's arguments first, then "--", then the further tools.
begin_screen_run() {
    local args=() tools=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    tools=("$@")
    isolate_network "${args[@]}"
    require_tools Xvfb xauth xdotool xwd "${tools[@]}"
    use_own_display "${args[@]}"
    begin_run "$bin"
    out=$work/out
    logs=("$out" "$work/places")
}

require_isolation() {
    [ "$isolated" = 1 ] || { echo "SKIPPED: no network namespace can be made here"; exit 77; }
}

# make_program_folder BIN -> prints a fresh copy of the program folder
make_program_folder() {
    local pf
    pf=$(mktemp -d)
    cp -r "$1/." "$pf/"
    rm -f "$pf/Kelonet.lock"
    rm -rf "$pf/Temp" && mkdir -p "$pf/Temp"
    echo "$pf"
}

# The system's python: it starts in a fraction of the time a version manager's shim takes, which
# counts on a busy machine where each start of the shim takes seconds.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# The waits below have no time limit: on a busy machine anything may take long, and a wait that
# never ends is caught by the test's own time-out.

# wait_for_text FILE TEXT [PID] -> 0 once TEXT appears in FILE; 1 when the process PID ended
# without it
wait_for_text() {
    until grep -qF -- "$2" "$1"; do
        if [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null; then
            grep -qF -- "$2" "$1"
            return
        fi
        sleep 0.1
    done
}

# stop_kelonet PID -> sends SIGTERM and returns the exit code
stop_kelonet() {
    local rc=0
    kill -TERM "$1"
    wait "$1" || rc=$?
    return $rc
}

# start_shown PROJECT: starts the program (`kelonet`, output to $out) on PROJECT in the background,
# waits for its main window and sets `pid`, `window` and the window's X and Y. A program that ends
# before its window shows fails the script at once.
start_shown() {
    "${kelonet[@]}" "$1" >"$out" 2>&1 &
    pid=$!
    until window=$(xdotool search --onlyvisible --name '^Kelo-Net' | head -1) && [ -n "$window" ]; do
        kill -0 "$pid" 2>/dev/null || fail "Kelonet ended before its main window showed"
        sleep 0.1
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

fail() {
    for f in "${logs[@]:-}"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    echo "FAIL: $*"
    exit 1
}

# fresh_screenshot NAME: the path <build>/screenshots/NAME, kept after the run for a look; its
# folder is made and the picture of an earlier run removed.
fresh_screenshot() {
    mkdir -p "$build/screenshots"
    rm -f "$build/screenshots/$1"
    echo "$build/screenshots/$1"
}

# window_picture WINDOW X,Y PNG: waits until the window's point X,Y is no longer black (painted), then
# writes the window's own picture to PNG (a dump of the whole screen shows a tool window black).
window_picture() {
    local dump=$work/window.xwd
    until xwd -id "$1" -silent >"$dump" && [ "$("$python" "$here/xwd_region.py" "$dump" --at "$2")" != 000000 ]; do
        sleep 0.1
    done
    "$python" "$here/xwd_region.py" "$dump" --png "$3"
    echo "screenshot: $3"
}

# begin_run BIN: a scratch folder ($work) and a program-folder copy ($pf), both removed (and
# any Kelonet still running stopped) when the script ends.
begin_run() {
    work=$(mktemp -d)
    pf=$(make_program_folder "$1")
    trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" "$pf"' EXIT
}

# program_screenshot SHOT PROJECT: the program in $bin (program folder $pf, settings $work/k.ini)
# opens PROJECT on a virtual display and grabs its main window into SHOT after the first update;
# its output goes to $work/out and $work/out.err, and `geometry` is set to the view's place
# "X,Y,WxH" in the picture.
program_screenshot() {
    run_on_own_display 1280x1024x24 env -u QT_QPA_PLATFORM \
        "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" --screenshot "$1" \
        "$2" >"$work/out" 2>"$work/out.err" || fail "Kelonet did not take the screenshot"
    [ -s "$1" ] || fail "no screenshot written"
    geometry=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*,[0-9]*,[0-9]*x[0-9]*\)$/\1/p' "$work/out")
    [ -n "$geometry" ] || fail "no view place reported"
    echo "screenshot: $1"
}

# run_channel_tests BUILD FILTER: the plug-in tests of the building-automation channel named by
# the gtest FILTER, inside the script's network namespace (isolate_network), where the loopback
# carries the multicast group. They run in both test programs of the control library's module, the
# one that loads it and the one that links its core (KELONET_CHANNEL_TEST names one instead). With
# KELONET_SCREENSHOT_DIR set they run on a virtual X display.
run_channel_tests() {
    require_isolation
    local programs=("$1/tests/test_kelosupportlib" "$1/tests/test_kelosupportlib_cores") program status=0
    [ -z "${KELONET_CHANNEL_TEST:-}" ] || programs=("$KELONET_CHANNEL_TEST")
    for program in "${programs[@]}"; do
        [ -x "$program" ] || { echo "SKIPPED: $program is not built"; exit 77; }
    done
    # Multicast on the loopback needs a route for the group there. A second address, for a sender
    # that AllowedPeers does not list; of host scope, so that other senders keep their source.
    ip route add 224.0.0.0/4 dev lo 2>/dev/null || true
    ip address add 10.9.0.3/32 dev lo scope host 2>/dev/null || true
    [ -z "${KELONET_SCREENSHOT_DIR:-}" ] || require_tools Xvfb xauth
    for program in "${programs[@]}"; do
        if [ -z "${KELONET_SCREENSHOT_DIR:-}" ]; then
            KELONET_MULTICAST_NETNS=1 QT_QPA_PLATFORM=offscreen "$program" --gtest_filter="$2" || status=1
        else
            QT_QPA_PLATFORM=xcb KELONET_MULTICAST_NETNS=1 \
                run_on_own_display 1024x768x24 "$program" --gtest_filter="$2" || status=1
        fi
    done
    return $status
}

# sanitizer_of PROGRAM -> "address", "thread" or "" (a plain build): the sanitizer runtime is linked
# into the program itself.
sanitizer_of() {
    if grep -qa __tsan_init "$1"; then echo thread
    elif grep -qa __asan_init "$1"; then echo address
    fi
}

# hang_limit SECONDS -> the limit that detects a hang of the program in $bin: SECONDS for a plain
# build, several times more for a sanitized one, which runs that much slower.
hang_limit() {
    case $(sanitizer_of "$bin/Kelonet") in
        thread) echo $(($1 * 10)) ;;
        address) echo $(($1 * 4)) ;;
        *) echo "$1" ;;
    esac
}

# own_mount_namespace "$@" (after isolate_network): runs the script again, once, in a mount
# namespace of its own, where lend_ftp_account changes the system's account files for the script
# only.
own_mount_namespace() {
    if [ "${KELONET_E2E_MOUNTS:-}" != 1 ]; then
        exec env KELONET_E2E_MOUNTS=1 unshare -m bash "$0" "$@"
    fi
}

# lend_ftp_account NAME PASSWORD [SHELL [UID]] (after own_mount_namespace and begin_run): an
# account the FTP server's logins through PAM take, in the script's mount namespace only; the
# host's files stay. The shell is /bin/sh unless given (FTP takes only login shells unless
# FtpUsers names the account); UID 0 gives root the password.
lend_ftp_account() {
    local uid=${4:-4242}
    if ! mountpoint -q /etc/passwd; then
        cp /etc/passwd /etc/shadow "$work/"
        mount --bind "$work/passwd" /etc/passwd
        mount --bind "$work/shadow" /etc/shadow
    fi
    if [ "$uid" = 0 ]; then
        # Written in place: the bind mount holds the file, not its name.
        sed "s|^$1:[^:]*:|$1:$(openssl passwd -6 "$2"):|" "$work/shadow" >"$work/shadow.new"
        cat "$work/shadow.new" >"$work/shadow"
        return
    fi
    echo "$1:x:$uid:$uid::/nonexistent:${3:-/bin/sh}" >>"$work/passwd"
    echo "$1:$(openssl passwd -6 "$2"):19000:0:99999:7:::" >>"$work/shadow"
}

# Headless runs driven through the console. A script sets `bin`, `pf`, `work`, `out` (the
# program's standard output; its trace goes to "$out.err") and `hang` (seconds that only detect a
# hang) first.
console_client=$(dirname "${BASH_SOURCE[0]}")/console_client.py

# headless_start ARGS...: a headless run with its trace on the standard error; sets `pid`. A
# script may set the array `launcher` to a command that runs the program (setpriv ...).
headless_start() {
    : >"$out"
    : >"$out.err"
    KELONET_TRACE=1 ${launcher[@]+"${launcher[@]}"} "$bin/Kelonet" --program-folder "$pf" "$@" >"$out" 2>"$out.err" &
    pid=$!
    timeout "$hang" bash -c "until grep -qF 'running headless' '$out'; do kill -0 $pid || exit 1; sleep 0.1; done" ||
        fail "$*: no headless start"
    timeout "$hang" bash -c "until (exec 3<>/dev/tcp/127.0.0.1/23) 2>/dev/null; do sleep 0.1; done" ||
        fail "$*: the console did not come up"
}

# console_ask NAME LINE... EXPECTED: the console answers with EXPECTED; prints how long it took.
console_ask() {
    local name=$1
    shift
    timeout "$hang" "$python" "$console_client" "$@" >"$work/answer" || {
        logs+=("$work/answer")
        fail "$name: the console did not answer $*"
    }
    echo "$name: $(tail -1 "$work/answer")"
}

# peak: the peak of the resident set of the program ($pid) in KiB.
peak() {
    sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status"
}

# seconds_since BEGAN: the seconds from BEGAN (date +%s.%N) until now.
seconds_since() {
    awk "BEGIN { printf \"%.3f\", $(date +%s.%N) - $1 }"
}

# sigterm_stop NAME: SIGTERM ends the program with exit code 0; prints how long it took.
sigterm_stop() {
    local began rc=0
    began=$(date +%s.%N)
    kill -TERM "$pid"
    timeout "$hang" tail -s 0.02 --pid="$pid" -f /dev/null || { kill -KILL "$pid"; fail "$1: SIGTERM did not end it"; }
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc after SIGTERM"
    echo "$1: ended $(seconds_since "$began") s after SIGTERM"
}

# client_namespace "STATION ADDRESSES" "CLIENT ADDRESSES": a second network namespace, the
# clients' side, joined to the script's own by a veth pair (station kst, clients kcl) in 10.9.0.0/24,
# with the multicast groups routed over it. Loopback plays no part: every client comes from an
# address of its own. Sets `client_pid`; `in_client CMD...` runs a command there.
client_namespace() {
    unshare -n sleep infinity &
    client_pid=$!
    until [ "$(readlink "/proc/$client_pid/ns/net")" != "$(readlink /proc/self/ns/net)" ]; do sleep 0.05; done
    ip link add kst type veth peer name kcl
    ip link set kcl netns "$client_pid"
    local address
    for address in $1; do ip addr add "$address/24" dev kst; done
    ip link set kst up
    ip route add 224.0.0.0/4 dev kst
    in_client ip link set lo up
    for address in $2; do in_client ip addr add "$address/24" dev kcl; done
    in_client ip link set kcl up
    in_client ip route add 224.0.0.0/4 dev kcl
}

in_client() { nsenter -t "$client_pid" -n "$@"; }

# wait_listening PORT...: waits until something of this namespace listens on each TCP PORT; fails
# the script when the program ($pid) ends first or `hang` seconds pass.
wait_listening() {
    local port
    for port in "$@"; do
        timeout "$hang" bash -c "until ss -Hltn 'sport = :$port' | grep -q .; do kill -0 $pid || exit 1; sleep 0.1; done" ||
            fail "nothing listens on TCP $port"
    done
}

# from_address ADDRESS: the client namespace's connections and datagrams leave from ADDRESS.
from_address() {
    in_client ip route replace 10.9.0.0/24 dev kcl proto kernel scope link src "$1"
    in_client ip route replace 224.0.0.0/4 dev kcl src "$1"
}

# ftp_login HOST FROM USER PASSWORD: Python's ftplib logs in at FTP on HOST from the local address FROM;
# prints the answer's code, "230" or "530".
ftp_login() {
    timeout "$hang" "$python" - "$@" <<'PY'
import ftplib, sys
ftp = ftplib.FTP(source_address=(sys.argv[2], 0))
ftp.connect(sys.argv[1], 21)
try:
    print(ftp.login(sys.argv[3], sys.argv[4])[:3])
except ftplib.error_perm as refusal:
    print(str(refusal)[:3])
PY
}

# ftp_account_row LABEL SETTINGS USER PASSWORD EXPECTED FROM: starts the station on $work/A.pn with
# SETTINGS (lines of [Settings]), logs USER in at FTP on $station from FROM and fails unless the
# answer is EXPECTED; the station then ends on SIGTERM, and its trace holds no password.
ftp_account_row() {
    local label=$1 settings=$2 user=$3 password=$4 expected=$5 from=$6 got
    printf '[Settings]\n%s\n' "$settings" >"$work/k.ini"
    headless_start --settings "$work/k.ini" "$work/A.pn"
    got=$(ftp_login "$station" "$from" "$user" "$password")
    [ "$got" = "$expected" ] || fail "$label, $user: $got, not $expected"
    echo "$label: $user answered $got"
    sigterm_stop "$label"
    if [ -n "$password" ] && grep -qF "$password" "$out.err"; then fail "a password in the trace"; fi
}
