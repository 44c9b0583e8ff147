"""A client of the browser panel's WebSocket (/api/v1/panel), as a browser speaks it, for the
end-to-end scripts and the benches. It logs in over HTTPS with the station's certificate as its
CA, opens the panel socket with the session's cookie and the door's own Origin, keeps the page's
picture from the frames it gets (PIL), acknowledges each frame once drawn, and sends layer choices
and input.

    panel_client.py pictures BASE CA USER PASSWORD PREFIX LAYER...
        The session's tabs ("tabs: 0 Main, 3 Heating"), then for each LAYER, one of the tabs, the
        whole picture of it as the session shows it, written to PREFIX-LAYER.png.
    panel_client.py steps BASE CA USER PASSWORD STEP...
        Sends the steps in order on one session; at the end prints the active layer of each view
        the station sent and its notices:
          layer:N                  asks for layer N
          click:X,Y[,DEVICE]       a press and release at page point X,Y (mouse, touch or pen)
          console:LINE             sends LINE to the console (127.0.0.1:23) and waits for its answer
          redrawn:X,Y,W,H          waits for a frame that draws that page rectangle anew (a still
                                   page sends nothing: a change there did it)
          show:N                   asks for layer N, one of the tabs, and waits until it is shown
                                   whole: the station took every message before

BASE is https://HOST:PORT. Each command ends with exit code 1 when the station ended the session.
"""
import asyncio
import http.client
import io
import json
import socket
import ssl
import struct
import sys
import urllib.parse

import websockets
from PIL import Image

COOKIE = "kelonet_session"
FORMATS = {1: "PNG", 2: "JPEG", 3: "WEBP"}
FRAME_HEAD = struct.Struct("<IH")
TILE_HEAD = struct.Struct("<HHHHBI")


class PanelEnded(Exception):
    """The station ended the session (an "end" message, or the socket closed)."""


def tls_context(ca):
    return ssl.create_default_context(cafile=ca)


def login(base, ca, user, password):
    """Logs in at the door; the session id its cookie carries."""
    url = urllib.parse.urlsplit(base)
    connection = http.client.HTTPSConnection(url.hostname, url.port, context=tls_context(ca), timeout=60)
    body = json.dumps({"user": user, "password": password})
    connection.request("POST", "/api/v1/login", body, {"Content-Type": "application/json"})
    answer = connection.getresponse()
    text = answer.read().decode()
    if answer.status != 200:
        raise RuntimeError(f"login of {user}: {answer.status} {text}")
    for name, value in answer.getheaders():
        if name.lower() == "set-cookie" and value.startswith(COOKIE + "="):
            return value.split(";", 1)[0].split("=", 1)[1]
    raise RuntimeError(f"login of {user}: no {COOKIE} cookie")


def decode_frame(data):
    """A binary frame: its sequence number and its tiles as (x, y, PIL image, format name, bytes)."""
    seq, count = FRAME_HEAD.unpack_from(data, 0)
    at = FRAME_HEAD.size
    tiles = []
    for _ in range(count):
        x, y, w, h, code, length = TILE_HEAD.unpack_from(data, at)
        at += TILE_HEAD.size
        payload = data[at:at + length]
        if len(payload) != length:
            raise ValueError(f"frame {seq}: a tile of {length} bytes cut at {len(payload)}")
        at += length
        image = Image.open(io.BytesIO(payload))
        if FORMATS.get(code) != image.format:
            raise ValueError(f"frame {seq}: a tile marked {code} holds {image.format}")
        if image.size != (w, h):
            raise ValueError(f"frame {seq}: a tile of {image.size} announced as {w}x{h}")
        tiles.append((x, y, image.convert("RGB"), image.format, length))
    if at != len(data):
        raise ValueError(f"frame {seq}: {len(data) - at} bytes after the last tile")
    return seq, tiles


