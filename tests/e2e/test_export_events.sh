#!/usr/bin/env bash
# Kelonet --export-events: a bad argument ends with exit code 2 and the usage; with no display at
# all, the export of a station's own database (found through its Kelo.INI) is written while the
# station runs, holds its lock and writes the same file; the lines are those of the table. An
# export into a pipe that nobody reads (a pager waiting for a key) holds the station's writes
# back: the events a console logs meanwhile reach the table, each printed with the seconds it took.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools timeout sqlite3
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err" "$work/csv" "$work/err")
hang=$(hang_limit 60)
demo=$here/../../demo/Demo.pn
# No display of any kind: a program that tried one would fail.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)

for bad in "--program-folder $work/none" "--level FATAL" "--from 2026-02-30" "--to" "--db" "--from 2026-07-02 --to 2026-07-01" "--level"; do
    rc=0
    # shellcheck disable=SC2086
    timeout "$hang" "${nodisplay[@]}" "$bin/Kelonet" --export-events $bad >"$work/csv" 2>"$work/err" || rc=$?
    [ "$rc" -eq 2 ] || fail "--export-events $bad: exit code $rc, not 2"
    grep -qF "usage: Kelonet" "$work/err" || fail "--export-events $bad: no usage"
    [ ! -s "$work/csv" ] || fail "--export-events $bad: wrote to the standard output"
done
echo "bad arguments: exit code 2 with the usage"

# A station that logs into the database its Kelo.INI names, running while the export reads.
mkdir -p "$pf/Log"
printf 'logging=applicationstart,projectchange\r\neventlogger.file=Log\\station.db\r\n' >"$pf/Kelo.INI"
headless_start --settings "$work/k.ini" "$demo"
db=$pf/Log/station.db
timeout "$hang" bash -c "until [ \"\$(sqlite3 -readonly '$db' 'SELECT COUNT(*) FROM log_messages;' 2>/dev/null)\" -gt 0 ] 2>/dev/null; do sleep 0.1; done" ||
    fail "the station wrote no events into $db"
console_ask "a load writes while the export reads" "doc*load=$demo" "doc*fp=" "doc*fp="
timeout "$hang" "${nodisplay[@]}" "$bin/Kelonet" --export-events --program-folder "$pf" >"$work/csv" 2>"$work/err" ||
    fail "the export of the running station's database failed"
kill -0 "$pid" || fail "the station ended during the export"
head -1 "$work/csv" | grep -qx $'time,msgid,device,detail,level,facility,userdata1,userdata2,userdata3\r' ||
    fail "no CSV header"
lines=$(($(wc -l <"$work/csv") - 1))
[ "$lines" -gt 0 ] || fail "no events exported"
grep -qE $'^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2},[0-9]+,.*,(MESSAGE|INFO|WARNING|ERROR|[0-9]+),.*\r$' "$work/csv" ||
    fail "no line with an ISO 8601 time and a level name"

# 20,000 more rows, so that the export's output fills the pipe; then nobody reads it for 20 s.
sqlite3 -cmd '.timeout 60000' "$db" "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 20000)
  INSERT INTO log_messages SELECT 1000000 + i, 1, 'filler', 'row ' || i, 1, 'device', i, 0, '' FROM n;"
# waits_on_pipe PID: the process is blocked writing into a full pipe.
waits_on_pipe() { case $(cat "/proc/$1/wchan" 2>/dev/null) in *pipe_write) return 0 ;; *) return 1 ;; esac; }
mkfifo "$work/unread"
"$bin/Kelonet" --export-events --db "$db" >"$work/unread" 2>"$work/err" &
exporter=$!
exec 3<"$work/unread"
began=$(date +%s.%N)
until waits_on_pipe "$exporter"; do
    kill -0 "$exporter" 2>/dev/null || fail "the export ended before it filled the pipe"
    [ "$(seconds_since "$began" | cut -d. -f1)" -lt "$hang" ] || fail "the export did not fill the pipe"
    sleep 0.05
done
began=$(date +%s.%N)
for i in 1 2 3 4 5; do
    logged=$(date +%s.%N)
    console_ask "event $i while the export waits" "doc*logevent=warning,unread_$i" "doc*fp=" "doc*fp=" >/dev/null
    timeout "$hang" bash -c "until [ \"\$(sqlite3 -readonly -cmd '.timeout 60000' '$db' \"SELECT count(*) FROM log_messages WHERE detail = 'unread_$i';\")\" = 1 ]; do sleep 0.05; done" ||
        fail "event $i did not reach the table while the export waited"
    echo "event $i: logged at $(awk "BEGIN { printf \"%.1f\", $logged - $began }") s, in the table $(seconds_since "$logged") s later"
    waits_on_pipe "$exporter" || fail "the export stopped waiting on its output"
    # One event every 4 s: 20 s of an output that nobody reads.
    sleep 4
done
cat <&3 >"$work/csv"
exec 3<&-
wait "$exporter" || fail "the export that waited failed: $(cat "$work/err")"
echo "the export that waited: $(($(wc -l <"$work/csv") - 1)) lines once read"
sigterm_stop "the station"
# With the station stopped, the export and the table hold the same events.
"$bin/Kelonet" --export-events --db "$db" --level MESSAGE,INFO,WARNING,ERROR >"$work/csv" 2>"$work/err" || fail "export after the stop"
rows=$(sqlite3 -readonly "$db" 'SELECT COUNT(*) FROM log_messages WHERE level BETWEEN 0 AND 3;')
[ $(($(wc -l <"$work/csv") - 1)) -eq "$rows" ] || fail "exported $(($(wc -l <"$work/csv") - 1)) lines, the table holds $rows"
before=$(cksum <"$db")
"$bin/Kelonet" --export-events --db "$db" --from 2000-01-01 >/dev/null 2>"$work/err" || fail "export with --from"
[ "$(cksum <"$db")" = "$before" ] || fail "the export changed the database"
[ ! -e "$db-journal" ] && [ ! -e "$db-wal" ] || fail "the export left a journal"
rc=0
"$bin/Kelonet" --export-events --db "$work/none.db" >/dev/null 2>"$work/err" || rc=$?
[ "$rc" -eq 1 ] && [ ! -e "$work/none.db" ] || fail "a missing database: exit code $rc, or it was made"
echo "export: $rows events while the station ran and after, the database unchanged"
