# A console client of the end-to-end scripts: sends the lines given (then prints "sent"), waits
# until the answers hold the last argument, and prints the answers and how long they took. Exit
# code 1 when the connection ended without it. KELONET_CONSOLE (host:port) names another console
# than the loopback's port 23; a connection reset counts as its end. An argument "wait:PATH" holds
# the lines after it back until the file PATH exists, so a session can stay while the script acts
# elsewhere. With KELONET_CONSOLE_FROM set, the client connects from that local address.
import os
import socket
import sys
import time

*lines, expected = sys.argv[1:]
source = os.environ.get("KELONET_CONSOLE_FROM")
start = time.monotonic()
host, port = os.environ.get("KELONET_CONSOLE", "127.0.0.1:23").rsplit(":", 1)
answer = b""
with socket.create_connection((host, int(port)), source_address=(source, 0) if source else None) as s:
    try:
        batch = []
        for line in lines + ["wait:"]:
            if line.startswith("wait:"):
                s.sendall("".join(batch).encode("latin-1"))
                batch = []
                while line[5:] and not os.path.exists(line[5:]):
                    time.sleep(0.05)
            else:
                batch.append(line + "\r\n")
        print("sent", flush=True)
        while expected.encode() not in answer:
            more = s.recv(4096)
            if not more:
                break
            answer += more
    except (ConnectionResetError, BrokenPipeError):
        pass
print(answer.decode("latin-1"))
print("received %d bytes" % len(answer))
print("answered in %.3f s" % (time.monotonic() - start))
sys.exit(0 if expected.encode() in answer else 1)
