#!/usr/bin/env bash
# Measures the FTP server against Debian's vsftpd on loopback: download and upload of one file
# with curl; MB/s and server CPU seconds per GB for both, and their ratio. Two runs: in the clear
# (active mode), and over TLS (curl --ssl-reqd, PROT P, passive mode: curl 7.88 fails active-mode
# transfers over TLS), where both servers use the same certificate and curl pins one TLS version
# and cipher (TLS 1.2, ECDHE-RSA-AES128-GCM-SHA256) for both. The goal over TLS: our CPU per GB
# within 1.5 times vsftpd's (ssl_enable=YES).
# Run by hand (not in CI); needs vsftpd (apt-get install vsftpd), openssl and root, as vsftpd wants.
#
# Every run starts the server afresh, moves the file once, and stops the server; the servers
# take turns (ours, vsftpd, ours, vsftpd ...). A run's CPU is that of the whole server tree: the
# server is started by a small keeper that is the subreaper of everything below it, and after the
# server has stopped the keeper reaps every process of the tree and reads its own children's
# rusage (user + system). The server's own start (its CPU from /proc/<pid>/stat once it listens,
# before the transfer) is taken off, so the figure is the transfer's.
#
#   bench/ftp_vs_vsftpd.sh [BUILD_DIR] [SIZE_MB] [ROUNDS] [RUNS]
#   (defaults: build 1024 5 "plain tls"; RUNS: plain, tls or both)
set -euo pipefail

BUILD_DIR=${1:-build}
SIZE_MB=${2:-1024}
ROUNDS=${3:-5}
RUNS=${4:-plain tls}
SERVER=$(realpath "$BUILD_DIR/bench/ftp_server_main")
VSFTPD=$(command -v vsftpd || true)
[ -n "$VSFTPD" ] || VSFTPD=/usr/sbin/vsftpd

