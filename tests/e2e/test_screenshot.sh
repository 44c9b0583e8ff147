#!/usr/bin/env bash
# The running program on a virtual display: the main window with the demo project is grabbed
# after its first update; the page shows the active layer's colour below a menu bar, and the layer
# tab bar shows the demo's layers with the active one selected. The picture
# stays at <build>/screenshots/kelonet.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run missing"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 missing"; exit 77; }
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
mkdir -p "$build/screenshots"
shot=$build/screenshots/kelonet.png
rm -f "$shot"

env -u QT_QPA_PLATFORM timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" --screenshot "$shot" \
    "$here/../../demo/Demo.pn" >"$out" 2>"$out.err" || fail "Kelonet did not take the screenshot"
[ -s "$shot" ] || fail "no screenshot written"
geometry=$(sed -n 's/^Kelonet: screenshot .* view \([0-9]*,[0-9]*,[0-9]*x[0-9]*\)$/\1/p' "$out")
[ -n "$geometry" ] || fail "no view place reported"
echo "screenshot: $shot"

# The demo's active layer "Main" is 0x00c0c0c0; its tab is the selected one of two.
sed -n 's/^Kelonet: layer tab \([0-9]*,[0-9]*,[0-9]*x[0-9]*\) \(selected\|other\)$/\1 \2/p' "$out" >"$work/tabs"
python3 "$here/check_screenshot.py" "$shot" "$geometry" c0c0c0 "$work/tabs" || fail "screenshot check"
