# Clients of the station's password doors for the end-to-end scripts: the console (telnet) and FTP.
#
#   door_clients.py guess HOST SECONDS CONNECTIONS FROM...
#       CONNECTIONS connections in parallel, half at the console and half at FTP, from the
#       addresses FROM (in turn), guess passwords for SECONDS; each guess answered as wrong is
#       printed as "checked <door> <time>" (time.monotonic(), the clock of the station's stamped
#       trace), then a summary line.
#   door_clients.py hold HOST STOPFILE FROM
#       From FROM: logs in at the console as the passwordless guest until the console takes no
#       more, then holds console and FTP sessions without a login until each door takes no more,
#       prints "holding <console logged in> <console waiting> <ftp waiting>" and keeps them all
#       until STOPFILE exists; meanwhile it goes on asking for one more of each now and then.
#   door_clients.py admin HOST FROM USER PASSWORD FTPUSER FTPPASSWORD
#       From FROM: logs in at the console and at FTP and prints how long each took.
import os
import socket
import sys
import threading
import time

BANNER = b"Welcome to Kelo\r\n*********************\r\n"


def connect(host, port, source):
    return socket.create_connection((host, port), timeout=30, source_address=(source, 0))


def read_until(s, *ends):
    """Reads until one of `ends` is in the data; None when the connection ends first."""
    data = b""
    while not any(end in data for end in ends):
        try:
            more = s.recv(4096)
        except (ConnectionResetError, socket.timeout):
            return None
        if not more:
            return None
        data += more
    return data


def console_session(host, source):
    s = connect(host, 23, source)
    if read_until(s, BANNER) is None:
        s.close()
        return None
    return s


def console_login(s, user, password):
    s.sendall(("doc*login=%s,%s\r\n" % (user, password)).encode())
    answer = read_until(s, b"doc*login=1 \r\n", b"doc*login=0 \r\n")
    return None if answer is None else b"doc*login=1" in answer


def ftp_session(host, source):
    s = connect(host, 21, source)
    if read_until(s, b"220 FtpSvr\r\n") is None:
        s.close()
        return None
    return s


def ftp_login(s, user, password):
    s.sendall(("USER %s\r\n" % user).encode())
    if read_until(s, b"\r\n") is None:
        return None
    s.sendall(("PASS %s\r\n" % password).encode())
    answer = read_until(s, b"\r\n")
    return None if answer is None else answer.startswith(b"230")


def guess(host, seconds, connections, sources):
    end = time.monotonic() + seconds
    checked = []
    lock = threading.Lock()
    refused = [0]

    def run(index):
        source = sources[index % len(sources)]
        door = "console" if index % 2 == 0 else "ftp"
        n = 0
        s = None
        while time.monotonic() < end:
            n += 1
            password = "guess-%d-%d" % (index, n)
            try:
                if door == "console":
                    s = s or console_session(host, source)
                    passed = s and console_login(s, "Administrator", password)
                else:
                    s = ftp_session(host, source)
                    passed = s and ftp_login(s, "kelo", password)
            except OSError:
                passed = None
            if passed is False:
                with lock:
                    checked.append((door, time.monotonic()))
            if passed is None or door == "ftp":
                if s:
                    s.close()
                s = None
            if passed is None:
                with lock:
                    refused[0] += 1
                time.sleep(0.05)  # a closed door: try again soon, as a guesser would

    threads = [threading.Thread(target=run, args=(i,)) for i in range(connections)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for door, at in sorted(checked, key=lambda c: c[1]):
        print("checked %s %.3f" % (door, at))
    times = sorted(at for _, at in checked)
    most = max((sum(1 for u in times if t <= u < t + 60) for t in times), default=0)
    print("clients: %d guesses checked (console %d, ftp %d), at most %d in any 60 s, %d connections closed unchecked"
          % (len(times), sum(1 for d, _ in checked if d == "console"), sum(1 for d, _ in checked if d == "ftp"),
             most, refused[0]))


def hold(host, stopfile, source):
    held = []
    logged = waiting = 0
    while True:
        s = console_session(host, source)
        if s is None:
            break
        if not console_login(s, "guest", ""):
            held.append(s)  # no room for another login: it stays without one
            waiting += 1
            break
        held.append(s)
        logged += 1

    def take(opener):
        """Opens sessions until the door takes no more; how many it took."""
        taken = 0
        while True:
            s = opener(host, source)
            if s is None:
                return taken
            held.append(s)
            taken += 1

    waiting += take(console_session)
    ftp_waiting = take(ftp_session)
    print("holding %d %d %d" % (logged, waiting, ftp_waiting), flush=True)
    while not os.path.exists(stopfile):
        for opener in (console_session, ftp_session):
            try:
                more = opener(host, source)
            except OSError:
                more = None
            if more:
                held.append(more)
        time.sleep(0.2)
    for s in held:
        s.close()


def admin(host, source, user, password, ftp_user, ftp_password):
    start = time.monotonic()
    s = console_session(host, source)
    ok = s is not None and console_login(s, user, password)
    print("console: %s in %.3f s" % ("logged in" if ok else "refused", time.monotonic() - start))
    start = time.monotonic()
    f = ftp_session(host, source)
    ftp_ok = f is not None and ftp_login(f, ftp_user, ftp_password)
    print("ftp: %s in %.3f s" % ("logged in" if ftp_ok else "refused", time.monotonic() - start))
    sys.exit(0 if ok and ftp_ok else 1)


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "guess":
        guess(args[0], float(args[1]), int(args[2]), args[3:])
    elif command == "hold":
        hold(*args)
    elif command == "admin":
        admin(*args)