class Panel:
    """One panel session. `picture` is the active layer's page as the frames drew it; `covered`
    tells whether every pixel of it was drawn since the last view."""

    def __init__(self, socket, ack=True):
        self.socket = socket
        self.ack = ack
        self.view = None
        self.views = []
        self.notices = []
        self.end = None
        self.picture = None
        self.frames = 0
        self.frame_bytes = 0
        self.tiles = []  # (x, y, width, height) of every tile drawn, in order
        self.formats = {}
        self._drawn = None

    @classmethod
    async def open(cls, base, ca, session, ack=True, **options):
        url = urllib.parse.urlsplit(base)
        socket = await websockets.connect(
            f"wss://{url.netloc}/api/v1/panel", ssl=tls_context(ca), origin=f"https://{url.netloc}",
            extra_headers={"Cookie": f"{COOKIE}={session}"}, max_size=None, close_timeout=1, **options)
        return cls(socket, ack)

    async def close(self):
        await self.socket.close()

    async def send(self, message):
        await self.socket.send(json.dumps(message))

    async def select(self, layer):
        await self.send({"type": "layer", "layer": layer})

    async def input(self, *events):
        await self.send({"type": "input", "events": list(events)})

    async def click(self, x, y, device="mouse", pointer=1):
        common = {"device": device, "pointer": pointer, "x": x, "y": y, "button": 0}
        await self.input(dict(common, kind="down", buttons=1), dict(common, kind="up", buttons=0))

    async def receive(self):
        """Takes one message from the station; returns its kind ("view", "notice", "frame", ...)."""
        try:
            message = await self.socket.recv()
        except websockets.ConnectionClosed as closed:
            raise PanelEnded(f"closed {closed.code} {closed.reason}".strip()) from None
        if isinstance(message, bytes):
            await self._frame(message)
            return "frame"
        text = json.loads(message)
        kind = text.get("type")
        if kind == "view":
            self.view = text
            self.views.append(text)
            self.picture = Image.new("RGB", (text["width"], text["height"]), (0, 0, 0))
            self._drawn = Image.new("1", (text["width"], text["height"]), 0)
        elif kind == "notice":
            self.notices.append(text["text"])
        elif kind == "end":
            self.end = text.get("reason", "")
            raise PanelEnded(f"end: {self.end}")
        return kind

    async def _frame(self, data):
        seq, tiles = decode_frame(data)
        if self.picture is None:
            raise ValueError(f"frame {seq} before any view")
        for x, y, image, name, length in tiles:
            self.picture.paste(image, (x, y))
            self._drawn.paste(1, (x, y, x + image.width, y + image.height))
            self.tiles.append((x, y, image.width, image.height))
            self.formats[name] = self.formats.get(name, 0) + 1
        self.frames += 1
        self.frame_bytes += len(data)
        if self.ack:
            await self.send({"type": "ack", "seq": seq})

    def covered(self):
        return self._drawn is not None and self._drawn.getextrema() == (1, 1)

    async def until(self, ready):
        """Reads messages until ready(self) holds."""
        while not ready(self):
            await self.receive()

    async def whole(self):
        """Reads until the picture of the active layer is complete."""
        await self.until(lambda panel: panel.view is not None and (panel.view["active"] < 0 or panel.covered()))


def overlaps(a, b):
    """Whether two rectangles (x, y, width, height) share a pixel."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def tabs_line(view):
    return "tabs: " + ", ".join(f"{tab['layer']} {tab['name']}" for tab in view["tabs"])


async def show_layer(panel, layer):
    """Makes `layer`, one of the session's tabs, the active one and reads its whole picture."""
    if panel.view["active"] != layer:
        views = len(panel.views)
        await panel.select(layer)
        await panel.until(lambda p: len(p.views) > views and p.view["active"] == layer)
    await panel.whole()


async def pictures(base, ca, user, password, prefix, *layers):
    panel = await Panel.open(base, ca, login(base, ca, user, password))
    try:
        await panel.until(lambda p: p.view is not None)
        print(tabs_line(panel.view), flush=True)
        for layer in map(int, layers):
            if not any(tab["layer"] == layer for tab in panel.view["tabs"]):
                print(f"layer {layer} is not a tab of {user}", flush=True)
                return 1
            await show_layer(panel, layer)
            panel.picture.save(f"{prefix}-{layer}.png")
        print(f"pictures of layers {' '.join(layers)}: {panel.frames} frames, {panel.frame_bytes} bytes, "
              + ", ".join(f"{count} {name}" for name, count in sorted(panel.formats.items())), flush=True)
    except PanelEnded as ended:
        print(f"ended: {ended}", flush=True)
        return 1
    finally:
        await panel.close()
    return 0


async def beside(reader, ready):
    """Waits until ready() holds while `reader` takes the station's messages; its failure ends it."""
    while not ready():
        await asyncio.wait([reader], timeout=0.05)
        if reader.done():
            reader.result()


async def steps(base, ca, user, password, *commands):
    panel = await Panel.open(base, ca, login(base, ca, user, password))
    # Frames keep coming while the steps run: they are drawn and acknowledged beside them.
    reader = asyncio.create_task(panel.until(lambda p: False))
    try:
        await beside(reader, lambda: panel.view is not None)
        print(tabs_line(panel.view), flush=True)
        for command in commands:
            name, _, argument = command.partition(":")
            if name == "layer":
                await panel.select(int(argument))
                print(f"asked for layer {argument}", flush=True)
            elif name == "click":
                x, y, *device = argument.split(",")
                await panel.click(float(x), float(y), *device)
                print(f"click at {x},{y} by {device[0] if device else 'mouse'}", flush=True)
            elif name == "console":
                with socket.create_connection(("127.0.0.1", 23)) as console:
                    console.sendall(argument.encode("latin-1") + b"\r\n")
                    while argument.split("=", 1)[0].encode("latin-1") not in console.recv(4096):
                        pass
                print(f"console: {argument}", flush=True)
            elif name == "redrawn":
                area = tuple(int(n) for n in argument.split(","))
                drawn = len(panel.tiles)
                await beside(reader, lambda: any(overlaps(tile, area) for tile in panel.tiles[drawn:]))
                print(f"redrawn: {argument}", flush=True)
            elif name == "show":
                views = len(panel.views)
                await panel.select(int(argument))
                await beside(reader, lambda: len(panel.views) > views and panel.view["active"] == int(argument)
                             and panel.covered())
                print(f"shown layer {argument}", flush=True)
            else:
                raise ValueError(f"no step {command}")
        print("active layers shown: " + " ".join(str(view["active"]) for view in panel.views), flush=True)
        for notice in panel.notices:
            print(f"notice: {notice}", flush=True)
    except PanelEnded as ended:
        print(f"ended: {ended}", flush=True)
        return 1
    finally:
        reader.cancel()
        await panel.close()
    return 0


if __name__ == "__main__":
    name, arguments = sys.argv[1], sys.argv[2:]
    sys.exit(asyncio.run(globals()[name](*arguments)))
