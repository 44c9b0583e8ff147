#!/usr/bin/env bash
# The heating-controller control and its consumption pop-up, and the four house displays, on a
# virtual X display, fed by the fake gateways in a network namespace of their own. The pictures stay
# at <build>/screenshots/logamatic_control.png, logamatic_info.png and house_displays.png for a look.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
build=$(cd "$2" && pwd)
export KELONET_SCREENSHOT_DIR="$build/screenshots"
pictures="logamatic_control.png logamatic_info.png house_displays.png"
for picture in $pictures; do fresh_screenshot "$picture" >/dev/null; done
run_channel_tests "$build" 'LogamaticPicture.*:HousePicture.*' || exit 1
for picture in $pictures; do
    [ -s "$build/screenshots/$picture" ] || { echo "FAIL: no $picture"; exit 1; }
    echo "screenshot: $build/screenshots/$picture"
done
