#!/usr/bin/env bash
# The browser panel in Debian's chromium (headless, through chromium-driver), in a network
# namespace of its own: the login page, the login, the panel's pictures, a click, a notice, a
# layer tab and the logout on a desktop; then chromium's phone emulation (390x844 with touch) logs
# in, taps a tab and a control. The browser trusts the door by its key's pin. Screenshots of the
# login page and the panel are kept in the build folder's screenshots/.
set -euo pipefail
bin=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools openssl chromium chromedriver
"$python" -c 'import selenium' 2>/dev/null || { echo "SKIP: python3-selenium is missing"; exit 77; }
station=$build/tests/panel_station
[ -x "$station" ] || { echo "SKIP: $station is not built"; exit 77; }
begin_run "$bin"
out=$work/out
logs=("$out" "$work/desktop.out" "$work/phone.out")
hang=$(hang_limit 300)
export QT_QPA_PLATFORM=offscreen
shots=$build/screenshots
mkdir -p "$shots"
host=127.0.0.1
port=8443

"$station" "$host" "$port" "$work" >"$out" 2>&1 &
wait_for_text "$out" "listening on" $! || fail "the station's door did not open"
spki=$(openssl x509 -in "$work/Certificates/station.pem" -pubkey -noout | openssl pkey -pubin -outform der |
    openssl dgst -sha256 -binary | base64)
url=https://$host:$port/

# browser MODE ARGS...: the harness's steps, shown; kept with the logs on a failure.
browser() {
    timeout "$hang" "$python" "$here/panel_browser.py" "$1" "$url" "$spki" "$shots" "${@:2}" >"$work/$1.out" 2>&1 ||
        fail "chromium: $1"
    cat "$work/$1.out"
}
browser desktop Administrator root --probe
browser phone Administrator root Main 140,100 --probe
echo "PASS"
