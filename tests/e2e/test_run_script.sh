#!/usr/bin/env bash
# scripts/run.sh starts the program with the project named on its command line (options and
# their values are no project), else with a copy of the demo project below the build folder,
# never with the demo of the source tree.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
begin_run "$bin"
out=$work/out
logs=("$out")
# The build folder keeps its own build type, so the script finds everything built and changes nothing.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
# The output file is emptied before each start: the earlier run's lines must not answer the waits.
run() { : >"$out"; env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KELONET_BUILD_DIR="$build" KELONET_BUILD_TYPE="$build_type" "$here/../../scripts/run.sh" \
    --program-folder "$pf" --settings "$work/settings.ini" "$@" >"$out" 2>&1 & }
cmdline() { tr '\0' '\n' <"/proc/$1/cmdline"; }

cp "$here/../../demo/Demo.pn" "$work/Mine.pn"
run "$work/Mine.pn"
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "no start with the user's project"
grep -q "Can't open" "$out" && fail "the user's project did not open"
[ "$(cmdline "$pid" | grep -c '\.pn$')" -eq 1 ] || fail "more than the user's project given: $(cmdline "$pid")"
stop_kelonet "$pid" || fail "exit code after the user's project"

run
pid=$!
wait_for_text "$out" "running headless" "$pid" || fail "no start with the demo"
cmdline "$pid" | grep -qx "$build/demo/Demo.pn" || fail "the demo does not run from its copy: $(cmdline "$pid")"
stop_kelonet "$pid" || fail "exit code after the demo"
