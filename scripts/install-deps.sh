#!/usr/bin/env bash
# The one list of Debian packages Kelonet needs to build, run and test. Installs what is missing.
# With --fuzz also what the fuzzing build (-DKELONET_FUZZ=ON) needs: clang and libFuzzer's runtime.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins libgl-dev
    libxml2-dev libsqlite3-dev zlib1g-dev libminizip-dev libbz2-dev libfftw3-dev libpam0g-dev libasound2-dev libxcb1-dev
    libgtest-dev libgmock-dev libmuparser-dev
    python3 python3-numpy python3-scipy curl sqlite3 unzip zip bzip2 libxml2-utils xvfb xauth iproute2 xdotool x11-apps
    xdg-utils libsystemd-dev libssl-dev openssl lftp tcpdump libssh-dev openssh-client python3-paramiko
    qt6-httpserver-dev qt6-websockets-dev python3-websockets
    chromium chromium-driver python3-selenium x11vnc websockify novnc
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

# Another package manager run (automatic updates on a fresh machine) may hold apt's locks: wait
# for them rather than fail, up to this many seconds.
LOCK_TIMEOUT=900
LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# apt's locks are fcntl locks; /proc/locks lists each held one as major:minor:inode.
lock_held() {
    local file major minor inode
    for file in "${LOCKS[@]}"; do
        [ -e "$file" ] || continue
        read -r major minor inode < <(stat -c '%Hd %Ld %i' "$file")
        grep -q " $(printf '%02x:%02x:%s' "$major" "$minor" "$inode") " /proc/locks && return 0
    done
    return 1
}

# apt waits for its locks with DPkg::Lock::Timeout but says nothing under -qq, and its list update
# does not wait for the lists' lock at all: this waits first, and says so.
wait_for_lock() {
    local waited=0
    while lock_held && [ "$waited" -lt "$LOCK_TIMEOUT" ]; do
        [ "$waited" -gt 0 ] || echo "Another package manager run holds apt's lock; waiting (up to ${LOCK_TIMEOUT} s)..."
        sleep 2
        waited=$((waited + 2))
    done
}

apt_get() {
    wait_for_lock
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$LOCK_TIMEOUT" "$@"
}

# The lists' lock can be taken again between the wait and the update: then the update is tried again.
for attempt in 1 2 3; do
    apt_get update -qq && break
    [ "$attempt" -lt 3 ] && lock_held || exit 1
done
apt_get install -y -qq --no-install-recommends "${missing[@]}"
