#!/usr/bin/env bash
# Stock FTP clients with their default options (passive mode), against the program's FTP server:
# curl, Python's ftplib and lftp each list a folder, download, upload and resume a download that
# was cut in the middle, byte for byte. A passive data connection from a host other than the
# control connection's is closed and traced; the active mode still works; an FtpPassivePorts that
# does not read ends the start with exit code 2, and one that reads bounds the passive ports.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools python3 curl lftp openssl cmp unshare
# The FTP server logs in against the system's accounts: a mount namespace of the script's own
# lends it an account (kelo, password secret) without touching the host's files.
own_mount_namespace "$@"
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 60)
export QT_QPA_PLATFORM=offscreen

lend_ftp_account kelo secret

# Two addresses besides 127.0.0.0/8, on the namespace's loopback device (no kernel module
# needed): the clients speak from 10.9.0.1, a stranger from 10.9.0.2.
ip addr add 10.9.0.1/24 dev lo
ip addr add 10.9.0.2/24 dev lo
host=10.9.0.1

# A bad FtpPassivePorts ends the start before any door opens.
for bad in "50100-50000" "0-10" "50000-70000" "50000-" "50000 - 50100" "5e4" "passive"; do
    printf '[Settings]\nFtpPassivePorts=%s\n' "$bad" >"$work/settings.ini"
    rc=0
    timeout "$hang" "$bin/Kelonet" --program-folder "$pf" --settings "$work/settings.ini" >"$out" 2>"$out.err" || rc=$?
    [ "$rc" = 2 ] || fail "FtpPassivePorts=$bad: exit code $rc, not 2"
    grep -qxF "Kelonet: FtpPassivePorts: '$bad' is not a port range (first-last, ports 1 to 65535, the first not above the last)" \
        "$out.err" || fail "FtpPassivePorts=$bad: no message naming it"
    echo "FtpPassivePorts=$bad: exit code 2"
done

printf 'ftp=1\r\n' >"$pf/Kelo.INI"
printf '[Settings]\nFtpPassivePorts=50000-50009\n' >"$work/settings.ini"
head -c 3000017 /dev/urandom >"$pf/Data/big.bin"
headless_start --settings "$work/settings.ini"
timeout "$hang" bash -c "until (exec 3<>/dev/tcp/$host/21) 2>/dev/null; do sleep 0.1; done" || fail "FTP did not come up"

# A download cut in the middle, as a dropped line leaves it: ftplib reads half the file and
# closes the data connection.
timeout "$hang" "$python" - "$host" "$work/partial" <<'PY' || fail "the cut download"
import ftplib, sys
ftp = ftplib.FTP(sys.argv[1], "kelo", "secret")
ftp.voidcmd("TYPE I")
data = ftp.transfercmd("RETR Data/big.bin")
with open(sys.argv[2], "wb") as out:
    left = 1500000
    while left:
        chunk = data.recv(min(left, 65536))
        out.write(chunk)
        left -= len(chunk)
data.close()
try:
    ftp.voidresp()
except ftplib.error_temp:
    pass
ftp.quit()
PY
[ "$(stat -c %s "$work/partial")" = 1500000 ] || fail "the cut download has the wrong size"
cmp -n 1500000 "$work/partial" "$pf/Data/big.bin" || fail "the cut download's bytes"

# expect_same NAME A B: the two files are byte for byte the same.
expect_same() {
    cmp "$2" "$3" || fail "$1: not byte for byte the same"
    echo "$1: byte for byte the same"
}
# expect_listed NAME FILE: the listing FILE names big.bin.
expect_listed() {
    grep -q "big\.bin" "$2" || { logs+=("$2"); fail "$1: the listing lacks big.bin"; }
    echo "$1: lists the folder"
}

url=ftp://kelo:secret@$host

