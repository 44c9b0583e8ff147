#!/usr/bin/env bash
# The weather display on a virtual X display, fed by a fake gateway in a network namespace of its
# own. The picture stays at <build>/screenshots/wmr928_display.png for a look.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
build=$(cd "$2" && pwd)
export KELONET_SCREENSHOT_DIR="$build/screenshots"
picture=$(fresh_screenshot wmr928_display.png)
run_channel_tests "$build" 'WeatherPicture.*' || exit 1
[ -s "$picture" ] || { echo "FAIL: no $picture"; exit 1; }
echo "screenshot: $picture"
