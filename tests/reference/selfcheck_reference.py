#!/usr/bin/env python3
"""Checks the reference model itself against the program's documented
examples, so that a fault in the model cannot pass for a fault of the
program. Exit status 0 when every example holds."""

import math
import random
import struct
import sys
from fractions import Fraction

import vesk_reference as ref
from vesk_reference import Settings

GERMAN = Settings(",", ".")
ENGLISH = Settings(".", ",")

failures = []


def check(name, actual, expected):
    if type(actual) is float and type(expected) is float:
        same = struct.pack("<d", actual) == struct.pack("<d", expected)
    else:
        same = actual == expected
    if not same:
        failures.append(f"{name}: got {actual!r}, expected {expected!r}")


def outcome(function, *args):
    """The result, or the error's "KIND: MESSAGE" line."""
    try:
        return function(*args)
    except ref.VeskError as error:
        return error.line()


def nearest_single(number):
    """The binary32 value nearest to a decimal number given as text."""
    q = Fraction(number)
    return ref.round_binary(abs(q.numerator), q.denominator, q < 0, ref.BINARY32)


def exact(x):
    return Fraction(x)


def check_rounding():
    largest = ref.round_binary(2**24 - 1, 1, False, ref.BINARY32) * 2.0**104
    check("largest single", exact(largest), Fraction(340282346638528859811704183484516925440))
    check("just below the overflow tie",
          ref.round_binary(2**128 - 2**103 - 1, 1, False, ref.BINARY32), largest)
    check("overflow tie", outcome(ref.round_binary, 2**128 - 2**103, 1, False, ref.BINARY32),
          "EOverflow: Floating point overflow")
    check("2^-150 to zero", ref.round_binary(1, 2**150, False, ref.BINARY32), 0.0)
    check("-2^-150 to negative zero", ref.round_binary(1, 2**150, True, ref.BINARY32), -0.0)
    check("above 2^-150 to the smallest subnormal",
          ref.round_binary(2**100 + 1, 2**250, False, ref.BINARY32), 2.0**-149)
    check("1.5 * 2^-149 ties to even", ref.round_binary(3, 2**150, False, ref.BINARY32),
          2.0**-148)
    check("largest double", ref.round_binary(2**1024 - 2**970 - 1, 1, False, ref.BINARY64),
          1.7976931348623157e308)
    check("double overflow tie", outcome(ref.round_binary, 2**1024 - 2**970, 1, False,
                                         ref.BINARY64), "EOverflow: Floating point overflow")
    check("narrow 1e39", outcome(ref.narrow, 1e39), "EOverflow: Floating point overflow")
    check("narrow 1e-46", ref.narrow(1e-46), 0.0)
    check("narrow 1e-45", ref.narrow(1e-45), 2.0**-149)
    check("binary32 sum ties to even", ref.fp_add(2.0**24, 1.0, ref.BINARY32), 2.0**24)
    check("binary32 sum of opposites", ref.fp_add(-1.5, 1.5, ref.BINARY32), 0.0)
    check("binary32 sum of negative zeros", ref.fp_add(-0.0, -0.0, ref.BINARY32), -0.0)
    check("0 / 0", outcome(ref.fp_div, 0.0, 0.0, ref.BINARY32),
          "EInvalidOp: Invalid floating point operation")
    check("1 / 0", outcome(ref.fp_div, 1.0, -0.0, ref.BINARY32), "EDivByZero: Division by zero")
    # The iterated powers: exact up to 10^22, beyond the largest double at 10^309.
    check("10^22", ref.power_of_ten(22), 1e22)
    check("powers up to 10^308", len(ref.POWERS_OF_TEN) - 1, 308)


FLOAT_TEXT_ROWS = [
    # number, exact single value, German text, English text
    ("50", "50", "50,00", "50.00"),
    ("1050", "1050", "1.050,00", "1,050.00"),
    ("1628.8946", "1628.8946533203125", "1.628,89", "1,628.89"),
    ("0.005", "0.004999999888241291046142578125", "0,00", "0.00"),
    ("0.125", "0.125", "0,13", "0.13"),
    ("0.625", "0.625", "0,63", "0.63"),
    ("99.995", "99.99500274658203125", "100,00", "100.00"),
    ("1234567.875", "1234567.875", "1.234.567,88", "1,234,567.88"),
    ("99999.9921875", "99999.9921875", "99.999,99", "99,999.99"),
    ("123456789", "123456792", "123.456.792,00", "123,456,792.00"),
    ("12345678901", "12345678848", "12.345.678.850,00", "12,345,678,850.00"),
    ("1e20", "100000002004087734272", "100.000.002.000.000.000.000,00",
     "100,000,002,000,000,000,000.00"),
    ("-3.14159", "-3.141590118408203125", "-3,14", "-3.14"),
    ("-0.004", "-0.0040000001899898052215576171875", "0,00", "0.00"),
    ("2e36", "1999999923380632490730831200416432128", "1,999999923E+36", "1.999999923E+36"),
    ("-3e37", "-30000001069098037760363920625477091328", "-3,000000107E+37",
     "-3.000000107E+37"),
    ("340282346638528859811704183484516925440", "340282346638528859811704183484516925440",
     "3,402823466E+38", "3.402823466E+38"),
]