timeout "$hang" curl -sS "$url/Data/" >"$work/curl.list" || fail "curl list"
expect_listed "curl" "$work/curl.list"
timeout "$hang" curl -sS -o "$work/curl.bin" "$url/Data/big.bin" || fail "curl download"
expect_same "curl download" "$work/curl.bin" "$pf/Data/big.bin"
timeout "$hang" curl -sS -T "$work/curl.bin" "$url/Data/curl_up.bin" || fail "curl upload"
expect_same "curl upload" "$pf/Data/curl_up.bin" "$pf/Data/big.bin"
cp "$work/partial" "$work/curl.resumed"
timeout "$hang" curl -sS -C - -o "$work/curl.resumed" "$url/Data/big.bin" || fail "curl resume"
expect_same "curl resume" "$work/curl.resumed" "$pf/Data/big.bin"

cp "$work/partial" "$work/ftplib.resumed"
timeout "$hang" "$python" - "$host" "$work" <<'PY' >"$work/ftplib.list" || fail "ftplib"
import ftplib, os, sys
host, work = sys.argv[1:]
ftp = ftplib.FTP(host, "kelo", "secret")
ftp.cwd("Data")
ftp.retrlines("LIST")
with open(work + "/ftplib.bin", "wb") as out:
    ftp.retrbinary("RETR big.bin", out.write)
with open(work + "/ftplib.bin", "rb") as source:
    ftp.storbinary("STOR ftplib_up.bin", source)
with open(work + "/ftplib.resumed", "ab") as out:
    ftp.retrbinary("RETR big.bin", out.write, rest=os.path.getsize(work + "/ftplib.resumed"))
ftp.quit()
PY
expect_listed "ftplib" "$work/ftplib.list"
expect_same "ftplib download" "$work/ftplib.bin" "$pf/Data/big.bin"
expect_same "ftplib upload" "$pf/Data/ftplib_up.bin" "$pf/Data/big.bin"
expect_same "ftplib resume" "$work/ftplib.resumed" "$pf/Data/big.bin"

cp "$work/partial" "$work/lftp.resumed"
(cd "$work" && timeout "$hang" lftp -c "open -u kelo,secret $host; cd Data; cls -l > lftp.list;
    get big.bin -o lftp.bin; put lftp.bin -o lftp_up.bin; get -c big.bin -o lftp.resumed") >"$work/lftp.out" 2>&1 ||
    { logs+=("$work/lftp.out"); fail "lftp"; }
expect_listed "lftp" "$work/lftp.list"
expect_same "lftp download" "$work/lftp.bin" "$pf/Data/big.bin"
expect_same "lftp upload" "$pf/Data/lftp_up.bin" "$pf/Data/big.bin"
expect_same "lftp resume" "$work/lftp.resumed" "$pf/Data/big.bin"

# A stranger who reaches the passive port first is closed without a byte; the client behind it
# gets the file. Ports come from FtpPassivePorts. Then the active mode, as before.
timeout "$hang" "$python" - "$host" "$pf/Data/big.bin" <<'PY' || fail "the passive port's guard or the active mode"
import ftplib, socket, sys
host, original = sys.argv[1:]
expected = open(original, "rb").read()
ftp = ftplib.FTP(host, "kelo", "secret")
ftp.voidcmd("TYPE I")
for command in ("PASV", "EPSV"):
    reply = ftp.sendcmd(command)
    port = ftplib.parse227(reply)[1] if command == "PASV" else ftplib.parse229(reply, (host, 21))[1]
    assert 50000 <= port <= 50009, reply
    stranger = socket.create_connection((host, port), source_address=("10.9.0.2", 0))
    own = socket.create_connection((host, port), source_address=(host, 0))
    ftp.putcmd("RETR Data/big.bin")
    assert ftp.getresp().startswith("150"), command
    assert stranger.recv(1) == b"", command + ": the stranger got bytes"
    got = bytearray()
    while chunk := own.recv(65536):
        got += chunk
    own.close()
    ftp.voidresp()
    assert got == expected, command + ": the client's download is not the file"
    print(command + ": a stranger's connection is closed; the client's gets the file")
ftp.set_pasv(False)
got = bytearray()
ftp.retrbinary("RETR Data/big.bin", got.extend)
assert got == expected, "active mode"
print("active mode (PORT): byte for byte the same")
ftp.quit()
PY
grep -qF "ftp: passive data connection from 10.9.0.2 refused: not the client's address" "$out.err" ||
    fail "the refused passive connection is not traced"
echo "the refused passive connection is traced"
sigterm_stop "FTP server"
