"""Checks the panel pictures of a user limited to some layers against the administrator's.

    panel_pictures.py PROJECT DIR LAYER...

DIR holds admin-N.png for every layer N of the project and user-N.png for each LAYER (the user's,
counted from 0). For each of the user's layers and each object of a layer he lacks (its rectangle
from the project), the user's picture there must be the administrator's picture of the same layer;
where no object of that layer stands, the layer's colour. Each such object must draw something in
the administrator's picture of its own layer, or it would prove nothing. Prints a line per layer;
exit code 1 on a mismatch.
"""
import re
import sys

from PIL import Image, ImageChops

PLACE = r"(\d+),(\d+),(\d+)x(\d+)"
OBJECT_LINES = [re.compile(r"^textbox=" + PLACE + r",(\S+)$"),
                re.compile(r"^bitmap=" + PLACE + r",(\S+)$"),
                re.compile(r'^control=\S+ \S+ "([^"]+)" \S+ ' + PLACE + r"$")]


def read_project(path):
    """The layers' colours (RGB, by layer from 0) and each object's rectangle and layer."""
    colours, places, layers = {}, {}, {}
    for line in open(path, encoding="latin-1").read().splitlines():
        if line.startswith("layer="):
            number, _, _, colour = line[6:].split(",")[:4]
            value = int(colour, 16)  # 0x00BBGGRR
            colours[int(number) - 1] = (value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF)
            continue
        for pattern in OBJECT_LINES:
            match = pattern.match(line)
            if match:
                fields = match.groups()
                name, numbers = (fields[4], fields[:4]) if pattern is not OBJECT_LINES[2] else (fields[0], fields[1:])
                x, y, w, h = map(int, numbers)
                places[name] = (x, y, x + w, y + h)
        match = re.match(r"^(\S+)\*layer=(\d+)$", line)
        if match:
            layers[match.group(1)] = int(match.group(2))
    objects = [(name, places[name], layers[name]) for name in places if name in layers]
    return colours, objects


def clip(box, size):
    return (max(box[0], 0), max(box[1], 0), min(box[2], size[0]), min(box[3], size[1]))


def differing(a, b):
    """How many pixels of two pictures of one size differ."""
    mask = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
    return mask.histogram()[255]


def main(project, folder, *own):
    own = [int(layer) for layer in own]
    colours, objects = read_project(project)
    admin = {layer: Image.open(f"{folder}/admin-{layer}.png").convert("RGB") for layer in colours}
    failures = 0
    for name, box, layer in objects:
        if layer in own:
            continue
        picture = admin[layer]
        area = clip(box, picture.size)
        if area[0] >= area[2] or area[1] >= area[3]:
            continue
        plain = Image.new("RGB", (area[2] - area[0], area[3] - area[1]), colours[layer])
        if differing(picture.crop(area), plain) == 0:
            print(f"{name} (layer {layer}) draws nothing in the administrator's picture: it proves nothing")
            failures += 1
    for layer in own:
        user = Image.open(f"{folder}/user-{layer}.png").convert("RGB")
        if user.size != admin[layer].size:
            print(f"layer {layer}: the user's picture is {user.size}, the administrator's {admin[layer].size}")
            failures += 1
            continue
        # Where the layer's own objects stand, the user sees them; elsewhere only the layer's colour.
        own_mask = Image.new("1", user.size, 0)
        for _, box, object_layer in objects:
            if object_layer == layer:
                own_mask.paste(1, clip(box, user.size))
        checked = unlike_admin = unlike_colour = 0
        foreign = [name for name, _, object_layer in objects if object_layer not in own]
        for name, box, object_layer in objects:
            if object_layer in own:
                continue
            area = clip(box, user.size)
            if area[0] >= area[2] or area[1] >= area[3]:
                continue
            mine, theirs = user.crop(area), admin[layer].crop(area)
            checked += (area[2] - area[0]) * (area[3] - area[1])
            unlike_admin += differing(mine, theirs)
            ground = Image.new("RGB", mine.size, colours[layer])
            bare = Image.composite(mine, ground, own_mask.crop(area))
            unlike_colour += differing(bare, ground)
        print(f"layer {layer}: {len(foreign)} objects of other layers, {checked} pixels where they stand: "
              f"{unlike_admin} unlike the administrator's picture, {unlike_colour} unlike the layer's colour "
              f"{'#%02x%02x%02x' % colours[layer]} outside its own objects")
        failures += unlike_admin + unlike_colour
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
