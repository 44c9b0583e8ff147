"""Reads a dump of the X screen as `xwd -root` writes it (a Z-pixmap of true colour) and prints,
for each rectangle X,Y,WxH given, a digest of its pixels, so that two dumps can be compared region
by region; with --at X,Y it prints the colour RRGGBB at a point instead; with --png OUT it also
writes the dump as a PNG file for a look.

With --grab, FILE is written: the screen is dumped again and again until every --until X,Y=RRGGBB
point shows its colour and every --until-not X,Y,WxH=DIGEST region differs from its digest. There
is no time limit: on a busy machine the program may take long to show a state, and a state that
never comes is reported by the time-out of the test that runs this.

usage: xwd_region.py [--grab] FILE [--until X,Y=RRGGBB] [--until-not X,Y,WxH=DIGEST]
                     [X,Y,WxH ...] [--at X,Y ...] [--png OUT]
"""
import hashlib
import struct
import subprocess
import sys
import time
import zlib

class Dump:
    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, version, pixmap_format = fields[0], fields[1], fields[2]
        if version != 7 or pixmap_format != 2:
            raise ValueError("not a Z-pixmap dump of version 7")
        self.width, self.height = fields[4], fields[5]
        self.msb_first = fields[7] == 1
        self.bytes_per_pixel = fields[11] // 8
        self.bytes_per_line = fields[12]
        self.masks = fields[14:17]
        colours = fields[19]
        self.data = data
        self.start = header_size + colours * 12
        if self.bytes_per_pixel not in (3, 4):
            raise ValueError("only 24 or 32 bits per pixel")

    def rgb(self, x, y):
        at = self.start + y * self.bytes_per_line + x * self.bytes_per_pixel
        raw = self.data[at:at + self.bytes_per_pixel]
        value = int.from_bytes(raw, "big" if self.msb_first else "little")
        parts = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            parts.append((value & mask) >> shift)
        return bytes(parts)

    def region(self, x, y, w, h):
        if x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            raise ValueError("region %d,%d,%dx%d outside the screen" % (x, y, w, h))
        return b"".join(self.rgb(i, j) for j in range(y, y + h) for i in range(x, x + w))

    def save_png(self, path):
        rows = b"".join(b"\0" + self.region(0, y, self.width, 1) for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                      + chunk(b"IEND", b""))


def digest(dump, place):
    place, size = place.rsplit(",", 1)
    x, y = (int(v) for v in place.split(","))
    w, h = (int(v) for v in size.split("x"))
    return hashlib.sha1(dump.region(x, y, w, h)).hexdigest()


def point(text):
    x, y = (int(v) for v in text.split(","))
    return x, y


def grab(path, wanted, changed):
    """Dumps the screen into `path` until the wanted colours show and the regions changed."""
    while True:
        data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
        dump = Dump(data)
        if all(dump.rgb(*point(at)).hex() == colour for at, colour in wanted) and all(
                digest(dump, region) != old for region, old in changed):
            with open(path, "wb") as out:
                out.write(data)
            return dump
        time.sleep(0.1)


def main(argv):
    args = argv[1:]
    grabbing = args[0] == "--grab"
    if grabbing:
        args.pop(0)
    path = args.pop(0)
    wanted, changed = [], []
    while args and args[0] in ("--until", "--until-not"):
        option, condition = args.pop(0), args.pop(0)
        (wanted if option == "--until" else changed).append(condition.split("="))
    dump = grab(path, wanted, changed) if grabbing else Dump(open(path, "rb").read())
    while args:
        arg = args.pop(0)
        if arg == "--png":
            dump.save_png(args.pop(0))
        elif arg == "--at":
            print(dump.rgb(*point(args.pop(0))).hex())
        else:
            print(digest(dump, arg))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
