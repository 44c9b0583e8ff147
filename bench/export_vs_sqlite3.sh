#!/usr/bin/env bash
# Measures `Kelonet --export-events --raw` (texts as stored, as sqlite3 writes them) against `sqlite3 -csv` running the same query on an event
# database of ROWS rows (one event a second, some texts that need quotes). Goal: the export within
# 1.5 times the time of sqlite3. Two sqlite3 figures: the export's own query (raw columns), and the
# same query with the time made ISO 8601 local text by SQLite, as the export writes it.
# Every run is a fresh process, output to /dev/null; the file is read once beforehand so that every
# run finds it in the page cache. The runs take turns; the first round and the median are shown.
#
#   bench/export_vs_sqlite3.sh [BUILD_DIR] [ROWS] [ROUNDS]   (defaults: build 1000000 5)
set -euo pipefail

BUILD_DIR=${1:-build}
ROWS=${2:-1000000}
ROUNDS=${3:-5}
KELONET=$(realpath "$BUILD_DIR/bin/Kelonet")
[ -x "$KELONET" ] || { echo "build $KELONET first"; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/events.db
sqlite3 "$db" <<SQL
CREATE TABLE log_messages ( timestamp INTEGER, msgid INTEGER, device TEXT, detail TEXT, level INTEGER,
  facility TEXT, userdata1 INTEGER, userdata2 INTEGER, userdata3 TEXT,
  PRIMARY KEY (timestamp, msgid, device, detail) );
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $ROWS)
INSERT INTO log_messages SELECT 1767225600 + i, i % 97, 'Amplifier ' || (i % 12),
  CASE WHEN i % 10 = 0 THEN 'input "A", gain ' || (i % 40) ELSE 'level changed to ' || (i % 40) END,
  i % 4, 'system', i, i * 7 % 1000, 'panel' FROM n;
SQL
cat "$db" >/dev/null
echo "database: $ROWS rows, $(($(stat -c %s "$db") / 1048576)) MiB"

select_from=$(printf '%s' "FROM log_messages WHERE timestamp BETWEEN 0 AND 4294967295 AND level BETWEEN 0 AND 31 \
AND ((1 << level) & 4294967295) != 0 ORDER BY timestamp;")
raw="SELECT timestamp, msgid, device, detail, level, facility, userdata1, userdata2, userdata3 $select_from"
timed="SELECT strftime('%Y-%m-%dT%H:%M:%S', timestamp, 'unixepoch', 'localtime'), msgid, device, detail, \
CASE level WHEN 0 THEN 'MESSAGE' WHEN 1 THEN 'INFO' WHEN 2 THEN 'WARNING' WHEN 3 THEN 'ERROR' ELSE level END, \
facility, userdata1, userdata2, userdata3 $select_from"

# seconds CMD...: the wall time of one run.
seconds() {
    local began
    began=$(date +%s.%N)
    "$@" >/dev/null
    awk "BEGIN { printf \"%.3f\", $(date +%s.%N) - $began }"
}

lines=$("$KELONET" --export-events --raw --db "$db" | wc -l)
[ "$lines" -eq $((ROWS + 1)) ] || { echo "the export wrote $lines lines, not $((ROWS + 1))"; exit 1; }

declare -a export_s raw_s timed_s
for ((round = 0; round < ROUNDS; ++round)); do
    export_s+=("$(seconds "$KELONET" --export-events --raw --db "$db")")
    raw_s+=("$(seconds sqlite3 -readonly -csv -header "$db" "$raw")")
    timed_s+=("$(seconds sqlite3 -readonly -csv -header "$db" "$timed")")
    echo "round $((round + 1)): export ${export_s[-1]} s, sqlite3 -csv ${raw_s[-1]} s, with ISO times ${timed_s[-1]} s"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
me=$(median "${export_s[@]}")
mr=$(median "${raw_s[@]}")
mt=$(median "${timed_s[@]}")
echo "first run: export ${export_s[0]} s, sqlite3 -csv ${raw_s[0]} s: $(ratio "${export_s[0]}" "${raw_s[0]}")x"
echo "median:    export $me s, sqlite3 -csv $mr s: $(ratio "$me" "$mr")x; with ISO times $mt s: $(ratio "$me" "$mt")x (goal: 1.5x)"
