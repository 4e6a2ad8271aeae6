"""An independent model of VESK's number texts and interest table.

Written from the program's rules alone, with exact integer and rational
arithmetic: every binary32 and binary64 operation is computed exactly and
then rounded to nearest, ties to even, by round_binary() below, which also
detects overflow. Values are stored as Python floats, which hold every
binary32 and binary64 value exactly (negative zero included); no arithmetic
is ever done on them directly.

The check driver compares this model with the real vesk-table.
"""

import math
from dataclasses import dataclass


# ---------------------------------------------------------------------------
# Errors: kind and message, as the program reports them.

class VeskError(Exception):
    kind = "Exception"

    def __init__(self, message):
        super().__init__(message)
        self.message = message

    def line(self):
        return f"{self.kind}: {self.message}"


class EConvertError(VeskError):
    kind = "EConvertError"


class EInvalidOp(VeskError):
    kind = "EInvalidOp"

    def __init__(self):
        super().__init__("Invalid floating point operation")


class EOverflow(VeskError):
    kind = "EOverflow"

    def __init__(self):
        super().__init__("Floating point overflow")


class EDivByZero(VeskError):
    kind = "EDivByZero"

    def __init__(self):
        super().__init__("Division by zero")


# ---------------------------------------------------------------------------
# Binary floating point from exact rationals.

@dataclass(frozen=True)
class BinaryFormat:
    precision: int  # significand bits, the hidden bit included
    emin: int       # exponent of the smallest normal number
    emax: int       # exponent of the largest finite number


BINARY32 = BinaryFormat(24, -126, 127)
BINARY64 = BinaryFormat(53, -1022, 1023)


def round_binary(num, den, negative, fmt):
    """The value (-1)^negative * num/den (num >= 0, den > 0) rounded to
    nearest, ties to even, in the format `fmt`, as a Python float. Raises
    EOverflow when the rounded magnitude lies beyond the largest finite
    value. A zero keeps the sign it is given."""
    if num == 0:
        return -0.0 if negative else 0.0
    # 2^e <= num/den < 2^(e+1)
    e = num.bit_length() - den.bit_length()
    if (num << -e if e < 0 else num) < (den << e if e > 0 else den):
        e -= 1
    # The quantum of the result: its last significand bit.
    q = max(e, fmt.emin) - (fmt.precision - 1)
    if q >= 0:
        n, d = num, den << q
    else:
        n, d = num << -q, den
    m, r = divmod(n, d)
    if 2 * r > d or (2 * r == d and m & 1):
        m += 1
    if m == 1 << fmt.precision:
        m >>= 1
        q += 1
    if q > fmt.emax - fmt.precision + 1:
        raise EOverflow()
    value = math.ldexp(m, q)
    return -value if negative else value


def ratio(x):
    """Exact (magnitude numerator, denominator, negative) of a float."""
    n, d = abs(x).as_integer_ratio()
    return n, d, math.copysign(1.0, x) < 0


def fp_mul(x, y, fmt):
    xn, xd, xs = ratio(x)
    yn, yd, ys = ratio(y)
    return round_binary(xn * yn, xd * yd, xs != ys, fmt)


def fp_div(x, y, fmt):
    xn, xd, xs = ratio(x)
    yn, yd, ys = ratio(y)
    if yn == 0:
        if xn == 0:
            raise EInvalidOp()
        raise EDivByZero()
    return round_binary(xn * yd, xd * yn, xs != ys, fmt)


