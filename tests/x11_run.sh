#!/bin/bash
# Runs a command on a virtual X display of its own (see common/own_display.sh), with Qt's windows
# on X11 there, so a test can reach other programs' windows and collides with no other display.
# Exits 77 (skipped) where no virtual display can be started.
#   tests/x11_run.sh <program> [arguments...]
source "$(dirname "$0")/common/own_display.sh"
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb run_on_own_display 1024x768x24 "$@"
