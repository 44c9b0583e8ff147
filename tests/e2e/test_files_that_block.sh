#!/usr/bin/env bash
# Files that could block the program are refused as files that can not be opened: a pipe without
# a writer, a terminal device and a folder, named by a control's line from the console or in a
# project, or as the start-up project (on the command line or remembered as LastProject); a pipe
# without a reader where the program writes a file of its own in its Temp folder, and one at a
# temporary name an earlier program wrote first. Each time the console answers and SIGTERM ends
# the program; unsaved changes still reach the recovery copy. Named as the settings file or put at
# its lock file, each ends the start with a message and exit code 2, as a settings file over the
# bound does. The limits below only detect a hang; the times each case took are printed.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools timeout
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)

mkfifo "$work/pipe.pn"
mkdir "$work/folder.pn"
targets=("$work/pipe.pn" /dev/ptmx "$work/folder.pn")

# refused_settings NAME MESSAGE ARGS...: the start (ARGS) ends with MESSAGE, which names the settings
# file or its lock file, and exit code 2.
refused_settings() {
    local name="settings: $1" message=$2 began rc=0
    shift 2
    began=$(date +%s.%N)
    timeout -k 1 "$hang" "$@" --program-folder "$pf" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" -eq 2 ] || fail "$name: exit code $rc"
    grep -qF "$message" "$out.err" || fail "$name: no message \"$message\""
    echo "$name: ended with exit code 2 after $(seconds_since "$began") s"
}

# refused NAME TARGET: the trace names the refused file, for the picture and the fit.
refused() {
    grep -qF -- "$2 is not a plain file" "$out.err" || fail "$1: no trace naming $2"
    grep -qF -- "Approximation: can't open $2" "$out.err" || fail "$1: the fit did not refuse $2"
}

for target in "${targets[@]}"; do
    plain="the settings file $target is not a plain file"
    refused_settings "--settings $target" "$plain" "$bin/Kelonet" --settings "$target"
    refused_settings "KELONET_SETTINGS $target" "$plain" env KELONET_SETTINGS="$target" "$bin/Kelonet"
done

# The lock file that a write of a setting takes by name, beside a plain settings file; and a
# settings file over the bound (sparse, so that it costs no disk).
printf '[Settings]\n' >"$work/locked.ini"
lock=$work/locked.ini.lock
for kind in pipe device folder; do
    rm -rf "$lock"
    case $kind in
    pipe) mkfifo "$lock" ;;
    device) ln -s /dev/ptmx "$lock" ;;
    folder) mkdir "$lock" ;;
    esac
    refused_settings "$kind as the lock file" "the settings lock file $lock is not a plain file" \
        "$bin/Kelonet" --settings "$work/locked.ini"
done
rm -rf "$lock"
bound=524288
truncate -s 1G "$work/huge.ini"
refused_settings "1 GiB settings file" "the settings file $work/huge.ini is larger than $bound bytes" \
    "$bin/Kelonet" --settings "$work/huge.ini"

demo=$here/../../demo/Demo.pn
picture='Bitmaps\demo_heating.png'
for target in "${targets[@]}"; do
    # A control's lines from the console: not handled, the old picture kept.
    headless_start --settings "$work/console.ini" "$demo"
    console_ask "console $target" "Heat1*bitmap=$target" "Fit1*filename=$target" "Heat1*bitmap=" \
        "Heat1*bitmap=$picture"
    refused "console $target" "$target"
    sigterm_stop "console $target"

    # The same lines in the project read at the start.
    sed 's/\r$//' "$demo" >"$work/Lines.pn"
    printf 'Heat1*bitmap=%s\nFit1*filename=%s\n' "$target" "$target" >>"$work/Lines.pn"
    headless_start --settings "$work/lines.ini" "$work/Lines.pn"
    console_ask "project line $target" "Heat1*bitmap=" "Heat1*bitmap=$picture"
    refused "project line $target" "$target"
    sigterm_stop "project line $target"

    # The start-up project, named on the command line or remembered: the message, a new project.
    printf '[Settings]\nLastProject=%s\n' "$target" >"$work/last.ini"
    for way in "command line" LastProject; do
        if [ "$way" = "command line" ]; then
            headless_start --settings "$work/none.ini" "$target"
        else
            headless_start --settings "$work/last.ini"
        fi
        console_ask "$way $target" "doc*fp=" "doc*fp="
        grep -qF "Can't open \"$target\"" "$out.err" || fail "$way $target: no Can't open message"
        grep -qF "Starting new project ...            " "$out.err" || fail "$way $target: no new-project message"
        sigterm_stop "$way $target"
    done
