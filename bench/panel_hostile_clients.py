"""Hostile browsers of the panel and the probes beside them (bench/panel_hostile.sh).

    panel_hostile_clients.py watch PID WINDOW STOPFILE
        Until STOPFILE exists, every 100 ms: the station's resident memory, a console `get` round
        trip (127.0.0.1:23) and, with WINDOW (an X window id, or - for none), a _NET_WM_PING round
        trip to the station's main window, which its window thread answers. Prints one line.
    panel_hostile_clients.py quiet BASE CA USER PASSWORD SECONDS
        No client at all for SECONDS: the probes' figures on a station left alone.
    panel_hostile_clients.py inputs BASE CA USER PASSWORD LAYER RATE SECONDS
        One session sends RATE input messages a second for SECONDS, then asks for LAYER again and
        times the answer: how long the input behind it took to drain.
    panel_hostile_clients.py silent BASE CA USER PASSWORD LAYER SECONDS
        Three sessions on LAYER for SECONDS while the console changes the caption of the button
        PingLoopback (on LAYER) 10 times a second: one reads and
        never acknowledges, one never reads at all, one acknowledges (the control); every second
        the door's send queues (`ss`). Prints what each got.
    panel_hostile_clients.py crowd BASE CA USER PASSWORD COUNT
        COUNT panel sockets opened at once by one login, all held until every one is answered;
        prints how many were admitted and how the rest were refused.
"""
import asyncio
import collections
import ctypes
import json
import os
import socket
import ssl
import statistics
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import panel_client  # noqa: E402
from panel_client import Panel, PanelEnded, login  # noqa: E402

import websockets  # noqa: E402


# ---- probes ------------------------------------------------------------------------------------

def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Console:
    """A console connection that times `get` round trips of a value the window thread reads."""

    LINE = b"doc*grid=\r\n"

    def __init__(self):
        self.socket = socket.create_connection(("127.0.0.1", 23))
        self.socket.settimeout(30)

    def round_trip(self):
        start = time.perf_counter()
        self.socket.sendall(self.LINE)
        got = b""
        while b"doc*grid=" not in got or not got.split(b"doc*grid=")[-1].count(b"\n"):
            got += self.socket.recv(4096)
        return time.perf_counter() - start


class XEvent(ctypes.Union):
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


