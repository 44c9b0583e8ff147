"""Clients of the web door's figures (bench/web_door.sh): WebSocket round trips and hostile clients.

    web_door_clients.py gets URL CA SESSION CLIENTS SECONDS   `get` round trips, CLIENTS processes
    web_door_clients.py flood HOST PORT FROM SECONDS RATE     TCP connections from FROM at RATE a second
    web_door_clients.py trickle HOST PORT CA CONNECTIONS SECONDS   heads sent a byte a second
    web_door_clients.py console PORT SECONDS                  the console's answer times, each 100 ms
"""
import asyncio
import json
import multiprocessing
import socket
import ssl
import statistics
import sys
import time

import websockets

GET = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "get", "params": {"object": "doc", "keyword": "grid"}})


def round_trips(url, ca, session, seconds, queue):
    async def run():
        context = ssl.create_default_context(cafile=ca)
        headers = {"Authorization": "Bearer " + session} if session != "-" else {}
        async with websockets.connect(url, ssl=context, extra_headers=headers, max_size=2 ** 20) as ws:
            times = []
            end = time.monotonic() + float(seconds)
            while time.monotonic() < end:
                start = time.perf_counter()
                await ws.send(GET)
                await ws.recv()
                times.append(time.perf_counter() - start)
            return times
    queue.put(asyncio.run(run()))


def gets(url, ca, session, clients, seconds):
    queue = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=round_trips, args=(url, ca, session, seconds, queue))
               for _ in range(int(clients))]
    for worker in workers:
        worker.start()
    times = [t for _ in workers for t in queue.get()]
    for worker in workers:
        worker.join()
    times.sort()
    print(f"{clients} clients: {len(times) / float(seconds):8.0f} round trips/s, median "
          f"{statistics.median(times) * 1e6:6.0f} us, p99 {times[int(len(times) * 0.99)] * 1e6:6.0f} us")


def flood_worker(host, port, source, seconds, rate, counts):
    end = time.monotonic() + float(seconds)
    made = resets = 0
    pause = 1.0 / float(rate)
    next_at = time.monotonic()
    while time.monotonic() < end:
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        try:
            s.bind((source, 0))
            s.connect((host, int(port)))
            made += 1
            if s.recv(1) == b"":
                pass
        except ConnectionResetError:
            resets += 1
        except OSError:
            pass
        s.close()
        next_at += pause
        delay = next_at - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    counts.put((made, resets))


def flood(host, port, source, seconds, rate, processes=8):
    counts = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=flood_worker,
                                       args=(host, port, source, seconds, float(rate) / processes, counts))
               for _ in range(processes)]
    for worker in workers:
        worker.start()
    made = resets = 0
    for _ in workers:
        m, r = counts.get()
        made += m
        resets += r
    for worker in workers:
        worker.join()
    print(f"flood from {source}: {made} connections in {seconds} s ({made / float(seconds):.0f}/s), "
          f"{resets} reset before any byte")


def trickle(host, port, ca, connections, seconds):
    context = ssl.create_default_context(cafile=ca)
    sockets, refused = [], 0
    for _ in range(int(connections)):
        try:
            raw = socket.create_connection((host, int(port)))
            sockets.append(context.wrap_socket(raw, server_hostname=host))
        except (ConnectionResetError, ssl.SSLError, OSError):
            refused += 1
    closed = 0
    end = time.monotonic() + float(seconds)
    head = b"GET /api/v1/objects HTTP/1.1\r\nHost: station\r\nX-Trickle: " + b"a" * 1000
    sent = 0
    while sockets and time.monotonic() < end:
        for s in list(sockets):
            try:
                s.sendall(head[sent:sent + 1])
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                sockets.remove(s)
                closed += 1
        sent += 1
        time.sleep(1)
    print(f"trickle: {int(connections)} connections, {refused} refused at the accept or handshake, "
          f"{closed} closed by the door while trickling, {len(sockets)} still open after {sent} bytes")


def console(port, seconds):
    times = []
    end = time.monotonic() + float(seconds)
    with socket.create_connection(("127.0.0.1", int(port))) as s:
        s.settimeout(10)
        s.recv(4096)  # the banner
        while time.monotonic() < end:
            start = time.perf_counter()
            s.sendall(b"doc*grid=\r\n")
            got = b""
            while b"\n" not in got:
                got += s.recv(4096)
            times.append(time.perf_counter() - start)
            time.sleep(0.1)
    times.sort()
    print(f"console: {len(times)} answers, median {statistics.median(times) * 1e3:.1f} ms, "
          f"max {times[-1] * 1e3:.1f} ms")


if __name__ == "__main__":
    globals()[sys.argv[1]](*sys.argv[2:])
