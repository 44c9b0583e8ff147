#!/usr/bin/env bash
# The event database's files where something other than a plain file stands, with logging on. A
# pipe without a writer at the journal's name while logging runs: the writer refuses it and keeps
# the events, the console answers a second client, and SIGTERM ends the program; at the start,
# logging does not start and the program goes on. A link at the configured database's name: never
# followed, the default file takes the events, and the file the link leads to is neither made nor
# written. The limits below only detect a hang; the times each case took are printed.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools timeout sqlite3
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
demo=$here/../../demo/Demo.pn
logging='logging=applicationstart,projectchange'

# wait_for_rows FILE NAME: until the writer has written into FILE.
wait_for_rows() {
    timeout "$hang" bash -c "until [ \"\$(sqlite3 -readonly '$1' 'SELECT COUNT(*) FROM log_messages;' 2>/dev/null)\" -gt 0 ] 2>/dev/null; do sleep 0.1; done" ||
        fail "$2: no events written into $1"
}

# A pipe at the journal's name once the table holds the start's events; a project load queues one
# more event for the writer, which meets the pipe at its next write.
printf '%s\r\n' "$logging" >"$pf/Kelo.INI"
headless_start --settings "$work/pipe.ini" "$demo"
wait_for_rows "$pf/Log/event.log" "pipe at the journal"
journal=$pf/Log/event.log-journal
mkfifo "$journal"
console_ask "pipe at the journal, first client" "doc*load=$demo" "doc*fp=" "doc*fp="
# A writer frozen in the pipe's open holds the stop past SIGTERM: the program is killed before the
# script fails.
timeout "$hang" bash -c "until grep -qF -- '$journal is not a plain file; not opened' '$out.err'; do sleep 0.1; done" ||
    { kill -KILL "$pid"; fail "pipe at the journal: the writer did not refuse $journal"; }
grep -qF "events kept for the next write" "$out.err" || fail "pipe at the journal: the events were not kept"
console_ask "pipe at the journal, second client" "doc*fp=" "doc*fp="
sigterm_stop "pipe at the journal"

# The same pipe when the program starts: the table check refuses it and logging does not start.
headless_start --settings "$work/pipe.ini" "$demo"
grep -qF -- "$journal is not a plain file; not opened" "$out.err" || fail "pipe at the start: no trace naming $journal"
grep -qF "EventLogger: Start Logging failed!!" "$out.err" || fail "pipe at the start: logging started"
console_ask "pipe at the journal at the start" "doc*fp=" "doc*fp="
sigterm_stop "pipe at the journal at the start"
rm -f "$journal"

# A link at the configured database's name, to a file that does not exist and to a database
# outside the program folder.
cp "$pf/Log/event.log" "$work/outside.db"
before=$(cksum <"$work/outside.db")
for target in "$work/missing.db" "$work/outside.db"; do
    name="link to $target"
    ln -sfn "$target" "$pf/Log/x.db"
    printf '%s\r\neventlogger.file=Log\\x.db\r\n' "$logging" >"$pf/Kelo.INI"
    rm -f "$pf/Log/event.log"
    headless_start --settings "$work/link.ini" "$demo"
    grep -qF -- "$pf/Log/x.db is not a plain file; not opened" "$out.err" || fail "$name: no trace naming the link"
    grep -qF -- "event log: can not open $pf/Log/x.db, the events go to $pf/Log/event.log" "$out" "$out.err" ||
        fail "$name: no line naming the file that stands in"
    wait_for_rows "$pf/Log/event.log" "$name"
    console_ask "$name" "doc*fp=" "doc*fp="
    sigterm_stop "$name"
    kept=$(grep -a '^eventlogger.file=' "$pf/Kelo.INI" | tr -d '\r')
    [ "$kept" = 'eventlogger.file=.\Log\x.db' ] || fail "$name: the settings hold \"$kept\" after the exit"
    [ -L "$pf/Log/x.db" ] || fail "$name: the link is gone"
done
[ ! -e "$work/missing.db" ] || fail "a link was followed: $(ls -l "$work/missing.db")"
[ "$(cksum <"$work/outside.db")" = "$before" ] || fail "a link was followed: $work/outside.db changed"
echo "link targets: missing.db absent, outside.db unchanged ($before)"