class ScreenPing:
    """_NET_WM_PING to the station's window: its toolkit answers on the window thread by sending the
    message back to the root window for the clients that select StructureNotify there, as this one."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY = 1 << 17

    def __init__(self, window):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")
        self.window = int(window, 0)
        self.root = x.XDefaultRootWindow(self.display)
        self.protocols = x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        self.ping = x.XInternAtom(self.display, b"_NET_WM_PING", 0)
        x.XSelectInput(self.display, self.root, self.STRUCTURE_NOTIFY)
        self.stamp = 0

    def round_trip(self):
        self.stamp += 1
        event = XEvent()
        event.client.type = self.CLIENT_MESSAGE
        event.client.window = self.window
        event.client.message_type = self.protocols
        event.client.format = 32
        event.client.data[0] = self.ping
        event.client.data[1] = self.stamp
        event.client.data[2] = self.window
        start = time.perf_counter()
        self.x.XSendEvent(self.display, self.window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)
        answer = XEvent()
        while True:
            self.x.XNextEvent(self.display, ctypes.byref(answer))
            if answer.type == self.CLIENT_MESSAGE and answer.client.data[0] == self.ping \
                    and answer.client.data[1] == self.stamp and answer.client.window == self.root:
                return time.perf_counter() - start


def spread(times):
    if not times:
        return "none"
    times = sorted(times)
    return (f"median {statistics.median(times) * 1e3:.1f} ms, p99 {times[int(len(times) * 0.99)] * 1e3:.1f} ms, "
            f"max {times[-1] * 1e3:.1f} ms ({len(times)})")


def watch(pid, window, stopfile):
    pid = int(pid)
    console = Console()
    screen = ScreenPing(window) if window != "-" else None
    start_rss = resident_kib(pid)
    start_cpu = cpu_seconds(pid)
    began = time.monotonic()
    peak = start_rss
    consoles, screens = [], []
    while not os.path.exists(stopfile):
        peak = max(peak, resident_kib(pid))
        consoles.append(console.round_trip())
        if screen:
            screens.append(screen.round_trip())
        time.sleep(0.1)
    cpu = (cpu_seconds(pid) - start_cpu) / (time.monotonic() - began)
    print(f"resident {start_rss // 1024} MiB at the start, peak {peak // 1024} MiB (+{(peak - start_rss) // 1024} MiB); "
          f"station's processor {cpu * 100:.0f} % of a core")
    print(f"console get: {spread(consoles)}")
    print(f"screen ping: {spread(screens)}")
    print(f"GOALS growth {(peak - start_rss) / 1024:.1f} console_max {max(consoles) * 1e3:.1f} "
          f"screen_max {max(screens) * 1e3 if screens else -1:.1f}")


# ---- hostile sessions ----------------------------------------------------------------------------

def quiet(base, ca, user, password, seconds):
    time.sleep(float(seconds))
    print(f"quiet: no client for {seconds} s")


async def inputs(base, ca, user, password, layer, rate, seconds):
    layer, rate, seconds = int(layer), float(rate), float(seconds)
    panel = await Panel.open(base, ca, login(base, ca, user, password))
    await panel.until(lambda p: p.view is not None)
    await panel_client.show_layer(panel, layer)
    width, height = panel.view["width"], panel.view["height"]
    reader = asyncio.create_task(panel.until(lambda p: False))
    sent = 0
    ended = None
    began = time.monotonic()
    try:
        # Moves sweep the page; every tenth message is a press and release on the page's ground.
        while time.monotonic() - began < seconds:
            due = int((time.monotonic() - began) * rate)
            batch = []
            while sent < due:
                x, y = (sent * 7) % width, (sent * 13) % height
                if sent % 10 == 9:
                    message = {"type": "input", "events": [
                        {"kind": "down", "device": "touch", "pointer": 2, "x": x, "y": y, "button": 0, "buttons": 1},
                        {"kind": "up", "device": "touch", "pointer": 2, "x": x, "y": y, "button": 0, "buttons": 0}]}
                else:
                    message = {"type": "input", "events": [
                        {"kind": "move", "device": "mouse", "pointer": 1, "x": x, "y": y, "buttons": 0}]}
                batch.append(json.dumps(message))
                sent += 1
            for text in batch:
                await panel.socket.send(text)
            if reader.done():
                reader.result()
            await asyncio.sleep(0.001)
        spent = time.monotonic() - began
        # The station takes a socket's messages in order: its answer to this choice comes after
        # every input before it was taken.
        other = next(tab["layer"] for tab in panel.view["tabs"] if tab["layer"] != layer)
        asked = time.monotonic()
        await panel.select(other)
        while not (panel.view["active"] == other):
            await asyncio.wait([reader], timeout=0.01)
            if reader.done():
                reader.result()
        drained = time.monotonic() - asked
        print(f"inputs: {sent} messages in {spent:.1f} s ({sent / spent:.0f}/s); a layer choice behind them "
              f"answered after {drained * 1e3:.0f} ms; {panel.frames} frames, {len(panel.notices)} notices; "
              "the session stayed open")
        print(f"GOALS rate {sent / spent:.0f} drained {drained * 1e3:.0f} open 1")
    except PanelEnded as end:
        ended = str(end)
        spent = time.monotonic() - began
        print(f"inputs: {sent} messages in {spent:.1f} s ({sent / spent:.0f}/s); the station ended the "
              f"session: {ended}")
        print(f"GOALS rate {sent / spent:.0f} drained -1 open 0")
    finally:
        reader.cancel()
        await panel.close()


def raw_panel_socket(base, ca, session):
    """A panel socket upgraded by hand, which then reads nothing at all."""
    url = urllib.parse.urlsplit(base)
    context = ssl.create_default_context(cafile=ca)
    s = context.wrap_socket(socket.create_connection((url.hostname, url.port)), server_hostname=url.hostname)
    s.sendall((f"GET /api/v1/panel HTTP/1.1\r\nHost: {url.netloc}\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
               "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               f"Origin: https://{url.netloc}\r\nCookie: {panel_client.COOKIE}={session}\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)
    if not head.startswith(b"HTTP/1.1 101 "):
        raise RuntimeError(f"no upgrade: {head[:60]!r}")
    return s, s.getsockname()[1]


def send_queues(port):
    """The door's send queue towards each connection to `port`: {client port: bytes}."""
    out = subprocess.run(["ss", "-Htn", "state", "established", f"( sport = :{port} )"],
                         capture_output=True, text=True).stdout
    queues = {}
    for line in out.splitlines():
        fields = line.split()
        queues[int(fields[3].rsplit(":", 1)[1])] = int(fields[1])
    return queues


