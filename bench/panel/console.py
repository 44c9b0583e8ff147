"""The console side of the panel figures (bench/panel_cost.sh, bench/panel_latency.sh): each
command talks to the station's telnet console on PORT of the loopback and reads every answer.

    console.py meter PORT RATE             the meter's caption set RATE times a second until killed
    console.py changes PORT COUNT OUT      the meter's caption set COUNT times, 350 to 500 ms apart (more
                                           than the longest delay that counts, so each change the browser
                                           shows is the one sent last); OUT gets the wall-clock time in
                                           ms taken just before each is sent, a line each, and OUT.done
                                           is made at the end
    console.py gets PORT CLIENTS OUT       CLIENTS sessions each asking a get in a loop until killed; on
                                           SIGTERM OUT gets the answers' count and times
"""
import multiprocessing
import random
import signal
import socket
import statistics
import sys
import time


class Console:
    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", int(port)))
        self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.pending = b""
        self.socket.settimeout(2)
        try:
            self.socket.recv(4096)  # the banner
        except socket.timeout:
            pass
        self.socket.settimeout(None)

    def ask(self, line):
        self.socket.sendall(line.encode("latin-1") + b"\r\n")
        while b"\n" not in self.pending:
            more = self.socket.recv(4096)
            if not more:
                raise ConnectionError("the console closed the session")
            self.pending += more
        answer, self.pending = self.pending.split(b"\n", 1)
        return answer.decode("latin-1").strip()


def caption(number):
    """The meter's text for tick NUMBER; the console's line takes no blanks."""
    return f"Meter*caption=Level:{number % 1000 / 10:.1f}dB"


def meter(port, rate):
    console = Console(port)
    pause = 1.0 / float(rate)
    next_at = time.monotonic()
    tick = 0
    while True:
        tick += 1
        console.ask(caption(tick))
        next_at += pause
        delay = next_at - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        else:
            next_at = time.monotonic()


def changes(port, count, out):
    console = Console(port)
    with open(out, "w") as times:
        for number in range(1, int(count) + 1):
            time.sleep(random.uniform(0.35, 0.5))
            times.write(f"{time.time() * 1000:.3f}\n")
            times.flush()
            console.ask(caption(number))
    open(out + ".done", "w").close()


def asker(port, queue, stop):
    console = Console(port)
    times = []
    while not stop.is_set():
        start = time.perf_counter()
        console.ask("doc*grid=")
        times.append(time.perf_counter() - start)
    queue.put(times)


def gets(port, clients, out):
    stop = multiprocessing.Event()
    queue = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=asker, args=(port, queue, stop)) for _ in range(int(clients))]
    began = time.monotonic()
    for worker in workers:
        worker.start()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    while not stop.is_set():
        time.sleep(0.1)
    times = sorted(t for _ in workers for t in queue.get())
    seconds = time.monotonic() - began
    for worker in workers:
        worker.join()
    with open(out, "w") as report:
        report.write(f"{clients} console clients: {len(times) / seconds:.0f} gets/s, median "
                     f"{statistics.median(times) * 1e3:.2f} ms, p99 {times[int(len(times) * 0.99)] * 1e3:.2f} ms\n")


if __name__ == "__main__":
    globals()[sys.argv[1]](*sys.argv[2:])
