#!/usr/bin/env bash
# A logged-in user sets wall stations through the real console client: a keyword that the station
# has no row for changes nothing (it once reached the station's connection), and a kept keyword is
# the administrator's. The saved project shows each station's connection.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
[ -f "$build/testmodules/Z4700.so" ] || fail "the test device module is not built"
begin_run "$bin"
cp "$build/testmodules/Z4700.so" "$pf/Devices/"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)

project=$work/wall.pn
printf '%s\r\n' \
    'version=V 1.0.0' 'password=Administrator,adminpw,1-32' 'password=bob,bobpw,1' 'password=guest,,1' \
    'autologin=yes' \
    'autoonline=no' 'layer=1,Wall panel,,0x00c0c0c0,,' 'layeractive=1,Wall panel,,0x00c0c0c0' \
    'mfccontrol=Z4700 Z4700 "Z1" 300,20,10x10' \
    'mfccontrol=Z4700 Z4700 "Z2" 360,20,10x10' \
    'mfccontrol=Vexo Vexo "Vexo_1" 20,20,10x10' \
    'Vexo_1*address=1' 'Vexo_1*layer=0' 'Vexo_1*connection=' \
    'mfccontrol=Vexo Vexo "Vexo_2" 80,20,10x10' \
    'Vexo_2*address=2' 'Vexo_2*layer=0' 'Vexo_2*connection=Z2' >"$project"
printf '[Settings]\nConsoleLogin=1\n' >"$work/k.ini"

# connections SAVED: each station's connection line in the project saved as SAVED.
connections() {
    "$python" - "$1" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    for name in archive.namelist():
        for line in archive.read(name).decode("latin-1").splitlines():
            if "*connection=" in line and line.startswith("Vexo_"):
                print(line)
PY
}

headless_start --settings "$work/k.ini" "$project"
console_ask "bob" "doc*login=bob,bobpw" "Vexo_1*zzz=Z1" "Vexo_2*zzz=Vexo_1" "Vexo_1*ZZZ=Z1" "Vexo_1*" "zzz=Z1" \
    "Vexo_1*connection=Z1" "Vexo_1*Name=" "Vexo_1*Name=Untitled "
console_ask "administrator" "doc*login=Administrator,adminpw" "Vexo_1*zzz=Z1" "doc*save=$work/after.pn" \
    $'doc*save=\r\n'
timeout "$hang" bash -c "until [ -s '$work/after.pn' ]; do sleep 0.1; done" || fail "the project was not saved"
sigterm_stop "wall stations"
connections "$work/after.pn" >"$work/connections"
logs+=("$work/connections")
cat "$work/connections"
[ "$(cat "$work/connections")" = $'Vexo_1*connection=\nVexo_2*connection=Z2' ] ||
    fail "a line without a row changed a station's connection"
echo "PASS"
