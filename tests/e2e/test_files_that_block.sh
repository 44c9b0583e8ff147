#!/usr/bin/env bash
# Files that could block the program are refused as files that can not be opened: a pipe without
# a writer, a terminal device and a folder, named by a control's line from the console or in a
# project, or as the start-up project (on the command line or remembered as LastProject); and a
# pipe without a reader where the program writes a file of its own in its Temp folder. Each time
# the console answers and SIGTERM ends the program. Named as the settings file, each ends the
# start with a message and exit code 2. The limits below only detect a hang; the times each case
# took are printed.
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
hang=60

mkfifo "$work/pipe.pn"
mkdir "$work/folder.pn"
targets=("$work/pipe.pn" /dev/ptmx "$work/folder.pn")

# console LINE... EXPECTED: sends the lines, then waits for EXPECTED in the answers; prints the
# answers and how long they took.
cat >"$work/console.py" <<'EOF'
import socket, sys, time
*lines, expected = sys.argv[1:]
start = time.monotonic()
with socket.create_connection(("127.0.0.1", 23)) as s:
    s.sendall("".join(line + "\r\n" for line in lines).encode())
    print("sent", flush=True)
    answer = b""
    while expected.encode() not in answer:
        more = s.recv(4096)
        if not more:
            break
        answer += more
print(answer.decode("latin-1"))
print("answered in %.3f s" % (time.monotonic() - start))
sys.exit(0 if expected.encode() in answer else 1)
EOF

# start ARGS...: a headless run with its trace on the standard error; sets `pid`.
start() {
    : >"$out"
    : >"$out.err"
    KELONET_TRACE=1 "$bin/Kelonet" --program-folder "$pf" "$@" >"$out" 2>"$out.err" &
    pid=$!
    timeout "$hang" bash -c "until grep -qF 'running headless' '$out'; do kill -0 $pid || exit 1; sleep 0.1; done" ||
        fail "$*: no headless start"
    timeout "$hang" bash -c "until (exec 3<>/dev/tcp/127.0.0.1/23) 2>/dev/null; do sleep 0.1; done" ||
        fail "$*: the console did not come up"
}

# ask NAME LINE... EXPECTED: the console answers with EXPECTED.
ask() {
    local name=$1
    shift
    timeout "$hang" "$python" "$work/console.py" "$@" >"$work/answer" || {
        logs+=("$work/answer")
        fail "$name: the console did not answer $*"
    }
    echo "$name: $(tail -1 "$work/answer")"
}

# seconds_since BEGAN: the seconds from BEGAN (date +%s.%N) until now.
seconds_since() {
    awk "BEGIN { printf \"%.3f\", $(date +%s.%N) - $1 }"
}

# stop NAME: SIGTERM ends the program.
stop() {
    local began
    began=$(date +%s.%N)
    kill -TERM "$pid"
    timeout "$hang" tail -s 0.02 --pid="$pid" -f /dev/null || { kill -KILL "$pid"; fail "$1: SIGTERM did not end it"; }
    local rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc after SIGTERM"
    echo "$1: ended $(seconds_since "$began") s after SIGTERM"
}

# refused_settings WAY TARGET ARGS...: the start (ARGS) ends with a message naming TARGET, the
# settings file, and exit code 2.
refused_settings() {
    local name="settings by $1 $2" target=$2 began rc=0
    shift 2
    began=$(date +%s.%N)
    timeout -k 1 "$hang" "$@" --program-folder "$pf" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" -eq 2 ] || fail "$name: exit code $rc"
    grep -qF "the settings file $target is not a plain file" "$out.err" || fail "$name: no message naming it"
    echo "$name: ended with exit code 2 after $(seconds_since "$began") s"
}

# refused NAME TARGET: the trace names the refused file, for the picture and the fit.
refused() {
    grep -qF -- "$2 is not a plain file" "$out.err" || fail "$1: no trace naming $2"
    grep -qF -- "Approximation: can't open $2" "$out.err" || fail "$1: the fit did not refuse $2"
}

