#!/usr/bin/env python3
"""A peer of the project transfer service, for the tests.

send:   connects, sends the header (declared size, path field) and the data file's bytes, then
        closes. --pause-after N stops after N data bytes, prints "paused" and goes on when a line
        arrives on stdin. --stop-after N closes after N data bytes, --cut-header N after N header bytes.
series: a sender that knows nothing of the receiver: connects (after --probe: a connection that
        closes at once), sends each --files file whole under its base name and closes at once,
        then the next; prints "sent" when all went.
queued: connects while another transfer runs, sends --data whole, prints "sent" and closes.
silent: connects, sends nothing and prints the seconds until the receiver closes.
trickle: connects, sends the header and then the data file a --chunk of bytes every --every
        seconds, and prints the seconds until the receiver closes.
listen: listens on a free port, prints it, takes one connection and writes what arrives to --out.

No wait has a time limit: a receiver that never answers is reported by the test's own time-out.
"""
import argparse
import os
import socket
import struct
import sys
import time


def header(size, path_bytes, fill_nul=True):
    field = path_bytes[:4096]
    if fill_nul:
        field = field + b"\0" * (4096 - len(field))
    return struct.pack("<I", size) + field


def path_field(args):
    if args.path_fill is not None:
        return bytes([ord(args.path_fill)]) * 4096
    return args.path.encode("latin-1")


def send(args):
    data = open(args.data, "rb").read() if args.data else b""
    sock = socket.create_connection(("127.0.0.1", args.port))
    head = header(args.size if args.size is not None else len(data), path_field(args))
    if args.cut_header is not None:
        head, data = head[: args.cut_header], b""
    sock.sendall(head)
    if args.stop_after is not None:
        data = data[: args.stop_after]
    if args.pause_after is not None:
        sock.sendall(data[: args.pause_after])
        print("paused", flush=True)
        sys.stdin.readline()
        data = data[args.pause_after:]
    try:
        sock.sendall(data)
        sock.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the receiver ended the connection early
    # Waits for the receiver to close its side, so the test sees the whole result.
    try:
        while sock.recv(4096):
            pass
    except OSError:
        pass
    sock.close()


def send_whole(port, path, data):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(header(len(data), path.encode("latin-1")) + data)
    return sock


def series(args):
    if args.probe:
        socket.create_connection(("127.0.0.1", args.port)).close()
    for name in args.files:
        data = open(name, "rb").read()
        send_whole(args.port, "C:\\Projects\\" + os.path.basename(name), data).close()
    print("sent", flush=True)


def queued(args):
    sock = send_whole(args.port, args.path, open(args.data, "rb").read())
    print("sent", flush=True)
    sock.close()


def trickle(args):
    data = open(args.data, "rb").read() if args.data else b""
    sock = socket.create_connection(("127.0.0.1", args.port))
    start = time.monotonic()
    stream = header(len(data), args.path.encode("latin-1")) + data
    try:
        for i in range(0, len(stream), args.chunk):
            sock.sendall(stream[i:i + args.chunk])
            time.sleep(args.every)
        sock.recv(1)
    except OSError:
        pass  # the receiver ended the connection
    print("%.3f" % (time.monotonic() - start), flush=True)


def silent(args):
    sock = socket.create_connection(("127.0.0.1", args.port))
    start = time.monotonic()
    try:
        sock.recv(1)
    except OSError:
        pass
    print("%.3f" % (time.monotonic() - start), flush=True)


def listen(args):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    with open(args.out, "wb") as out:
        while True:
            block = conn.recv(65536)
            if not block:
                break
            out.write(block)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["send", "series", "queued", "silent", "trickle", "listen"])
    parser.add_argument("--port", type=int)
    parser.add_argument("--path", default="")
    parser.add_argument("--path-fill")
    parser.add_argument("--size", type=int)
    parser.add_argument("--data")
    parser.add_argument("--stop-after", type=int)
    parser.add_argument("--cut-header", type=int)
    parser.add_argument("--pause-after", type=int)
    parser.add_argument("--files", nargs="*", default=[])
    parser.add_argument("--probe", action="store_true")
    parser.add_argument("--chunk", type=int, default=1)
    parser.add_argument("--every", type=float, default=0.05)
    parser.add_argument("--out")
    args = parser.parse_args()
    modes = {"send": send, "series": series, "queued": queued, "silent": silent, "trickle": trickle,
             "listen": listen}
    modes[args.mode](args)


if __name__ == "__main__":
    main()
