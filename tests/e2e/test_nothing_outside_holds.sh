#!/usr/bin/env bash
# What the station sends to or reads from outside itself, replaced after the start by something
# that never reads or that would block an open: the settings profile (a pipe without a writer, a
# device, a folder, a link), the service manager's notify socket and the journal's socket (each a
# socket nobody reads, its queue filled). In every row the trace shows that the program met it, a
# second console client is answered, an event logged then reaches the database, and SIGTERM ends
# the program. The limits below only detect a hang; the times measured are printed as a table.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
own_mount_namespace "$@"
require_tools timeout python3 sqlite3
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
demo=$here/../../demo/Demo.pn
database=$pf/Log/event.log

# The journal socket: only in this namespace; the host's /run/systemd stays as it is.
mount -t tmpfs kelonet-journal /run/systemd || fail "can not mount a tmpfs on /run/systemd"
mkdir -p /run/systemd/journal
journal=/run/systemd/journal/socket
notify=$work/notify

# socket_at PATH read|unread: a datagram socket bound at PATH (whatever stood there goes) that
# reads and forgets, or never reads; sets `holder` to its process.
socket_at() {
    rm -f "$1"
    "$python" -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    s.recv(1 << 20) if sys.argv[2] == "read" else time.sleep(3600)' "$1" "$2" &
    holder=$!
    timeout "$hang" bash -c "until [ -S '$1' ]; do sleep 0.05; done" || fail "no socket at $1"
}

# replace KIND: puts KIND at the profile $profile, where a plain file stood.
replace() {
    rm -f "$profile"
    case $1 in
    pipe) mkfifo "$profile" ;;
    device) : >"$profile" && mount --bind /dev/ptmx "$profile" ;;
    folder) mkdir "$profile" ;;
    link) ln -s "$work/kept.ini" "$profile" ;;
    esac
}

# seconds_until TEXT FILE: waits (at most `hang`) until FILE holds TEXT; prints the seconds.
seconds_until() {
    local began
    began=$(date +%s.%N)
    timeout "$hang" bash -c "until grep -qaF -- '$1' '$2'; do kill -0 $pid || exit 1; sleep 0.05; done" || return 1
    seconds_since "$began"
}

# event_seconds NAME: a console client logs an event; prints the seconds until its row is in the
# database (written at the next write interval, 5 s).
event_seconds() {
    local began detail="Marker_$1"
    timeout "$hang" "$python" "$console_client" "doc*logevent=warning,$detail" "doc*fp=" "doc*fp=" >"$work/answer" ||
        fail "$1: the console did not take the event"
    began=$(date +%s.%N)
    timeout "$hang" bash -c "until [ \"\$(sqlite3 '$database' \"SELECT count(*) FROM log_messages WHERE detail = '$detail';\" 2>/dev/null)\" = 1 ]; do sleep 0.1; done" ||
        fail "$1: the event did not reach the database"
    seconds_since "$began"
}

table=()
rows=(
    "profile: pipe|profile|pipe|the settings file PROFILE is not read (not a plain file)"
    "profile: device|profile|device|the settings file PROFILE is not read (not a plain file)"
    "profile: folder|profile|folder|the settings file PROFILE is not read (not a plain file)"
    "profile: link|profile|link|the settings file PROFILE is not read (a symbolic link)"
    "notify socket not read|notify|unread|$notify takes no datagram"
    "journal socket not read|journal|unread|$journal takes no datagram"
)
cp "$demo" "$work/Row.pn"
for row in "${rows[@]}"; do
    IFS='|' read -r name what kind met <<<"$row"
    profile=$work/row.ini
    met=${met//PROFILE/$profile}
    printf '[Settings]\nAdministratorPassword=secret\n' >"$profile"
    cp "$profile" "$work/kept.ini"
    printf 'eventlogger.journal=%s\r\n' "$([ "$what" = journal ] && echo 1 || echo 0)" >"$pf/Kelo.INI"
    holders=()
    socket_at "$journal" read && holders+=("$holder")
    if [ "$what" = notify ]; then
        socket_at "$notify" read && holders+=("$holder")
        export NOTIFY_SOCKET=$notify WATCHDOG_USEC=2000000
    fi
    headless_start --settings "$profile" "$work/Row.pn"
    unset NOTIFY_SOCKET WATCHDOG_USEC
    case $what in
    profile)
        replace "$kind"
        # A save reads the profile (the administrator's password) and writes LastProject to it.
        console_ask "$name, save" "doc*save=yes" "doc*fp=" "doc*fp="
        ;;
    notify)
        kill "${holders[1]}"
        socket_at "$notify" unread && holders+=("$holder")
        ;;
    journal)
        kill "${holders[0]}"
        socket_at "$journal" unread && holders+=("$holder")
        # Each event one datagram: more than the socket's queue holds.
        fill=()
        for i in $(seq 1 40); do fill+=("doc*logevent=warning,Fill_$i"); done
        console_ask "$name, events" "${fill[@]}" "doc*fp=" "doc*fp="
        ;;
    esac
    seconds_until "$met" "$out.err" >/dev/null || fail "$name: no trace \"$met\""
    timeout "$hang" "$python" "$console_client" "doc*fp=" "doc*fp=" >"$work/answer" ||
        { kill -KILL "$pid"; fail "$name: a second console client got no answer"; }
    answer=$(sed -n 's/^answered in \([0-9.]*\) s$/\1/p' "$work/answer")
    event=$(event_seconds "${name//[^a-z]/_}") || fail "$name: the event did not reach the database"
    sigterm_stop "$name" >"$work/stop"
    stop=$(sed -n 's/.* ended \([0-9.]*\) s after SIGTERM$/\1/p' "$work/stop")
    [ "$kind" != device ] || umount "$profile"
    kill "${holders[@]}" 2>/dev/null || true
    rm -rf "$profile"
    table+=("$(printf '%-26s %8s %8s %8s' "$name" "$answer" "$event" "$stop")")
done

printf '%-26s %8s %8s %8s\n' "row" "answer s" "event s" "stop s"
printf '%s\n' "${table[@]}"
