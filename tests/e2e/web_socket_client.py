"""WebSocket clients of the web door (Python's websockets) for the end-to-end script.

    web_socket_client.py get HOST PORT CA SESSION            `get` of doc*grid; prints its value
    web_socket_client.py subscribe HOST PORT CA SESSION CONSOLE_PORT VALUE
        subscribes to doc*grid, sets it to VALUE through the console and waits for its push
    web_socket_client.py frame HOST PORT CA SESSION          a frame of 1 GiB announced: closed with 1009
"""
import asyncio
import json
import socket
import ssl
import sys

import websockets


def context(ca):
    return ssl.create_default_context(cafile=ca)


def connect(host, port, ca, session):
    return websockets.connect(f"wss://{host}:{port}/api/v1/socket", ssl=context(ca), close_timeout=1,
                                    extra_headers={"Authorization": "Bearer " + session})


async def call(socket, id, method, params):
    await socket.send(json.dumps({"jsonrpc": "2.0", "id": id, "method": method, "params": params}))
    while True:
        message = json.loads(await socket.recv())
        if message.get("id") == id:
            return message


async def get(host, port, ca, session):
    async with connect(host, port, ca, session) as socket:
        answer = await call(socket, 1, "get", {"object": "doc", "keyword": "grid"})
        print(f"get doc*grid over the WebSocket: {answer['result']['value']}", flush=True)


async def subscribe(host, port, ca, session, console_port, value):
    async with connect(host, port, ca, session) as socket:
        answer = await call(socket, 1, "subscribe", {"items": ["doc*grid"], "interval_ms": 20})
        subscription = answer["result"]["subscription"]
        console = socket_to_console(host, int(console_port))
        console.sendall(f"doc*grid={value}\r\n".encode())
        while True:
            message = json.loads(await socket.recv())
            params = message.get("params", {})
            if message.get("method") == "changed" and params.get("subscription") == subscription \
                    and params.get("value") == value:
                print(f"pushed: doc*grid={params['value']} after the console's set", flush=True)
                return


def socket_to_console(host, port):
    return socket.create_connection(("127.0.0.1", port))


def frame(host, port, ca, session):
    raw = socket.create_connection((host, int(port)))
    s = context(ca).wrap_socket(raw, server_hostname=host)
    s.sendall(("GET /api/v1/socket HTTP/1.1\r\nHost: station\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
               "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               f"Authorization: Bearer {session}\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)
    if not head.startswith(b"HTTP/1.1 101 "):
        print(f"no upgrade: {head[:40]!r}")
        return 1
    # A text frame of 1 GiB announced (masked, as a client's must be), then a little of it.
    s.sendall(bytes([0x81, 0x80 | 127]) + (1 << 30).to_bytes(8, "big") + b"\x11\x22\x33\x44" + b"x" * 4096)
    close = s.recv(4)
    code = int.from_bytes(close[2:4], "big") if len(close) == 4 and close[0] == 0x88 else None
    print(f"1 GiB frame announced: closed with {code}")
    return 0 if code == 1009 else 1


if __name__ == "__main__":
    name, args = sys.argv[1], sys.argv[2:]
    result = globals()[name](*args)
    sys.exit(asyncio.run(result) if asyncio.iscoroutine(result) else result)
