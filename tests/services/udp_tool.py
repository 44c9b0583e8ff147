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


def send(datagram, local):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    s.sendto(datagram, (GROUP, SERVICE_PORT))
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
    args = parser.parse_args()
    handlers = {"discover": discover, "set-address": set_address, "reboot": reboot, "listen": listen}
    return handlers[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