done

# answered_meanwhile NAME LINE: a first client sends LINE, which writes one of the program's own
# files; a second client is answered meanwhile, the first client then too.
answered_meanwhile() {
    local name=$1 line=$2
    timeout "$hang" "$python" "$console_client" "$line" "doc*fp=" "doc*fp=" >"$work/first" &
    local first=$!
    timeout "$hang" bash -c "until grep -qx sent '$work/first'; do sleep 0.05; done" || fail "$name: not sent"
    # A program frozen in the open ignores SIGTERM: it is killed before the script fails.
    timeout "$hang" "$python" "$console_client" "doc*fp=" "doc*fp=" >"$work/answer" ||
        { kill -KILL "$pid"; fail "$name: a second client got no answer"; }
    echo "$name, second client: $(tail -1 "$work/answer")"
    wait "$first" || { kill -KILL "$pid"; logs+=("$work/first"); fail "$name: the first client got no answer"; }
    echo "$name, first client: $(tail -1 "$work/first")"
}

# The settings' lock file put there after the start: a save writes LastProject, and that write
# fails, traced, without waiting on what stands there.
cp "$demo" "$work/Locked.pn"
for kind in pipe folder; do
    name="$kind at the settings lock after the start"
    printf '[Settings]\n' >"$work/locked.ini"
    headless_start --settings "$work/locked.ini" "$work/Locked.pn"
    if [ "$kind" = pipe ]; then mkfifo "$lock"; else mkdir "$lock"; fi
    answered_meanwhile "$name" "doc*save=yes"
    grep -qF "setting LastProject not written to $work/locked.ini: $lock is not a lock file" "$out.err" ||
        fail "$name: no trace naming $lock"
    sigterm_stop "$name"
    rm -rf "$lock"
done

# Every name the program writes (docs/decisions.md, "Files the program writes itself", keeps the
# list; a new name joins this table), each a pipe without a reader. WHEN says what writes it: a
# console line ("line", written while a second client is answered), the stop after a line that
# leaves unsaved changes ("stop"), or the start ("start"). What becomes of the pipe: "refused"
# (traced as no plain file, left as it was), "kept" (a name replaced by rename that is no regular
# file: traced, left as it was), "replaced" (renamed over) or "used" (opened as it is, which a pipe
# opened for reading and writing allows without blocking). A PATH without a leading '/' is
# below the program folder. The event database's files and the settings file's lock have scripts
# and blocks of their own (test_event_log_files.sh, the settings above).
printf '; nothing in it\r\n' >"$pf/Tiny.pn"
cp "$demo" "$work/Saved.pn"
printf 'pipe*gain=1\r\n' >"$work/defer.pn"
printf 'INTERPRETER_1*request=2,Fit1*state\r\n' >"$work/change.pn"
# fate_of_pipe: the pipe at $pipe went as $fate says.
fate_of_pipe() {
    case $fate in
    refused) grep -qF -- "$pipe is not a plain file; not opened" "$out.err" || fail "$name: no trace naming $pipe" ;;
    kept) grep -qF -- "$pipe is no regular file" "$out.err" || fail "$name: no trace naming $pipe" ;;
    replaced) [ -f "$pipe" ] || fail "$name: $pipe was not written" ;;
    esac
    [ "$fate" = replaced ] || [ -p "$pipe" ] || fail "$name: the pipe at $pipe was replaced"
}
names_written=(
    "runtimeobject|Temp/pipe.pn|line|doc*runtimeobject=pipe|refused"
    "deferral file|Temp/pipe.pn|line|doc*file=$work/defer.pn|refused"
    "interpreter save|Temp/interpreter.pn|line|doc*save=y|refused"
    "user-control copy|Temp/User Controls/Tiny.pn|line|doc*newusercontrol=Tiny.pn|refused"
    "main file|Temp/main.pn|line|doc*save=yes|replaced"
    "users file|Temp/mainp.pn|line|doc*save=yes|kept"
    "save target|$work/Target.pn|line|doc*save=$work/Target.pn|kept"
    "recovery copy|$work/Saved.recovery.pn|stop|doc*file=$work/change.pn|kept"
    "settings window lines|Kelo.INI|stop|doc*fp=|replaced"
    "single-instance lock|Kelonet.lock|start|doc*fp=|used"
)
for written in "${names_written[@]}"; do
    IFS='|' read -r name pipe when line fate <<<"$written"
    [ "${pipe:0:1}" = / ] || pipe=$pf/$pipe
    printf '[Settings]\nEnableInterpreter=1\n' >"$work/own.ini"
    mkdir -p "$(dirname "$pipe")"
    rm -f "$pipe" "$work/Saved.recovery.pn"
    [ "$when" != start ] || mkfifo "$pipe"
    headless_start --settings "$work/own.ini" "$work/Saved.pn"
    [ "$when" = start ] || { rm -f "$pipe"; mkfifo "$pipe"; }
    if [ "$when" = line ]; then
        answered_meanwhile "$name" "$line"
    else
        console_ask "$name" "$line" "doc*fp=" "doc*fp="
    fi
    # The program empties Temp when it ends: what is written by a line is looked at before.
    [ "$when" = stop ] || fate_of_pipe
    sigterm_stop "$name"
    [ "$when" != stop ] || fate_of_pipe
    echo "$name: the pipe was $fate"
    rm -f "$pipe"
