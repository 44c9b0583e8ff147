"""Clients of the web door for the end-to-end script: each prints one line of what it saw and exits
non-zero when the door did not keep to its bound.

    web_clients.py reset HOST PORT FROM          a connection from FROM is reset before any byte
    web_clients.py plain HOST PORT               plain HTTP on the port gets no answer in the clear
    web_clients.py trickle HOST PORT CA FROM     a head sent a byte a second is closed before its end
    web_clients.py body HOST PORT CA             2 GiB announced: 413 before the body is read
"""
import socket
import ssl
import sys
import time


def tls(host, port, ca, source=None):
    raw = socket.create_connection((host, int(port)), source_address=(source, 0) if source else None)
    context = ssl.create_default_context(cafile=ca)
    return context.wrap_socket(raw, server_hostname=host)


def reset(host, port, source):
    s = socket.socket()
    s.bind((source, 0))
    s.connect((host, int(port)))
    try:
        data = s.recv(1)
    except ConnectionResetError:
        print(f"{source}: reset before any byte")
        return 0
    print(f"{source}: not reset, read {data!r}")
    return 1


def plain(host, port):
    s = socket.create_connection((host, int(port)))
    s.sendall(b"GET / HTTP/1.1\r\nHost: station\r\n\r\n")
    s.settimeout(None)
    got = b""
    try:
        while chunk := s.recv(4096):
            got += chunk
    except ConnectionResetError:
        pass
    if b"HTTP/" in got:
        print(f"plain HTTP answered in the clear: {got[:60]!r}")
        return 1
    print(f"plain HTTP: {len(got)} bytes back, none in the clear (a TLS alert at most)")
    return 0


def trickle(host, port, ca, source):
    s = tls(host, port, ca, source)
    head = b"GET /api/v1/objects HTTP/1.1\r\nHost: station\r\nX-Trickle: " + b"a" * 120 + b"\r\n\r\n"
    started = time.monotonic()
    for sent in range(len(head)):
        try:
            s.sendall(head[sent:sent + 1])
            time.sleep(1)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            print(f"trickle closed after {sent} bytes, {time.monotonic() - started:.1f} s")
            return 0
    print("the whole trickled head went through")
    return 1


def body(host, port, ca):
    s = tls(host, port, ca)
    # The head alone: the answer comes before any byte of the body (a client that sends on at once
    # may meet the closed connection before it reads the answer).
    s.sendall(b"PUT /api/v1/values/a/b HTTP/1.1\r\nHost: station\r\nContent-Length: 2147483648\r\n\r\n")
    answer = s.recv(4096)
    if not answer.startswith(b"HTTP/1.1 413 "):
        print(f"2 GiB announced: {answer[:60]!r}")
        return 1
    print("2 GiB announced: " + answer.split(b"\r\n")[0].decode())
    return 0


if __name__ == "__main__":
    sys.exit(globals()[sys.argv[1]](*sys.argv[2:]))
