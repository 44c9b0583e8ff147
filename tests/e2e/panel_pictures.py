"""The panel pictures of a user limited to some layers, against the administrator's.

    panel_pictures.py strip PROJECT LAYER...
        Prints PROJECT without the objects of the layers not named (counted from 0): their
        definitions and every line of theirs.
    panel_pictures.py compare PROJECT DIR LAYER...
        DIR holds admin-N.png for every layer N of PROJECT, and for each LAYER (the user's) user-N.png
        and bare-N.png, the administrator's picture of that layer in the stripped project. Each
        object of a layer the user lacks must draw something in the administrator's picture of its
        own layer (or it proves nothing); where it stands, the user's picture of each of his layers
        must be the administrator's picture of that layer; and the whole of it must be the picture
        of that layer where no object of the other layers exists (its page, smaller without them,
        continued in the layer's colour). Prints a line per layer; exit
        code 1 on a mismatch.
"""
import re
import sys

from PIL import Image, ImageChops

PLACE = r"(\d+),(\d+),(\d+)x(\d+)"
# An object's definition: its name and its place on the page (none for a station's window).
DEFINITIONS = [(re.compile(r"^(?:textbox|bitmap)=" + PLACE + r",(\S+)$"), lambda g: (g[4], g[:4])),
               (re.compile(r'^control=\S+ \S+ "([^"]+)" \S+ ' + PLACE + r"$"), lambda g: (g[0], g[1:])),
               (re.compile(r'^mfccontrol=\S+ \S+ "([^"]+)" '), lambda g: (g[0], None))]


def definition(line):
    for pattern, fields in DEFINITIONS:
        match = pattern.match(line)
        if match:
            return fields(match.groups())
    return None


def read_project(path):
    """The lines, the layers' colours (RGB, by layer from 0), and each object's layer and place."""
    lines = open(path, encoding="latin-1", newline="").read().splitlines(keepends=True)
    colours, places, layers = {}, {}, {}
    for line in lines:
        text = line.rstrip("\r\n")
        if text.startswith("layer="):
            number, _, _, colour = text[6:].split(",")[:4]
            value = int(colour, 16)  # 0x00BBGGRR
            colours[int(number) - 1] = (value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF)
        found = definition(text)
        if found:
            name, numbers = found
            if numbers:
                x, y, w, h = map(int, numbers)
                places[name] = (x, y, x + w, y + h)
        match = re.match(r"^(\S+)\*layer=(\d+)$", text)
        if match:
            layers[match.group(1)] = int(match.group(2))
    return lines, colours, places, layers


def strip(project, *kept):
    kept = {int(layer) for layer in kept}
    lines, _, _, layers = read_project(project)
    gone = {name for name, layer in layers.items() if layer not in kept}
    for line in lines:
        found = definition(line.rstrip("\r\n"))
        if (found and found[0] in gone) or line.split("*", 1)[0] in gone:
            continue
        sys.stdout.write(line)
    return 0


def clip(box, size):
    area = (max(box[0], 0), max(box[1], 0), min(box[2], size[0]), min(box[3], size[1]))
    return area if area[0] < area[2] and area[1] < area[3] else None


def difference(a, b):
    """How many pixels of two pictures of one size differ, and the box around them (or None)."""
    mask = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
    return mask.histogram()[255], mask.getbbox()


def compare(project, folder, *own):
    own = [int(layer) for layer in own]
    _, colours, places, layers = read_project(project)
    # An object of no layer is on none.
    foreign = [(name, box, layers.get(name, -1)) for name, box in places.items() if layers.get(name, -1) not in own]
    picture = {f"admin-{layer}": None for layer in colours}
    picture.update({f"{kind}-{layer}": None for layer in own for kind in ("user", "bare")})
    for name in picture:
        picture[name] = Image.open(f"{folder}/{name}.png").convert("RGB")
    failures = 0
    for name, box, layer in foreign:
        if layer not in colours:
            continue
        area = clip(box, picture[f"admin-{layer}"].size)
        if area and not difference(picture[f"admin-{layer}"].crop(area),
                                   Image.new("RGB", (area[2] - area[0], area[3] - area[1]), colours[layer]))[0]:
            print(f"{name} (layer {layer}) draws nothing in the administrator's picture: it proves nothing")
            failures += 1
    for layer in own:
        user, admin = picture[f"user-{layer}"], picture[f"admin-{layer}"]
        if user.size != admin.size:
            print(f"layer {layer}: the user's picture is {user.size}, the administrator's {admin.size}")
            failures += 1
            continue
        # The stripped page ends where the layer's own objects end: past that, the layer's colour.
        bare = Image.new("RGB", user.size, colours[layer])
        stripped = picture[f"bare-{layer}"]
        bare.paste(stripped.crop((0, 0, min(stripped.width, user.width), min(stripped.height, user.height))), (0, 0))
        checked = unlike_admin = 0
        for name, box, _ in foreign:
            area = clip(box, user.size)
            if area:
                count, where = difference(user.crop(area), admin.crop(area))
                checked += (area[2] - area[0]) * (area[3] - area[1])
                unlike_admin += count
                if where:
                    print(f"layer {layer}: where {name} stands, {count} pixels unlike the administrator's picture")
        unlike_bare, where = difference(user, bare)
        print(f"layer {layer}: {len(foreign)} objects of other layers; where they stand ({checked} pixels) "
              f"{unlike_admin} unlike the administrator's picture; in all the page's {user.width * user.height} "
              f"pixels {unlike_bare} unlike the layer without those objects"
              + (f", within {where}" if where else ""))
        failures += unlike_admin + unlike_bare
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(globals()[sys.argv[1]](*sys.argv[2:]))
