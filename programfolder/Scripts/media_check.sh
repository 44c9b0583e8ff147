#!/bin/sh
# The check of the demo's remote-command list: when the Media folder last changed. It only reads.
date -r "$(dirname "$0")/../Media" '+%d.%m.%Y %H:%M'
