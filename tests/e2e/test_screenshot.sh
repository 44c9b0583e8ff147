#!/usr/bin/env bash
# The running program on a virtual display: the main window with the demo project is grabbed
# after its first update; the page shows the active layer's colour below a menu bar, the demo's
# logo picture and the fill of its title, and the layer tab bar shows the demo's layers with the
# active one selected; the object bar docked at the left shows its tabs, content and an open group.
# The picture
# stays at <build>/screenshots/kelonet.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_tools Xvfb xauth python3
begin_run "$bin"
demo=$here/../../demo/Demo.pn
out=$work/out
logs=("$out" "$out.err")
shot=$(fresh_screenshot kelonet.png)

program_screenshot "$shot" "$demo"

# The demo's active layer "Main" is 0x00c0c0c0; its tab is the selected one of two.
sed -n 's/^Kelonet: layer tab \([0-9]*,[0-9]*,[0-9]*x[0-9]*\) \(selected\|other\)$/\1 \2/p' "$out" >"$work/tabs"
# The object bar docked at the left: its tab buttons, content area and first group header.
sed -n 's/^Kelonet: object bar \(tab\|content\|header\|face\) \([0-9a-fx,]*\)$/\1 \2/p' "$out" >"$work/bar"
# Page points inside the logo's top left corner (its picture is navy there) and inside the title's
# fill (a fixed size, the caption centred, so the corner is fill), taken from the demo's lines.
line_place() { tr -d '\r' <"$demo" | sed -n "s/^$1=\([0-9]*\),\([0-9]*\),[0-9]*x[0-9]*,$2\$/\1 \2/p"; }
logo=$(line_place bitmap Logo)
title=$(line_place textbox Title)
fill=$(tr -d '\r' <"$demo" | sed -n 's/^Title\*textbackgroundcolor=0x00\(..\)\(..\)\(..\)$/\3\2\1/p')
# The loudspeaker button shows its picture: the face's blue above its speaker sign and caption.
speaker=$(tr -d '\r' <"$demo" | sed -n 's/^control=0x[0-9a-f]* LOUDSPEAKER "[^"]*" 0x[0-9a-f]* \([0-9]*\),\([0-9]*\),[0-9]*x[0-9]*$/\1 \2/p')
# The curve fit paints black below its curve: its bottom right corner.
fit=$(tr -d '\r' <"$demo" | sed -n 's/^control=0x[0-9a-f]* IAPPROXIMATION "[^"]*" 0x[0-9a-f]* \([0-9]*\),\([0-9]*\),\([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p')
[ -n "$logo" ] && [ -n "$title" ] && [ -n "$fill" ] && [ -n "$speaker" ] && [ -n "$fit" ] ||
    fail "demo lacks the logo, the title, the loudspeaker or the curve fit"
read -r fit_x fit_y fit_w fit_h <<<"$fit"
python3 "$here/check_screenshot.py" "$shot" "$geometry" c0c0c0 "$work/tabs" \
    --at "$((${logo% *} + 2)),$((${logo#* } + 2))=14286e" \
    --at "$((${title% *} + 3)),$((${title#* } + 3))=$fill" \
    --at "$((${speaker% *} + 40)),$((${speaker#* } + 4))=5485c1" \
    --at "$((fit_x + fit_w - 3)),$((fit_y + fit_h - 3))=000000" --bar "$work/bar" ||
    fail "screenshot check"
