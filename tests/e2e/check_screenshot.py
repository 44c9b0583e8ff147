"""Checks a screenshot of the main window: the view's place has the page colour at several
points, and the top row (the menu bar) does not. Reads 8-bit RGB/RGBA PNG files with zlib.

With TABS, a file of "X,Y,WxH selected|other" lines, also the layer tabs: the selected tab's
text is blue, the others' dark grey, on the bar's grey. Each --at DX,DY=RRGGBB checks one point
of the page, DX,DY from the view's top left corner, for the colour of a drawn page object.

With --bar BAR, a file of "tab|content|header X,Y,WxH" and "face RRGGBB" lines, also the object
bar: at least three tab buttons in the face colour, the content area's background and the fill
of the current tab's first group header, each a few pixels inside its top left corner.

usage: check_screenshot.py FILE X,Y,WxH RRGGBB [TABS] [--at DX,DY=RRGGBB ...] [--bar BAR]
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB/RGBA without interlacing")
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        base = y * (stride + 1)
        kind, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def parse_place(place):
    x, y, size = place.split(",")
    w, h = (int(v) for v in size.split("x"))
    return int(x), int(y), w, h


def colours_in(pixel, place):
    x, y, w, h = place
    return {pixel(px, py) for px in range(x, x + w) for py in range(y, y + h)}


BLUE, DARK_GREY, BAR_GREY = (0, 0, 255), (50, 50, 50), (212, 208, 200)


def check_tabs(pixel, tabs_file):
    tabs = [line.split() for line in open(tabs_file) if line.strip()]
    if len(tabs) < 2 or sum(1 for _, kind in tabs if kind == "selected") != 1:
        print(f"expected several layer tabs, one selected: {tabs}")
        return 1
    for place, kind in tabs:
        seen = colours_in(pixel, parse_place(place))
        text, absent = (BLUE, DARK_GREY) if kind == "selected" else (DARK_GREY, BLUE)
        if text not in seen or absent in seen or BAR_GREY not in seen:
            print(f"{kind} tab at {place}: text colour {text} missing or {absent} present")
            return 1
    return 0


def check_points(pixel, origin, points):
    wrong = []
    for point in points:
        where, colour = point.split("=")
        dx, dy = (int(v) for v in where.split(","))
        seen = pixel(origin[0] + dx, origin[1] + dy)
        if seen != tuple(bytes.fromhex(colour)):
            wrong.append(f"{where} shows {bytes(seen).hex()}, not {colour}")
    if wrong:
        print("page objects missing: " + "; ".join(wrong))
        return 1
    return 0


CONTENT_BACKGROUND, HEADER_FILL = (255, 255, 206), (160, 160, 220)


def check_bar(pixel, bar_file):
    places, face = {"tab": [], "content": [], "header": []}, None
    for line in open(bar_file):
        kind, value = line.split()
        if kind == "face":
            face = tuple(bytes.fromhex(value))
        else:
            places[kind].append(parse_place(value))
    if len(places["tab"]) < 3 or not places["content"] or not places["header"] or face is None:
        print(f"object bar: expected three tabs, the content and a group header: {places}")
        return 1
    wanted = [(p, face, "tab") for p in places["tab"]]
    wanted += [(places["content"][0], CONTENT_BACKGROUND, "content"), (places["header"][0], HEADER_FILL, "header")]
    wrong = [f"{kind} at {x},{y} shows {bytes(pixel(x + 3, y + 3)).hex()}"
             for (x, y, _, _), colour, kind in wanted if pixel(x + 3, y + 3) != colour]
    if wrong:
        print("object bar: " + "; ".join(wrong))
        return 1
    return 0


def main():
    args, object_points, bar_file = [], [], None
    argv = iter(sys.argv[1:])
    for arg in argv:
        if arg == "--at":
            object_points.append(next(argv))
        elif arg == "--bar":
            bar_file = next(argv)
        else:
            args.append(arg)
    path, place, colour = args[:3]
    x, y, size = place.split(",")
    x, y = int(x), int(y)
    w, h = (int(v) for v in size.split("x"))
    page = tuple(bytes.fromhex(colour))
    width, height, pixel = read_png(path)
    if w < 20 or h < 20 or x + w > width or y + h > height:
        print(f"view place {place} does not fit the {width}x{height} picture")
        return 1
    # The bottom band of the view: the demo's objects fill the top of the page.
    points = [(x + w * fx // 4, y + h * 7 // 8) for fx in (1, 2, 3)]
    wrong = [(p, pixel(*p)) for p in points if pixel(*p) != page]
    if wrong:
        print(f"page colour {colour} missing at {wrong}")
        return 1
    if all(pixel(px, 2) == page for px in range(0, width, 8)):
        print("no menu bar: the top row has the page colour")
        return 1
    if y < 10:
        print(f"the view starts at the top ({y}): no room for the menu bar")
        return 1
    if check_points(pixel, (x, y), object_points):
        return 1
    if bar_file and check_bar(pixel, bar_file):
        return 1
    if len(args) > 3:
        return check_tabs(pixel, args[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
