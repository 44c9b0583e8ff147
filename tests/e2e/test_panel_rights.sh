#!/usr/bin/env bash
# A user limited to some layers in a browser panel, through the real web door, spoken to by a client
# of the panel's WebSocket (tests/e2e/panel_client.py) in a network namespace of its own:
#  - his tabs are his layers only; where objects of the other layers stand, his picture of each of
#    his layers is the administrator's picture of that layer, the layer's colour outside its own
#    objects, never those objects;
#  - input he forges at a control of a layer he lacks (on his own layers at its place, and after
#    asking for its layer) changes nothing the console reads, and he never gets that layer; the
#    same click by the administrator on that layer does change it;
#  - his click on a control of his own layer changes what the console then reads;
#  - a caption the console sets on his layer is drawn anew in his panel.
set -euo pipefail
bin=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools curl
"$python" -c 'import websockets, PIL' 2>/dev/null || { echo "SKIP: Python's websockets or PIL is missing"; exit 77; }
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 300)
export QT_QPA_PLATFORM=offscreen
client=$here/panel_client.py

ip addr add 10.9.0.1/24 dev lo
base=https://10.9.0.1:8443
admin_password=Kelo-Panel-Admin-$RANDOM
operator_password=Kelo-Panel-Operator-$RANDOM
clicked=panel-click-$RANDOM
forged=panel-forged-$RANDOM
redrawn=panel-redrawn-$RANDOM
# The operator has Main, Heating and Network (layers 1, 4 and 6; 0, 3 and 5 counted from 0), not
# House (7, or 6 from 0); the guest, without a password, is logged in at the station's own screen.
# A click on the heating controller Heat1 (Heating, at 24,72 64x64) writes the caption of the
# button PingLoopback; a click on Pv1 (House, at 120,72 64x64) writes WakeServer's. The curve fit
# Fit1 goes: it draws its fit as it runs, so two stations' pictures of Main would differ there.
sed -e "s/^password=Administrator,,1-32/password=Administrator,$admin_password,1-32\npassword=Operator,$operator_password,1,4,6\npassword=guest,,3/" \
    -e "s/^Heat1\*click=[^\r]*/Heat1*click=PingLoopback*caption=$clicked/" \
    -e "s/^Pv1\*click=[^\r]*/Pv1*click=WakeServer*caption=$forged/" \
    -e '/"Fit1"/d' -e '/^Fit1\*/d' -e '/Fit1\*state/d' \
    "$here/../../demo/Demo.pn" >"$work/A.pn"
for line in "password=Operator,$operator_password,1,4,6" "Heat1*click=PingLoopback*caption=$clicked" \
    "Pv1*click=WakeServer*caption=$forged"; do
    grep -qF "$line" "$work/A.pn" || fail "the project lacks $line"
done
printf '[Settings]\nAllowedPeers=10.9.0.1\nWebPort=8443\n' >"$work/k.ini"
headless_start --settings "$work/k.ini" "$work/A.pn"
wait_for_text "$out.err" "web door (HTTPS) listening" "$pid" || fail "the door did not open"
ca=$pf/Certificates/station.pem

# panel NAME USER PASSWORD ARGS...: the panel client's command for USER; its output is shown, and
# kept on a failure.
panel() {
    local name=$1 user=$2 password=$3
    shift 3
    timeout "$hang" "$python" "$client" "$1" "$base" "$ca" "$user" "$password" "${@:2}" >"$work/$name.out" 2>&1 ||
        { logs+=("$work/$name.out"); fail "panel client: $name"; }
    sed "s/^/$name: /" "$work/$name.out"
}