for target in "${targets[@]}"; do
    refused_settings --settings "$target" "$bin/Kelonet" --settings "$target"
    refused_settings KELONET_SETTINGS "$target" env KELONET_SETTINGS="$target" "$bin/Kelonet"
done

demo=$here/../../demo/Demo.pn
picture='Bitmaps\demo_heating.png'
for target in "${targets[@]}"; do
    # A control's lines from the console: not handled, the old picture kept.
    start --settings "$work/console.ini" "$demo"
    ask "console $target" "Heat1*bitmap=$target" "Fit1*filename=$target" "Heat1*bitmap=" \
        "Heat1*bitmap=$picture"
    refused "console $target" "$target"
    stop "console $target"

    # The same lines in the project read at the start.
    sed 's/\r$//' "$demo" >"$work/Lines.pn"
    printf 'Heat1*bitmap=%s\nFit1*filename=%s\n' "$target" "$target" >>"$work/Lines.pn"
    start --settings "$work/lines.ini" "$work/Lines.pn"
    ask "project line $target" "Heat1*bitmap=" "Heat1*bitmap=$picture"
    refused "project line $target" "$target"
    stop "project line $target"

    # The start-up project, named on the command line or remembered: the message, a new project.
    printf '[Settings]\nLastProject=%s\n' "$target" >"$work/last.ini"
    for way in "command line" LastProject; do
        if [ "$way" = "command line" ]; then
            start --settings "$work/none.ini" "$target"
        else
            start --settings "$work/last.ini"
        fi
        ask "$way $target" "doc*fp=" "doc*fp="
        grep -qF "Can't open \"$target\"" "$out.err" || fail "$way $target: no Can't open message"
        grep -qF "Starting new project ...            " "$out.err" || fail "$way $target: no new-project message"
        stop "$way $target"
    done
done

# Its own files, each a pipe without a reader: a first client sends the line that writes it, a
# second client is answered meanwhile, the first client then too; the trace names the pipe.
printf '; nothing in it\r\n' >"$pf/Tiny.pn"
cp "$demo" "$work/Saved.pn"
printf 'pipe*gain=1\r\n' >"$work/defer.pn"
own_files=(
    "runtimeobject|pipe.pn|doc*runtimeobject=pipe"
    "deferral file|pipe.pn|doc*file=$work/defer.pn"
    "interpreter save|interpreter.pn|doc*save=y"
    "user-control copy|User Controls/Tiny.pn|doc*newusercontrol=Tiny.pn"
)
for own in "${own_files[@]}"; do
    IFS='|' read -r name file line <<<"$own"
    printf '[Settings]\nEnableInterpreter=1\n' >"$work/own.ini"
    start --settings "$work/own.ini" "$work/Saved.pn"
    pipe=$pf/Temp/$file
    mkdir -p "$(dirname "$pipe")"
    mkfifo "$pipe"
    timeout "$hang" "$python" "$work/console.py" "$line" "doc*fp=" "doc*fp=" >"$work/first" &
    first=$!
    timeout "$hang" bash -c "until grep -qx sent '$work/first'; do sleep 0.05; done" || fail "$name: not sent"
    # A program frozen in the open ignores SIGTERM: it is killed before the script fails.
    timeout "$hang" "$python" "$work/console.py" "doc*fp=" "doc*fp=" >"$work/answer" ||
        { kill -KILL "$pid"; fail "$name: a second client got no answer"; }
    echo "$name, second client: $(tail -1 "$work/answer")"
    wait "$first" || { kill -KILL "$pid"; logs+=("$work/first"); fail "$name: the first client got no answer"; }
    echo "$name, first client: $(tail -1 "$work/first")"
    grep -qF -- "$pipe is not a plain file; not opened" "$out.err" || fail "$name: no trace naming $pipe"
    stop "$name"
    rm -f "$pipe"
done
