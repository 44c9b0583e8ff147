#!/usr/bin/env bash
# What a headless station writes at the bounds of what its open reads, made through its console
# and each save reopened by a new start (long: tens of thousands of files are made and packed, so
# it is not in the suite). Rows: Temp making an archive of 65,534 / 65,535 / 70,000 entries; an
# entry name of the bound counted from Temp's full path, of 4,080 and of 4,095 characters; the
# recovery copy of a project whose title has 233 and 255 bytes. Each row prints what the save did
# (saved with its entries over a copy of the first project, or refused with the trace that names
# the bound and that file as it was; where the recovery copy went) and what the reopen found in Temp.
# Usage: save_bounds.sh <program folder>
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 unzip timeout
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 900)

printf '%s\r\n' 'version=V 1.0.0' 'password=Administrator,,1-32' 'layer=1,Main,,0x00c0c0c0,,' 'autologin=yes' \
    'textbox=8,8,200x40,Note' 'Note*caption=as saved' >"$work/Base.pn"
printf 'Note*caption=changed\r\n' >"$work/change.pn"

temp_files() { find "$pf/Temp" -type f | wc -l; }
entries() { unzip -Z1 "$1" | wc -l; }
# many COUNT: COUNT empty files in Temp/Many.
many() {
    "$python" - "$pf/Temp/Many" "$1" <<'PY'
import os, sys
os.makedirs(sys.argv[1], exist_ok=True)
folder = os.open(sys.argv[1], os.O_RDONLY)
for i in range(int(sys.argv[2])):
    os.close(os.open("f%06d" % i, os.O_WRONLY | os.O_CREAT, 0o600, dir_fd=folder))
PY
}
# deep SIZE: one file in Temp whose name relative to Temp has SIZE characters, in folders of 199.
deep() {
    "$python" - "$pf/Temp" "$1" <<'PY'
import os, sys
folder, size, name = os.open(sys.argv[1], os.O_RDONLY), int(sys.argv[2]), ""
while size - len(name) > 200:
    part = "d" * 199
    os.mkdir(part, dir_fd=folder)
    inner = os.open(part, os.O_RDONLY, dir_fd=folder)
    os.close(folder)
    folder, name = inner, name + part + "/"
os.close(os.open("f" * (size - len(name)), os.O_WRONLY | os.O_CREAT, 0o600, dir_fd=folder))
PY
}
# saved_row NAME MAKE ARG: a start on Base.pn, MAKE ARG adds to Temp, the console saves to a new
# file, SIGTERM; then a start on what was saved.
saved_row() {
    local saved=$work/row.pn
    cp "$work/Base.pn" "$saved"
    headless_start --settings "$work/k.ini" "$work/Base.pn"
    [ -z "$2" ] || "$2" "$3"
    local before
    before=$(temp_files)
    console_ask "$1" "doc*save=$saved" "doc*fp=" "doc*fp=" >/dev/null
    sigterm_stop "$1" >/dev/null
    local did
    if ! cmp -s "$saved" "$work/Base.pn"; then
        did="saved, $(entries "$saved") entries"
    else
        did="refused, the file as it was: $(grep -m1 -o 'Temp holds.*entries an open accepts\|name longer than [0-9]* characters\|longer than [0-9]* characters' "$out.err" || echo '(no trace)')"
    fi
    headless_start --settings "$work/k.ini" "$saved"
    local reopened
    reopened="reopened, Temp holds $(temp_files) files"
    ! grep -m1 -i 'refused\|error -' "$out.err" >/dev/null || reopened="$reopened; $(grep -m1 -i 'refused\|error -' "$out.err")"
    sigterm_stop "$1 reopen" >/dev/null
    printf '| %s | %s files in Temp | %s | %s |\n' "$1" "$before" "$did" "$reopened"
}

echo "program folder: $pf (${#pf} characters); the name bound below it: $((4095 - ${#pf} - 6)) characters"
# What a save adds to Temp's files, from a save with nothing added.
headless_start --settings "$work/k.ini" "$work/Base.pn"
own=$(temp_files)
console_ask "base" "doc*save=$work/base-save.pn" "doc*fp=" "doc*fp=" >/dev/null
sigterm_stop "base" >/dev/null
base=$(entries "$work/base-save.pn")
echo "a save with nothing added: $own files in Temp before it, $base entries"
echo
echo "| row | before the save | the save | the reopen |"
echo "| --- | --- | --- | --- |"
for n in 65534 65535 70000; do
    saved_row "$n entries" many $((n - base))
done
bound=$((4095 - ${#pf} - 6))
for size in "$bound" 4080 4095; do
    saved_row "a name of $size characters" deep "$size"
done

# The recovery copy of a project whose title has TITLE bytes (two-byte characters, then 'x').
for title_bytes in 233 255; do
    title=$("$python" -c "import sys; n = int(sys.argv[1]); print('é' * (n // 2) + 'x' * (n % 2))" "$title_bytes")
    shows=$work/T$title_bytes
    rm -rf "$shows" "$pf"/*.recovery.*.pn
    mkdir "$shows"
    # A title of 255 bytes leaves no room for ".pn" in a file name: that project has no extension.
    project=$shows/$title.pn
    [ "$title_bytes" -lt 252 ] || project=$shows/$title
    cp "$work/Base.pn" "$project"
    headless_start --settings "$work/k.ini" "$project"
    console_ask "title $title_bytes" "doc*file=$work/change.pn" "doc*fp=" "doc*fp=" >/dev/null
    sigterm_stop "title $title_bytes" >/dev/null
    copy=$(sed -n 's/^Kelonet: unsaved changes written to the recovery copy //p' "$out.err")
    tried=$(grep -c 'could not be written; .* is tried' "$out.err" || true)
    if [ -z "$copy" ] || [ ! -f "$copy" ]; then
        printf '| title of %s bytes | - | no recovery copy: %s | - |\n' "$title_bytes" "$(grep -m1 'recovery' "$out.err")"
        continue
    fi
    name=$(basename "$copy")
    where=beside
    [ "$(dirname "$copy")" = "$shows" ] || where="in $(dirname "$copy")"
    headless_start --settings "$work/k.ini" "$project"
    named=no
    grep -qF "in the recovery copy $copy" "$out" "$out.err" && named=yes
    sigterm_stop "title $title_bytes named" >/dev/null
    headless_start --settings "$work/k.ini" "$copy"
    change=no
    grep -q '^Note\*caption=changed' "$pf/Temp/main.pn" && change=yes
    sigterm_stop "title $title_bytes reopen" >/dev/null
    printf '| title of %s bytes | project name %s bytes | recovery copy %s the project, name of %s bytes (%s names tried before it): %s | named at the next start: %s; reopened, the change in main.pn: %s |\n' \
        "$title_bytes" "$(basename "$project" | tr -d "\n" | wc -c)" "$where" "$(printf %s "$name" | wc -c)" "$tried" "$name" "$named" "$change"
done