# console_get LINE: the console's answer to the get LINE ("WakeServer*caption="), without the
# blank at its end.
console_get() {
    timeout "$hang" "$python" - "$1" <<'PY'
import socket, sys
line = sys.argv[1].encode()
with socket.create_connection(("127.0.0.1", 23)) as s:
    s.sendall(line + b"\r\n")
    got = b""
    while not any(row.startswith(line) for row in got.split(b"\r\n")[:-1]):
        more = s.recv(4096)
        if not more:
            sys.exit(1)
        got += more
    print(next(row for row in got.split(b"\r\n") if row.startswith(line)).decode("latin-1").rstrip())
PY
}

echo "--- pictures"
panel admin Administrator "$admin_password" pictures "$work/admin" 0 1 2 3 4 5 6 7
panel operator Operator "$operator_password" pictures "$work/user" 0 3 5
grep -qx "tabs: 0 Main, 3 Heating, 5 Network" "$work/operator.out" ||
    fail "the operator's tabs are not his layers: $(head -1 "$work/operator.out")"
mkdir -p "$build/screenshots"
cp "$work/admin-6.png" "$build/screenshots/panel_rights_admin_house.png"
cp "$work/user-0.png" "$build/screenshots/panel_rights_operator_main.png"

echo "--- input"
[ "$(console_get 'WakeServer*caption=')" = "WakeServer*caption=Wake server" ] || fail "WakeServer's caption at the start"
[ "$(console_get 'PingLoopback*caption=')" = "PingLoopback*caption=Loopback 127.0.0.1" ] ||
    fail "PingLoopback's caption at the start"
# Pv1's place from his own layers (nothing of theirs stands at 152,104), by each kind of pointer;
# then the House layer asked for and clicked at; then the click that is his to make. The station
# takes a session's messages in order, and runs a control's click before a console line that comes
# later: once the last layer choice is shown, the console reads what every click did.
panel operator-steps Operator "$operator_password" steps layer:0 click:152,104 click:152,104,touch \
    layer:6 click:152,104 click:152,104,pen layer:3 click:152,104 click:56,104 show:5
grep -q "^active layers shown:.* 6\( \|$\)" "$work/steps.out" && fail "the operator was shown the House layer"
pv=$(console_get 'WakeServer*caption=')
[ "$pv" = "WakeServer*caption=Wake server" ] || fail "the operator's forged input reached Pv1 on a layer he lacks: $pv"
echo "operator's forged clicks at Pv1 (House, not his): $pv"
heat=$(console_get 'PingLoopback*caption=')
[ "$heat" = "PingLoopback*caption=$clicked" ] || fail "the operator's click on Heat1 did not reach it: $heat"
echo "operator's click on Heat1 (his Heating layer): $heat"

# A caption the console sets on a button of his layer is drawn anew in his panel.
panel operator-change Operator "$operator_password" steps show:5 "console:PingLoopback*caption=$redrawn" \
    redrawn:16,72,160,40

# The same click, the administrator's, reaches Pv1: the forged ones aimed at a control that reacts.
panel admin-steps Administrator "$admin_password" steps layer:6 click:152,104 show:0
pv=$(console_get 'WakeServer*caption=')
[ "$pv" = "WakeServer*caption=$forged" ] || fail "the administrator's click on Pv1 did not reach it: $pv"
echo "administrator's click at Pv1 (House): $pv"
stop_kelonet "$pid" || fail "exit code"

# The operator's layers as the station draws them where no object of another layer exists.
"$python" "$here/panel_pictures.py" strip "$work/A.pn" 0 3 5 >"$work/B.pn"
headless_start --settings "$work/k.ini" "$work/B.pn"
wait_for_text "$out.err" "web door (HTTPS) listening" "$pid" || fail "the door did not open"
panel bare Administrator "$admin_password" pictures "$work/bare" 0 3 5
stop_kelonet "$pid" || fail "exit code"
"$python" "$here/panel_pictures.py" compare "$work/A.pn" "$work" 0 3 5 >"$work/pictures" ||
    { logs+=("$work/pictures"); fail "the operator's pictures show what is not on his layers"; }
cat "$work/pictures"
echo "PASS"