def check_float_to_str_f():
    for number, exact_text, german, english in FLOAT_TEXT_ROWS:
        x = nearest_single(number)
        check(f"single nearest {number}", exact(x), Fraction(exact_text))
        check(f"FloatToStrF {number} German", ref.float_to_str_f(x, GERMAN), german)
        check(f"FloatToStrF {number} English", ref.float_to_str_f(x, ENGLISH), english)
    for name, x, settings, expected in [
        ("negative zero", -0.0, GERMAN, "0,00"),
        ("no grouping", 1050.0, Settings(",", ""), "1050,00"),
        ("both separators ','", 1050.0, Settings(",", ","), "1,050,00"),
        ("0.375", 0.375, GERMAN, "0,38"),
        ("0.875", 0.875, GERMAN, "0,88"),
        ("-0.625", -0.625, GERMAN, "-0,63"),
        ("999999.9375", 999999.9375, GERMAN, "999.999,94"),
        ("10^6 boundary", 1000000.0, GERMAN, "1.000.000,00"),
        ("999", 999.0, GERMAN, "999,00"),
        ("odd separators", 1234567.0, Settings("?", "~"), "1~234~567?00"),
        ("narrow no-break space", 1234567.0, Settings(",", "\u202f"), "1\u202f234\u202f567,00"),
        ("just below 10^36", nearest_single("9.9999996e35"), GERMAN,
         "999.999.961.700.000.000.000.000.000.000.000.000,00"),
        # The single nearest 10^36 lies below it.
        ("single nearest 10^36", nearest_single("1e36"), GERMAN,
         "999.999.961.700.000.000.000.000.000.000.000.000,00"),
        ("first single above 10^36", 12621775 * 2.0**96, GERMAN, "1,000000041E+36"),
        ("smallest subnormal", -(2.0**-149), GERMAN, "0,00"),
    ]:
        check(f"FloatToStrF {name}", ref.float_to_str_f(x, settings), expected)


def check_str_to_float():
    invalid = "EConvertError: \"{}\" is an invalid float"
    overflow = "EOverflow: Floating point overflow"
    rows = [
        (GERMAN, "1000,50", 1000.5),
        (GERMAN, "1.000,50", invalid.format("1.000,50")),
        (GERMAN, "1000.50", invalid.format("1000.50")),
        (GERMAN, " 12,5 ", 12.5),
        (GERMAN, "-,5", -0.5),
        (GERMAN, "5,", 5.0),
        (GERMAN, ",", invalid.format(",")),
        (GERMAN, "+5", 5.0),
        (GERMAN, "- 5", invalid.format("- 5")),
        (GERMAN, "+-5", invalid.format("+-5")),
        (GERMAN, "2,5e2", 250.0),
        (GERMAN, "1E-2", 0.01),
        (GERMAN, "1e", invalid.format("1e")),
        (GERMAN, "1e+", invalid.format("1e+")),
        (GERMAN, "1,2,3", invalid.format("1,2,3")),
        (GERMAN, "Inf", invalid.format("Inf")),
        (GERMAN, "NaN", invalid.format("NaN")),
        (GERMAN, "$10", invalid.format("$10")),
        (GERMAN, "0x1F", invalid.format("0x1F")),
        (ENGLISH, "1000.50", 1000.5),
        (ENGLISH, "1,000.50", invalid.format("1,000.50")),
        (ENGLISH, "12,5", invalid.format("12,5")),
        (Settings(",", ","), "1,5", 1.5),
        (Settings(",", " "), " 5", invalid.format(" 5")),
        (Settings(",", " "), "5 ", invalid.format("5 ")),
        (Settings(",", " "), "5", 5.0),
        (GERMAN, "", invalid.format("")),
        (GERMAN, "   ", invalid.format("   ")),
        (GERMAN, "-0", -0.0),
        (GERMAN, "1e-400", 0.0),
        (GERMAN, "1e400", overflow),
        (GERMAN, "1e309", overflow),
        (GERMAN, "0e400", 0.0),
        (GERMAN, "0e700", overflow),
        (GERMAN, "1e-700", overflow),
        (GERMAN, "1e999x", overflow),
        (GERMAN, "1e614", overflow),
        (GERMAN, "0e614", 0.0),
        (GERMAN, "0e615", overflow),
        (GERMAN, "9" * 255, float(ref.round_binary(10**255 - 1, 1, False, ref.BINARY64))),
        (GERMAN, "9" * 256, invalid.format("9" * 256)),
        (GERMAN, "1" * 23, 1.1111111111111111e22),
        (GERMAN, "\t7\n", 7.0),
        (Settings(",", "\u202f"), "1\u202f000", invalid.format("1\u202f000")),
        (Settings(",", "\u202f"), "1\u202f", invalid.format("1\u202f")),
        (Settings("\u066b", "\u066c"), "1\u066b5", 1.5),
        (Settings("\u066b", "\u066c"), "1.5", invalid.format("1.5")),
    ]
    for settings, text, expected in rows:
        check(f"StrToFloat {text!r} under {settings}", outcome(ref.str_to_float, text, settings),
              expected)
    # With at most 15 digits and |n| at most 22 the result is the nearest
    # double; Python's own reading of the text is that double.
    for text in ["0,1", "123456789012345", "3,14159", "1e22", "1e-22", "999999999999999e-22",
                 "0,000000000000001", "4,35"]:
        check(f"StrToFloat {text} is the nearest double", ref.str_to_float(text, GERMAN),
              float(text.replace(",", ".")))


