# A console client of the end-to-end scripts: sends the lines given (then prints "sent"), waits
# until the answers hold the last argument, and prints the answers and how long they took. Exit
# code 1 when the connection ended without it.
import socket
import sys
import time

*lines, expected = sys.argv[1:]
start = time.monotonic()
with socket.create_connection(("127.0.0.1", 23)) as s:
    s.sendall("".join(line + "\r\n" for line in lines).encode())
    print("sent", flush=True)
    answer = b""
    while expected.encode() not in answer:
        more = s.recv(4096)
        if not more:
            break
        answer += more
print(answer.decode("latin-1"))
print("answered in %.3f s" % (time.monotonic() - start))
sys.exit(0 if expected.encode() in answer else 1)
