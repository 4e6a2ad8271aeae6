"""Mark counts of the rows of a press, worked out independently of the
program by the exact-arithmetic model of tests/reference.

  bars.py PRINCIPAL RATE TERM    prints the mark count of each year

PRINCIPAL and RATE are number texts with "." as decimal point.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import vesk_reference as reference  # noqa: E402


def bars(principal, rate, term):
    counts = []
    reference.compute_rows(principal, rate, term, reference.Settings(".", ""),
                           lambda year, interest, capital, marks: counts.append(marks))
    return counts


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    print(" ".join(str(n) for n in bars(*sys.argv[1:])))
