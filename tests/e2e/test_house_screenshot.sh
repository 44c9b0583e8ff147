#!/usr/bin/env bash
# The running program on the demo's "House" layer, with the demo's gateways playing in the
# script's network namespace: the page shows the layer's colour, the pictures of the four house
# displays and the weather display's panel. The picture stays at <build>/screenshots/house_page.png
# for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools Xvfb xauth python3
begin_run "$bin"
ip route add 224.0.0.0/4 dev lo 2>/dev/null || true
out=$work/out
logs=("$out" "$out.err" "$work/gateway")
shot=$(fresh_screenshot house_page.png)

# The demo with "House" as its active layer.
demo=$work/house.pn
house=$(tr -d '\r' <"$here/../../demo/Demo.pn" | sed -n 's/^layer=\(7,House,,0x[0-9a-f]*\),,$/\1/p')
[ -n "$house" ] || fail "the demo has no House layer"
sed "s/^layeractive=.*\r\$/layeractive=$house\r/" "$here/../../demo/Demo.pn" >"$demo"
printf '[Settings]\nMulticastInterface=127.0.0.1\n' >"$work/k.ini"

python3 "$here/../../scripts/demo-gateway.py" --period 1 >"$work/gateway" 2>&1 &
wait_for_text "$work/gateway" "weather gateway" || fail "the demo gateway did not start"
program_screenshot "$shot" "$demo"

# Each display's top left corner, from the demo's lines: the house displays' pictures have a
# light frame there, the weather panel its blue.
place() { tr -d '\r' <"$demo" | sed -n "s/^control=0x[0-9a-f]* $1 \"[^\"]*\" 0x[0-9a-f]* \([0-9]*\),\([0-9]*\),.*/\1 \2/p"; }
points=()
for class in SOLAR PV STROM RS232PARSER WMR928; do
    at=$(place "$class")
    [ -n "$at" ] || fail "the House layer lacks a $class display"
    colour=e8e4d8
    [ "$class" = WMR928 ] && colour=aad5ff
    points+=(--at "$((${at% *} + 4)),$((${at#* } + 4))=$colour")
done
layer=$(echo "$house" | sed 's/.*,0x00\(..\)\(..\)\(..\)$/\3\2\1/')
python3 "$here/check_screenshot.py" "$shot" "$geometry" "$layer" "${points[@]}" || fail "screenshot check"
