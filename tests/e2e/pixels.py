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
  pixels.py marks-found SHOT N     the same, each mark found as ink of its
                                   own whatever the pitch (a font whose mark
                                   is wider than 10 pixels widens it)
  pixels.py size SHOT              width and height
  pixels.py table SHOT PRINCIPAL RATE TERM [GAP]
                                   checks that the rows of that press (texts
                                   worked out by the model in tests/reference)
                                   stand apart: every text on a white box of
                                   its own with window face between it and
                                   every other box, at least GAP pixels
                                   (default 1) between the year, interest,
                                   capital and first mark of a row, every mark
                                   told apart; prints the boxes of each row
                                   and the columns' starts, exits 1 with the
                                   first fault (see check_table)
  pixels.py space FONTFILE PIXELS  the width of a space in that TrueType or
                                   OpenType font at PIXELS pixels per em, whole
                                   pixels as a font engine rounds an advance
  pixels.py contrast SHOT X0 Y0 X1 Y1
                                   the contrast ratio (WCAG) of the darkest
                                   pixel in [X0,X1) x [Y0,Y1) against the
                                   lightest, with both colours
"""

import os
import sys

INK = 110            # luminance below this is ink (0..255)
FAINT = 200          # ... and below this at least the faint edge of a glyph
MARK_MIN_INK = 3     # a cell with at least this many ink pixels holds a mark
# The designed positions, written here on purpose: the checks that use them
# run on the reference desktop, where every text fits and nothing moves, and
# so check the program's layout independently of it (vesk-table --drawings
# prints the same positions). Other fonts are checked by `table`, which
# finds the rows from the pixels alone.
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


def row_marks_found(shot, row):
    """The number of marks told apart from x 210 on, whatever their pitch:
    the runs of inked columns in the row."""
    y0 = ROW_HEIGHT * row + 150
    found = runs(shot.inked_columns(FIRST_MARK_X, shot.width, y0, y0 + ROW_HEIGHT)).split()
    return str(len(found))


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


TABLE_TOP = 163     # the lowest control ends above this row


def text_boxes(shot, top):
    """The connected areas that are not window face from row `top` down, as
    bounding boxes (x0, y0, x1, y1), exclusive ends. The face is the colour
    left of the table. A text box of the table is opaque white with its ink
    inside, so each box is one area, and two boxes that touch, side by side
    or one above the other, make one."""
    w, h, rgb = shot.width, shot.height, shot.rgb
    face = rgb[3 * (top * w + 1):3 * (top * w + 1) + 3]
    box = bytearray(w * h)
    for i in range(top * w, w * h):
        if rgb[3 * i:3 * i + 3] != face:
            box[i] = 1
    seen = bytearray(w * h)
    boxes = []
    for start in range(top * w, w * h):
        if not box[start] or seen[start]:
            continue
        seen[start] = 1
        stack = [start]
        x0, y0, x1, y1 = w, h, -1, -1
        while stack:
            i = stack.pop()
            x, y = i % w, i // w
            x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
            for j in ((i - 1) if x > 0 else -1, (i + 1) if x < w - 1 else -1,
                      i - w if y > top else -1, i + w if y < h - 1 else -1):
                if j >= 0 and box[j] and not seen[j]:
                    seen[j] = 1
                    stack.append(j)
        boxes.append((x0, y0, x1 + 1, y1 + 1))
    return boxes


def expected_rows(principal, rate, term):
    """(year, interest, capital, marks) of each row of the press, German
    separators, from the exact-arithmetic model; up to an error, if the
    press fails."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
    import vesk_reference as reference
    german = reference.Settings(",", ".")
    rows = []
    try:
        reference.compute_rows(principal, rate, term, german,
                               lambda I, Z, K, n: rows.append((reference.int_to_str(I),
                                                               reference.float_to_str_f(Z, german),
                                                               reference.float_to_str_f(K, german), n)))
    except reference.VeskError:
        pass  # the rows before the error are drawn
    return rows


def look_of(text):
    return "".join("d" if c.isdigit() else c for c in text)


