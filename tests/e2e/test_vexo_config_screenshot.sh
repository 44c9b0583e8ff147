#!/usr/bin/env bash
# A wall station's configuration window on a virtual X display: the configuration page of a
# station with two front units and the diagnostics page of its online panel, fed by the fake
# matrix device. The pictures stay at <build>/screenshots/vexo_configuration.png and
# vexo_diagnostics.png for a look.
set -uo pipefail
build=$(cd "$2" && pwd)
[ -x "$build/tests/test_vexo" ] || { echo "SKIPPED: test_vexo is not built"; exit 77; }
mkdir -p "$build/screenshots"
rm -f "$build/screenshots/vexo_configuration.png" "$build/screenshots/vexo_diagnostics.png"
KELONET_SCREENSHOT_DIR="$build/screenshots" bash "$(dirname "$0")/../x11_run.sh" \
    "$build/tests/test_vexo" --gtest_filter='VexoConfigWindow.PagesPicture' || exit
for picture in vexo_configuration.png vexo_diagnostics.png; do
    [ -s "$build/screenshots/$picture" ] || { echo "FAIL: no $picture"; exit 1; }
    echo "screenshot: $build/screenshots/$picture"
done
