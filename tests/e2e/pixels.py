"""Reads what the window shows from a screenshot of its client area.

A screenshot is a binary PPM (P6, 8 bits per channel), as `import -depth 8
shot.ppm` writes it. Text is dark on a light background; a pixel counts as
ink when its luminance is below INK.

  pixels.py marks SHOT N           mark counts of rows 1..N, space-separated
  pixels.py ink SHOT X0 Y0 X1 Y1   number of ink pixels in [X0,X1) x [Y0,Y1)
  pixels.py runs SHOT X0 X1 Y0 Y1  columns with ink in [X0,X1) x [Y0,Y1), as
                                   runs "first-last" of adjacent columns
  pixels.py glyphs SHOT X0 X1 Y0 Y1
                                   the same runs, each with the rows its ink
                                   spans: "first-last:top-bottom"
  pixels.py number SHOT X0 X1 Y0 Y1
                                   the look of a number text, one character
                                   per glyph, e.g. "d.ddd,dd" (see number_look)
  pixels.py size SHOT              width and height
  pixels.py contrast SHOT X0 Y0 X1 Y1
                                   the contrast ratio (WCAG) of the darkest
                                   pixel in [X0,X1) x [Y0,Y1) against the
                                   lightest, with both colours
"""

import sys

INK = 110            # luminance below this is ink (0..255)
FAINT = 200          # ... and below this at least the faint edge of a glyph
MARK_MIN_INK = 3     # a cell with at least this many ink pixels holds a mark
ROW_HEIGHT = 20      # rows are 20 pixels apart, starting at y = 170
FIRST_MARK_X = 210   # marks are 10 pixels apart, starting at x = 210
MARK_PITCH = 10


class Shot:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise SystemExit(f"{path}: not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        pixels = data[pos + 1:]
        self.rgb = pixels
        self.luminance = bytearray(self.width * self.height)
        self.ink = bytearray(self.width * self.height)
        for i in range(self.width * self.height):
            r, g, b = pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]
            self.luminance[i] = (299 * r + 587 * g + 114 * b) // 1000
            if self.luminance[i] < INK:
                self.ink[i] = 1

    def lowest_row(self, x0, x1, y0, y1, below):
        """The lowest row in the box with a pixel darker than `below`."""
        rows = [y for y in range(y0, y1)
                if min(self.luminance[y * self.width + x0:y * self.width + x1]) < below]
        return rows[-1]

    def count(self, x0, y0, x1, y1):
        x0, y0 = max(x0, 0), max(y0, 0)
        x1, y1 = min(x1, self.width), min(y1, self.height)
        return sum(sum(self.ink[y * self.width + x0:y * self.width + x1]) for y in range(y0, y1))

    def inked_columns(self, x0, x1, y0, y1):
        return [x for x in range(max(x0, 0), min(x1, self.width)) if self.count(x, y0, x + 1, y1)]


def row_marks(shot, row):
    """The number of adjacent marks from the first one on; "N?" when ink
    follows a gap, so that a broken bar is not taken for a short one."""
    y0 = ROW_HEIGHT * row + 150
    cells = []
    x = FIRST_MARK_X
    while x < shot.width:
        cells.append(shot.count(x, y0, x + MARK_PITCH, y0 + ROW_HEIGHT) >= MARK_MIN_INK)
        x += MARK_PITCH
    n = 0
    while n < len(cells) and cells[n]:
        n += 1
    return f"{n}?" if any(cells[n:]) else str(n)


def runs(columns):
    out = []
    for x in columns:
        if out and out[-1][1] == x - 1:
            out[-1][1] = x
        else:
            out.append([x, x])
    return " ".join(f"{a}-{b}" for a, b in out)


def glyphs(shot, x0, x1, y0, y1):
    out = []
    for run in runs(shot.inked_columns(x0, x1, y0, y1)).split():
        a, b = map(int, run.split("-"))
        rows = [y for y in range(y0, y1) if shot.count(a, y, b + 1, y + 1)]
        out.append(f"{a}-{b}:{rows[0]}-{rows[-1]}")
    return " ".join(out)


def number_look(shot, x0, x1, y0, y1):
    """Each glyph of a number text as one character: "d" a digit, "-" a
    minus, "." and "," the low marks told apart by whether they reach below
    the digits' baseline, "'" a high mark such as an apostrophe, and " " a
    gap clearly wider than those between the other glyphs."""
    # A comma's tail below the baseline may be only faintly drawn, while the
    # digits end sharply on it; so the bottoms are taken at the faint level.
    found = []
    for run in runs(shot.inked_columns(x0, x1, y0, y1)).split():
        a, b = map(int, run.split("-"))
        rows = [y for y in range(y0, y1) if shot.count(a, y, b + 1, y + 1)]
        found.append((a, b, rows[0], shot.lowest_row(a, b + 1, y0, y1, FAINT)))
    if not found:
        return ""
    tall = [g for g in found if g[3] - g[2] >= 5]
    if not tall:
        return "?"
    baseline = max(g[3] for g in tall)
    gaps = [n[0] - p[1] - 1 for p, n in zip(found, found[1:])]
    usual = min(gaps) if gaps else 0
    look = ""
    for i, (a, b, top, bottom) in enumerate(found):
        if i and gaps[i - 1] >= usual + 3:
            look += " "
        if bottom - top >= 5:
            look += "d"
        elif b - a >= 2 and bottom < baseline - 1:
            look += "-"
        elif bottom > baseline:
            look += ","
        elif bottom >= baseline - 1:
            look += "."
        else:
            look += "'"
    return look


def relative_luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(shot, x0, y0, x1, y1):
    """The WCAG contrast of the darkest against the lightest pixel within the
    white text box in [X0,X1) x [Y0,Y1): the bounds of its pure white pixels,
    so that the window's background around the box does not count."""
    def colour(x, y):
        i = 3 * (y * shot.width + x)
        return tuple(shot.rgb[i:i + 3])
    white = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if colour(x, y) == (255, 255, 255)]
    if not white:
        return "1.00 ink=none box=none"
    bx0, bx1 = min(x for x, _ in white), max(x for x, _ in white) + 1
    by0, by1 = min(y for _, y in white), max(y for _, y in white) + 1
    colours = [colour(x, y) for y in range(by0, by1) for x in range(bx0, bx1)]
    dark = min(colours, key=relative_luminance)
    light = max(colours, key=relative_luminance)
    ratio = (relative_luminance(light) + 0.05) / (relative_luminance(dark) + 0.05)
    return f"{ratio:.2f} ink={'#%02x%02x%02x' % dark} box={'#%02x%02x%02x' % light}"


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    cmd, shot = argv[1], Shot(argv[2])
    nums = [int(a) for a in argv[3:]]
    if cmd == "marks":
        print(" ".join(row_marks(shot, row) for row in range(1, nums[0] + 1)))
    elif cmd == "ink":
        print(shot.count(*nums))
    elif cmd == "runs":
        print(runs(shot.inked_columns(*nums)))
    elif cmd == "glyphs":
        print(glyphs(shot, *nums))
    elif cmd == "number":
        print(number_look(shot, *nums))
    elif cmd == "contrast":
        print(contrast(shot, *nums))
    elif cmd == "size":
        print(shot.width, shot.height)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
