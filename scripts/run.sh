#!/usr/bin/env bash
# Builds Kelonet (installs missing packages first) and starts it with the demo project.
# Without a display it runs headless on Qt's offscreen platform and serves until stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running Kelonet headless (offscreen). Stop it with Ctrl+C."
    export QT_QPA_PLATFORM=offscreen
fi
exec build/bin/Kelonet "$@" demo/Demo.pn
