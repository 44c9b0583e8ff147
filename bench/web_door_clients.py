"""Clients of the web door's figures (bench/web_door.sh): WebSocket round trips and hostile clients.

    web_door_clients.py gets URL CA SESSION CLIENTS SECONDS   `get` round trips, CLIENTS processes
    web_door_clients.py flood HOST PORT FROM SECONDS RATE     TCP connections from FROM at RATE a second
    web_door_clients.py trickle HOST PORT CA CONNECTIONS SECONDS   heads sent a byte a second
    web_door_clients.py console PORT SECONDS                  the console's answer times, each 100 ms
    web_door_clients.py poll PORT SECONDS                     `doc*grid=` asked in a tight loop: answers
    web_door_clients.py work PORT SECONDS CLIENTS             CLIENTS console clients asking in tight loops
    web_door_clients.py sets PORT SECONDS OBJECTS             B0..B<OBJECTS-1>*interval set in turn, tight loop
    web_door_clients.py subscribers URL CA SESSION CLIENTS ITEMS SECONDS KEYWORDS OWN INTERVAL
        CLIENTS WebSockets, each subscribed to ITEMS items at INTERVAL ms: client i to the keyword
        KEYWORDS[i % n] (comma separated) of B0..B<ITEMS-1>, or with OWN=1 of the next ITEMS objects
        once every keyword is taken; counts the pushes after the current values
    web_door_clients.py latency URL CA SESSION PORT SAMPLES   console set of B0*interval to its push
    web_door_clients.py hostile URL CA SESSION                10,000 subscriptions in one call, two ways
"""
import asyncio
import json
import multiprocessing
import os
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
    with console_session(port) as s:
        while time.monotonic() < end:
            start = time.perf_counter()
            ask(s, b"doc*grid=\r\n")
            times.append(time.perf_counter() - start)
            time.sleep(0.1)
    times.sort()
    print(f"console: {len(times)} answers, median {statistics.median(times) * 1e3:.1f} ms, "
          f"max {times[-1] * 1e3:.1f} ms")


def ask(s, line):
    s.sendall(line)
    got = b""
    while b"\n" not in got:
        got += s.recv(4096)


def console_session(port):
    s = socket.create_connection(("127.0.0.1", int(port)))
    s.settimeout(30)
    s.recv(4096)  # the banner
    return s


def poll(port, seconds):
    answers = 0
    with console_session(port) as s:
        end = time.monotonic() + float(seconds)
        while time.monotonic() < end:
            ask(s, b"doc*grid=\r\n")
            answers += 1
    print(answers)


def work_worker(port, seconds):
    with console_session(port) as s:
        end = time.monotonic() + float(seconds)
        while time.monotonic() < end:
            ask(s, b"doc*grid=\r\n")


def work(port, seconds, clients):
    workers = [multiprocessing.Process(target=work_worker, args=(port, seconds)) for _ in range(int(clients))]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()


def sets(port, seconds, objects):
    done = 0
    with console_session(port) as s:
        end = time.monotonic() + float(seconds)
        while time.monotonic() < end:
            ask(s, f"B{done % int(objects)}*interval={250 + done // int(objects) % 50}\r\n".encode())
            done += 1
    print(done)


def connect_socket(url, ca, session, **options):
    return websockets.connect(url, ssl=ssl.create_default_context(cafile=ca), max_size=2 ** 20,
                              extra_headers={"Authorization": "Bearer " + session}, **options)


async def call(ws, id, method, params):
    await ws.send(json.dumps({"jsonrpc": "2.0", "id": id, "method": method, "params": params}))
    while True:
        message = json.loads(await ws.recv())
        if isinstance(message, dict) and message.get("id") == id:
            return message


