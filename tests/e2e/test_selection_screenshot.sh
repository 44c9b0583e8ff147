#!/usr/bin/env bash
# A selection on a virtual X display: the view's rubber band and its red edit mark, painted by the
# window system's own platform rather than the off-screen one. The picture stays at
# <build>/screenshots/selection.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run missing"; exit 77; }
mkdir -p "$build/screenshots"
rm -f "$build/screenshots/selection.png"
env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb KELONET_SCREENSHOT_DIR="$build/screenshots" \
    xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/tests/test_workspace" --gtest_filter='SelectionPicture.*'
[ -s "$build/screenshots/selection.png" ] || { echo "FAIL: no selection picture"; exit 1; }
echo "screenshot: $build/screenshots/selection.png"