done

# Its own files where a link to a file outside the program folder stands at the name: the line is
# answered and what the link leads to is neither changed nor made. A name written in place names
# the link in the trace; the copy may replace the link instead.
printf 'linked*gain=1\r\n' >"$work/defer-linked.pn"
own_links=(
    "runtimeobject|linked.pn|doc*runtimeobject=linked|traced"
    "deferral file|linked.pn|doc*file=$work/defer-linked.pn|traced"
    "interpreter save|interpreter.pn|doc*save=y|traced"
    "user-control copy|User Controls/Tiny.pn|doc*newusercontrol=Tiny.pn|"
)
for own in "${own_links[@]}"; do
    IFS='|' read -r name file line traced <<<"$own"
    headless_start --settings "$work/own.ini" "$work/Saved.pn"
    link=$pf/Temp/$file
    mkdir -p "$(dirname "$link")"
    printf 'victim\n' >"$work/victim"
    for victim in "$work/victim" "$work/absent"; do
        rm -f "$link"
        ln -s "$victim" "$link"
        console_ask "$name through a link to $victim" "$line" "doc*fp=" "doc*fp="
        [ -z "$traced" ] || grep -qF -- "$link is a symbolic link; not written" "$out.err" ||
            fail "$name: no trace naming $link"
    done
    [ "$(cat "$work/victim")" = victim ] || fail "$name: $work/victim was written through the link"
    [ ! -e "$work/absent" ] || fail "$name: $work/absent was made through the link"
    echo "$name: $(stat -c '%s bytes' "$work/victim") in the file a link led to, as before; nothing made"
    sigterm_stop "$name"
    rm -f "$link"
done

# A pipe without a reader where an earlier program wrote a file first under a fixed name: the
# main file ("Temp/main.pn.tmp", at each save and for the recovery copy) and the settings
# ("Kelo.INI.tmp", at the exit). A save goes through while a second client is answered, SIGTERM
# ends the program, and unsaved changes (a line of a file run from the console) reach the
# recovery copy. The pipe is left as it was.
printf 'INTERPRETER_1*request=2,Fit1*state\r\n' >"$work/change.pn"
copy=$work/Saved.recovery.pn
for fixed in Temp/main.pn.tmp Kelo.INI.tmp; do
    name="pipe at $fixed"
    for unsaved in no yes; do
        rm -f "$copy"
        printf '[Settings]\nEnableInterpreter=1\n' >"$work/own.ini"
        headless_start --settings "$work/own.ini" "$work/Saved.pn"
        mkfifo "$pf/$fixed"
        if [ "$unsaved" = yes ]; then
            console_ask "$name, a change" "doc*file=$work/change.pn" "doc*fp=" "doc*fp="
        else
            answered_meanwhile "$name, save" "doc*save=yes"
        fi
        [ -p "$pf/$fixed" ] || fail "$name: the pipe was replaced"
        sigterm_stop "$name, unsaved changes: $unsaved"
        if [ "$unsaved" = yes ]; then
            grep -qF "unsaved changes written to the recovery copy $copy" "$out.err" ||
                fail "$name: no recovery copy written"
            [ -f "$copy" ] || fail "$name: no recovery copy $copy"
            echo "$name: the recovery copy was written"
        fi
        rm -f "$pf/$fixed"
    done
done