def subscriber(url, ca, session, first, items, keyword, interval, seconds, ready, go, counts):
    async def run():
        async with connect_socket(url, ca, session) as ws:
            names = [f"B{first + i}*{keyword}" for i in range(int(items))]
            answer = await call(ws, 1, "subscribe", {"items": names, "interval_ms": int(interval)})
            unknown = answer["result"].get("unknown", [])
            current = 0
            while current < len(names) - len(unknown):  # the current values, pushed at once
                message = json.loads(await ws.recv())
                current += message.get("method") == "changed"
            ready.release()
            go.wait()
            pushes = 0
            end = time.monotonic() + float(seconds)
            while time.monotonic() < end:
                try:
                    message = json.loads(await asyncio.wait_for(ws.recv(), max(0.01, end - time.monotonic())))
                except asyncio.TimeoutError:
                    break
                pushes += message.get("method") == "changed"
            counts.put((pushes, len(unknown)))
    asyncio.run(run())


def subscribers(url, ca, session, clients, items, seconds, keywords, own, interval):
    """Prints "ready" once every client has its current values, waits for a line on stdin, then
    counts pushes for SECONDS and prints their sum."""
    keywords = keywords.split(",")
    ready, go, counts = multiprocessing.Semaphore(0), multiprocessing.Event(), multiprocessing.Queue()
    first = [i // len(keywords) * int(items) if own == "1" else 0 for i in range(int(clients))]
    workers = [multiprocessing.Process(target=subscriber, args=(url, ca, session, first[i], items,
                                                                keywords[i % len(keywords)], interval, seconds, ready,
                                                                go, counts))
               for i in range(int(clients))]
    for worker in workers:
        worker.start()
    for _ in workers:
        ready.acquire()
    print("ready", flush=True)
    sys.stdin.readline()
    go.set()
    pushes = unknown = 0
    for _ in workers:
        p, u = counts.get()
        pushes += p
        unknown += u
    for worker in workers:
        worker.join()
    print(pushes, unknown, flush=True)


def latency(url, ca, session, port, samples):
    async def run():
        async with connect_socket(url, ca, session) as ws:
            answer = await call(ws, 1, "subscribe", {"items": ["B0*interval"], "interval_ms": 20})
            subscription = answer["result"]["subscription"]
            await ws.recv()  # the current value
            console = console_session(port)
            times = []
            for n in range(int(samples)):
                value = str(1000 + n)
                start = time.perf_counter()
                console.sendall(f"B0*interval={value}\r\n".encode())
                while True:
                    params = json.loads(await ws.recv()).get("params", {})
                    if params.get("subscription") == subscription and params.get("value") == value:
                        break
                times.append(time.perf_counter() - start)
                while b"\n" not in console.recv(4096):  # the console's own answer
                    pass
                await asyncio.sleep(0.05)  # past the interval: each change is the first after a quiet one
            return times
    times = sorted(asyncio.run(run()))
    print(f"console set to its push: {len(times)} changes, median {statistics.median(times) * 1e3:.1f} ms, "
          f"p99 {times[int(len(times) * 0.99)] * 1e3:.1f} ms, max {times[-1] * 1e3:.1f} ms")


def hostile(url, ca, session):
    items = [f"B{i % 400}*interval" for i in range(10000)]
    calls = {
        "one subscribe of 10,000 items": {"jsonrpc": "2.0", "id": 1, "method": "subscribe",
                                          "params": {"items": items, "interval_ms": 20}},
        "a batch of 10,000 subscribe calls": [{"jsonrpc": "2.0", "id": i, "method": "subscribe",
                                               "params": {"items": [items[i]]}} for i in range(10000)],
    }

    async def one(name, message):
        async with connect_socket(url, ca, session) as ws:
            start = time.perf_counter()
            await ws.send(json.dumps(message))
            try:
                answer = json.loads(await ws.recv())
                shown = answer if isinstance(answer, dict) else f"an array of {len(answer)} answers"
            except websockets.ConnectionClosed as closed:
                shown = f"closed {closed.code} {closed.reason}"
            took = (time.perf_counter() - start) * 1e3
            print(f"{name} ({len(json.dumps(message))} bytes): {json.dumps(shown)[:110]} ({took:.0f} ms)", flush=True)

    async def run():
        for name, message in calls.items():
            await one(name, message)
    asyncio.run(run())


if __name__ == "__main__":
    globals()[sys.argv[1]](*sys.argv[2:])
