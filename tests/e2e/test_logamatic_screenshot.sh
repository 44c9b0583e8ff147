#!/usr/bin/env bash
# The heating-controller control and its consumption pop-up, and the four house displays, on a
# virtual X display, fed by the fake gateways in a network namespace of their own. The pictures stay
# at <build>/screenshots/logamatic_control.png, logamatic_info.png and house_displays.png for a look.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
build=$(cd "$2" && pwd)
command -v xvfb-run >/dev/null || { echo "SKIPPED: xvfb-run missing"; exit 77; }
[ -x "$build/tests/test_plugins" ] || { echo "SKIPPED: test_plugins is not built"; exit 77; }
ip route add 224.0.0.0/4 dev lo 2>/dev/null || true
mkdir -p "$build/screenshots"
pictures="logamatic_control.png logamatic_info.png house_displays.png"
for picture in $pictures; do rm -f "$build/screenshots/$picture"; done
env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb KELONET_MULTICAST_NETNS=1 KELONET_SCREENSHOT_DIR="$build/screenshots" \
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/tests/test_plugins" --gtest_filter='LogamaticPicture.*:HousePicture.*' || exit 1
for picture in $pictures; do
    [ -s "$build/screenshots/$picture" ] || { echo "FAIL: no $picture"; exit 1; }
    echo "screenshot: $build/screenshots/$picture"
done
