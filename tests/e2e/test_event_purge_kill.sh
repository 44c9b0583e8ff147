#!/usr/bin/env bash
# SIGKILL while the event log is purged. A database made before (no incremental vacuum) holds many
# rows older than eventlogger.period and a set of rows within it; the program starts on it, and as
# soon as the row count drops (the purge at the start is under way) it is killed. Every row within
# the period is still there and the file passes its integrity check; the next start finishes the
# purge (its trace line) and no row beyond the period remains. The limits only detect a hang; the
# row counts and sizes are printed.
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
hang=$(hang_limit 120)
db=$pf/Log/event.log
old_rows=${KELONET_PURGE_OLD_ROWS:-1000000}
kept_rows=2000

# count WHERE: rows of the event log that match WHERE, read beside the writer.
count() {
    sqlite3 -readonly -cmd '.timeout 60000' "$db" "SELECT count(*) FROM log_messages WHERE $1;"
}
# files_size: the bytes of the database with its journal or write-ahead log.
files_size() {
    local total=0 f
    for f in "$db" "$db-journal" "$db-wal"; do
        [ -f "$f" ] && total=$((total + $(stat -c %s "$f")))
    done
    echo "$total"
}

# The table as the program makes it. The old rows, one a second, end 18 days ago; the kept ones,
# one a minute, begin a day ago, each with its number in userdata1.
now=$(date +%s)
mkdir -p "$pf/Log"
rm -f "$db"
sqlite3 "$db" <<SQL
CREATE TABLE log_messages ( timestamp INTEGER, msgid INTEGER, device TEXT, detail TEXT, level INTEGER,
  facility TEXT, userdata1 INTEGER, userdata2 INTEGER, userdata3 TEXT,
  PRIMARY KEY (timestamp, msgid, device, detail) );
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $old_rows)
INSERT INTO log_messages SELECT $now - 18 * 86400 - $old_rows + i, 7, 'old', 'Flow temperature out of range',
  2, 'device', i, 0, '' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $kept_rows)
INSERT INTO log_messages SELECT $now - 86400 + 60 * i, 8, 'kept', 'Lamp switched', 1, 'device', i, 0, '' FROM n;
COMMIT;
SQL
kept_sum=$(( kept_rows * (kept_rows - 1) / 2 ))
old="timestamp < $now - 7 * 86400"
# kept_ok NAME: every row within the period is there and the file is sound, read as a reader that
# rolls back what a killed writer left unfinished.
kept_ok() {
    [ "$(sqlite3 "$db" "SELECT count(*) || ',' || sum(userdata1) FROM log_messages WHERE device = 'kept';")" = \
        "$kept_rows,$kept_sum" ] || fail "$1: rows within the period are missing"
    [ "$(sqlite3 "$db" 'PRAGMA integrity_check;')" = ok ] || fail "$1: the integrity check failed"
}
before=$(count 1)
size_before=$(files_size)
echo "before: $before rows ($(count "$old") beyond the period), $size_before bytes"

# No size bound: the period alone decides which rows stay.
printf 'logging=applicationstart\r\neventlogger.period=7\r\neventlogger.filesize=0\r\n' >"$pf/Kelo.INI"
headless_start --settings "$work/k.ini"
timeout "$hang" bash -c "until [ \"\$(sqlite3 -readonly -cmd '.timeout 60000' '$db' 'SELECT count(*) FROM log_messages;')\" -lt $before ]; do
    kill -0 $pid || exit 1; done" || fail "the purge at the start did not begin"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
! grep -qF "event log purge:" "$out.err" || fail "the purge had ended before the kill: more rows are needed"
journal=$( [ -f "$db-journal" ] && stat -c %s "$db-journal" || echo none)
size_at_kill=$(files_size)
kept_ok "after the kill"
at_kill=$(count 1)
beyond_at_kill=$(count "$old")
echo "at the kill: $at_kill rows ($beyond_at_kill beyond the period), $size_at_kill bytes (journal left: $journal)"
[ "$beyond_at_kill" -gt 0 ] || fail "no row beyond the period was left at the kill"

# The next start finishes the purge; the file made before is compacted once after it.
headless_start --settings "$work/k.ini"
timeout "$hang" bash -c "until grep -q 'event log purge: [0-9]* rows deleted, [0-9]* bytes before, [0-9]* bytes after\$' '$out.err'; do
    kill -0 $pid || exit 1; sleep 0.1; done" || fail "the next start did not finish the purge"
grep 'event log purge:\|compact' "$out.err"
sigterm_stop "after the restart"
after=$(count 1)
echo "after the restart: $after rows ($(count "$old") beyond the period), $(files_size) bytes"
[ "$(count "$old")" = 0 ] || fail "rows beyond the period remain after the next start"
kept_ok "after the restart"