def check_str_to_int():
    def invalid(text):
        return f"EConvertError: \"{text}\" is an invalid integer"

    rows = [
        (" 12", 12), ("\t12", 12), ("12 ", invalid("12 ")), ("+7", 7), ("-0", 0),
        ("00012", 12), ("$FF", 255), ("0x1F", 31), ("x1f", 31), ("&17", 15), ("%101", 5),
        ("&8", invalid("&8")), ("-$10", -16), ("$-10", invalid("$-10")), ("0x", invalid("0x")),
        ("$", invalid("$")), ("-", invalid("-")), ("$FFFFFFFF", -1), ("$80000000", -2147483648),
        ("1e3", invalid("1e3")), ("1.0", invalid("1.0")), ("1.000", invalid("1.000")),
        ("9223372036854775808", invalid("9223372036854775808")),
        ("-9223372036854775808", invalid("-9223372036854775808")),
        ("", invalid("")), ("2147483647", 2147483647), ("2147483648", invalid("2147483648")),
        ("-2147483648", -2147483648), ("-2147483649", invalid("-2147483649")),
        ("3000000000", invalid("3000000000")), ("4294967306", invalid("4294967306")),
        ("$100000000", invalid("$100000000")), ("$0000000000000000FF", 255),
        ("-$80000000", -2147483648), ("-$80000001", invalid("-$80000001")),
        ("%11111111111111111111111111111111", -1), ("&37777777777", -1),
        ("&40000000000", invalid("&40000000000")), ("1_000", invalid("1_000")),
        ("\u0661", invalid("\u0661")), ("0X1f", 31), ("X1F", 31), ("+$F", 15),
        ("1" * 255, invalid("1" * 255)), (" " * 254 + "1", 1), (" " * 255 + "1", invalid(" " * 255 + "1")),
    ]
    for text, expected in rows:
        check(f"StrToInt {text!r}", outcome(ref.str_to_int, text), expected)
    for value, text in [(1, "1"), (255, "255"), (-5, "-5"), (0, "0")]:
        check(f"IntToStr {value}", ref.int_to_str(value), text)


def table(principal, rate, term, settings=GERMAN):
    """The drawings of a press, each year's values with its bar value, the
    rows as (year, interest, capital, marks) texts, and the error line."""
    drawings = []
    values = []
    rows = []
    try:
        ref.compute_table(principal, rate, term, settings,
                          lambda x, y, text: drawings.append((x, y, text)))
        error = None
    except ref.VeskError as caught:
        error = caught.line()
    try:
        ref.compute_rows(principal, rate, term, settings,
                         lambda I, Z, K, marks: rows.append(
                             (ref.int_to_str(I), ref.float_to_str_f(Z, settings),
                              ref.float_to_str_f(K, settings), marks)),
                         lambda *row: values.append(row))
    except ref.VeskError:
        pass
    return drawings, values, rows, error


