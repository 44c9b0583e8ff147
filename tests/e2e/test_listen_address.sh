#!/usr/bin/env bash
# Where the TCP doors listen, tried with the real clients from a second network namespace:
# - ListenAddress set to one of the station's two addresses: the other refuses the console, FTP
#   and the project-transfer receiver;
# - a ListenAddress that comes up only after the start is served once it does (the bind retries);
# - without CAP_NET_BIND_SERVICE the station can not bind the console's and FTP's usual ports,
#   and runs on ConsolePort and FtpPort of 1024 and above.
set -euo pipefail
bin=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 curl nsenter ss setpriv
sender=$build/tests/update_send
[ -x "$sender" ] || fail "$sender is not built"
begin_run "$bin"
hang=$(hang_limit 60)
out=$work/out
logs=("$out" "$out.err")
update_port=47311
client_namespace "10.9.0.1 10.9.0.4" "10.9.0.2"
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
mkdir -p "$pf/Projects"
{ cat "$here/../../demo/Demo.pn"; printf 'update=start\r\n'; } >"$work/Station.pn"
head -c 4096 /dev/urandom >"$work/sent.pn"

# station SETTINGS...: starts the station (with `launcher` before it, when set) on settings lines.
station() {
    printf '[Settings]\nUpdatePort=%s\n' "$update_port" >"$work/k.ini"
    printf '%s\n' "$@" >>"$work/k.ini"
    KELONET_TRACE=1 ${launcher[@]+"${launcher[@]}"} "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" \
        "$work/Station.pn" >"$out" 2>"$out.err" &
    pid=$!
    wait_for_text "$out" "running headless" "$pid" || fail "the station did not start"
}

# doors ADDRESS CONSOLE FTP: each TCP door on ADDRESS with its real client; sets `row` to one word each.
doors() {
    local address=$1 name=to-$1-$2.pn
    row=()
    if KELONET_CONSOLE=$address:$2 in_client timeout "$hang" "$python" "$console_client" "doc*fp=" "doc*fp=" \
        >"$work/console" 2>&1; then row+=("answered"); else
        grep -q "ConnectionRefusedError" "$work/console" || fail "console on $address: $(cat "$work/console")"
        row+=("refused")
    fi
    local rc=0
    in_client timeout "$hang" curl -sv --user anonymous:guest "ftp://$address:$3/" >"$work/ftp" 2>&1 || rc=$?
    if grep -q '^< 220' "$work/ftp"; then row+=("220 greeting"); else
        [ "$rc" = 7 ] || fail "FTP on $address: curl exit $rc: $(cat "$work/ftp")"
        row+=("refused")
    fi
    cp "$work/sent.pn" "$work/$name"
    if in_client timeout "$hang" "$sender" "$address" "$update_port" "$work/$name" >"$work/send" 2>&1; then
        timeout "$hang" bash -c "until cmp -s '$work/$name' '$pf/Projects/$name'; do sleep 0.1; done" ||
            fail "the file sent to $address was not stored"
        row+=("stored")
    else
        [ -e "$pf/Projects/$name" ] && fail "a refused transfer was stored"
        row+=("refused")
    fi
}

print_row() { printf '%-34s | %-8s | %-12s | %s\n' "$@"; }
print_row "" "console" "FTP control" "project transfer"

# One of two addresses.
station "ListenAddress=10.9.0.4"
wait_listening 23 21 "$update_port"
doors 10.9.0.4 23 21
[ "${row[*]}" = "answered 220 greeting stored" ] || fail "ListenAddress 10.9.0.4 itself: ${row[*]}"
print_row "ListenAddress=10.9.0.4, to .4" "${row[@]}"
doors 10.9.0.1 23 21
[ "${row[*]}" = "refused refused refused" ] || fail "the other address: ${row[*]}"
print_row "ListenAddress=10.9.0.4, to .1" "${row[@]}"
stop_kelonet "$pid" || fail "exit code"

# An address that is not on the host yet: every door retries its bind until it comes up.
station "ListenAddress=10.9.0.5"
# Update Mode starts with the project, after the console and FTP: the address comes up only
# once every door has failed its first bind, or a door that starts later binds at once.
for door in telnet ftp update; do
    wait_for_text "$out.err" "$door: can not listen on 10.9.0.5" "$pid" || fail "$door traced no failed bind"
done
ip addr add 10.9.0.5/24 dev kst
wait_listening 23 21 "$update_port"
doors 10.9.0.5 23 21
[ "${row[*]}" = "answered 220 greeting stored" ] || fail "the late address: ${row[*]}"
print_row "ListenAddress=10.9.0.5, came late" "${row[@]}"
for door in telnet ftp update; do
    grep -qF "$door: listening on 10.9.0.5" "$out.err" || fail "$door traced no late listen"
done
stop_kelonet "$pid" || fail "exit code"

# Without the capability to bind ports below 1024.
launcher=(setpriv --bounding-set=-net_bind_service)
station
wait_for_text "$out.err" "console (telnet) not listening on 0.0.0.0:23: Permission denied" "$pid" ||
    fail "the usual console port was bound without the capability"
stop_kelonet "$pid" || fail "exit code"
station "ConsolePort=2323" "FtpPort=2121"
wait_listening 2323 2121 "$update_port"
bound=$(sed -n 's/^CapBnd:[[:space:]]*//p' /proc/$pid/status)
(( (16#$bound >> 10) & 1 )) && fail "the station holds CAP_NET_BIND_SERVICE (CapBnd $bound)"
doors 10.9.0.1 2323 2121
[ "${row[*]}" = "answered 220 greeting stored" ] || fail "high ports without the capability: ${row[*]}"
print_row "no CAP_NET_BIND_SERVICE, 2323/2121" "${row[@]}"
stop_kelonet "$pid" || fail "exit code"
echo "PASS"
