#!/bin/sh
# The main command of the demo's remote-command list: one message per sample of the Media folder,
# "group time name size path length" with the length in 1/16000 s (8 kHz, 8-bit mono samples).
dir="$(cd "$(dirname "$0")/../Media" && pwd)" || exit 1
for file in "$dir"/*.wav; do
    [ -f "$file" ] || continue
    bytes=$(stat -c %s "$file")
    echo "Samples $(date -r "$file" +%H:%M) $(basename "$file") $((bytes / 1024))kB $file $(((bytes - 44) * 2))"
done
