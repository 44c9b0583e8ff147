#!/usr/bin/env bash
# A save from the console and the exit leave the project file and Kelo.INI open to whoever could
# open them before: each keeps its permission bits (0644, 0640, 0600) and, where the script can give
# its files another group, that group. The password files in Temp stay 0600, and a project saved
# under a new name is its owner's alone.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools stat chgrp
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
project=$work/Show.pn

# Another group for the files where the script may give one (root may give any; in a user
# namespace no other group is mapped), else the script's own.
group=$(id -g)
touch "$work/probe"
for other in 4242 $(id -G); do
    if [ "$other" != "$(id -g)" ] && chgrp "$other" "$work/probe" 2>/dev/null; then
        group=$other
        break
    fi
done

# start: a headless run on the project whose console answers; sets `pid`.
start() {
    "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" "$project" >"$out" 2>"$out.err" &
    pid=$!
    wait_for_text "$out" "running headless" "$pid" || fail "no headless start"
    until (exec 3<>/dev/tcp/127.0.0.1/23) 2>/dev/null; do sleep 0.1; done
}

# console LINE...: sends the lines, then a get; its answer comes once the lines before it ran.
console() {
    exec 3<>/dev/tcp/127.0.0.1/23
    printf '%s\r\n' "$@" 'doc*fp=' >&3
    local line answered=
    while IFS= read -r line <&3; do
        [[ $line == 'doc*fp='* ]] && answered=1 && break
    done
    exec 3<&-
    [ -n "$answered" ] || fail "the console ended without answering $*"
}

access() { stat -c '%a %g' "$1"; }

for mode in 644 640 600; do
    cp "$here/../../demo/Demo.pn" "$project"
    printf 'ftp=0\r\n' >"$pf/Kelo.INI"
    for file in "$project" "$pf/Kelo.INI"; do
        chmod "$mode" "$file"
        chgrp "$group" "$file"
    done
    before=$(stat -c %i "$project")
    start
    console 'doc*save=yes'
    # The exit clears Temp: its files are looked at while the program runs.
    for file in main.pn mainp.pn; do
        [ "$(stat -c %a "$pf/Temp/$file")" = 600 ] || fail "mode $mode: Temp/$file is $(stat -c %a "$pf/Temp/$file")"
    done
    stop_kelonet "$pid" || fail "mode $mode: exit code $?"
    [ "$(stat -c %i "$project")" != "$before" ] || fail "mode $mode: the project was not replaced"
    [ "$(access "$project")" = "$mode $group" ] || fail "mode $mode: the saved project is $(access "$project")"
    [ "$(access "$pf/Kelo.INI")" = "$mode $group" ] || fail "mode $mode: Kelo.INI after the exit is $(access "$pf/Kelo.INI")"
    echo "before $mode group $group: project after the save $(access "$project"), Kelo.INI after the exit $(access "$pf/Kelo.INI")"
done

start
console "doc*save=$work/Fresh.pn"
stop_kelonet "$pid" || fail "exit code $?"
[ "$(stat -c %a "$work/Fresh.pn")" = 600 ] || fail "a project saved under a new name is $(stat -c %a "$work/Fresh.pn")"
echo "a project saved under a new name: $(access "$work/Fresh.pn")"
