#!/usr/bin/env bash
# What a project's pictures cost the station: one picture named eight ways (spellings of its
# name, a hard link and a symbolic link) is decoded once, and a thousand weather displays keep no
# picture each. Each project is loaded through the console into a headless station that shows the
# demo; the peak memory may grow by one decoded picture (256 MiB) and 64 MiB for the first, by
# 64 MiB for the second. The limits below only detect a hang; the growth of each case is printed.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)
demo=$here/../../demo/Demo.pn
# A sanitizer's shadow memory, quarantine and state of each thread are no part of what the program
# keeps: in such a build the growth is printed, and only the least is held.
sanitized=$(sanitizer_of "$bin/Kelonet")

# An 8192 x 8192 picture of one colour: 256 MiB decoded from a file of some 200 KB.
mkdir -p "$pf/Pictures"
"$python" - "$pf/Pictures/p0.png" <<'PY'
import struct, sys, zlib
side = 8192
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
row = b"\0" + b"\x20\x80\xc0" * side
packer = zlib.compressobj(9)
data = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(sys.argv[1], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
ln "$pf/Pictures/p0.png" "$pf/Pictures/hard.png"
ln -s p0.png "$pf/Pictures/soft.png"

# A name below the program folder is taken apart and put together again; a path from the root is
# taken as it stands, and so is every spelling of it.
names=('Pictures\p0.png' "$pf/Pictures/p0.png" "/$pf/Pictures/p0.png" "$pf//Pictures/./p0.png"
    "$pf/Pictures/../Pictures/p0.png" "$pf/Temp/../Pictures/p0.png" 'Pictures\hard.png' 'Pictures\soft.png')
head='Version=V 1.0.0\r\npassword=Administrator,,1-32\r\nautologin=yes\r\n'
{
    printf "$head"
    for i in "${!names[@]}"; do
        printf 'bitmap=%d,0,8192x8192,Picture%d\r\nPicture%d*bitmap=%s\r\n' "$i" "$i" "$i" "${names[$i]}"
    done
} >"$work/pictures.pn"
{
    printf "$head"
    for i in $(seq 1 1000); do
        printf 'control=0x00000000 WMR928 "Weather%d" 0x50000000 10,10,430x400\r\n' "$i"
    done
} >"$work/weather.pn"

# growth CASE PROJECT OBJECTS LEAST MOST: loads PROJECT, which makes OBJECTS objects, over the demo
# and prints how far the peak grew (MiB); it must lie from LEAST (what the project needs) to MOST.
growth() {
    headless_start --settings "$work/k.ini" "$demo"
    console_ask "$1: the demo" "doc*fp=" "doc*fp="
    local demo_peak
    demo_peak=$(peak)
    console_ask "$1: load" "doc*load=$2" "doc*fp=" "doc*fp="
    local grown=$(( ($(peak) - demo_peak) / 1024 ))
    echo "$1: the peak memory grew by $grown MiB over the demo alone (goal: at most $5 MiB)"
    sigterm_stop "$1: the end"
    grep -qx "Objects $3" "$out.err" && [ "$grown" -ge "$4" ] || fail "$1: the project was not loaded"
    [ -n "$sanitized" ] || [ "$grown" -le "$5" ] || fail "$1: the project took more memory than it needs"
}

growth "one picture named eight ways" "$work/pictures.pn" 8 200 $((256 + 64))
growth "1,000 weather displays" "$work/weather.pn" 1000 0 64
echo "PASS"
