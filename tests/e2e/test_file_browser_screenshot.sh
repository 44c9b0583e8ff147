#!/usr/bin/env bash
# The demo's file browser (layer "Media") used with the X server's own mouse: a double click
# enters a folder whose names are longer than a cell, the pointer resting on a cut name shows the
# whole name as its tool tip, and a double click on ".." goes back. The screen with the tool tip
# stays at <build>/screenshots/file_browser.png for a look.
# The program folder's copy holds the demo's three samples in a folder "Chimes" under longer names,
# so that the folder is the list's only entry; inside it ".." is found by its folder picture.
# Every step waits for a state of the screen or the program, with no time limit: on a busy machine
# each may take long, and one that never comes is reported by the test's own time-out.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
begin_screen_run "$@" -- "$python"
picture=$(fresh_screenshot file_browser.png)
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"
mkdir "$pf/Media/Chimes"
for tone in 440 660 880; do
    mv "$pf/Media/chime_$tone.wav" "$pf/Media/Chimes/chime_${tone}_hertz_for_half_a_second.wav"
done
[ "$(ls -A "$pf/Media")" = Chimes ] || fail "the demo's Media folder holds more than its samples"

# The demo with its "Media" layer active.
demo=$work/media.pn
media=$(tr -d '\r' <"$here/../../demo/Demo.pn" | sed -n 's/^layer=\(8,Media,,0x[0-9a-f]*\),,$/\1/p')
[ -n "$media" ] || fail "the demo has no Media layer"
sed "s/^layeractive=.*\r\$/layeractive=$media\r/" "$here/../../demo/Demo.pn" >"$demo"
layer=$(echo "$media" | sed 's/.*,0x00\(..\)\(..\)\(..\)$/\3\2\1/')
browser=$(tr -d '\r' <"$demo" | sed -n 's/^control=0x[0-9a-f]* FILEBROWSER "MediaFiles" 0x[0-9a-f]* \([0-9]*\),\([0-9]*\),.*$/\1 \2/p')
[ -n "$browser" ] || fail "the demo has no file browser MediaFiles"
read -r browser_x browser_y <<<"$browser"
kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")

"${kelonet[@]}" --screenshot "$work/places.png" "$demo" >"$work/places" 2>&1 || fail "no places reported"
view=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*\),\([0-9]*\),\([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p' "$work/places")
[ -n "$view" ] || fail "view place not reported"
read -r view_x view_y view_w view_h <<<"$view"

start_shown "$demo"
page_x=$((X + view_x)) page_y=$((Y + view_y))
look() { "$python" "$here/xwd_region.py" --grab "$work/screen.xwd" "$@"; }
look --until "$((page_x + 20)),$((page_y + view_h - 20))=$layer" >/dev/null || fail "the Media page was not shown"

# The list's cells: 96 x 72 from the list's corner (one pixel inside the control), two a row; the
# picture at the top middle of a cell, the name below it.
list_x=$((page_x + browser_x + 1)) list_y=$((page_y + browser_y + 1))
cell() { echo "$((list_x + 96 * ($1 % 2) + $2)) $((list_y + 72 * ($1 / 2) + $3))"; }
picture_at() { read -r x y < <(cell "$1" 48 17); echo "$x,$y"; }
around() { read -r x y < <(cell "$1" 44 13); echo "$x,$y,8x8"; }
read -r folder_x folder_y < <(cell 0 48 17)
last="$(picture_at 3)"
nothing=$(look "$(around 3)")
look --until-not "$(around 0)=$nothing" >/dev/null || fail "the folder is not listed"
empty=$(look --at "$last")
folder=$(look --at "$(picture_at 0)")

xdotool mousemove "$folder_x" "$folder_y" click --repeat 2 --delay 80 1
look --until-not "$(around 3)=$nothing" >/dev/null || fail "the folder was not entered"
up=""
for entry in 0 1 2 3; do
    [ "$(look --at "$(picture_at "$entry")")" = "$folder" ] && up=$entry
done
[ -n "$up" ] || fail "no \"..\" in the folder"
# The pointer rests on the name of an entry of the second row that is no folder; its tool tip opens
# below the pointer, over the empty third row.
hover=2
[ "$up" = 2 ] && hover=3
read -r name_x name_y < <(cell "$hover" 48 41)
tip="$((name_x - 4)),$((name_y + 24)),40x6"
before=$(look "$tip")
# A dump of the whole screen shows the tip's window black here: its picture is read from the window
# itself once painted and laid into the screen's. A tip closes after some seconds, which on a busy
# machine may come before it is read: the pointer then leaves the name and rests on it again.
capture_tip() {
    xdotool mousemove "$name_x" "$name_y"
    look --until-not "$tip=$before" >/dev/null || return 1
    tip_window=$(xdotool search --onlyvisible --class . | grep -vx "$window" | tail -1) || return 1
    [ -n "$tip_window" ] || return 1
    TIP_X=""
    eval "$(xdotool getwindowgeometry --shell "$tip_window" | sed 's/^/TIP_/')"
    [ -n "$TIP_X" ] || return 1
    for _ in $(seq 50); do
        xwd -id "$tip_window" -silent >"$work/tip.xwd" 2>/dev/null || return 1
        [ "$("$python" "$here/xwd_region.py" "$work/tip.xwd" --at 2,2)" != 000000 ] && return 0
        sleep 0.1
    done
    return 1
}
tries=0
until capture_tip; do
    tries=$((tries + 1))
    [ "$tries" -lt 5 ] || fail "no tool tip window"
    xdotool mousemove 0 0
    look --until "$tip=$before" >/dev/null || fail "the tool tip stays"
done
"$python" - "$here" "$work/screen.xwd" "$work/tip.xwd" "$TIP_X" "$TIP_Y" "$picture" <<'PASTE'
import sys
sys.path.insert(0, sys.argv[1])
from xwd_region import Dump
tip = Dump(open(sys.argv[3], "rb").read())
left, top = int(sys.argv[4]), int(sys.argv[5])

class Pasted(Dump):
    def rgb(self, x, y):
        if left <= x < left + tip.width and top <= y < top + tip.height:
            return tip.rgb(x - left, y - top)
        return Dump.rgb(self, x, y)

Pasted(open(sys.argv[2], "rb").read()).save_png(sys.argv[6])
PASTE
echo "screenshot: $picture"

read -r up_x up_y < <(cell "$up" 48 17)
xdotool mousemove "$up_x" "$up_y" click --repeat 2 --delay 80 1
look --until "$last=$empty" >/dev/null || fail "\"..\" did not lead back"
kill -0 "$pid" || fail "Kelonet ended"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
echo "PASS: entered, the cut name shown whole as the tool tip, back with \"..\""
