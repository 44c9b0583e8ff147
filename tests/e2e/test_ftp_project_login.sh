#!/usr/bin/env bash
# FTP logins as the open project's administrator (FtpLogin=project) with real clients from addresses of
# the script's own network namespace: the administrator logs in with the project's password, lists,
# downloads and uploads; his wrong password, the project's other users and a system account that
# FtpLogin=system lets in are refused; FtpUsers beside FtpLogin=project ends the start with exit code 2.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 openssl curl cmp unshare
own_mount_namespace "$@"
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)
export QT_QPA_PLATFORM=offscreen
demo=$here/../../demo/Demo.pn

# A system account with a login shell: FtpLogin=system lets it in.
lend_ftp_account kelo secret

if ip link add d0 type dummy 2>/dev/null; then
    device=d0
    ip link set d0 up
else
    device=lo
fi
for host in $(seq 2 9); do ip addr add "10.9.0.$host/24" dev "$device"; done
station=127.0.0.1

printf '[Settings]\nFtpLogin=project\nFtpUsers=kelo\n' >"$work/bad.ini"
rc=0
timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/bad.ini" >"$out" 2>"$out.err" || rc=$?
[ "$rc" -eq 2 ] || fail "FtpUsers beside FtpLogin=project: exit code $rc, not 2"
grep -qF "Kelonet: FtpUsers: 'kelo' names system accounts, but FtpLogin is project" "$out.err" ||
    fail "FtpUsers beside FtpLogin=project: no message"
echo "FtpUsers beside FtpLogin=project: exit code 2"

sed -e "s/^password=Administrator,,1-32/password=Administrator,adminpw,1-32\npassword=bob,bobpw,1-32\npassword=guest,,3/" \
    "$demo" >"$work/A.pn"
grep -q "^password=bob," "$work/A.pn" || fail "no users in the project"
printf 'ftp=1\r\n' >"$pf/Kelo.INI"

# Each login comes from an address of its own, so that no guess budget runs out.
while IFS='|' read -r mode user password expected from; do
    ftp_account_row "FtpLogin=$mode" "FtpLogin=$mode" "$user" "$password" "$expected" "$from"
done <<'EOF'
system|kelo|secret|230|10.9.0.2
system|Administrator|adminpw|530|10.9.0.3
project|Administrator|adminpw|230|10.9.0.4
project|Administrator|secret|530|10.9.0.5
project|bob|bobpw|530|10.9.0.6
project|guest||530|10.9.0.7
project|kelo|secret|530|10.9.0.8
EOF

# The administrator's session works the program's folder: curl lists, downloads and uploads.
printf '[Settings]\nFtpLogin=project\n' >"$work/k.ini"
headless_start --settings "$work/k.ini" "$work/A.pn"
head -c 100000 /dev/urandom >"$work/upload.bin"
ftp=(curl -sS --interface 10.9.0.9 -u Administrator:adminpw)
timeout "$hang" "${ftp[@]}" "ftp://$station/Data/" >"$work/list" || fail "curl list"
grep -q . "$work/list" || fail "curl listed nothing"
timeout "$hang" "${ftp[@]}" -T "$work/upload.bin" "ftp://$station/Data/up.bin" || fail "curl upload"
cmp "$pf/Data/up.bin" "$work/upload.bin" || fail "the upload is not byte for byte the same"
timeout "$hang" "${ftp[@]}" -o "$work/down.bin" "ftp://$station/Data/up.bin" || fail "curl download"
cmp "$work/down.bin" "$work/upload.bin" || fail "the download is not byte for byte the same"
echo "FtpLogin=project: curl as the administrator lists, uploads and downloads"
sigterm_stop "curl"
grep -q "adminpw" "$out.err" && fail "a password in the trace"
echo "PASS"
