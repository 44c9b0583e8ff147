"""Compares the browser's panel with the station's own picture of its page: the canvas the page
drew (a PNG) against the screenshot cut to the view's place, over the area both show. Prints the
share of pixels whose every colour channel is within WITHIN; exits 1 below SHARE per cent.

usage: panel_compare.py SCREENSHOT X,Y,WxH CANVAS [SHARE] [WITHIN]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_screenshot import parse_place, read_png  # noqa: E402


def main(argv):
    if len(argv) not in (4, 5, 6):
        print(__doc__)
        return 2
    share = float(argv[4]) if len(argv) > 4 else 99.0
    within = int(argv[5]) if len(argv) > 5 else 8
    left, top, width, height = parse_place(argv[2])
    shot_w, shot_h, shot = read_png(argv[1])
    canvas_w, canvas_h, canvas = read_png(argv[3])
    columns = min(width, canvas_w, shot_w - left)
    rows = min(height, canvas_h, shot_h - top)
    if columns <= 0 or rows <= 0:
        print(f"nothing to compare: view {argv[2]}, canvas {canvas_w}x{canvas_h}")
        return 1
    alike = 0
    for y in range(rows):
        for x in range(columns):
            a = shot(left + x, top + y)
            b = canvas(x, y)
            if all(abs(p - q) <= within for p, q in zip(a, b)):
                alike += 1
    percent = 100.0 * alike / (columns * rows)
    print(f"panel vs the station's picture: {percent:.2f} % of {columns}x{rows} pixels within {within} per channel "
          f"(bound {share} %)")
    return 0 if percent >= share else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
