#!/bin/bash
# Runs a command on a virtual X display of its own (a free display number), with Qt's windows on
# X11 there, so a test can reach other programs' windows and collides with no other display.
# Exits 77 (skipped) where no virtual display can be started.
#   tests/x11_run.sh <program> [arguments...]
command -v xvfb-run >/dev/null || { echo "SKIPPED: xvfb-run missing"; exit 77; }
exec env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$@"
