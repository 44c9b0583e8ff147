#!/usr/bin/env python3
"""The management tool's side of the UDP discovery, IP-configuration and reboot service, for the
namespace test: sends requests to the multicast group and checks discovery replies."""
import argparse
import select
import socket
import struct
import sys
import time

GROUP = "224.0.1.100"
SERVICE_PORT = 2223
REPLY_PORT = 2224


def multicast_socket(local_ip, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("", port))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                 socket.inet_aton(GROUP) + socket.inet_aton(local_ip))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local_ip))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    return s


def receive(s, seconds):
    ready, _, _ = select.select([s], [], [], seconds)
    return s.recv(2048) if ready else None


def mac_bytes(text):
    return bytes(int(part, 16) for part in text.split(":"))


def account_request(command, mac, user, password):
    return (struct.pack("!HH", command, 0) + mac_bytes(mac) +
            user.encode().ljust(16, b"\0")[:16] + password.encode().ljust(16, b"\0")[:16])


def discover(args):
    """Waits for the reply to the tag; with --timeout only that long."""
    s = multicast_socket(args.local, REPLY_PORT)
    s.sendto(struct.pack("!HH", 1, args.tag), (GROUP, SERVICE_PORT))
    deadline = None if args.timeout is None else time.monotonic() + args.timeout
    while deadline is None or time.monotonic() < deadline:
        reply = receive(s, None if deadline is None else max(0.0, deadline - time.monotonic()))
        if reply is None:
            break
        if len(reply) < 4 or struct.unpack("!HH", reply[:4]) != (4, args.tag):
            continue
        return check_reply(reply, args)
    print("no reply")
    return 1


def check_reply(reply, args):
    problems = []
    if len(reply) != 140:
        problems.append("length %d" % len(reply))
    fields = {
        "mac": ":".join("%02x" % b for b in reply[4:10]),
        "dhcp": struct.unpack("<I", reply[10:14])[0],
        "ip": socket.inet_ntoa(reply[14:18]),
        "mask": socket.inet_ntoa(reply[18:22]),
        "gateway": socket.inet_ntoa(reply[22:26]),
        "again": reply[26:38] == reply[14:26],
        "marker": struct.unpack("!H", reply[38:40])[0],
        "version": reply[90:140].split(b"\0")[0].decode(),
    }
    expected = {"mac": args.mac, "dhcp": 0, "ip": args.ip, "mask": args.mask, "gateway": args.gateway,
                "again": True, "marker": 3, "version": args.version}
    for key, value in expected.items():
        if value is not None and fields[key] != value:
            problems.append("%s is %r, expected %r" % (key, fields[key], value))
    print("reply: %r" % fields)
    for problem in problems:
        print("  " + problem)
    return 1 if problems else 0


def send(datagram, local, port=SERVICE_PORT):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    s.sendto(datagram, (GROUP, port))
    return 0


def set_address(args):
    datagram = (account_request(2, args.mac, args.user, args.password) +
                struct.pack("<I", 1 if args.dhcp else 0) + socket.inet_aton(args.ip) +
                socket.inet_aton(args.mask) + socket.inet_aton(args.gateway))
    return send(datagram, args.local)


def reboot(args):
    return send(account_request(3, args.mac, args.user, args.password), args.local)


def listen(args):
    """Exit 0 when nothing arrives on the reply port within the time."""
    s = multicast_socket(args.local, REPLY_PORT)
    if args.ready:
        open(args.ready, "w").close()
    reply = receive(s, args.seconds)
    if reply is not None:
        print("received %d bytes" % len(reply))
        return 1
    return 0


def hear(args):
    """Prints what reaches the reply port, on the group or to this host, until the datagram --until
    comes; exit 1 when a discovery reply came before it."""
    s = multicast_socket(args.local, REPLY_PORT)
    if args.ready:
        open(args.ready, "w").close()
    replies = 0
    while True:
        data, source = s.recvfrom(2048)
        if data == args.until.encode():
            print("%s from %s" % (args.until, source[0]))
            return 1 if replies else 0
        reply = len(data) >= 2 and struct.unpack("!H", data[:2])[0] == 4
        replies += reply
        print("%s from %s:%d, %d bytes" % ("discovery reply" if reply else "datagram", source[0], source[1],
                                          len(data)))


def capture(args):
    """Prints the UDP datagrams of the service's two ports that reach --interface, promiscuous as a
    capture is, until one carries --until; exit 1 when a discovery reply was among them."""
    eth_p_all, sol_packet, packet_add_membership, packet_mr_promisc = 3, 263, 1, 1
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(eth_p_all))
    s.bind((args.interface, 0))
    s.setsockopt(sol_packet, packet_add_membership,
                 struct.pack("iHH8s", socket.if_nametoindex(args.interface), packet_mr_promisc, 0, b""))
    if args.ready:
        open(args.ready, "w").close()
    replies = 0
    while True:
        frame = s.recv(65535)
        if len(frame) < 42 or frame[12:14] != b"\x08\x00" or frame[23] != 17:
            continue
        ip = frame[14:]
        header = (ip[0] & 15) * 4
        source, destination = socket.inet_ntoa(ip[12:16]), socket.inet_ntoa(ip[16:20])
        source_port, destination_port, length = struct.unpack("!HHH", ip[header:header + 6])
        if not {source_port, destination_port} & {SERVICE_PORT, REPLY_PORT}:
            continue
        payload = ip[header + 8:header + length]
        command = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else None
        what = {1: "discovery request", 4: "discovery reply"}.get(command, payload[:40].decode(errors="replace"))
        print("%s.%d > %s.%d: UDP, length %d (%s)" % (source, source_port, destination, destination_port,
                                                       len(payload), what), flush=True)
        if payload == args.until.encode():
            return 1 if replies else 0
        replies += source_port == SERVICE_PORT and command == 4


def mark(args):
    """Sends the text --text to the group's reply port."""
    return send(args.text.encode(), args.local, REPLY_PORT)


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    d = sub.add_parser("discover")
    d.add_argument("--local", required=True)
    d.add_argument("--tag", type=lambda t: int(t, 0), default=0x1234)
    d.add_argument("--timeout", type=float)
    for name in ("mac", "ip", "mask", "gateway", "version"):
        d.add_argument("--" + name)
    s = sub.add_parser("set-address")
    r = sub.add_parser("reboot")
    for p in (s, r):
        p.add_argument("--local", required=True)
        p.add_argument("--mac", required=True)
        p.add_argument("--user", required=True)
        p.add_argument("--password", required=True)
    s.add_argument("--dhcp", action="store_true")
    s.add_argument("--ip", default="0.0.0.0")
    s.add_argument("--mask", default="0.0.0.0")
    s.add_argument("--gateway", default="0.0.0.0")
    l = sub.add_parser("listen")
    l.add_argument("--local", required=True)
    l.add_argument("--seconds", type=float, default=2.0)
    l.add_argument("--ready")
    h = sub.add_parser("hear")
    h.add_argument("--local", required=True)
    h.add_argument("--until", required=True)
    h.add_argument("--ready")
    c = sub.add_parser("capture")
    c.add_argument("--interface", required=True)
    c.add_argument("--until", required=True)
    c.add_argument("--ready")
    m = sub.add_parser("mark")
    m.add_argument("--local", required=True)
    m.add_argument("--text", required=True)
    args = parser.parse_args()
    handlers = {"discover": discover, "set-address": set_address, "reboot": reboot, "listen": listen, "hear": hear,
                "capture": capture, "mark": mark}
    return handlers[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
