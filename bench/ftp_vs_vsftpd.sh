#!/usr/bin/env bash
# Measures the FTP server against Debian's vsftpd on loopback: download and upload of one file
# with curl in active mode, MB/s and server CPU seconds per GB for both, and their ratio.
# Run by hand (not in CI); needs vsftpd (apt-get install vsftpd) and root, as vsftpd wants.
#
#   bench/ftp_vs_vsftpd.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]      (defaults: build 100 3)
set -euo pipefail

BUILD_DIR=${1:-build}
SIZE_MB=${2:-100}
ROUNDS=${3:-3}
SERVER="$BUILD_DIR/bench/ftp_server_main"
VSFTPD=$(command -v vsftpd || true)
[ -n "$VSFTPD" ] || VSFTPD=/usr/sbin/vsftpd

[ -x "$SERVER" ] || { echo "build $SERVER first (scripts/build.sh)"; exit 1; }
[ -x "$VSFTPD" ] || { echo "vsftpd is not installed: apt-get install vsftpd"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "vsftpd needs root"; exit 1; }
id ftp >/dev/null 2>&1 || { echo "vsftpd's account 'ftp' is missing"; exit 1; }

WORK=$(mktemp -d /tmp/ftp-bench-XXXXXX)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_listening() {
    for _ in $(seq 50); do
        if ss -ltn "sport = :$1" | grep -q LISTEN; then return 0; fi
        sleep 0.1
    done
    echo "nothing listens on port $1"; exit 1
}

# Follows the CPU of a process tree until its root exits: every 10 ms it finds the processes
# below ROOT, takes utime+stime of each (a process's figure covers all its threads, also ended
# ones), keeps the last figure of every process seen, ended ones too, and writes the sum in clock
# ticks to OUT. Reaped children are not read from their parent, so nothing counts twice.
follow_cpu() {  # ROOT OUT
    python3 - "$1" "$2" <<'PY' &
import os, sys, time
root, out = int(sys.argv[1]), sys.argv[2]
last = {}
def read_stat(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            data = f.read()
    except OSError:
        return None
    fields = data[data.rindex(")") + 2:].split()
    return int(fields[1]), int(fields[11]) + int(fields[12]), fields[19]  # ppid, utime+stime, start
while os.path.exists(f"/proc/{root}"):
    stats = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            stat = read_stat(int(name))
            if stat:
                stats[int(name)] = stat
    children = {}
    for pid, (ppid, _, _) in stats.items():
        children.setdefault(ppid, []).append(pid)
    todo = [root]
    while todo:
        pid = todo.pop()
        if pid in stats:
            last[(pid, stats[pid][2])] = stats[pid][1]
        todo.extend(children.get(pid, []))
    with open(out + ".tmp", "w") as f:
        f.write(f"{sum(last.values())}\n")
    os.replace(out + ".tmp", out)
    time.sleep(0.01)
PY
    PIDS+=($!)
}

# The same file for both servers; uploads go to pub/ in each.
mkdir -p "$WORK/ours/pub" "$WORK/vs/pub" "$WORK/empty" "$WORK/client"
head -c "$((SIZE_MB * 1024 * 1024))" /dev/urandom > "$WORK/ours/pub/file.bin"
cp "$WORK/ours/pub/file.bin" "$WORK/vs/pub/file.bin"
cp "$WORK/ours/pub/file.bin" "$WORK/client/up.bin"
chmod 755 "$WORK" "$WORK/vs" "$WORK/empty"
chmod 644 "$WORK/vs/pub/file.bin"
chown ftp "$WORK/vs/pub"

OUR_PORT=$(free_port)
"$SERVER" --port "$OUR_PORT" --root "$WORK/ours" --user bench --password bench > "$WORK/ours.log" 2>&1 &
PIDS+=($!)
OUR_PID=$!
follow_cpu "$OUR_PID" "$WORK/ours.cpu"

VS_PORT=$(free_port)
cat > "$WORK/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$VS_PORT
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
"$VSFTPD" "$WORK/vsftpd.conf" > "$WORK/vsftpd.log" 2>&1 &
PIDS+=($!)
VS_PID=$!
follow_cpu "$VS_PID" "$WORK/vs.cpu"

wait_listening "$OUR_PORT"
wait_listening "$VS_PORT"

CURL=(curl -sS --ftp-port 127.0.0.1)

# measure CPU_FILE URL USERPASS -> "download_seconds download_ticks upload_seconds upload_ticks"
measure() {
    local cpu=$1 url=$2 login=$3 down=0 up=0 t0 t1 u0 u1 seconds
    t0=$(cat "$cpu")
    for _ in $(seq "$ROUNDS"); do
        seconds=$("${CURL[@]}" -u "$login" -o /dev/null -w '%{time_total}' "$url/pub/file.bin")
        down=$(awk -v a="$down" -v b="$seconds" 'BEGIN { print a + b }')
    done
    sleep 0.5
    t1=$(cat "$cpu")
    u0=$t1
    for i in $(seq "$ROUNDS"); do
        seconds=$("${CURL[@]}" -u "$login" -T "$WORK/client/up.bin" -w '%{time_total}' "$url/pub/up$i.bin")
        up=$(awk -v a="$up" -v b="$seconds" 'BEGIN { print a + b }')
    done
    sleep 0.5
    u1=$(cat "$cpu")
    echo "$down $((t1 - t0)) $up $((u1 - u0))"
}

for cpu in "$WORK/ours.cpu" "$WORK/vs.cpu"; do
    for _ in $(seq 50); do [ -s "$cpu" ] && break; sleep 0.1; done
done

read -r OD OT OU OUT < <(measure "$WORK/ours.cpu" "ftp://127.0.0.1:$OUR_PORT" bench:bench)
read -r VD VT VU VUT < <(measure "$WORK/vs.cpu" "ftp://127.0.0.1:$VS_PORT" anonymous:x)

for i in $(seq "$ROUNDS"); do
    cmp -s "$WORK/client/up.bin" "$WORK/ours/pub/up$i.bin" || { echo "upload $i to our server differs"; exit 1; }
    cmp -s "$WORK/client/up.bin" "$WORK/vs/pub/up$i.bin" || { echo "upload $i to vsftpd differs"; exit 1; }
done

awk -v mb="$((SIZE_MB * ROUNDS))" -v hz="$(getconf CLK_TCK)" \
    -v od="$OD" -v ot="$OT" -v ou="$OU" -v out="$OUT" \
    -v vd="$VD" -v vt="$VT" -v vu="$VU" -v vut="$VUT" 'BEGIN {
    gb = mb / 1024
    printf "%d MB each way over loopback, curl in active mode; CPU: every process of the server tree\n", mb
    printf "%-10s %14s %14s %14s %14s\n", "server", "download MB/s", "CPU s/GB", "upload MB/s", "CPU s/GB"
    printf "%-10s %14.1f %14.3f %14.1f %14.3f\n", "kelonet", mb / od, ot / hz / gb, mb / ou, out / hz / gb
    printf "%-10s %14.1f %14.3f %14.1f %14.3f\n", "vsftpd", mb / vd, vt / hz / gb, mb / vu, vut / hz / gb
    printf "%-10s %14.2f %14s %14.2f %14s\n", "ours/vs", (mb / od) / (mb / vd), (vt ? sprintf("%.2f", ot / vt) : "n/a"), \
        (mb / ou) / (mb / vu), (vut ? sprintf("%.2f", out / vut) : "n/a")
}'
