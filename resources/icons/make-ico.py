#!/usr/bin/env python3
"""Builds pvesk.ico, the Windows icon, from the rendered PNGs: the six sizes
256, 128, 64, 48, 32 and 16. The 256 image is stored PNG-compressed, as
Windows Vista and later read it; the others as 32-bit DIBs with an AND mask,
which every version of Windows reads. Standard library only."""

import struct
import sys
import zlib
from pathlib import Path

SIZES = [256, 128, 64, 48, 32, 16]


def read_png_rgba(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGBA, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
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
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("only 8-bit RGBA non-interlaced PNGs are read")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            a = row[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + a) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + b) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def dib(width, height, rows):
    """A BITMAPINFOHEADER image of twice the height (XOR then AND), bottom-up BGRA."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b""
    for row in reversed(rows):
        pixels += b"".join(bytes((row[i + 2], row[i + 1], row[i], row[i + 3]))
                           for i in range(0, len(row), 4))
    mask_stride = ((width + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(width):
            if row[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def main():
    folder = Path(__file__).resolve().parent
    images = []
    for size in SIZES:
        png = (folder / f"pvesk-{size}.png").read_bytes()
        width, height, rows = read_png_rgba(png)
        if (width, height) != (size, size):
            raise ValueError(f"pvesk-{size}.png is {width}x{height}")
        images.append((size, png if size >= 256 else dib(width, height, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, body in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    out += b"".join(body for _, body in images)
    target = folder / "pvesk.ico"
    target.write_bytes(out)
    print(f"{target}: {len(images)} images, {len(out)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
