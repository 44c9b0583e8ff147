#!/usr/bin/env bash
# Kelonet starts headless from its program folder, loads both plug-in modules, serves, and ends
# cleanly on SIGTERM.
set -euo pipefail
bin=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$bin/Kelonet" >"$out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    grep -q "running headless" "$out" && break
    sleep 0.1
done
grep -q "module(s) loaded: .*KeloSupportLib" "$out" || { cat "$out"; echo "KeloSupportLib not loaded"; exit 1; }
grep -q "Vexo" "$out" || { cat "$out"; echo "Vexo not loaded"; exit 1; }
kill -0 "$pid" || { cat "$out"; echo "Kelonet did not keep serving"; exit 1; }
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
cat "$out"
[ "$rc" -eq 0 ] || { echo "exit code $rc"; exit 1; }
grep -q "Kelonet: stopped" "$out"

# A bad option is refused with a usage text and exit code 2.
rc=0
"$bin/Kelonet" --no-such-option >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || { echo "bad option gave $rc"; exit 1; }
