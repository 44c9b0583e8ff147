#!/usr/bin/env bash
# The framework's property dialog of the demo's heating controller, opened and closed with the X
# server's own keys: left Ctrl + left Alt + P with the pointer on the controller opens it (its
# rows are long dotted keywords), Escape closes it. The dialog's picture stays at
# <build>/screenshots/property_dialog.png for a look: every keyword shows whole. It is read from the
# dialog's own window: a dump of the whole screen shows a tool window black here.
# Every step waits for a state of the screen or the program, with no time limit: on a busy machine
# each may take long, and one that never comes is reported by the test's own time-out.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
begin_screen_run "$@" -- "$python"
picture=$(fresh_screenshot property_dialog.png)
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"

# The demo with its "Heating" layer active: the controller and its note.
demo=$work/heating.pn
heating=$(tr -d '\r' <"$here/../../demo/Demo.pn" | sed -n 's/^layer=\(4,Heating,,0x[0-9a-f]*\),,$/\1/p')
[ -n "$heating" ] || fail "the demo has no Heating layer"
sed "s/^layeractive=.*\r\$/layeractive=$heating\r/" "$here/../../demo/Demo.pn" >"$demo"
layer=$(echo "$heating" | sed 's/.*,0x00\(..\)\(..\)\(..\)$/\3\2\1/')
controller=$(tr -d '\r' <"$demo" |
    sed -n 's/^control=0x[0-9a-f]* LOGAMATIC "Heat1" 0x[0-9a-f]* \([0-9]*\),\([0-9]*\),\([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p')
[ -n "$controller" ] || fail "the demo has no heating controller Heat1"
read -r heat_x heat_y heat_w heat_h <<<"$controller"
kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")

# Where the view lies in the window, from a first run that reports it.
"${kelonet[@]}" --screenshot "$work/places.png" "$demo" >"$work/places" 2>&1 || fail "no places reported"
view=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*\),\([0-9]*\),.*$/\1 \2/p' "$work/places")
[ -n "$view" ] || fail "view place not reported"
read -r view_x view_y <<<"$view"

start_shown "$demo"
page_x=$((X + view_x)) page_y=$((Y + view_y))
look() { "$python" "$here/xwd_region.py" --grab "$work/screen.xwd" "$@"; }

# The page is shown once an empty place of it has the layer's colour.
empty_x=$((page_x + 600)) empty_y=$((page_y + 400))
look --until "$empty_x,$empty_y=$layer" >/dev/null || fail "the Heating page was not shown"
# The page takes the keys after a click on an empty place; then the pointer goes to the controller.
xdotool mousemove "$empty_x" "$empty_y" click 1
xdotool windowfocus --sync "$window"
xdotool mousemove $((page_x + heat_x + heat_w / 2)) $((page_y + heat_y + heat_h / 2))
xdotool keydown ctrl keydown alt key p keyup alt keyup ctrl
dialog=$(xdotool search --sync --onlyvisible --name '^([^ ]*\*)?Heat1$' | head -1) || fail "no property dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/DIALOG_/')"
echo "property dialog: ${DIALOG_WIDTH}x${DIALOG_HEIGHT} at $DIALOG_X,$DIALOG_Y"
# Painted once its first keyword row is no longer black.
window_picture "$dialog" 10,40 "$picture"

# Escape, with no focusing of our own: the dialog took the keyboard when it opened.
xdotool key Escape
while xdotool search --onlyvisible --name '^([^ ]*\*)?Heat1$' >/dev/null; do sleep 0.1; done
kill -0 "$pid" || fail "Kelonet ended"
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
echo "PASS: the property dialog opened with Ctrl+Alt+P and closed with Escape"
