#!/usr/bin/env bash
# The installed program folder runs on its own: `cmake --install` into a scratch folder, the
# folder moved elsewhere (so no path of the build or the source tree can be what it finds), every
# binary's library path relative to itself, and the installed program started headless on the
# installed demo: the console answers, SIGTERM ends it.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
command -v readelf >/dev/null || { echo "SKIPPED: readelf missing"; exit 77; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
out=$work/out
logs=("$out" "$work/install")

cmake --install "$build" --prefix "$work/first" >"$work/install" 2>&1 || fail "cmake --install failed"
mv "$work/first" "$work/station"
folder=$work/station/bin
for entry in Kelonet libbasalt.so Controls/KeloSupportLib.so Devices/Vexo.so Default.pn Menu Bitmaps Tools \
    Interfaces Temp Projects/Demo.pn Scripts/media_check.sh; do
    [ -e "$folder/$entry" ] || fail "not installed: $entry"
done
[ -x "$folder/Scripts/media_check.sh" ] || fail "the scripts lost their execute permission"
# Each binary's search path: only places relative to the binary itself.
for binary in Kelonet libbasalt.so Controls/KeloSupportLib.so Devices/Vexo.so; do
    paths=$(readelf -d "$folder/$binary" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    [ -n "$paths" ] || fail "$binary has no library path"
    for path in ${paths//:/ }; do
        case "$path" in
            '$ORIGIN'|'$ORIGIN/'*) ;;
            *) fail "$binary searches $path" ;;
        esac
    done
done

printf '[Settings]\n' >"$work/k.ini"
QT_QPA_PLATFORM=offscreen "$folder/Kelonet" --settings "$work/k.ini" "$folder/Projects/Demo.pn" >"$out" 2>&1 &
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "the installed program did not start headless"
for module in KeloSupportLib Vexo; do
    grep -q "module(s) loaded: .*$module" "$out" || fail "the installed $module was not loaded"
done
grep -qxF "console (telnet) listening on 0.0.0.0:23" "$out" || fail "no console"
# The console greets first; the answer is the line that names the keyword asked for.
answer=$("$python" - <<'CONSOLE'
import socket
with socket.create_connection(("127.0.0.1", 23)) as console:
    console.sendall(b"doc*grid=\r\n")
    received = b""
    while b"doc*grid=" not in received or not received.endswith(b"\r\n"):
        part = console.recv(256)
        if not part:
            break
        received += part
lines = [line for line in received.decode(errors="replace").split("\r\n") if line.startswith("doc*grid=")]
print(lines[0] if lines else received.decode(errors="replace"))
CONSOLE
)
[[ "$answer" == doc*grid=* ]] || fail "the console answered \"$answer\""
stop_kelonet "$pid" || fail "exit code $? after SIGTERM"
grep -q "Kelonet: stopped" "$out" || fail "no stop message"
echo "PASS: installed into a folder of its own, started, answered \"$answer\", stopped"
