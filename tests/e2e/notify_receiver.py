# A service manager's notify socket for the end-to-end scripts: receives datagrams on the path
# given and appends each to the file given as "<monotonic seconds> <message>". On READY=1 it tries
# the console at once (127.0.0.1:23) and writes "console answers" or "console closed" next.
import socket
import sys
import time

path, log = sys.argv[1:3]
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(path)
with open(log, "a", buffering=1) as out:
    while True:
        data = s.recv(4096).decode("utf-8", "replace")
        for message in data.split("\n"):
            out.write("%.3f %s\n" % (time.monotonic(), message))
            if message == "READY=1":
                try:
                    socket.create_connection(("127.0.0.1", 23), timeout=5).close()
                    out.write("%.3f console answers\n" % time.monotonic())
                except OSError:
                    out.write("%.3f console closed\n" % time.monotonic())