def fp_add(x, y, fmt):
    xn, xd, xs = ratio(x)
    yn, yd, ys = ratio(y)
    # Denominators are powers of two.
    d = max(xd, yd)
    a = (-1 if xs else 1) * xn * (d // xd) + (-1 if ys else 1) * yn * (d // yd)
    if a == 0:
        # An exact zero sum is +0 when rounding to nearest, unless both
        # terms are -0.
        return round_binary(0, 1, xs and ys, fmt)
    return round_binary(abs(a), d, a < 0, fmt)


def narrow(x, fmt=BINARY32):
    n, d, s = ratio(x)
    return round_binary(n, d, s, fmt)


# ---------------------------------------------------------------------------
# Format settings: each separator a whole character (a str of one code
# point); the thousands separator may be empty, meaning no grouping.
#
# Texts are str; bytes that are not UTF-8 stand in them as the surrogates of
# Python's "surrogateescape" error handler, which never match a separator
# and are no character of a number.

@dataclass(frozen=True)
class Settings:
    decimal: str
    thousand: str


# ---------------------------------------------------------------------------
# StrToFloat

def _powers_of_ten():
    """p_k = 1 multiplied k times in succession by 10, each product rounded
    to binary64; the list stops before the first product that overflows."""
    powers = [1.0]
    while True:
        try:
            powers.append(fp_mul(powers[-1], 10.0, BINARY64))
        except EOverflow:
            return powers


POWERS_OF_TEN = _powers_of_ten()


def power_of_ten(count):
    if count >= len(POWERS_OF_TEN):
        raise EOverflow()
    return POWERS_OF_TEN[count]


def _scale(v, n):
    """v multiplied by (n > 0) or divided by (n < 0) 10^|n|."""
    if n == 0:
        return v
    p = power_of_ten(abs(n))
    return fp_mul(v, p, BINARY64) if n > 0 else fp_div(v, p, BINARY64)


def str_to_float(text, settings):
    """Text (a str) to a binary64 value, as a Python float."""
    def refuse():
        raise EConvertError(f'"{text}" is an invalid float')

    t = text
    # Step 1, the thousands separator: one separator anywhere refuses the text.
    if settings.thousand and settings.thousand != settings.decimal and settings.thousand in t:
        refuse()
    # Step 2, a foreign point: so does a "." while the decimal separator is another character.
    if settings.decimal != "." and "." in t:
        refuse()
    # Step 3, the point: the first decimal separator becomes ".".
    t = t.replace(settings.decimal, ".", 1)
    # Step 4, trimming: blanks and control characters off both ends.
    start, end = 0, len(t)
    while start < end and ord(t[start]) <= 32:
        start += 1
    while end > start and ord(t[end - 1]) <= 32:
        end -= 1
    t = t[start:end]
    # Step 5, the length: at most 255 bytes.
    if len(t.encode("utf-8", "surrogateescape")) > 255:
        refuse()
    # Step 6, reading the number: sign, mantissa, exponent.
    i = 0
    negative = False
    if i < len(t) and t[i] in "+-":
        negative = t[i] == "-"
        i += 1
    digits = []
    fraction_digits = 0
    while i < len(t) and "0" <= t[i] <= "9":
        digits.append(ord(t[i]) - 48)
        i += 1
    if i < len(t) and t[i] == ".":
        i += 1
        while i < len(t) and "0" <= t[i] <= "9":
            digits.append(ord(t[i]) - 48)
            fraction_digits += 1
            i += 1
    if not digits:
        refuse()
    exponent = 0
    if i < len(t) and t[i] in "Ee":
        i += 1
        exponent_negative = False
        if i < len(t) and t[i] in "+-":
            exponent_negative = t[i] == "-"
            i += 1
        exponent_start = i
        while i < len(t) and "0" <= t[i] <= "9":
            exponent = exponent * 10 + ord(t[i]) - 48
            i += 1
        if i == exponent_start:
            refuse()
        if exponent_negative:
            exponent = -exponent
    # Step 7, the value: every operation in binary64.
    v = 0.0
    for digit in digits:
        v = fp_add(fp_mul(v, 10.0, BINARY64), float(digit), BINARY64)
    n = exponent - fraction_digits
    if negative:
        v = -v
    if abs(n) > 306:
        v = _scale(v, 306 if n > 0 else -306)
        n = n - 306 if n > 0 else n + 306
    v = _scale(v, n)
    # Step 8, trailing characters: nothing may follow the number.
    if i != len(t):
        refuse()
    return v


# ---------------------------------------------------------------------------
# StrToInt and IntToStr

def str_to_int(text):
    """Text to a 32-bit signed integer; refuses every value outside that
    range, except that hexadecimal, octal and binary texts without "-" up to
    $FFFFFFFF are read as two's complement."""
    def refuse():
        raise EConvertError(f'"{text}" is an invalid integer')

    if len(text.encode("utf-8", "surrogateescape")) > 255:
        refuse()
    i = 0
    while i < len(text) and text[i] in " \t":
        i += 1
    negative = False
    if i < len(text) and text[i] in "+-":
        negative = text[i] == "-"
        i += 1
    base, alphabet = 10, "0123456789"
    rest = text[i:]
    for prefix, b, a in (("0x", 16, None), ("0X", 16, None), ("$", 16, None),
                         ("x", 16, None), ("X", 16, None), ("&", 8, "01234567"),
                         ("%", 2, "01")):
        if rest.startswith(prefix):
            base = b
            alphabet = a or "0123456789ABCDEFabcdef"
            rest = rest[len(prefix):]
            break
    if not rest or any(c not in alphabet for c in rest):
        refuse()
    magnitude = int(rest, base)
    if negative:
        value = -magnitude
        if value < -2**31:
            refuse()
        return value
    if base == 10:
        if magnitude > 2**31 - 1:
            refuse()
        return magnitude
    if magnitude > 2**32 - 1:
        refuse()
    return magnitude - 2**32 if magnitude >= 2**31 else magnitude


def int_to_str(value):
    return str(value)


# ---------------------------------------------------------------------------
# FloatToStrF, grouped number format with 2 decimals

def _round_half_up(num, den, quantum_num, quantum_den):
    """num/den >= 0 rounded to a multiple of the quantum, an exact half
    away from zero; returns the multiple's count."""
    # count = floor(num/den / quantum + 1/2)
    a = num * quantum_den
    b = den * quantum_num
    return (2 * a + b) // (2 * b)


def _integer_digits(num, den):
    """Number of digits of floor(num/den) (0 for values below 1)."""
    whole = num // den
    return len(str(whole)) if whole else 0


def _ten_significant(num, den):
    """num/den > 0 rounded to 10 significant digits, an exact half up:
    (digits as int, exponent of the last digit)."""
    # The decimal exponent of the first digit.
    whole = num // den
    if whole:
        first = len(str(whole)) - 1
    else:
        first = -1
        while num * 10 ** (-first) < den:
            first -= 1
    last = first - 9
    if last >= 0:
        count = _round_half_up(num, den, 10 ** last, 1)
    else:
        count = _round_half_up(num, den, 1, 10 ** (-last))
    if count == 10 ** 10:
        count //= 10
        last += 1
    return count, last


def float_to_str_f(x, settings):
    """FloatToStrF(x, ffNumber, 8, 2) of a binary32 value x."""
    # Step 2, the exact magnitude, as a ratio of integers (only finite values
    # reach here, so step 1 has nothing to do).
    num, den, negative = ratio(x)
    # Step 3, rounding: two decimals, or ten significant digits above ten integer digits.
    hundredths = _round_half_up(num, den, 1, 100)
    if hundredths >= 10 ** 12:
        count, last = _ten_significant(num, den)
        hundredths = count * 10 ** (last + 2)
    # Step 4, the sign: only for a negative x that does not round to zero.
    sign = "-" if negative and hundredths != 0 else ""
    # Step 5, the exponent form: from 37 integer digits on.
    if hundredths >= 10 ** 38:
        count, last = _ten_significant(num, den)
        digits = str(count)
        exponent = last + 9
        return (sign + digits[0] + settings.decimal + digits[1:] + "E+"
                + f"{exponent:02d}")
    # Step 6, the fixed form with grouping.
    whole, decimals = divmod(hundredths, 100)
    integer_text = str(whole)
    if settings.thousand:
        groups = []
        while len(integer_text) > 3:
            groups.insert(0, integer_text[-3:])
            integer_text = integer_text[:-3]
        groups.insert(0, integer_text)
        integer_text = settings.thousand.join(groups)
    return sign + integer_text + settings.decimal + f"{decimals:02d}"


# ---------------------------------------------------------------------------
# ComputeTable

def term_refusal(text):
    return EConvertError(f'"{text}" is not a term from 0 to 255 years')


def compute_rows(principal_text, rate_text, term_text, settings, row, trace=None):
    """Calls row(I, Z, K, ANZAHL) for every year of one press, in order;
    raises the first error. trace(I, Z, K, bar), when given, sees each
    year's values with the bar value before it is cut to whole marks."""
    GK = narrow(str_to_float(principal_text, settings))
    ZS = narrow(str_to_float(rate_text, settings))
    LZ = str_to_int(term_text)
    if not 0 <= LZ <= 255:
        raise term_refusal(term_text)
    K = GK
    for I in range(1, LZ + 1):
        Z = fp_div(fp_mul(K, ZS, BINARY32), 100.0, BINARY32)
        K = fp_add(K, Z, BINARY32)
        bar = fp_mul(fp_div(K, GK, BINARY32), 20.0, BINARY32)
        if not -2.0**63 <= bar < 2.0**63:
            raise EInvalidOp()
        if trace:
            trace(I, Z, K, bar)
        row(I, Z, K, min(max(math.trunc(bar), 0), 255))


def compute_table(principal_text, rate_text, term_text, settings, draw):
    """Calls draw(x, y, text) for every drawing of one press, in order;
    raises the first error."""
    def draw_row(I, Z, K, ANZAHL):
        Y = 20 * I + 150
        draw(50, Y, int_to_str(I))
        draw(100, Y, float_to_str_f(Z, settings))
        draw(150, Y, float_to_str_f(K, settings))
        for J in range(1, ANZAHL + 1):
            draw(200 + 10 * J, Y, "#")

    compute_rows(principal_text, rate_text, term_text, settings, draw_row)


def visible_text(text):
    """The message as vesk-table writes it: named escapes for tab, line feed
    and carriage return, \\xHH for the other C0 controls, DEL and bytes
    that are not UTF-8 (here the surrogates of "surrogateescape"), \\uHHHH
    for the C1 controls, a doubled backslash; everything else unchanged."""
    named = {"\t": "\\t", "\n": "\\n", "\r": "\\r", "\\": "\\\\"}
    pieces = []
    for char in text:
        code = ord(char)
        if char in named:
            pieces.append(named[char])
        elif code < 0x20 or code == 0x7F:
            pieces.append("\\x%02x" % code)
        elif 0x80 <= code <= 0x9F:
            pieces.append("\\u%04x" % code)
        elif 0xDC80 <= code <= 0xDCFF:
            pieces.append("\\x%02x" % (code - 0xDC00))
        else:
            pieces.append(char)
    return "".join(pieces)


def run_table(principal_text, rate_text, term_text, settings, drawings=True):
    """What vesk-table prints for these texts: (stdout, stderr, exit status).
    With drawings, one "X\\tY\\tTEXT" line per drawing; otherwise one line
    per year: year, interest, capital and the marks, separated by tabs."""
    lines = []

    def draw_line(x, y, text):
        lines.append(f"{x}\t{y}\t{text}\n")

    def row_line(I, Z, K, ANZAHL):
        lines.append(f"{int_to_str(I)}\t{float_to_str_f(Z, settings)}\t"
                     f"{float_to_str_f(K, settings)}\t{'#' * ANZAHL}\n")

    try:
        if drawings:
            compute_table(principal_text, rate_text, term_text, settings, draw_line)
        else:
            compute_rows(principal_text, rate_text, term_text, settings, row_line)
        error = None
    except VeskError as caught:
        error = caught
    stdout = "".join(lines)
    if error is None:
        return stdout, "", 0
    return stdout, f"{error.kind}: {visible_text(error.message)}\n", 1


def main(argv):
    """The model with vesk-table's arguments, for looking at one case:
    [--drawings] [--decimal-separator=C] [--thousand-separator=C] [--]
    PRINCIPAL RATE TERM. Without a separator option the defaults "." and ","
    are used, not the locale's."""
    import sys
    drawings, decimal, thousand, positional, ended = False, ".", ",", [], False
    for argument in argv:
        if not ended and argument == "--":
            ended = True
        elif not ended and argument == "--drawings":
            drawings = True
        elif not ended and argument.startswith("--decimal-separator="):
            decimal = argument.split("=", 1)[1]
        elif not ended and argument.startswith("--thousand-separator="):
            thousand = argument.split("=", 1)[1]
        else:
            positional.append(argument)
    if len(positional) != 3:
        sys.stderr.write(main.__doc__)
        return 2
    out, err, status = run_table(*positional, Settings(decimal, thousand), drawings)
    sys.stdout.buffer.write(out.encode("utf-8", "surrogateescape"))
    sys.stderr.buffer.write(err.encode("utf-8", "surrogateescape"))
    return status


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