def check_compute_table():
    drawings, values, rows, error = table("1000", "4", "3")
    check("1000/4/3 error", error, None)
    check("1000/4/3 drawing count", len(drawings), 72)
    check("1000/4/3 first drawing", drawings[0], (50, 170, "1"))
    check("1000/4/3 last drawing", drawings[-1], (420, 210, "#"))
    check("1000/4/3 rows", rows,
          [("1", "40,00", "1.040,00", 20), ("2", "41,60", "1.081,60", 21),
           ("3", "43,26", "1.124,86", 22)])
    check("1000/4/3 values", [tuple(map(exact, row[1:])) for row in values], [
        (Fraction(40), Fraction(1040), Fraction("20.799999237060546875")),
        (Fraction("41.59999847412109375"), Fraction("1081.5999755859375"),
         Fraction("21.631999969482421875")),
        (Fraction("43.26399993896484375"), Fraction("1124.864013671875"),
         Fraction("22.497280120849609375")),
    ])
    check("1000/4/3 mark positions", [(x, y) for x, y, t in drawings if t == "#"][:3],
          [(210, 170), (220, 170), (230, 170)])

    drawings, values, rows, error = table("3", "20", "1")
    check("3/20/1 values", [tuple(map(exact, row[1:])) for row in values],
          [(Fraction("0.60000002384185791015625"), Fraction("3.599999904632568359375"),
            Fraction("23.9999980926513671875"))])
    check("3/20/1 marks", rows[0][3], 23)
    drawings, values, rows, error = table("3", "10", "1")
    check("3/10/1 bar value", exact(values[0][3]), Fraction(22))
    check("3/10/1 marks", rows[0][3], 22)

    invalid_op = "EInvalidOp: Invalid floating point operation"
    overflow = "EOverflow: Floating point overflow"
    rows = [
        # name, principal, rate, term, rows, error
        ("term 0", "1000", "4", "0", [], None),
        ("term 0, principal 0", "0", "4", "0", [], None),
        ("principal 0", "0", "4", "1", [], invalid_op),
        ("rate 0", "250", "0", "2", [("1", "0,00", "250,00", 20), ("2", "0,00", "250,00", 20)],
         None),
        ("rate -5", "100", "-5", "3", [("1", "-5,00", "95,00", 19), ("2", "-4,75", "90,25", 18),
                                       ("3", "-4,51", "85,74", 17)], None),
        ("rate -100", "100", "-100", "3", [("1", "-100,00", "0,00", 0), ("2", "0,00", "0,00", 0),
                                           ("3", "0,00", "0,00", 0)], None),
        ("principal -100", "-100", "5", "1", [("1", "-5,00", "-105,00", 21)], None),
        ("123456789", "123456789", "1", "1", [("1", "1.234.567,88", "124.691.360,00", 20)],
         None),
        ("subnormal principal", "1e-40", "5", "1", [("1", "0,00", "0,00", 20)], None),
        ("1000 at 5 %", "1000", "5", "1", [("1", "50,00", "1.050,00", 21)], None),
        ("1e39 before a bad rate", "1e39", "x", "1", [], overflow),
        ("4e38 before a bad rate", "4e38", "x", "1", [], overflow),
        ("1e37 at 50 %", "1e37", "50", "1", [], overflow),
        ("1e-46", "1e-46", "5", "1", [], invalid_op),
        ("1e-45", "1e-45", "5", "1", [("1", "0,00", "0,00", 20)], None),
        ("85 %", "100", "85", "1", [("1", "85,00", "185,00", 37)], None),
        ("term 300", "1", "1", "300", [],
         "EConvertError: \"300\" is not a term from 0 to 255 years"),
        ("term -1", "1", "1", "-1", [],
         "EConvertError: \"-1\" is not a term from 0 to 255 years"),
        ("term 256", "1", "1", " 256", [],
         "EConvertError: \" 256\" is not a term from 0 to 255 years"),
        ("bad principal first", "a", "b", "c", [], "EConvertError: \"a\" is an invalid float"),
        ("bad rate before bad term", "1", "b", "c", [], "EConvertError: \"b\" is an invalid float"),
        ("bad term", "1", "1", "c", [], "EConvertError: \"c\" is an invalid integer"),
    ]
    for name, principal, rate, term, expected_rows, expected_error in rows:
        drawings, values, rows, error = table(principal, rate, term)
        check(f"table {name} rows", rows, expected_rows)
        check(f"table {name} error", error, expected_error)

    drawings, values, rows, error = table("1", "100", "60")
    check("1/100/60 rows before the error", len(rows), 58)
    check("1/100/60 error", error, invalid_op)
    drawings, values, rows, error = table("3e38", "1", "20")
    check("3e38/1/20 rows before the error", len(rows), 12)
    check("3e38/1/20 error", error, overflow)
    drawings, values, rows, error = table("100", "100", "8")
    check("100/100/8 bars", [row[3] for row in rows],
          [40, 80, 160, 255, 255, 255, 255, 255])
    check("14 rows reach y = 430", table("1", "1", "14")[0][-1][1], 430)
    check("37th mark at x = 570", table("100", "85", "1")[0][-1][:2], (570, 170))


