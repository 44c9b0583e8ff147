#!/bin/sh
# The demo's weather history: prints one day's outdoor temperatures, one "h:m:s value" line per
# sample, made up from the date (cold in winter, warm in summer, coolest before dawn, warmest in
# the afternoon). Arguments: the day as YYYYMMDD and the number of points wanted (at most one
# sample every ten minutes is made). It only prints.
case "$1" in
    [0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]) ;;
    *) echo "usage: $0 YYYYMMDD points" >&2; exit 1 ;;
esac
points=${2:-144}
case "$points" in ''|*[!0-9]*) points=144 ;; esac
exec awk -v day="$1" -v points="$points" 'BEGIN {
    pi = 3.14159265
    month = int(substr(day, 5, 2)); dom = int(substr(day, 7, 2))
    yday = (month - 1) * 30.5 + dom
    season = 10 - 9 * cos(2 * pi * (yday - 15) / 365)
    count = points < 144 ? points : 144
    if (count < 2) count = 2
    for (i = 0; i < count; i++) {
        t = int(i * 86400 / count)
        h = t / 3600
        value = season + 5 * sin(2 * pi * (h - 9) / 24) + 1.2 * sin(day % 97 + h * 1.7)
        printf "%d:%02d:%02d %.1f\n", int(t / 3600), int(t % 3600 / 60), t % 60, value
    }
}'
