#!/usr/bin/env bash
# Builds the program and its plug-in modules (installs missing packages first; the tests and
# benchmarks are left to scripts/test.sh) and starts Kelonet: with the project named on the
# command line, else with a copy of the demo project (build/demo/Demo.pn, made once, so that
# saving it never changes the one in the source tree) and, unless settings are named, the demo's
# own settings file (build/demo/Kelo.ini, made once, with the interpreter on, the heating
# controllers' channel on the loopback interface, where scripts/demo-gateway.py plays, and the
# weather graph's history from Scripts/weather_history.sh of the program folder). Without a display
# the program runs headless and serves until stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${KELONET_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${KELONET_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Kelonet KeloSupportLib Vexo programfolder

# Does the command line name a project? Options with a value take the next argument.
has_project=0
has_settings=0
expect_value=0
after_dashes=0
for arg in "$@"; do
    if [ "$expect_value" = 1 ]; then expect_value=0; continue; fi
    if [ "$after_dashes" = 0 ]; then
        case "$arg" in
            --) after_dashes=1; continue ;;
            --settings) has_settings=1; expect_value=1; continue ;;
            --program-folder|--screenshot) expect_value=1; continue ;;
            -*) continue ;;
        esac
    fi
    has_project=1
done
project=()
if [ "$has_project" = 0 ]; then
    demo="$BUILD_DIR/demo/Demo.pn"
    [ -f "$demo" ] || { mkdir -p "$(dirname "$demo")"; cp demo/Demo.pn "$demo"; }
    project=("$demo")
    if [ "$has_settings" = 0 ] && [ -z "${KELONET_SETTINGS:-}" ]; then
        settings="$BUILD_DIR/demo/Kelo.ini"
        [ -f "$settings" ] || printf '[Settings]\nEnableInterpreter=1\nMulticastInterface=127.0.0.1\n' > "$settings"
        # The weather graph's history command (the blank before the day's arguments needs the quotes);
        # added to demo settings made before the graph came.
        grep -q '^WeatherHistoryCommand=' "$settings" ||
            sed -i '/^\[Settings\]$/a WeatherHistoryCommand="Scripts/weather_history.sh "' "$settings"
        export KELONET_SETTINGS="$(realpath "$settings")"
    fi
fi

exec "$BUILD_DIR/bin/Kelonet" "$@" "${project[@]}"
