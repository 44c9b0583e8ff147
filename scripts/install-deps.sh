#!/usr/bin/env bash
# The one list of Debian packages Kelonet needs to build, run and test. Installs what is missing.
# With --fuzz also what the fuzzing build (-DKELONET_FUZZ=ON) needs: clang and libFuzzer's runtime.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins libgl-dev
    libxml2-dev libsqlite3-dev zlib1g-dev libminizip-dev libbz2-dev libfftw3-dev libpam0g-dev libasound2-dev
    libgtest-dev libgmock-dev libmuparser-dev
    python3 curl sqlite3 unzip zip bzip2 libxml2-utils xvfb xauth iproute2 xdotool x11-apps
)
if [ "${1:-}" = "--fuzz" ]; then
    # libFuzzer and the sanitizer runtimes are only recommended by clang, so named here.
    PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
