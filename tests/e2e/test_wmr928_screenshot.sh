#!/usr/bin/env bash
# The weather display on a virtual X display, fed by a fake gateway in a network namespace of its
# own. The picture stays at <build>/screenshots/wmr928_display.png for a look.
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
rm -f "$build/screenshots/wmr928_display.png"
env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb KELONET_MULTICAST_NETNS=1 KELONET_SCREENSHOT_DIR="$build/screenshots" \
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/tests/test_plugins" --gtest_filter='WeatherPicture.*' || exit 1
[ -s "$build/screenshots/wmr928_display.png" ] || { echo "FAIL: no wmr928_display.png"; exit 1; }
echo "screenshot: $build/screenshots/wmr928_display.png"
