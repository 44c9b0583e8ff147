#!/usr/bin/env bash
# The tables a project reads from its files (conditions, triggers, macros) keep their entries
# within a bound on their bytes: a project archive whose condition.asc, trigger.asc or macro.asc
# is at the bound of text (256 MiB), of line ends alone or of valid lines, raises the peak memory
# by at most 256 MiB over the demo alone, and a second console client is answered afterwards. The
# limits below only detect a hang; the memory each case took is printed.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 300)
demo=$here/../../demo/Demo.pn
# A sanitized build reads each line many times slower. There the files of valid lines are a quarter
# of the bound of text, which still passes every table's bound of entries, so what is left out is
# still traced; and files of line ends alone, which keep nothing at any size, are of 4 MiB.
text_bound=$((256 << 20))
# file_size LINE: the bytes of the file of LINE for the build in $bin.
file_size() {
    if [ -z "$(sanitizer_of "$bin/Kelonet")" ]; then echo "$text_bound"
    elif [ -n "$1" ]; then echo $((text_bound / 4))
    else echo $((4 << 20))
    fi
}

# archive FILE LINE: a project archive of the demo whose FILE is LINE repeated to file_size's bytes.
archive() {
    "$python" - "$demo" "$work/table.pn" "$1" "$2" "$(file_size "$2")" <<'EOF'
import sys, zipfile
demo, archive, name, line, bound = sys.argv[1:]
line = line.encode() + b"\n"
block = line * ((1 << 20) // len(line))
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(demo, "main.pn")
    with z.open(name, "w", force_zip64=True) as entry:
        left = int(bound)
        while left >= len(block):
            entry.write(block)
            left -= len(block)
        entry.write(line * (left // len(line)) + b"\n" * (left % len(line)))
    z.comment = b"ARCHIV"
EOF
}

for case in "condition.asc|" "condition.asc|\"c\" 1 x EQUAL Fader1*gain=0" "trigger.asc|" "trigger.asc|\"t\" 1 2 3" \
    "macro.asc|" "macro.asc|\"a\" 1 x"; do
    file=${case%%|*}
    line=${case#*|}
    what="$file of ${line:-line ends alone}"
    archive "$file" "$line"
    headless_start --settings "$work/k.ini" "$demo"
    console_ask "$what: the demo" "doc*fp=" "doc*fp="
    demo_peak=$(peak)
    console_ask "$what: load" "doc*load=$work/table.pn" "doc*fp=" "doc*fp="
    # The automation tick that runs the macro has read the three files of the project.
    console_ask "$what: a macro" "doc*macro=1001" "doc*fp=" "doc*fp="
    timeout "$hang" bash -c "until grep -qF 'start macro 1001' '$out.err'; do sleep 0.1; done" ||
        fail "$what: the automation tick did not run"
    console_ask "$what: a second client" "doc*fp=" "doc*fp="
    growth=$(( ($(peak) - demo_peak) / 1024 ))
    echo "$what: the peak memory grew by $growth MiB over the demo alone (goal: at most 256 MiB)"
    # A sanitizer's shadow memory grows with the program's: the bound is the program's own.
    [ -n "$(sanitizer_of "$bin/Kelonet")" ] || [ "$growth" -le 256 ] ||
        fail "$what: the table took more memory than its bound"
    if [ -n "$line" ]; then
        grep -qF "$file: line " "$out.err" && grep -qF "and the lines after it left out" "$out.err" ||
            fail "$what: what was left out is not traced"
    fi
    sigterm_stop "$what: the end"
    rm -f "$work/table.pn"
done
echo "PASS"
