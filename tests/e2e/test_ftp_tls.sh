#!/usr/bin/env bash
# FTP over TLS with stock clients. Settings that do not read end the start with exit code 2 and a
# message naming the key and the entry, before any door opens.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools openssl python3
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)

# A certificate made as the README shows, its key readable by its owner only.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
chmod 600 "$work/key.pem"
for mode in 640 604; do
    cp "$work/key.pem" "$work/key-$mode.pem"
    chmod "$mode" "$work/key-$mode.pem"
done
printf 'no certificate\n' >"$work/garbage.pem"

# use_settings CERTIFICATE KEY MODE: the settings file of the next start.
use_settings() {
    printf '[Settings]\nFtpCertificate=%s\nFtpPrivateKey=%s\nFtpTls=%s\n' "$1" "$2" "$3" >"$work/k.ini"
}

# Each start ends with exit code 2 and says why, the key and the entry named.
while IFS='|' read -r certificate key mode message; do
    use_settings "$certificate" "$key" "$mode"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/k.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" = 2 ] || fail "$certificate $key $mode: exit code $rc, not 2"
    grep -qxF "Kelonet: $message" "$out.err" || fail "$certificate $key $mode: no line \"Kelonet: $message\""
    echo "refused, exit 2: $message"
done <<TABLE
$work/cert.pem|$work/key-640.pem||FtpPrivateKey: '$work/key-640.pem' may be read by others (mode 0640): only its owner may (chmod 600)
$work/cert.pem|$work/key-604.pem|required|FtpPrivateKey: '$work/key-604.pem' may be read by others (mode 0604): only its owner may (chmod 600)
$work/garbage.pem|$work/key.pem|required|FtpCertificate: '$work/garbage.pem' holds no PEM certificate (error:0480006C:PEM routines::no start line)
$work/missing.pem|$work/key.pem|allowed|FtpCertificate: '$work/missing.pem' can not be opened: No such file or directory
$work/cert.pem|$work/key.pem|maybe|FtpTls: 'maybe' is none of off, allowed and required
||required|FtpTls: 'required' needs FtpCertificate and FtpPrivateKey
TABLE
