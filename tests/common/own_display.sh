# A virtual X display of a test's own, for the test scripts (sourced).
#
# run_on_own_display SCREEN COMMAND [ARGUMENTS...]
#   Runs COMMAND with DISPLAY and XAUTHORITY naming a virtual X display that no other test can
#   take: an Xvfb server whose screen 0 is SCREEN (WIDTHxHEIGHTxDEPTH). When COMMAND ends, however
#   it ends, that server and only it is stopped. Returns COMMAND's exit code; 77 (skipped) where
#   Xvfb or xauth is missing; 1, with the server's log, where no display could be started.
#
# A display number is claimed by the server's lock file /tmp/.X<n>-lock, which Xvfb makes
# atomically before it opens a socket and which every test sees, whatever its network namespace.
# The sockets cannot be the claim: the abstract one exists once per network namespace, and the
# socket file is replaced by any later server of the same number; nor can -displayfd be used, as
# with it the server makes no lock file. A number taken meanwhile is refused by its server, and
# the next one is tried.
#
# The server does not reset when its last client leaves (-noreset): a reset closes every
# connection still being set up, so a program starting just as another ended could not connect.
run_on_own_display() (
    local screen=$1 tool
    shift
    for tool in Xvfb xauth; do
        command -v "$tool" >/dev/null || { echo "SKIPPED: $tool missing"; exit 77; }
    done
    own_display_folder=$(mktemp -d) || exit 1
    : >"$own_display_folder/Xauthority"
    own_display_server=
    trap own_display_stop EXIT
    # A TERM, INT or HUP ends this shell once COMMAND has ended, through the stop above.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    own_display_start "$screen" || exit 1
    "$@"
)

# The display numbers tried: own_display_count of them from own_display_first on.
own_display_first=100
own_display_count=900

# own_display_start SCREEN: starts the server on a free number and exports DISPLAY and XAUTHORITY
# for it. The numbers are tried from a random one on, round the range, so that tests starting at
# the same time seldom try the same one.
own_display_start() {
    local offset tried number cookie status
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    offset=$((RANDOM % own_display_count))
    for ((tried = 0; tried < own_display_count; tried++)); do
        number=$((own_display_first + (offset + tried) % own_display_count))
        [ -e "/tmp/.X$number-lock" ] && continue
        xauth -q -f "$own_display_folder/Xauthority" add ":$number" . "$cookie" || return 1
        status=0
        own_display_try "$number" "$1" || status=$?
        case $status in
            0)
                export DISPLAY=":$number" XAUTHORITY="$own_display_folder/Xauthority"
                return 0
                ;;
            2) ;;
            *)
                echo "FAIL: the virtual X display :$number did not start:"
                cat "$own_display_folder/log"
                return 1
                ;;
        esac
    done
    echo "FAIL: no free virtual X display from :$own_display_first to" \
        ":$((own_display_first + own_display_count - 1))"
    return 1
}

# own_display_try NUMBER SCREEN: starts the server on NUMBER and waits until it accepts clients
# (0), is refused the number (2) or ends otherwise (1). A server started with SIGUSR1 ignored
# signals its parent with it when it is ready.
own_display_try() {
    local ready=
    trap 'ready=1' USR1
    (
        trap '' USR1
        exec Xvfb ":$1" -screen 0 "$2" -nolisten tcp -noreset \
            -auth "$own_display_folder/Xauthority" </dev/null >"$own_display_folder/log" 2>&1
    ) &
    own_display_server=$!
    until [ -n "$ready" ] || ! kill -0 "$own_display_server" 2>/dev/null; do
        sleep 0.05
    done
    trap - USR1
    [ -n "$ready" ] && return 0
    wait "$own_display_server" || true
    own_display_server=
    grep -q "already active\|already running" "$own_display_folder/log" && return 2
    return 1
}

# own_display_stop: stops the server started here and removes its folder.
own_display_stop() {
    if [ -n "$own_display_server" ]; then
        kill "$own_display_server" 2>/dev/null || true
        wait "$own_display_server" 2>/dev/null || true
    fi
    rm -rf "$own_display_folder"
}
