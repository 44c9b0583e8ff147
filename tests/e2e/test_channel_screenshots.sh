#!/usr/bin/env bash
# The heating-controller control and its consumption pop-up, the four house displays and the
# weather display with its information page and history graph on a virtual X display, fed by the
# fake gateways in a network namespace of their own. The pictures stay at
# <build>/screenshots/logamatic_control.png, logamatic_info.png, house_displays.png,
# wmr928_display.png, wmr928_info.png and wmr928_graph.png for a look.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
build=$(cd "$2" && pwd)
export KELONET_SCREENSHOT_DIR="$build/screenshots"
pictures="logamatic_control.png logamatic_info.png house_displays.png
    wmr928_display.png wmr928_info.png wmr928_graph.png"
for picture in $pictures; do fresh_screenshot "$picture" >/dev/null; done
run_channel_tests "$build" 'LogamaticPicture.*:HousePicture.*:WeatherPicture.*' || exit 1
for picture in $pictures; do
    [ -s "$build/screenshots/$picture" ] || { echo "FAIL: no $picture"; exit 1; }
    echo "screenshot: $build/screenshots/$picture"
done
