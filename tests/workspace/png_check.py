"""Checks a PNG file as an independent reader would: the signature, every chunk's CRC, the
header's size, and an end chunk last. Usage: png_check.py FILE WIDTH HEIGHT"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def check(path, width, height):
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        return "no PNG signature"
    at = len(SIGNATURE)
    kinds = []
    while at < len(data):
        if at + 12 > len(data):
            return "truncated chunk at %d" % at
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            return "bad CRC in chunk %r" % kind
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
            if size != (width, height):
                return "header size %s, expected %s" % (size, (width, height))
        kinds.append(kind)
        at += 12 + length
    if not kinds or kinds[0] != b"IHDR" or kinds[-1] != b"IEND":
        return "chunks out of order: %r" % kinds
    return None


if __name__ == "__main__":
    error = check(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    if error:
        print(error)
        sys.exit(1)
    print("ok")