[ -x "$SERVER" ] || { echo "build $SERVER first (scripts/build.sh)"; exit 1; }
[ -x "$VSFTPD" ] || { echo "vsftpd is not installed: apt-get install vsftpd"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "vsftpd needs root"; exit 1; }
id ftp >/dev/null 2>&1 || { echo "vsftpd's account 'ftp' is missing"; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed"; exit 1; }
command -v openssl >/dev/null || { echo "openssl is not installed"; exit 1; }

WORK=$(mktemp -d /tmp/ftp-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# The same file for both servers; uploads go to pub/ in each. Each server's file is a copy made the
# same way: how a file was written decides how its pages lie in the page cache, and a download of
# the file written by `head` cost either server a fifth more CPU than one of its copy.
mkdir -p "$WORK/ours/pub" "$WORK/vs/pub" "$WORK/empty" "$WORK/client"
head -c "$((SIZE_MB * 1024 * 1024))" /dev/urandom > "$WORK/client/source.bin"
cp "$WORK/client/source.bin" "$WORK/ours/pub/file.bin"
cp "$WORK/client/source.bin" "$WORK/vs/pub/file.bin"
cp "$WORK/client/source.bin" "$WORK/client/up.bin"
rm "$WORK/client/source.bin"
chmod 755 "$WORK" "$WORK/vs" "$WORK/empty"
chmod 644 "$WORK/vs/pub/file.bin"
chown ftp "$WORK/vs/pub"
# One certificate for both servers, for the address curl connects to.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=bench -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null
chmod 600 "$WORK/key.pem"

cat > "$WORK/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=@PORT@
background=NO
anonymous_enable=YES
no_anon_password=YES
anon_root=$WORK/vs
anon_upload_enable=YES
write_enable=YES
anon_umask=022
local_enable=NO
connect_from_port_20=NO
port_enable=YES
xferlog_enable=NO
secure_chroot_dir=$WORK/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
CONF
# Over TLS: anonymous logins and data protected too, no session reuse asked of the data
# connections (ours asks none either), the cipher curl pins (vsftpd's default is another).
CIPHER=ECDHE-RSA-AES128-GCM-SHA256
cat - "$WORK/vsftpd.conf" > "$WORK/vsftpd-tls.conf" <<CONF
ssl_enable=YES
ssl_ciphers=$CIPHER
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=NO
rsa_cert_file=$WORK/cert.pem
rsa_private_key_file=$WORK/key.pem
CONF

python3 - "$SERVER" "$VSFTPD" "$WORK" "$SIZE_MB" "$ROUNDS" "$RUNS" "$CIPHER" <<'PY'
import os, signal, socket, statistics, subprocess, sys, time

server, vsftpd, work, size_mb, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
runs, CIPHER = sys.argv[6].split(), sys.argv[7]
CURL_OPTIONS = {
    "plain": ["--ftp-port", "127.0.0.1"],
    "tls": ["--ssl-reqd", "--cacert", f"{work}/cert.pem", "--tlsv1.2", "--tls-max", "1.2", "--ciphers", CIPHER],
}

# The keeper: a subreaper that starts the server, passes SIGTERM on to it, reaps every process
# of the tree once the server has ended, and writes its children's CPU seconds to a file.
KEEPER = r'''
import ctypes, os, resource, signal, subprocess, sys
ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
out, command = sys.argv[1], sys.argv[2:]
child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
signal.signal(signal.SIGTERM, lambda *_: child.send_signal(signal.SIGTERM))
child.wait()
while True:
    try:
        os.wait()
    except ChildProcessError:
        break
    except InterruptedError:
        continue
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(out, "w") as f:
    f.write(f"{usage.ru_utime + usage.ru_stime:.6f}\n")
'''

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0

def descendants(root):
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    data = f.read()
                parents[int(name)] = int(data[data.rindex(")") + 2:].split()[1])
            except (OSError, ValueError):
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        kids = [p for p, parent in parents.items() if parent == pid]
        found += kids
        todo += kids
    return found

def proc_cpu(pid):
    # utime + stime + cutime + cstime of a process, in seconds.
    with open(f"/proc/{pid}/stat") as f:
        data = f.read()
    fields = data[data.rindex(")") + 2:].split()
    return sum(int(v) for v in fields[11:15]) / os.sysconf("SC_CLK_TCK")

def start(kind, mode, port):
    if kind == "kelonet":
        command = [server, "--port", str(port), "--root", f"{work}/ours", "--user", "bench", "--password", "bench"]
        if mode == "tls":
            command += ["--certificate", f"{work}/cert.pem", "--private-key", f"{work}/key.pem"]
    else:
        conf = f"{work}/vsftpd-{port}.conf"
        template = f"{work}/vsftpd-tls.conf" if mode == "tls" else f"{work}/vsftpd.conf"
        with open(template) as f, open(conf, "w") as g:
            g.write(f.read().replace("@PORT@", str(port)))
        command = [vsftpd, conf]
    keeper = subprocess.Popen([sys.executable, "-c", KEEPER, f"{work}/cpu", *command])
    for _ in range(100):
        if listening(port):
            return keeper
        time.sleep(0.05)
    raise SystemExit(f"{kind} does not listen on port {port}")

def stop(keeper):
    # The session has ended when the server has no process below it but itself (a session
    # process has been reaped) and the client has gone.
    for _ in range(200):
        kids = descendants(keeper.pid)
        if len(kids) <= 1:
            break
        time.sleep(0.01)
    keeper.send_signal(signal.SIGTERM)
    keeper.wait()
    with open(f"{work}/cpu") as f:
        return float(f.read())

def login(kind):
    return "bench:bench" if kind == "kelonet" else "anonymous:x"

def root(kind):
    return f"{work}/ours" if kind == "kelonet" else f"{work}/vs"

# One run: a fresh server, one transfer, the server stopped; seconds, the transfer's CPU seconds
# and the server's start-up CPU seconds.
def run(kind, mode, direction, index):
    port = free_port()
    keeper = start(kind, mode, port)
    started = proc_cpu(descendants(keeper.pid)[0])
    url = f"ftp://127.0.0.1:{port}/pub/"
    curl = ["curl", "-sS", *CURL_OPTIONS[mode], "-u", login(kind), "-w", "%{time_total}"]
    try:
        if direction == "down":
            seconds = float(subprocess.check_output(curl + ["-o", "/dev/null", url + "file.bin"]))
        else:
            target = f"up{index}.bin"
            seconds = float(subprocess.check_output(curl + ["-T", f"{work}/client/up.bin", url + target]))
            if subprocess.call(["cmp", "-s", f"{work}/client/up.bin", f"{root(kind)}/pub/{target}"]) != 0:
                raise SystemExit(f"upload {index} to {kind} differs")
            os.remove(f"{root(kind)}/pub/{target}")
    except BaseException:
        stop(keeper)  # no server is left behind
        raise
    cpu = stop(keeper)
    return seconds, cpu - started, started

kinds = ["kelonet", "vsftpd"]
figures = {(m, k, d): [] for m in runs for k in kinds for d in ("down", "up")}
for i in range(rounds):
    for mode in runs:
        for direction in ("down", "up"):
            for kind in kinds:  # in turn: A B A B
                figures[(mode, kind, direction)].append(run(kind, mode, direction, i))

gb = size_mb / 1024
ratio = lambda a, b: f"{a / b:.2f}" if b else "n/a"
for mode in runs:
    how = "curl in active mode" if mode == "plain" else f"curl --ssl-reqd in passive mode, TLS 1.2 {CIPHER}"
    print(f"{mode}: {size_mb} MB per run over loopback, {how}, {rounds} runs per server and direction taken")
    print("in turn; each run a fresh server; CPU of the whole server tree (rusage of every reaped process) less")
    print("the server's start-up; medians of the runs")
    print(f"{'server':<10} {'start CPU ms':>12} {'down MB/s':>10} {'CPU s/GB':>9} {'up MB/s':>10} {'CPU s/GB':>9}")
    rows = {}
    for kind in kinds:
        row = [statistics.median(r[2] for d in ("down", "up") for r in figures[(mode, kind, d)])]
        for direction in ("down", "up"):
            done = figures[(mode, kind, direction)]
            row.append(statistics.median(size_mb / r[0] for r in done))
            row.append(statistics.median(r[1] for r in done) / gb)
        rows[kind] = row
        print(f"{kind:<10} {row[0] * 1000:>12.1f} {row[1]:>10.1f} {row[2]:>9.3f} {row[3]:>10.1f} {row[4]:>9.3f}")
    ours, vs = rows["kelonet"], rows["vsftpd"]
    print(f"{'ours/vs':<10} {'':>12} {ratio(ours[1], vs[1]):>10} {ratio(ours[2], vs[2]):>9} "
          f"{ratio(ours[3], vs[3]):>10} {ratio(ours[4], vs[4]):>9}")
    print("per run CPU s/GB:")
    for kind in kinds:
        for direction in ("down", "up"):
            values = " ".join(f"{r[1] / gb:.3f}" for r in figures[(mode, kind, direction)])
            print(f"  {kind:<8} {direction:<4} {values}")
    if mode == "tls":
        for column, direction in ((2, "download"), (4, "upload")):
            met = vs[column] and ours[column] / vs[column] <= 1.5
            print(f"goal, CPU per GB within 1.5x vsftpd's over TLS, {direction}: {'met' if met else 'MISSED'}")
    print()
PY