def check_run_table():
    out, err, status = ref.run_table("1000", "4", "2", GERMAN, drawings=False)
    check("table lines", out, "1\t40,00\t1.040,00\t" + "#" * 20 + "\n"
          "2\t41,60\t1.081,60\t" + "#" * 21 + "\n")
    check("table status", (err, status), ("", 0))
    out, err, status = ref.run_table("100", "-100", "1", GERMAN, drawings=False)
    check("row without marks", out, "1\t-100,00\t0,00\t\n")
    out, err, status = ref.run_table("12a", "4", "2", GERMAN)
    check("error line", (out, err, status), ("", "EConvertError: \"12a\" is an invalid float\n", 1))


def random_double(rng, low, high):
    return math.ldexp(0.5 + rng.random() / 2, rng.randint(low, high)) * rng.choice([1, -1])


def single_by_struct(x):
    """The C library's own narrowing of a double, one correct rounding."""
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return "EOverflow: Floating point overflow"


def check_arithmetic_against_the_machine():
    """The exact-rational operations against the machine's own: binary64
    operations are Python's floats, and a binary32 operation done in binary64
    and then narrowed once is correctly rounded, as binary64 has more than
    twice the precision plus two bits."""
    rng = random.Random(7)
    for _ in range(3000):
        x, y = random_double(rng, -1074, 1024), random_double(rng, -600, 600)
        check(f"binary64 {x!r} * {y!r}", outcome(ref.fp_mul, x, y, ref.BINARY64),
              x * y if math.isfinite(x * y) else "EOverflow: Floating point overflow")
        check(f"binary64 {x!r} / {y!r}", outcome(ref.fp_div, x, y, ref.BINARY64),
              x / y if math.isfinite(x / y) else "EOverflow: Floating point overflow")
        z = random_double(rng, -1074, 1023)
        check(f"binary64 {x!r} + {z!r}", outcome(ref.fp_add, x, z, ref.BINARY64),
              x + z if math.isfinite(x + z) else "EOverflow: Floating point overflow")
        check(f"narrow {x!r}", outcome(ref.narrow, x), single_by_struct(x))
    for _ in range(3000):
        x = single_by_struct(random_double(rng, -149, 127))
        y = single_by_struct(random_double(rng, -149, 127))
        if rng.random() < 0.3:
            y = single_by_struct(x * math.ldexp(rng.random(), rng.randint(-30, 0)))
        if not isinstance(x, float) or not isinstance(y, float) or y == 0:
            continue
        check(f"binary32 {x!r} * {y!r}", outcome(ref.fp_mul, x, y, ref.BINARY32),
              single_by_struct(x * y))
        check(f"binary32 {x!r} / {y!r}", outcome(ref.fp_div, x, y, ref.BINARY32),
              single_by_struct(x / y))
        check(f"binary32 {x!r} + {y!r}", outcome(ref.fp_add, x, y, ref.BINARY32),
              single_by_struct(x + y))
        check(f"binary32 {x!r} - {y!r}", outcome(ref.fp_add, x, -y, ref.BINARY32),
              single_by_struct(x - y))


def check_exact_texts_against_the_machine():
    """With at most 15 digits and a net exponent of at most 22 the reading is
    the nearest double, which is Python's own reading of the text."""
    rng = random.Random(11)
    for _ in range(3000):
        count = rng.randint(1, 15)
        body = "".join(rng.choice("0123456789") for _ in range(count))
        point = rng.randint(0, count)
        fraction = count - point
        exponent = rng.randint(-22 + fraction, 22 + fraction) if rng.random() < 0.7 else 0
        if abs(exponent - fraction) > 22:
            continue
        text = body[:point] + "," + body[point:]
        if text == ",":
            continue
        if exponent:
            text += "e" + str(exponent)
        text = rng.choice(["", "-", "+"]) + text
        check(f"StrToFloat {text} is the nearest double", ref.str_to_float(text, GERMAN),
              float(text.replace(",", ".")))


def main():
    check_rounding()
    check_arithmetic_against_the_machine()
    check_exact_texts_against_the_machine()
    check_float_to_str_f()
    check_str_to_float()
    check_str_to_int()
    check_compute_table()
    check_run_table()
    for failure in failures:
        print("reference self-check:", failure)
    print(f"reference self-check: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