async def silent(base, ca, user, password, layer, seconds):
    layer, seconds = int(layer), float(seconds)
    session = login(base, ca, user, password)
    door_port = urllib.parse.urlsplit(base).port
    # The control, acknowledging every frame, and the one that reads but never acknowledges.
    control = await Panel.open(base, ca, session)
    await control.until(lambda p: p.view is not None)
    await panel_client.show_layer(control, layer)
    unacked = await Panel.open(base, ca, session, ack=False)
    await unacked.until(lambda p: p.view is not None)
    if unacked.view["active"] != layer:
        await unacked.select(layer)
    mute, mute_port = raw_panel_socket(base, ca, session)
    unacked_port = unacked.socket.local_address[1]
    readers = [asyncio.create_task(p.until(lambda _: False)) for p in (control, unacked)]
    console = socket.create_connection(("127.0.0.1", 23))
    peaks = collections.Counter()
    began = time.monotonic()
    frames_at = {}
    step = 0
    ended = []
    while time.monotonic() - began < seconds:
        step += 1
        console.sendall(f"PingLoopback*caption=change {step}\r\n".encode())
        if step % 10 == 0:
            for port, queued in send_queues(door_port).items():
                name = {mute_port: "mute", unacked_port: "unacked"}.get(port, "other")
                peaks[name] = max(peaks[name], queued)
        if step == 20:
            frames_at["unacked"] = unacked.frames
        await asyncio.wait(readers, timeout=max(0.0, began + step * 0.1 - time.monotonic()))
        for reader in readers:
            if reader.done() and reader.exception():
                ended.append(str(reader.exception()))
                readers.remove(reader)
    spent = time.monotonic() - began
    for reader in readers:
        reader.cancel()
    print(f"silent: {step} changes of PingLoopback's caption in {spent:.1f} s")
    print(f"  acknowledging session: {control.frames} frames ({control.frames / spent:.1f}/s), "
          f"{control.frame_bytes} bytes")
    print(f"  reading, never acknowledging: {unacked.frames} frames in all, {unacked.frame_bytes} bytes "
          f"({frames_at.get('unacked', 0)} by the 2nd second); door's send queue to it at most {peaks['unacked']} bytes")
    print(f"  never reading: door's send queue to it at most {peaks['mute']} bytes")
    for text in ended:
        print(f"  ended: {text}")
    print(f"GOALS unacked_frames {unacked.frames} unacked_queue {peaks['unacked']} mute_queue {peaks['mute']} "
          f"control_rate {control.frames / spent:.1f}")
    mute.close()
    console.close()
    await control.close()
    await unacked.close()


async def one_of_crowd(base, ca, session, results, admitted, done):
    try:
        panel = await Panel.open(base, ca, session)
    except websockets.InvalidStatusCode as refused:
        results[f"refused with HTTP {refused.status_code}"] += 1
        return
    except (ConnectionResetError, ConnectionRefusedError, ssl.SSLError, EOFError,
            websockets.InvalidMessage, asyncio.IncompleteReadError) as error:
        results[f"refused at the connection ({type(error).__name__})"] += 1
        return
    except OSError as error:
        results[f"refused at the connection ({type(error).__name__} {error.errno})"] += 1
        return
    try:
        await panel.until(lambda p: p.view is not None)
        results["admitted (a view)"] += 1
        admitted.append(panel)
        await done.wait()
    except PanelEnded as ended:
        results[f"upgraded, then {ended}"] += 1
    finally:
        await panel.close()


async def crowd(base, ca, user, password, count):
    session = login(base, ca, user, password)
    results = collections.Counter()
    admitted, done = [], asyncio.Event()
    began = time.monotonic()
    tasks = [asyncio.create_task(one_of_crowd(base, ca, session, results, admitted, done)) for _ in range(int(count))]
    while sum(results.values()) < int(count):
        await asyncio.sleep(0.05)
    answered = time.monotonic() - began
    # Still held: a session of the crowd keeps working (its picture came whole).
    whole = 0
    for panel in admitted:
        await panel.whole()
        whole += 1
    done.set()
    await asyncio.gather(*tasks)
    print(f"crowd: {count} panel sockets from one address, all answered in {answered:.1f} s:")
    for outcome, number in sorted(results.items()):
        print(f"  {number:5d} {outcome}")
    print(f"  {whole} admitted sessions drew their whole picture while the others were refused")
    print(f"GOALS admitted {results['admitted (a view)']}")


if __name__ == "__main__":
    result = globals()[sys.argv[1]](*sys.argv[2:])
    if asyncio.iscoroutine(result):
        asyncio.run(result)
