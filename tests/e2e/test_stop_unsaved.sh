#!/usr/bin/env bash
# A stop signal to the program on a display while the project has unsaved changes: no save prompt
# holds it. The changes go to a recovery copy beside the project, the project file stays as it
# was, the program ends by itself, the trace names the copy, and the next start names it in the
# log pane. The change is made with the X server's own keyboard and mouse (xdotool): the demo's
# logo is selected with Ctrl+click and deleted.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
begin_screen_run "$@" -- python3 unzip
project=$work/Show.pn
copy=$work/Show.recovery.pn
cp "$here/../../demo/Demo.pn" "$project"
cp "$project" "$work/Show.before"
# A placement of its own, the same for every run below.
printf 'hostrect=0,0,1100x800\r\n' >"$pf/Kelo.INI"
kelonet=("$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini")

# Where the view lies in the window, from a first run that reports it.
timeout "$(hang_limit 60)" "${kelonet[@]}" --screenshot "$work/places.png" "$project" >"$work/places" 2>&1 ||
    fail "no places reported"
view=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*\),\([0-9]*\),.*$/\1 \2/p' "$work/places")
[ -n "$view" ] || fail "view place not reported"
read -r view_x view_y <<<"$view"

# The window tree changes while the program starts, and a search that meets a window just gone
# fails: it is asked again.
KELONET_TRACE=1 "${kelonet[@]}" "$project" >"$out" 2>&1 &
pid=$!
until window=$(xdotool search --onlyvisible --name '^Kelo-Net' 2>/dev/null | head -1) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || fail "Kelonet ended before its main window showed"
    sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$window")"
logo_x=$((X + view_x + 20)) logo_y=$((Y + view_y + 20))
logo="$((X + view_x)),$((Y + view_y)),120x64"
look() { python3 "$here/xwd_region.py" --grab "$work/screen.xwd" "$@"; }

# The page is shown once the logo's navy is at its place; then it is selected and deleted.
look --until "$((X + view_x + 10)),$((Y + view_y + 10))=14286e" >/dev/null || fail "the page was not shown"
shown=$(look "$logo")
xdotool mousemove "$logo_x" "$logo_y" keydown ctrl click 1 keyup ctrl
xdotool key Delete
look --until-not "$logo=$shown" >/dev/null || fail "the logo was not deleted"

kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM with unsaved changes"
grep -q "Kelonet: stopped" "$out" || fail "no stop message"
grep -qF "recovery copy $copy" "$out" || fail "the trace does not name the recovery copy"
[ -f "$copy" ] || fail "no recovery copy $copy"
cmp -s "$project" "$work/Show.before" || fail "the project file changed"
unzip -p "$copy" main.pn >"$work/copy-main.pn" || fail "the recovery copy is no project archive"
grep -q "^Logo\*bitmap=" "$project" || fail "the project lost its logo"
grep -q "^Title\*bitmap=" "$work/copy-main.pn" || fail "the recovery copy lacks the page"
grep -q "^Logo\*bitmap=" "$work/copy-main.pn" && fail "the recovery copy still has the deleted logo"

# The next start names the copy in the log pane, once.
for run in first second; do
    timeout "$(hang_limit 60)" "${kelonet[@]}" --screenshot "$work/next.png" "$project" >"$out" 2>&1 || fail "$run new start"
    if [ "$run" = first ]; then
        grep -F "Kelonet: log pane " "$out" | grep -qF "recovery copy $copy" ||
            fail "the log pane does not name the recovery copy"
    else
        grep -F "Kelonet: log pane " "$out" | grep -qF "recovery copy" &&
            fail "the recovery copy was named again"
    fi
done
echo "PASS: stopped without a prompt, changes in $copy, project unchanged, named at the next start"
