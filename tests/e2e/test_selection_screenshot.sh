#!/usr/bin/env bash
# A selection on a virtual X display: the view's rubber band and its red edit mark, painted by the
# window system's own platform rather than the off-screen one. The picture stays at
# <build>/screenshots/selection.png for a look.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
mkdir -p "$build/screenshots"
rm -f "$build/screenshots/selection.png"
KELONET_SCREENSHOT_DIR="$build/screenshots" bash "$(dirname "$0")/../x11_run.sh" \
    "$build/tests/test_workspace" --gtest_filter='SelectionPicture.*'
[ -s "$build/screenshots/selection.png" ] || { echo "FAIL: no selection picture"; exit 1; }
echo "screenshot: $build/screenshots/selection.png"
