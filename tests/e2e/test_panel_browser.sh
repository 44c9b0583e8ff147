#!/usr/bin/env bash
# The browser panel in Debian's chromium (headless, through chromium-driver), in a network
# namespace of its own. First before a small station of the tests' own: the login page, the login,
# the panel's pictures, a click, a notice, a layer tab and the logout on a desktop; then chromium's
# phone emulation (390x844 with touch) logs in, taps a tab and a control. Then the station itself
# with the demo: the administrator's panel matches the station's own picture of its page (99 % of
# the pixels within 8 per channel, sent as PNG), and the phone taps a layer tab and a control. The
# browser trusts the door by its key's pin. Screenshots of the login page and the panel are kept
# in the build folder's screenshots/.
set -euo pipefail
bin=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools openssl curl chromium chromedriver Xvfb xauth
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

# pin CERTIFICATE: the base64 SHA-256 of the certificate's public key, as chromium pins it.
pin() {
    openssl x509 -in "$1" -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64
}
# browser MODE ARGS...: the harness's steps at $url, shown; kept with the logs on a failure.
browser() {
    timeout "$hang" "$python" "$here/panel_browser.py" "$1" "$url" "$spki" "$shots" "${@:2}" >"$work/$1.out" 2>&1 ||
        fail "chromium: $1"
    cat "$work/$1.out"
}

"$station" "$host" "$port" "$work" >"$out" 2>&1 &
station_pid=$!
wait_for_text "$out" "listening on" "$station_pid" || fail "the small station's door did not open"
spki=$(pin "$work/Certificates/station.pem")
url=https://$host:$port/
browser desktop Administrator root --probe
browser phone Administrator root Main 140,100 --probe
kill "$station_pid"

# The station itself with the demo, the administrator's password set and a guest without one,
# who is logged in at the station's start (on "Main"); the pictures go as PNG.
demo=$here/../../demo/Demo.pn
password=Kelo-Panel-4711
sed -e "s/^password=Administrator,,1-32/password=Administrator,$password,1-32\npassword=guest,,1/" "$demo" >"$work/A.pn"
grep -q "^password=Administrator,$password," "$work/A.pn" || fail "no administrator's password in the project"
printf '[Settings]\nWebPort=%s\nWebPanelFormat=png\n' "$((port + 1))" >"$work/k.ini"
program_screenshot "$shots/panel_station.png" "$work/A.pn"
out=$work/station.out
logs+=("$out" "$out.err")
headless_start --settings "$work/k.ini" "$work/A.pn"
wait_for_text "$out.err" "web door (HTTPS) listening" "$pid" || fail "the station's door did not open"
status=$(curl -sS --cacert "$pf/Certificates/station.pem" -o /dev/null -w '%{http_code}' "https://$host:$((port + 1))/") ||
    fail "curl of the page"
[ "$status" = 200 ] || fail "the station's page: $status, not 200"
spki=$(pin "$pf/Certificates/station.pem")
url=https://$host:$((port + 1))/
browser desktop Administrator "$password"
timeout "$hang" "$python" "$here/panel_compare.py" "$shots/panel_station.png" "$geometry" "$shots/panel_canvas.png" \
    99 8 || fail "the panel differs from the station's picture"
speaker=$(tr -d '\r' <"$demo" | sed -n 's/^control=0x[0-9a-f]* LOUDSPEAKER "[^"]*" 0x[0-9a-f]* \([0-9]*\),\([0-9]*\),\([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p')
read -r speaker_x speaker_y speaker_w speaker_h <<<"$speaker"
browser phone Administrator "$password" Main "$((speaker_x + speaker_w / 2)),$((speaker_y + speaker_h / 2))"
stop_kelonet "$pid" || fail "exit code"
echo "PASS"
