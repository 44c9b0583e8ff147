#!/usr/bin/env bash
# SIGTERM at several moments of the one-time compaction of a large event database made without
# incremental vacuum: how long the program takes to end, in which part of the compaction it was
# (read from its trace at the moment of the signal), and what the file is after (size, vacuum
# mode, rows, their sum). The database is made once (rows within the period, a quarter of them
# deleted, so that the compaction has pages to give back) and copied before each round.
# Usage: compaction_stops.sh <program folder> [rows, default 6000000] [delays after the
# compaction's first trace line, default "0.5 2 5 10 15 20"] ; KELONET_STOP_SYNCING=1 adds rounds
# stopped as soon as the copy is being synced.
set -euo pipefail
bin=$1
rows=${2:-6000000}
delays=${3:-0.5 2 5 10 15 20}
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools sqlite3 timeout
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 600)
db=$pf/Log/event.log
template=$work/template.db
now=$(date +%s)

sqlite3 "$template" <<SQL
PRAGMA synchronous = OFF;
CREATE TABLE log_messages ( timestamp INTEGER, msgid INTEGER, device TEXT, detail TEXT, level INTEGER,
  facility TEXT, userdata1 INTEGER, userdata2 INTEGER, userdata3 TEXT,
  PRIMARY KEY (timestamp, msgid, device, detail) );
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $rows)
INSERT INTO log_messages SELECT $now - 86400 + i % 80000, i, 'Boiler ' || (i % 97),
  'Flow temperature out of range: ' || hex(randomblob(16)), 2, 'device', i, 0, '' FROM n;
DELETE FROM log_messages WHERE userdata1 % 4 = 0;
COMMIT;
SQL
expected=$(sqlite3 "$template" "SELECT count(*) || ' rows, sum ' || sum(userdata1) FROM log_messages;")
echo "database: $(stat -c %s "$template") bytes, $expected, auto_vacuum $(sqlite3 "$template" 'PRAGMA auto_vacuum;')"
mkdir -p "$pf/Log"
printf 'logging=applicationstart\r\neventlogger.period=7\r\neventlogger.filesize=0\r\n' >"$pf/Kelo.INI"

# state: the file after a round.
state() {
    printf '%s bytes, auto_vacuum %s, %s' "$(stat -c %s "$db")" "$(sqlite3 "$db" 'PRAGMA auto_vacuum;')" \
        "$(sqlite3 "$db" "SELECT count(*) || ' rows, sum ' || sum(userdata1) FROM log_messages WHERE device LIKE 'Boiler %';")"
}
# round NAME WAIT: starts on a fresh copy, waits for the compaction's first line, runs WAIT (a
# command), then SIGTERM.
round() {
    rm -f "$db" "$db"-*
    cp "$template" "$db"
    sync
    headless_start --settings "$work/k.ini"
    timeout "$hang" bash -c "until grep -qF 'compacting the database once' '$out.err'; do kill -0 $pid || exit 1; sleep 0.02; done" ||
        fail "$1: no compaction began"
    local began
    began=$(date +%s.%N)
    eval "$2"
    local part=writing
    grep -qF 'compacted copy written' "$out.err" && part=syncing
    grep -qF 'database compacted once' "$out.err" && part=done
    local copy=none
    [ -f "$db-compact" ] && copy=$(stat -c %s "$db-compact")
    [ ! -f "$db-journal" ] || copy="$copy, journal $(stat -c %s "$db-journal")"
    local at
    at=$(seconds_since "$began")
    sigterm_stop "$1" >"$work/stop"
    local stop
    stop=$(cat "$work/stop")
    local outcome=unchanged
    grep -qF 'compacting stopped' "$out.err" && outcome=stopped
    grep -qF 'database compacted once' "$out.err" && outcome=compacted
    local after
    after=$(state)
    [[ $after == *"$expected" ]] || after="$after ROWS DIFFER"
    printf '| %s s | %s (copy %s bytes) | %s | %s | %s |\n' "$at" "$part" "$copy" "${stop##* ended }" "$outcome" "$after"
}
echo "| SIGTERM after the compaction's start | part | ended | outcome | file after |"
echo "| --- | --- | --- | --- | --- |"
for delay in $delays; do
    round "after $delay s" "sleep $delay"
done
if [ "${KELONET_STOP_SYNCING:-}" = 1 ]; then
    for i in 1 2; do
        round "syncing $i" "timeout $hang bash -c \"until grep -qF 'compacted copy written' '$out.err'; do :; done\""
    done
fi
round "never" "timeout $hang bash -c \"until grep -qF 'event log purge:' '$out.err'; do sleep 0.1; done\""