def check_table(shot, principal, rate, term, gap=1):
    """The rows as the window shows them, checked without knowing where the
    program puts them: the text boxes found below the controls, grouped
    into rows by their top edge. In each row whose boxes are whole (not cut
    by the bottom edge) the first three boxes must hold one text each, the
    year, the interest and the capital, in that order and with nothing of
    another text in them (two touching boxes would make one area, and its
    look would not be the text's); every box of the row one line high; the
    boxes after them the bar, whose marks must each be ink of its own: as
    many as the row has, or, where the bar reaches the right edge, marks at
    one pitch up to it. Between the year and the interest, the interest
    and the capital, the capital and the first mark, at least `gap` pixels
    of face. Rows stand apart likewise: boxes of two rows that touched
    would make one area two lines high. Returns the lines to print (the
    last one the columns' starts of the first row) and the first fault, or
    None. The columns' line: the x of the year, interest, capital and first
    mark of row 1, "y Y" for its top, then "pitch P" for the rows' distance
    where two rows are whole and "marks M" for the marks' where row 1 has
    two or more, e.g. "50 100 150 210 y 170 pitch 20 marks 10"."""
    rows = expected_rows(principal, rate, term)
    boxes = text_boxes(shot, TABLE_TOP)
    if not boxes:
        return [], "no text box below the controls"
    line = min(y1 - y0 for x0, y0, x1, y1 in boxes if y1 < shot.height)
    tops = sorted({y0 for _, y0, _, y1 in boxes})
    out = []
    whole = 0
    columns, first_top, mark_pitch = "", 0, None
    for number, top in enumerate(tops, start=1):
        row_boxes = sorted(b for b in boxes if b[1] == top)
        if any(b[3] >= shot.height for b in row_boxes):
            break  # cut by the bottom edge
        if number > len(rows):
            return out, f"a row {number} at y {top}, but the press has {len(rows)} rows"
        year, interest, capital, marks = rows[number - 1]
        tall = [b for b in row_boxes if b[3] - b[1] != line]
        if tall:
            return out, f"row {number} at y {top}: a box {tall[0]} is not one line ({line} px) high: boxes touch"
        if len(row_boxes) < 3 + (1 if marks else 0):
            return out, f"row {number} at y {top}: {len(row_boxes)} boxes {row_boxes}: boxes touch"
        texts = []
        for (x0, y0, x1, y1), text, what in zip(row_boxes, (year, interest, capital),
                                                 ("year", "interest", "capital")):
            # The glyphs alone: what counts as a wide gap grows with the font.
            look = number_look(shot, x0, x1, y0, y1).replace(" ", "")
            if look != look_of(text):
                return out, (f"row {number}: the {what} box x {x0}..{x1 - 1} shows \"{look}\", "
                             f"expected \"{look_of(text)}\" for {text}")
            texts.append(f"{x0}..{x1 - 1}")
        for (_, _, left_end, _), (right, _, _, _), what in zip(
                row_boxes, row_boxes[1:4], ("year and interest", "interest and capital",
                                           "capital and first mark")):
            if right - left_end < gap:
                return out, (f"row {number}: {right - left_end} px of face between the {what} "
                             f"(x {left_end - 1} and {right}), less than {gap}")
        if whole == 0:
            columns = " ".join(str(b[0]) for b in row_boxes[:4]) + f" y {top}"
        elif whole == 1:
            columns += f" pitch {top - first_top}"
        if whole == 0:
            first_top = top
        bar = ""
        if marks:
            first = row_boxes[3][0]
            found = [tuple(map(int, r.split("-")))
                     for r in runs(shot.inked_columns(first, shot.width, top, top + line)).split()]
            starts = [a for a, _ in found]
            pitches = {b - a for a, b in zip(starts, starts[1:])}
            reaches_edge = found and found[-1][1] >= shot.width - 2
            if len(found) != marks and not (reaches_edge and len(found) < marks):
                return out, f"row {number}: {len(found)} marks told apart from x {first}, expected {marks}"
            if len(pitches) > 1:
                return out, f"row {number}: marks at uneven distances {sorted(pitches)}"
            bar = f" marks {len(found)} from x {first} every {min(pitches) if pitches else '-'}"
            if whole == 0 and pitches:
                mark_pitch = min(pitches)
        out.append(f"row {number} y {top}: year {texts[0]} interest {texts[1]} capital {texts[2]}{bar}")
        whole += 1
    if whole == 0:
        return out, "no whole row found"
    if mark_pitch is not None:
        columns += f" marks {mark_pitch}"
    out.append(f"columns {columns}")
    return out, None


def space_width(path, pixels):
    """The advance of U+0020 in a TrueType/OpenType font (its cmap, hhea and
    hmtx tables) scaled to `pixels` per em and rounded to whole pixels."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    tables = {}
    for i in range(struct.unpack_from(">H", data, 4)[0]):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag.decode("latin-1")] = offset
    units_per_em = struct.unpack_from(">H", data, tables["head"] + 18)[0]
    metrics = struct.unpack_from(">H", data, tables["hhea"] + 34)[0]
    cmap = tables["cmap"]
    glyph = None
    for i in range(struct.unpack_from(">H", data, cmap + 2)[0]):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        sub = cmap + offset
        if (platform, encoding) not in ((3, 1), (0, 3)) or struct.unpack_from(">H", data, sub)[0] != 4:
            continue
        segments = struct.unpack_from(">H", data, sub + 6)[0] // 2
        ends = sub + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        ranges = deltas + 2 * segments
        for s in range(segments):
            end, start = (struct.unpack_from(">H", data, a + 2 * s)[0] for a in (ends, starts))
            if start <= 0x20 <= end:
                delta = struct.unpack_from(">h", data, deltas + 2 * s)[0]
                at = struct.unpack_from(">H", data, ranges + 2 * s)[0]
                if at == 0:
                    glyph = (0x20 + delta) & 0xFFFF
                else:
                    glyph = struct.unpack_from(">H", data, ranges + 2 * s + at + 2 * (0x20 - start))[0]
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                break
        if glyph is not None:
            break
    if not glyph:
        raise SystemExit(f"{path}: no space in the font's character map")
    advance = struct.unpack_from(">H", data, tables["hmtx"] + 4 * min(glyph, metrics - 1))[0]
    return int(advance * pixels / units_per_em + 0.5)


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
    if argv[1] == "space":
        print(space_width(argv[2], float(argv[3])))
        return
    cmd, shot = argv[1], Shot(argv[2])
    nums = [int(a) for a in argv[3:]] if cmd != "table" else []
    if cmd == "marks":
        print(" ".join(row_marks(shot, row) for row in range(1, nums[0] + 1)))
    elif cmd == "marks-found":
        print(" ".join(row_marks_found(shot, row) for row in range(1, nums[0] + 1)))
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
    elif cmd == "table":
        lines, fault = check_table(shot, *argv[3:6], *(int(a) for a in argv[6:7]))
        print("\n".join(lines))
        if fault:
            print(fault, file=sys.stderr)
            raise SystemExit(1)
    elif cmd == "size":
        print(shot.width, shot.height)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
