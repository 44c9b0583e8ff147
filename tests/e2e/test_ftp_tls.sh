#!/usr/bin/env bash
# FTP over TLS with stock clients, FtpTls=required: curl (--ssl-reqd), Python's ftplib (FTP_TLS with
# prot_p) and lftp list a folder, download and upload, byte for byte; a plain login and an
# unprotected transfer are refused; and a capture of all the script's traffic, control and data,
# holds neither the password nor the file's bytes. Settings that do not read end the start with
# exit code 2 and a message naming the key and the entry, before any door opens.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
root_netns=1
isolate_network "$@"
require_isolation
require_tools openssl python3 curl lftp tcpdump cmp unshare
# The FTP server logs in against the system's accounts: one is lent in a mount namespace.
own_mount_namespace "$@"
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
export QT_QPA_PLATFORM=offscreen
# What the capture must not hold: the password, and the file's bytes (a text that occurs nowhere
# else, many times over, among random bytes).
password=Kelo-Tls-Pass-7311
marker=KELONET-FILE-BYTES-ONLY-IN-THE-FILE
lend_ftp_account kelo "$password"

# The clients speak from an address besides 127.0.0.0/8, on the namespace's loopback device.
ip addr add 10.9.0.1/24 dev lo
host=10.9.0.1

# A certificate made as the README shows, for the address the clients use, its key readable by
# its owner only. The clients check the server's certificate against it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=station -addext "subjectAltName=IP:$host" \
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

# The server, TLS required, and a capture of everything from before its start.
printf 'ftp=1\r\n' >"$pf/Kelo.INI"
use_settings "$work/cert.pem" "$work/key.pem" required
{ for i in $(seq 2000); do printf '%s %05d\n' "$marker" "$i"; head -c 997 /dev/urandom; done; } >"$pf/Data/secret.bin"
cp "$pf/Data/secret.bin" "$work/upload.bin"

tcpdump -i any -s 0 -B 131072 -U -w "$work/capture.pcap" 2>"$work/tcpdump.err" &
capture=$!
logs+=("$work/tcpdump.err")
timeout "$hang" bash -c "until grep -q 'listening on' '$work/tcpdump.err'; do kill -0 $capture || exit 1; sleep 0.1; done" ||
    fail "tcpdump did not start"

headless_start --settings "$work/k.ini"
timeout "$hang" bash -c "until (exec 3<>/dev/tcp/$host/21) 2>/dev/null; do sleep 0.1; done" || fail "FTP did not come up"

# TLS 1.2 only with a forward-secret suite: the static RSA key exchange is refused, ECDHE taken.
while IFS='|' read -r suite expected; do
    rc=0
    timeout "$hang" openssl s_client -connect "$host:21" -starttls ftp -tls1_2 -cipher "$suite" </dev/null \
        >"$work/s_client.out" 2>&1 || rc=$?
    case $expected in
        taken) [ "$rc" = 0 ] && grep -q "Cipher is $suite" "$work/s_client.out" ;;
        refused) [ "$rc" != 0 ] && ! grep -q "Cipher is $suite" "$work/s_client.out" ;;
    esac || { logs+=("$work/s_client.out"); fail "openssl s_client -tls1_2 -cipher $suite: not $expected"; }
    echo "openssl s_client -tls1_2 -cipher $suite: $expected"
done <<'SUITES'
AES128-SHA|refused
AES256-GCM-SHA384|refused
ECDHE-RSA-AES128-GCM-SHA256|taken
SUITES

# expect_same NAME A B: the two files are byte for byte the same.
expect_same() {
    cmp "$2" "$3" || fail "$1: not byte for byte the same"
    echo "$1: byte for byte the same"
}
# expect_listed NAME FILE: the listing FILE names secret.bin.
expect_listed() {
    grep -q "secret\.bin" "$2" || { logs+=("$2"); fail "$1: the listing lacks secret.bin"; }
    echo "$1: lists the folder"
}

# A plain login is refused before the password is asked for, curl's and ftplib's alike.
rc=0
timeout "$hang" curl -sS -u "kelo:$password" "ftp://$host/Data/" >/dev/null 2>"$work/curl.plain" || rc=$?
[ "$rc" = 67 ] || { logs+=("$work/curl.plain"); fail "curl's plain login: exit code $rc, not 67 (login refused)"; }
echo "curl without TLS: login refused"
timeout "$hang" "$python" - "$host" <<'PY' || fail "ftplib's plain login"
import ftplib, sys
ftp = ftplib.FTP(sys.argv[1])
try:
    ftp.sendcmd("USER kelo")
    raise SystemExit("USER was taken without TLS")
