#!/usr/bin/env bash
# Three wall stations on a page of the running program, beside a matrix device from the test
# device module: one unconnected, one online, one whose panel reports an error. The picture
# shows the states the stations polled (no lamp, the green lamp, the red state field with the
# red lamp) and stays at <build>/screenshots/wall_stations.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_tools Xvfb xauth python3
[ -f "$build/testmodules/Z4700.so" ] || fail "the test device module is not built"
begin_run "$bin"
cp "$build/testmodules/Z4700.so" "$pf/Devices/"
out=$work/out
logs=("$out" "$out.err")
shot=$(fresh_screenshot wall_stations.png)

project=$work/wall.pn
printf '%s\r\n' \
    'version=V 1.0.0' 'password=Administrator,,1-32' 'autologin=yes' 'autoonline=no' \
    'layer=1,Wall panel,,0x00c0c0c0,,' 'layeractive=1,Wall panel,,0x00c0c0c0' \
    'mfccontrol=Z4700 Z4700 "Z1" 300,20,10x10' \
    'Z1*status=2:0x02' \
    'Z1*status=3:0x08' \
    'mfccontrol=Vexo Vexo "Vexo_1" 20,20,10x10' \
    'Vexo_1*address=1' 'Vexo_1*layer=0' 'Vexo_1*connection=' \
    'mfccontrol=Vexo Vexo "Vexo_2" 80,20,10x10' \
    'Vexo_2*address=2' 'Vexo_2*layer=0' 'Vexo_2*connection=Z1' \
    'mfccontrol=Vexo Vexo "Vexo_3" 140,20,10x10' \
    'Vexo_3*address=3' 'Vexo_3*layer=0' 'Vexo_3*connection=Z1' >"$project"

program_screenshot "$shot" "$project"
# The lamp's middle (x+6, y+59) and a corner of the state field (x+1, y+1) of each station.
python3 "$here/check_screenshot.py" "$shot" "$geometry" c0c0c0 \
    --at 26,79=a0a0a0 --at 21,21=e0e0e0 \
    --at 86,79=00c800 --at 81,21=e0e0e0 \
    --at 146,79=c80000 --at 141,21=ff0000 ||
    fail "screenshot check"
