#!/usr/bin/env python3
"""Console client for the telnet tests.

Usage: telnet_conversation.py --port N --script FILE

FILE holds a JSON list of clients; each client is a list of steps run in order on its own
connection, all clients at once (one thread each). The connection is opened by the first step
that needs it. Texts are bytes written as JSON strings (\\u0000-\\u00ff, latin-1).

Steps (keys may combine; they run in the order listed here):
  await:   [name, count]  wait until `count` clients arrived at `name`
  send:    text           send the bytes
  send_repeat: [text, n]  send text n times in one go
  send_random: [n, seed]  send n pseudo-random bytes
  expect:  text           read exactly that many bytes and compare
  shutdown_write: true    half-close the connection
  close:   true           close at once, without reading what is pending
  expect_close: true      read until the server closes; nothing may arrive before
  drain_until_close: true read until the server closes, whatever arrives
  arrive:  name           count this client as arrived at `name`
  say:     text           print the text on its own line to stdout (a marker for the test)
  sleep:   seconds

Prints one JSON line per client ({"client", "ok", "error"}) and exits 0 when every client
passed.
"""

import argparse
import json
import random
import socket
import sys
import threading

# Reads, connections and meetings wait without a time limit: a busy machine may be slow, and a
# conversation that never ends is caught by the time-out of the test that runs it.
TIMEOUT = None


class Meeting:
    """Named counters clients arrive at and wait for."""

    def __init__(self):
        self._condition = threading.Condition()
        self._counts = {}

    def arrive(self, name):
        with self._condition:
            self._counts[name] = self._counts.get(name, 0) + 1
            self._condition.notify_all()

    def wait(self, name, count):
        with self._condition:
            if not self._condition.wait_for(lambda: self._counts.get(name, 0) >= count, TIMEOUT):
                raise AssertionError("nobody arrived at %s (%d of %d)" % (name, self._counts.get(name, 0), count))


class StepFailed(Exception):
    pass


class Client:
    def __init__(self, port, meeting, output_lock):
        self.port = port
        self.meeting = meeting
        self.output_lock = output_lock
        self.sock = None

    def connection(self):
        if self.sock is None:
            self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=TIMEOUT)
        return self.sock

    def read_exact(self, count):
        data = b""
        while len(data) < count:
            chunk = self.connection().recv(count - len(data))
            if not chunk:
                break
            data += chunk
        return data

    def read_until_close(self, allow_data):
        data = b""
        while True:
            try:
                chunk = self.connection().recv(65536)
            except ConnectionResetError:
                chunk = b""
            if not chunk:
                break
            data += chunk
            if not allow_data:
                raise StepFailed("expected the close, got %r" % data[:200])

    def run(self, steps):
        for number, step in enumerate(steps):
            try:
                self.run_step(step)
            except (StepFailed, AssertionError, OSError) as error:
                raise StepFailed("step %d %s: %s" % (number, json.dumps(step)[:200], error))

    def run_step(self, step):
        if "await" in step:
            name, count = step["await"]
            self.meeting.wait(name, count)
        if "send" in step:
            self.connection().sendall(step["send"].encode("latin-1"))
        if "send_repeat" in step:
            text, count = step["send_repeat"]
            self.connection().sendall(text.encode("latin-1") * count)
        if "send_random" in step:
            count, seed = step["send_random"]
            generator = random.Random(seed)
            self.connection().sendall(bytes(generator.randrange(256) for _ in range(count)))
        if "expect" in step:
            wanted = step["expect"].encode("latin-1")
            got = self.read_exact(len(wanted))
            if got != wanted:
                raise StepFailed("expected %r, got %r" % (wanted, got))
        if step.get("shutdown_write"):
            self.connection().shutdown(socket.SHUT_WR)
        if step.get("close"):
            self.connection().close()
            self.sock = None
        if step.get("expect_close"):
            self.read_until_close(allow_data=False)
        if step.get("drain_until_close"):
            self.read_until_close(allow_data=True)
        if "arrive" in step:
            self.meeting.arrive(step["arrive"])
        if "say" in step:
            with self.output_lock:
                print(step["say"], flush=True)
        if "sleep" in step:
            threading.Event().wait(step["sleep"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--script", required=True)
    arguments = parser.parse_args()
    with open(arguments.script, encoding="utf-8") as source:
        clients = json.load(source)

    meeting = Meeting()
    output_lock = threading.Lock()
    results = [None] * len(clients)

    def run_client(index):
        client = Client(arguments.port, meeting, output_lock)
        try:
            client.run(clients[index])
            results[index] = {"client": index, "ok": True, "error": ""}
        except Exception as error:  # every failure is reported, none ends the other clients
            results[index] = {"client": index, "ok": False, "error": str(error)}
        finally:
            if client.sock is not None:
                client.sock.close()

    threads = [threading.Thread(target=run_client, args=(i,)) for i in range(len(clients))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    with output_lock:
        for result in results:
            print(json.dumps(result), flush=True)
    return 0 if all(result["ok"] for result in results) else 1


if __name__ == "__main__":
    sys.exit(main())
