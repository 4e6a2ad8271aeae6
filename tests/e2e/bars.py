"""Mark counts of the rows of a press, worked out independently of the
program: every step rounded to binary32 through struct, which rounds to
nearest with ties to even. A binary32 sum, product or quotient formed in
double precision and then rounded to binary32 is the correctly rounded
binary32 result, since a double carries more than twice the digits.

  bars.py PRINCIPAL RATE TERM    prints the mark count of each year

PRINCIPAL and RATE are plain decimal numbers with "." as decimal point. The
count is the truncated bar value held in 0..255.
"""

import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def bars(principal, rate, term):
    gk, zs = f32(principal), f32(rate)
    k = gk
    out = []
    for _ in range(term):
        z = f32(f32(k * zs) / f32(100.0))
        k = f32(k + z)
        value = f32(f32(k / gk) * f32(20.0))
        out.append(min(max(int(value), 0), 255))
    return out


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    print(" ".join(str(n) for n in bars(float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]))))
