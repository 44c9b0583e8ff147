#!/usr/bin/env bash
# Files that never end or are far too large hold the program up for a moment only: /proc's
# pagemap (plain and empty by fstat, endless when read) and a 4 GiB sparse file named by a
# console line, the same as a menu file at the start, and a calendar file of one endless line in a
# project's archive. Each time a second console client is answered, SIGTERM ends the program while
# such a file is read, and the line is not held in memory. The limits below only detect a hang;
# the times and the memory each case took are printed.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools timeout truncate
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
demo=$here/../../demo/Demo.pn
endless=/proc/self/pagemap
huge=$work/huge.pn
truncate -s 4G "$huge"

# reading FILE: waits until the program holds FILE open (it is being read) or has read it.
reading() {
    local name
    name=$(basename "$1")
    timeout "$hang" bash -c "until ls -l /proc/$pid/fd 2>/dev/null | grep -qF -- '/$name' ||
        grep -qF -e '$1 is' -e '$1 cut:' -e '$1 not run:' '$out.err'; do sleep 0.005; done" ||
        fail "the program never read $1"
}

# traced NAME TEXT: the trace holds TEXT.
traced() {
    grep -qF -- "$2" "$out.err" || fail "$1: no trace \"$2\""
}

# A console line names the file while a second client asks: that one is answered once the reading
# ends at its bound (the endless file) or at once (the huge one, refused by its size).
headless_start --settings "$work/k.ini" "$demo"
for target in "$endless" "$huge"; do
    timeout "$hang" "$python" "$console_client" "doc*file=$target" "doc*fp=" "doc*fp=" >"$work/first" &
    first=$!
    reading "$target"
    console_ask "second client while doc*file=$target" "doc*fp=" "doc*fp="
    wait "$first" || fail "doc*file=$target: the first client got no answer"
    echo "first client, doc*file=$target: $(tail -1 "$work/first")"
done
# Cut at the bound of bytes, or of lines where the pages' entries hold enough line ends.
grep -qE -- "file: $endless cut: one line runs at most (33554432 bytes|100000 lines) of files" "$out.err" ||
    fail "endless file: not cut at a bound of the line's files"
traced "huge file" "file: $huge not run: one line runs at most 33554432 bytes of files"

# SIGTERM while the endless file is read.
timeout "$hang" "$python" "$console_client" "doc*file=$endless" "never answered" >/dev/null 2>&1 &
reading "$endless"
sigterm_stop "SIGTERM while doc*file=$endless is read"

# A menu file of 4 GiB at the start: refused by its size, the console answers.
truncate -s 4G "$pf/Menu/main_test.pn"
headless_start --settings "$work/k.ini" "$demo"
console_ask "menu file of 4 GiB" "doc*fp=" "doc*fp="
traced "menu file" "main_test.pn is larger than 268435456 bytes: not read"

# A project whose appointment file is one line of 200 MiB: one erratic line, and the memory
# stays far below the line's size.
"$python" - "$demo" "$work/calendar.pn" <<'EOF'
import sys, zipfile
demo, archive = sys.argv[1:]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(demo, "main.pn")
    with z.open("timeschedule\\appoint.asc", "w", force_zip64=True) as entry:
        block = b"0" * (1 << 20)
        for _ in range(200):
            entry.write(block)
        entry.write(b"\r\n")
    z.comment = b"ARCHIV"
EOF
before=$(peak)
console_ask "project with an endless calendar line" "doc*load=$work/calendar.pn" "doc*fp=" "doc*fp="
timeout "$hang" bash -c "until grep -qF \"erratic line 1 in appoint file\" '$out.err'; do sleep 0.1; done" ||
    fail "the appointment file's line was not read as one erratic line"
growth=$(( ($(peak) - before) / 1024 ))
echo "the calendar line of 200 MiB raised the peak memory by $growth MiB (goal: at most 128 MiB)"
[ "$growth" -le 128 ] || fail "the calendar line was held in memory"
sigterm_stop "after the calendar file"
echo "PASS"
