#!/usr/bin/env python3
"""Plays the gateway of a heating controller on this machine only, for the demo.

Every few seconds it sends the controller's 48 data points (outside temperature, burner run
time, switch points, hot water, circulation) with slowly changing sample values as one 384-byte
datagram to the group 224.0.0.100, port 1501, on the loopback interface. Changes that a heating
controller control sends back are taken into its values and printed, and answered at once with
the values as they now are; so is a poll (an empty datagram). Beside it, the house's solar (port
1500), photovoltaic (1503) and meter (1504) gateways send their records every two seconds at most. Kelonet's settings need
MulticastInterface=127.0.0.1 so that the controls listen on the loopback interface too.

    scripts/demo-gateway.py [--interface 127.0.0.1] [--period 5]
"""
import argparse
import math
import select
import socket
import struct
import threading
import time

GROUP = "224.0.0.100"
PORT = 1501
POINTS = 48
# Widths of the points 1..48 and the points that share one block (42 hot water, 46 circulation).
WIDTHS = [1, 1, 1, 4, 4, 4, 4, 4, 1, 6] + [6] * 14 + [1, 6] + [6] * 14 + [1, 6, 1, 1, 6, 6, 1, 4]
SHARED = {46: 42}


def day_time(day, state, hour, minute):
    return bytes([day | state, (hour * 60 + minute) // 10])


class Controller:
    def __init__(self):
        self.values = {n: bytearray(6) for n in range(1, POINTS + 1)}
        self.counter = 296665  # burner minutes
        self.values[5][:4] = struct.pack("<i", self.counter - 90000)   # this year's reading
        self.values[6][:4] = struct.pack("<i", self.counter - 6000)    # this month's
        self.values[7][:4] = struct.pack("<i", self.counter - 240)     # today's
        self.values[8][:4] = struct.pack("<i", self.counter - 1500)    # this week's
        self.values[10][1] = 18                                        # summer switch-over
        self.values[11][:6] = day_time(0x00, 1, 6, 0) + day_time(0x00, 0, 22, 0) + bytes([0xC2, 0])
        self.values[27][:6] = day_time(0x80, 1, 5, 30) + day_time(0x80, 0, 21, 30) + bytes([0xC2, 0])
        for n in range(12, 25):
            self.values[n][:6] = bytes([0xC2, 0]) * 3
        for n in range(28, 41):
            self.values[n][:6] = bytes([0xC2, 0]) * 3
        self.values[41][0] = 1
        self.values[42][3] = 1     # hot water on
        self.values[42][5] = 2     # circulation 2 x 3 min/h
        self.values[44][0] = 40
        self.values[45][3] = 55
        self.values[48][:4] = struct.pack("<i", 5 * 60)

    def block(self, n):
        return self.values[SHARED.get(n, n)]

    def advance(self, step):
        outside = round(4 + 6 * math.sin(step / 15))
        self.values[1][0] = outside & 0xFF
        self.values[2][0] = (outside - 1) & 0xFF
        burning = (step // 5) % 2
        self.values[3][0] = burning
        if burning:
            self.counter += 1
        self.values[4][:4] = struct.pack("<i", self.counter)
        self.values[9][0] = 2
        self.values[43][0] = 48 + step % 8
        self.values[47][0] = burning | ((step // 3) % 2) << 1

    def datagram(self):
        out = bytearray()
        for n in range(1, POINTS + 1):
            out += bytes([n, 0]) + bytes(self.block(n))
        return bytes(out)

    def take(self, datagram):
        for at in range(0, len(datagram) - 7, 8):
            n = datagram[at]
            if not 1 <= n <= POINTS:
                continue
            width = WIDTHS[n - 1]
            self.block(n)[:width] = datagram[at + 2:at + 2 + width]
            print(f"point {n} set to {datagram[at + 2:at + 8].hex(' ')}", flush=True)


# ---- the house's solar, photovoltaic and meter gateways ----------------------------------------
# Each sends its device's record to the group on its own port every period, and at once when a
# display polls (an empty datagram from the display's port).
SOLAR_PORT, PV_PORT, METER_PORT = 1500, 1503, 1504


def solar_record(step):
    """Five numbered records: run time (min), collector and storage temperature, pump, day total (s)."""
    pump = 1 if (step // 4) % 3 else 0
    values = {1: 75 + step, 2: round(45 + 20 * math.sin(step / 10)), 3: pump,
              4: round(38 + 5 * math.sin(step / 25)), 5: 3725 + 5 * step}
    return b"".join(struct.pack("<BBi", n, 0, values[n]) for n in (5, 4, 3, 2, 1))


def pv_record(step):
    """The inverter's 80-byte record: two strings, the grid, the energy total, run and status."""
    record = bytearray(80)
    sun = max(0.0, math.sin(step / 20))
    struct.pack_into("<ifif", record, 0, 310 + step % 7, 4.0 * sun, 305 + step % 5, 3.25 * sun)
    struct.pack_into("<ifi", record, 28, 230 + step % 3, 8.0 * sun, round(1840 * sun))
    struct.pack_into("<f", record, 52, 1234.56 + step * 0.05)
    record[76] = 1 if sun > 0 else 0
    record[77] = 1
    return bytes(record)


def meter_record(step):
    """The meter's 64-byte record: online, the consumption total in kWh."""
    record = bytearray(64)
    record[0] = 1
    struct.pack_into("<f", record, 48, 12345.67 + step * 0.1)
    return bytes(record)


def play_records(interface, records, period):
    """Sends each port's record (records: port -> function of the step) every period, and at once
    when a display polls its port."""
    sender = open_sender(interface)
    listeners = {open_listener(interface, port): port for port in records}
    step = 0
    next_send = time.monotonic()
    while True:
        ready, _, _ = select.select(list(listeners), [], [], max(0.0, next_send - time.monotonic()))
        for listener in ready:
            port = listeners[listener]
            datagram, (host, source) = listener.recvfrom(1024)
            if source == port and not datagram:
                print(f"poll on port {port}", flush=True)
                sender.sendto(records[port](step), (GROUP, port))
        if not ready:
            step += 1
            for port, record in records.items():
                sender.sendto(record(step), (GROUP, port))
            next_send += period


def play_house(interface, period):
    play_records(interface, {SOLAR_PORT: solar_record, PV_PORT: pv_record, METER_PORT: meter_record}, period)


def open_sender(interface):
    """A socket that sends to the group on the interface."""
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(interface))
    return sender


def open_listener(interface, port):
    """A socket that takes the group's datagrams to the port on the interface."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("", port))
    listener.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        socket.inet_aton(GROUP) + socket.inet_aton(interface))
    return listener


def open_channel(interface, port):
    """A socket that sends to the group on the interface, and one that takes the group's port."""
    return open_sender(interface), open_listener(interface, port)


# ---- the weather station's gateway -----------------------------------------------------------
# Sends the weather station's record (460 bytes) to port 1502 every two seconds, with the wind
# turning round the compass, and answers a poll (an empty datagram) at once.
WEATHER_PORT = 1502
WEATHER_FORECASTS = [12, 6, 2, 3, 12, 6]


def weather_record(step):
    record = bytearray(460)
    direction = (step * 37) % 360
    speed = 2.5 + 2 * math.sin(step / 7)
    struct.pack_into("<IIffi", record, 0, 0x01, direction, speed, speed * 0.8, round(8 - speed))
    struct.pack_into("<Ii", record, 32, 0x01, step % 4)
    for base, temperature, humidity in ((132, 12.5, 70), (168, 18.0, 52), (204, 6.5 + 3 * math.sin(step / 11), 81)):
        struct.pack_into("<Ifii", record, base, 0x01, round(temperature, 1), humidity, round(temperature) - 3)
    struct.pack_into("<Iiiif", record, 412, 0x01, 45, 9, 1008 + step % 10, 1012.5)
    struct.pack_into("<f", record, 432, round(21.5 + math.sin(step / 13), 1))
    record[436] = WEATHER_FORECASTS[(step // 10) % len(WEATHER_FORECASTS)]
    return bytes(record)


def start_weather_station(interface):
    print(f"weather gateway on {interface}, group {GROUP} port {WEATHER_PORT}", flush=True)
    threading.Thread(target=play_records, args=(interface, {WEATHER_PORT: weather_record}, 2.0), daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--interface", default="127.0.0.1", help="local address of the channel's interface")
    parser.add_argument("--period", type=float, default=5.0, help="seconds between datagrams")
    args = parser.parse_args()
    sender, listener = open_channel(args.interface, PORT)

    threading.Thread(target=play_house, args=(args.interface, min(args.period, 2.0)), daemon=True).start()
    start_weather_station(args.interface)
    controller = Controller()
    step = 0
    print(f"heating gateway on {args.interface}, group {GROUP} port {PORT}", flush=True)
    next_send = time.monotonic()
    try:
        while True:
            wait = max(0.0, next_send - time.monotonic())
            ready, _, _ = select.select([listener], [], [], wait)
            if ready:
                datagram, (host, port) = listener.recvfrom(1024)
                if port == PORT:  # from a control; our own datagrams come from another port
                    if not datagram:
                        print("poll", flush=True)
                    controller.take(datagram)
                    sender.sendto(controller.datagram(), (GROUP, PORT))
                continue
            controller.advance(step)
            step += 1
            sender.sendto(controller.datagram(), (GROUP, PORT))
            next_send += args.period
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
