#!/usr/bin/env bash
# The heating-controller control and its consumption pop-up on a virtual X display, fed by the
# fake gateway in a network namespace of its own. The pictures stay at
# <build>/screenshots/logamatic_control.png and logamatic_info.png for a look.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
build=$(cd "$2" && pwd)
export KELONET_SCREENSHOT_DIR="$build/screenshots"
for picture in logamatic_control.png logamatic_info.png; do fresh_screenshot "$picture" >/dev/null; done
run_channel_tests "$build" 'LogamaticPicture.*' || exit 1
for picture in logamatic_control.png logamatic_info.png; do
    [ -s "$build/screenshots/$picture" ] || { echo "FAIL: no $picture"; exit 1; }
    echo "screenshot: $build/screenshots/$picture"
done
