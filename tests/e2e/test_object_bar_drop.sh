#!/usr/bin/env bash
# An entry of the object bar dragged onto the page with the X server's own mouse: the running
# program on the demo, a virtual display, the pointer moved and its button pressed and let go by
# xdotool, the screen read with xwd. A dropped textbox and a dropped bitmap show where they were let
# go, and the page's top left corner (the demo's logo) looks as before: no copy of a new object is
# left there.
# Every step waits for a state of the screen or the program, with no time limit: on a busy machine
# each may take long, and one that never comes is reported by the test's own time-out.
# The screen after the drop stays at <build>/screenshots/object_bar_drop.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
begin_screen_run "$@" -- "$python"
demo=$here/../../demo/Demo.pn
picture=$(fresh_screenshot object_bar_drop.png)
# A placement of its own, the same for both runs below.
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"
# The bar's Bitmaps tab lists the program's ".bmp" pictures: one of 64 x 32 in orange.
"$python" - "$pf/Bitmaps/drop.bmp" <<'PICTURE'
import struct, sys
w, h = 64, 32
row = bytes((0x20, 0x80, 0xf0)) * w  # blue, green, red
size = 54 + len(row) * h
header = b"BM" + struct.pack("<IHHI", size, 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + row * h)
PICTURE
kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")

# The places of the view, the object bar's tab buttons and the current tab's first group header,
# from a first run that reports them. The current tab is the last, "Textboxes"; "Bitmaps" comes
# just before it.
"${kelonet[@]}" --screenshot "$work/places.png" "$demo" >"$work/places" 2>&1 ||
    fail "no places reported"
view=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*\),\([0-9]*\),.*$/\1 \2/p' "$work/places")
header=$(sed -n 's/^Kelonet: object bar header \([0-9]*\),\([0-9]*\),.*$/\1 \2/p' "$work/places")
bitmaps=$(sed -n 's/^Kelonet: object bar tab \([0-9]*\),\([0-9]*\),\([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p' \
    "$work/places" | tail -2 | head -1)
[ -n "$view" ] && [ -n "$header" ] && [ -n "$bitmaps" ] || fail "view or object bar places not reported"
read -r view_x view_y <<<"$view"
read -r header_x header_y <<<"$header"
read -r tab_x tab_y tab_w tab_h <<<"$bitmaps"

start_shown "$demo"
corner_x=$((X + view_x)) corner_y=$((Y + view_y))
corner="$corner_x,$corner_y,240x48"

shot=$work/screen.xwd
# look [--until X,Y=RRGGBB | --until-not X,Y,WxH=DIGEST]... [REGION | --at X,Y]...: dumps the
# screen (again and again until the conditions hold) and prints digests and colours of it.
look() { "$python" "$here/xwd_region.py" --grab "$shot" "$@"; }

# drop WHAT HEADER_Y DX DY: drags the first entry below the group header at HEADER_Y (in the
# window) onto the page at DX,DY from its corner; fails when nothing appears there or when the
# corner changes.
drop() {
    local entry_x=$((X + header_x + 10)) entry_y=$((Y + $2 + 30))
    local drop_x=$((corner_x + $3)) drop_y=$((corner_y + $4))
    local dropped="$((drop_x - 4)),$((drop_y - 4)),64x16"
    local before after
    before=$(look "$corner" "$dropped" | tr '\n' ' ')
    read -r before_corner before_drop <<<"$before"
    xdotool mousemove "$entry_x" "$entry_y"
    xdotool mousedown 1
    for step in 1 2 3 4; do
        xdotool mousemove $((entry_x + (drop_x - entry_x) * step / 4)) $((entry_y + (drop_y - entry_y) * step / 4))
    done
    xdotool mouseup 1
    look --until-not "$dropped=$before_drop" >/dev/null || fail "$1: nothing appeared where the entry was dropped"
    # The corner as the screen shows it once the drop has been painted.
    after=$(look "$corner" --png "$picture")
    [ "$after" = "$before_corner" ] || fail "$1: the page's top left corner changed after the drop"
    echo "dropped $1: shown, page corner unchanged"
}

# The page is shown once the logo's navy is at its place (the demo's logo at 8,8).
look --until "$((corner_x + 10)),$((corner_y + 10))=14286e" >/dev/null || fail "the page was not shown"
drop textbox "$header_y" 250 300
# The "Bitmaps" tab: its first group's header comes below its button, the group margin down; the
# group's folder is listed by the bar's next refresh (every 5 s): then its first entry's row shows.
xdotool mousemove $((X + tab_x + tab_w / 2)) $((Y + tab_y + tab_h / 2)) click 1
bitmap_header_y=$((tab_y + tab_h + 10))
look --until "$((X + header_x + 2)),$((Y + bitmap_header_y + 2))=a0a0dc" \
    --until "$((X + header_x + 2)),$((Y + bitmap_header_y + 22))=e6e6f0" >/dev/null ||
    fail "no entry in the Bitmaps tab"
drop bitmap "$bitmap_header_y" 250 380
echo "screenshot: $picture"
kill -0 "$pid" || fail "Kelonet ended"
# The project is modified now: a normal stop would wait at the save prompt.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
echo "PASS: dropped textbox and bitmap shown, page corner unchanged"
