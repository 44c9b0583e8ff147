#!/usr/bin/env bash
# An entry of the object bar dragged onto the page with the X server's own mouse: the running
# program on the demo, a virtual display, the pointer moved and its button pressed and let go by
# xdotool, the screen read with xwd. The dropped textbox shows where it was let go, and the page's
# top left corner (the demo's logo) looks as before: no copy of the new object is left there.
# The screen after the drop stays at <build>/screenshots/object_bar_drop.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
# One display for the whole script: the program, the pointer and the screen dumps meet on it.
if [ -z "${KELONET_E2E_DISPLAY:-}" ]; then
    exec env -u QT_QPA_PLATFORM KELONET_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash "$0" "$@"
fi
begin_run "$bin"
demo=$here/../../demo/Demo.pn
out=$work/out
logs=("$out" "$work/places")
mkdir -p "$build/screenshots"
picture=$build/screenshots/object_bar_drop.png
rm -f "$picture"
# A placement of its own, the same for both runs below.
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"
kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")

# The places of the view and of the object bar's first group, from a first run that reports them.
timeout 60 "${kelonet[@]}" --screenshot "$work/places.png" "$demo" >"$work/places" 2>&1 ||
    fail "no places reported"
view=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*\),\([0-9]*\),.*$/\1 \2/p' "$work/places")
header=$(sed -n 's/^Kelonet: object bar header \([0-9]*\),\([0-9]*\),.*$/\1 \2/p' "$work/places")
[ -n "$view" ] && [ -n "$header" ] || fail "view or object bar header not reported"
read -r view_x view_y <<<"$view"
read -r header_x header_y <<<"$header"

"${kelonet[@]}" "$demo" >"$out" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kelo-Net' | head -1) || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"
# Screen places: the view's corner, the first entry of the group (the row below its header) and
# the drop point on an empty part of the page.
corner_x=$((X + view_x)) corner_y=$((Y + view_y))
entry_x=$((X + header_x + 10)) entry_y=$((Y + header_y + 30))
drop_x=$((corner_x + 250)) drop_y=$((corner_y + 300))
corner="$corner_x,$corner_y,240x32"
dropped="$((drop_x - 4)),$((drop_y - 4)),120x16"

dump() { xwd -root -silent >"$work/screen.xwd"; }
# digest REGION -> the region's digest in the current dump
digest() { python3 "$here/xwd_region.py" "$work/screen.xwd" "$1"; }
# The page is shown once the logo's navy is at its place (the demo's logo at 8,8).
for _ in $(seq 1 100); do
    dump
    [ "$(python3 "$here/xwd_region.py" "$work/screen.xwd" --at "$((corner_x + 10)),$((corner_y + 10))")" = 14286e ] &&
        break
    sleep 0.1
done
before_corner=$(digest "$corner")
before_drop=$(digest "$dropped")

xdotool mousemove "$entry_x" "$entry_y"
xdotool mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove $((entry_x + (drop_x - entry_x) * step / 4)) $((entry_y + (drop_y - entry_y) * step / 4))
done
xdotool mouseup 1

# Wait for the new object at the drop point, then for the screen to settle.
changed=0
for _ in $(seq 1 100); do
    dump
    if [ "$(digest "$dropped")" != "$before_drop" ]; then
        changed=1
        break
    fi
    sleep 0.1
done
previous=""
for _ in $(seq 1 20); do
    dump
    now=$(digest "$corner")
    [ "$now" = "$previous" ] && break
    previous=$now
    sleep 0.1
done
python3 "$here/xwd_region.py" "$work/screen.xwd" --png "$picture"
echo "screenshot: $picture"
kill -0 "$pid" || fail "Kelonet ended"
# The project is modified now: a normal stop would wait at the save prompt.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
[ "$changed" = 1 ] || fail "nothing appeared where the entry was dropped"
[ "$(digest "$corner")" = "$before_corner" ] || fail "the page's top left corner changed after the drop"
echo "PASS: dropped textbox shown, page corner unchanged"