except ftplib.error_perm as refused:
    assert str(refused).startswith("530"), refused
print("ftplib without TLS: USER refused with 530")
ftp.quit()
PY

url=ftp://$host
curl_tls=(curl -sS --ssl-reqd --cacert "$work/cert.pem" -u "kelo:$password")
timeout "$hang" "${curl_tls[@]}" "$url/Data/" >"$work/curl.list" || fail "curl list"
expect_listed "curl --ssl-reqd" "$work/curl.list"
timeout "$hang" "${curl_tls[@]}" -o "$work/curl.bin" "$url/Data/secret.bin" || fail "curl download"
expect_same "curl --ssl-reqd download" "$work/curl.bin" "$pf/Data/secret.bin"
timeout "$hang" "${curl_tls[@]}" -T "$work/upload.bin" "$url/Data/curl_up.bin" || fail "curl upload"
expect_same "curl --ssl-reqd upload" "$pf/Data/curl_up.bin" "$work/upload.bin"

timeout "$hang" "$python" - "$host" "$password" "$work" <<'PY' >"$work/ftplib.list" || fail "ftplib"
import ftplib, ssl, sys
host, password, work = sys.argv[1:]
ftp = ftplib.FTP_TLS(host, context=ssl.create_default_context(cafile=work + "/cert.pem"))
ftp.login("kelo", password)
# Required: no transfer before PROT P.
try:
    ftp.retrlines("LIST Data")
    raise SystemExit("a listing went out unprotected")
except ftplib.error_perm as refused:
    assert str(refused).startswith("521"), refused
ftp.prot_p()
ftp.cwd("Data")
ftp.retrlines("LIST")
with open(work + "/ftplib.bin", "wb") as out:
    ftp.retrbinary("RETR secret.bin", out.write)
with open(work + "/upload.bin", "rb") as source:
    ftp.storbinary("STOR ftplib_up.bin", source)
ftp.quit()
PY
expect_listed "ftplib FTP_TLS prot_p" "$work/ftplib.list"
expect_same "ftplib FTP_TLS prot_p download" "$work/ftplib.bin" "$pf/Data/secret.bin"
expect_same "ftplib FTP_TLS prot_p upload" "$pf/Data/ftplib_up.bin" "$work/upload.bin"

(cd "$work" && timeout "$hang" lftp -c "set ssl:ca-file $work/cert.pem; set ftp:ssl-force true;
    set ftp:ssl-protect-data true; open -u kelo,$password $host; cd Data; cls -l > lftp.list;
    get secret.bin -o lftp.bin; put upload.bin -o lftp_up.bin") >"$work/lftp.out" 2>&1 ||
    { logs+=("$work/lftp.out"); fail "lftp"; }
expect_listed "lftp (ftp:ssl-force)" "$work/lftp.list"
expect_same "lftp download" "$work/lftp.bin" "$pf/Data/secret.bin"
expect_same "lftp upload" "$pf/Data/lftp_up.bin" "$work/upload.bin"
sigterm_stop "FTP server"

# tcpdump ends at SIGINT without reading what the kernel still holds for it: a datagram sent last
# is in the file only once every packet before it is, and then it may stop.
last_datagram="end-of-capture-$RANDOM$RANDOM"
python3 -c 'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.argv[1].encode(), ("127.0.0.1", 9))' "$last_datagram"
timeout "$hang" bash -c "until grep -qaF '$last_datagram' '$work/capture.pcap'; do sleep 0.1; done" ||
    fail "the capture did not reach its last datagram"
kill -INT "$capture"
wait "$capture" || true
# The capture holds every packet, the plain-text attempts among them, and more bytes than the six
# transfers carried; and nothing of what TLS carried.
grep -qx "0 packets dropped by kernel" "$work/tcpdump.err" || fail "tcpdump lost packets"
packets=$(tcpdump -r "$work/capture.pcap" 2>/dev/null | wc -l)
grep -qaF "USER kelo" "$work/capture.pcap" || fail "the capture lacks the plain USER line: it saw nothing"
[ "$(stat -c %s "$work/capture.pcap")" -gt $((6 * $(stat -c %s "$work/upload.bin"))) ] ||
    fail "the capture is smaller than the transfers"
for secret in "$password" "$marker"; do
    if grep -qaF "$secret" "$work/capture.pcap"; then fail "the capture holds \"$secret\""; fi
done
echo "capture of $packets packets: the plain USER lines, neither the password nor the file's bytes"
