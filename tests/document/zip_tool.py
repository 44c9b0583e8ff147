#!/usr/bin/env python3
"""Builds and inspects zip archives for the archive tests, where the zip command cannot:
entry names with backslashes or hostile paths, raw names, entry dates, forged sizes."""
import struct
import sys
import zipfile


def add(archive, pairs):
    """Appends entries given as name, content, name, content ..."""
    with zipfile.ZipFile(archive, "a") as z:
        for name, content in zip(pairs[0::2], pairs[1::2]):
            info = zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, content.encode("latin-1"))


def names(archive):
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            print(info.filename)


def info(archive, name):
    with zipfile.ZipFile(archive) as z:
        i = z.getinfo(name)
        print(" ".join(str(v) for v in i.date_time), i.compress_type, len(i.extra), len(i.comment))


def forge_size(archive, size):
    """Declares `size` unpacked bytes for every entry in the central directory."""
    data = bytearray(open(archive, "rb").read())
    end = data.rfind(b"PK\x05\x06")
    count, _, offset = struct.unpack_from("<HII", data, end + 10)
    for _ in range(count):
        assert data[offset:offset + 4] == b"PK\x01\x02"
        struct.pack_into("<I", data, offset + 24, size)
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, offset + 28)
        offset += 46 + name_len + extra_len + comment_len
    open(archive, "wb").write(data)


if __name__ == "__main__":
    command, archive = sys.argv[1], sys.argv[2]
    if command == "add":
        add(archive, sys.argv[3:])
    elif command == "names":
        names(archive)
    elif command == "info":
        info(archive, sys.argv[3])
    elif command == "forge-size":
        forge_size(archive, int(sys.argv[3]))
    else:
        sys.exit("unknown command " + command)
