#!/usr/bin/env bash
# Builds everything from a clean checkout and runs all tests (installs missing packages first).
# With KELONET_SANITIZE=1 (default under CI=true) the tests run again in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)")
if [ "${KELONET_SANITIZE:-${CI:-false}}" = "1" ] || [ "${KELONET_SANITIZE:-${CI:-false}}" = "true" ]; then
    KELONET_BUILD_DIR=build-asan KELONET_BUILD_TYPE=Debug scripts/build.sh -DKELONET_SANITIZE=ON
    (cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$(nproc)")
fi
