#!/usr/bin/env python3
"""Runs the real vesk-table on many generated cases in every separator
setting and compares its standard output, its error line and its exit
status with the independent model in vesk_reference.py, byte for byte.

usage: check_vesk_table.py [--seed N] [--cases N] [--jobs N] [--show N] [--windows] VESK_TABLE

With --windows, VESK_TABLE is the Windows build started through Wine (a
wrapper script): the user's separators then follow Windows' rules (below),
and cases whose arguments are not UTF-8, which a Windows command line cannot
carry, are counted and left out.

The cases are drawn from a seeded generator, so a run is reproducible; the
seed and the case count are printed. Exit status 0 when every case agrees.
"""

import argparse
import locale
import math
import os
import random
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

import selfcheck_reference
import vesk_reference as ref
from vesk_reference import Settings

SETTINGS = {
    "de": Settings(",", "."),
    "en": Settings(".", ","),
    "comma-comma": Settings(",", ","),
    "dot-dot": Settings(".", "."),
    "comma-none": Settings(",", ""),
    "dot-none": Settings(".", ""),
    "fr": Settings(",", "\u202f"),
    "ch": Settings(".", "\u2019"),
    "odd": Settings("?", "~"),
    "odd-swapped": Settings("~", "?"),
    "blank": Settings(",", " "),
    "arabic": Settings("\u066b", "\u066c"),
}

# Separators that are themselves characters of number texts. The tool
# accepts them; the reading then takes the first "-" (or "+") of a text as
# the decimal separator, sign position included. Compared on request only.
HOSTILE_SETTINGS = {
    "minus-e": Settings("-", "e"),
    "plus-none": Settings("+", ""),
    "e-none": Settings("e", ""),
}

# Locales whose separators the tool reads itself, without the options.
LOCALES = ["C", "C.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8", "de_CH.UTF-8",
           "ru_RU.UTF-8", "ar_SA.UTF-8", "it_IT.UTF-8"]


# Windows keeps its own regional data: these separators are those of its
# locales. Under Wine the user's locale is LC_ALL, else LC_MESSAGES, else
# LANG (LC_NUMERIC has no say), and C stands for English (United States).
WINDOWS_SEPARATORS = {
    "de_DE": Settings(",", "."),
    "en_US": Settings(".", ","),
    "fr_FR": Settings(",", "\u00a0"),
    "de_CH": Settings(".", "\u2019"),
    "C": Settings(".", ","),
}

WINDOWS_ENVIRONMENTS = [
    {"LANG": "de_DE.UTF-8"},
    {"LC_ALL": "fr_FR.UTF-8"},
    {"LC_ALL": "de_CH.UTF-8"},
    # Plain C would make Wine read the command line as ASCII.
    {"LC_ALL": "C.UTF-8"},
    {"LC_ALL": "en_US.UTF-8", "LANG": "de_DE.UTF-8"},
    {"LC_MESSAGES": "de_DE.UTF-8", "LANG": "en_US.UTF-8"},
    {"LC_NUMERIC": "fr_FR.UTF-8", "LANG": "en_US.UTF-8"},
]


def windows_separators_of(env):
    name = env.get("LC_ALL") or env.get("LC_MESSAGES") or env.get("LANG") or "C"
    return WINDOWS_SEPARATORS[name.split(".")[0]]


def is_utf8(text):
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


@dataclass
class Case:
    name: str
    principal: str
    rate: str
    term: str
    settings: Settings
    drawings: bool = True
    # Locale variables to run under instead of the separator options.
    locale: dict = None
    args: list = field(default_factory=list)


# ---------------------------------------------------------------------------
# Number texts

def digits(rng, count):
    return "".join(rng.choice("0123456789") for _ in range(count))


def number_text(rng, settings, magnitude_low, magnitude_high, negative_share=0.1):
    """A well-formed number text of a magnitude between 10^magnitude_low and
    10^magnitude_high, in one of several ways of writing it."""
    sign = ""
    roll = rng.random()
    if roll < negative_share:
        sign = "-"
    elif roll < negative_share + 0.05:
        sign = "+"
    magnitude = rng.randint(magnitude_low, magnitude_high)
    significant = rng.choice([1, 1, 2, 3, 4, 6, 8, 9, 12, 15, 16, 17, 20, 25])
    mantissa = str(rng.randint(1, 9)) + digits(rng, significant - 1)
    style = rng.random()
    dec = settings.decimal
    if style < 0.45 and -8 <= magnitude <= 30:
        # Plain decimal: digits with the separator in place.
        point = magnitude + 1  # digits before the separator
        if point <= 0:
            text = "0" + dec + "0" * (-point) + mantissa
        elif point >= len(mantissa):
            text = mantissa + "0" * (point - len(mantissa))
            if rng.random() < 0.2:
                text += dec + "0" * rng.randint(0, 3)
        else:
            text = mantissa[:point] + dec + mantissa[point:]
        if rng.random() < 0.1:
            text = "0" * rng.randint(1, 4) + text
        if text.startswith("0" + dec) and rng.random() < 0.3:
            text = text[1:]
    else:
        # Exponent form: one or more digits before the separator.
        lead = rng.randint(1, min(4, len(mantissa)))
        text = mantissa[:lead]
        if lead < len(mantissa):
            text += dec + mantissa[lead:]
        exponent = magnitude - (lead - 1)
        e = rng.choice("eE")
        if exponent < 0:
            text += e + "-" + str(-exponent).zfill(rng.choice([1, 1, 2, 3]))
        else:
            text += e + rng.choice(["", "", "+"]) + str(exponent).zfill(rng.choice([1, 1, 2]))
    return sign + text


def blanks(rng, text, settings):
    """Blanks and control characters around a text now and then."""
    if rng.random() < 0.15:
        pad = ["", " ", "  ", "\t", "\n", "\x01", " \t"]
        text = rng.choice(pad) + text + rng.choice(pad)
    return text


BAD_FLOAT_TEXTS = [
    "", " ", "\t", "x", "12a", "1e", "1e+", "1e-", "E5", "e5", "+", "-", "+-5", "-+5", "- 5",
    "--5", "5-", "1 000", "Inf", "-Inf", "NaN", "infinity", "$10", "0x1F", "1e5.5", "1ee5",
    "1e5e", "1e999x", "1e400x", "0e700x", "1e-999x", "\u00a01", "1\u00a0", "\u0661",
    "\uff11", "1/2", "½", "\u2212" + "5", "١٢", "1e\u0661",
]

TERM_TEXTS = [
    "0", "1", "2", "10", "13", "14", "36", "37", "58", "59", "60", "100", "200", "254",
    "255", "256", "257", "300", "1000", "-1", "-0", "+0", "+255", "-255", "00255", "000",
    "$FF", "$ff", "$100", "0xFF", "0XfE", "x1f", "X10", "&377", "&400", "&17", "%11111111",
    "%100000000", "%101", "$FFFFFFFF", "$80000000", "$7FFFFFFF", "$100000000",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
    "9223372036854775807", "9223372036854775808", "-9223372036854775808",
    "18446744073709551615", "18446744073709551616", "3000000000", "4294967306",
    " 12", "\t12", " \t 3", "12 ", "12\t", "1 2", "", " ", "-", "+", "$", "0x", "x", "&",
    "%", "&8", "%2", "$G", "$-10", "-$10", "-$FF", "-0x1", "+$F", "1e3", "1.0", "1,0",
    "1.000", "1_0", "٣", "0b101", "0o17", "\n5", "5\n", "++1", "0$1", "$" + "0" * 30 + "F",
    "0" * 254 + "7", "0" * 255 + "7", " " * 250 + "9",
]


def bad_float(rng, settings):
    """A text for a float field that is probably refused."""
    choice = rng.random()
    if choice < 0.3:
        return rng.choice(BAD_FLOAT_TEXTS)
    if choice < 0.75:
        # A good number with one change.
        text = number_text(rng, settings, -3, 8)
        position = rng.randint(0, len(text))
        insert = rng.choice([".", ",", settings.decimal, settings.thousand or "'", " ", "e",
                             "E", "+", "-", "x", "#", "\u202f", "\u2019", "?", "~", "0",
                             settings.decimal * 2])
        return text[:position] + insert + text[position:]
    # Random characters of number texts.
    alphabet = list("0123456789+-eE., \t$x") + [settings.decimal, settings.thousand or ";"]
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 8)))


def long_mantissa(rng, settings):
    """A text near the 255-byte limit, with or without a separator."""
    length = rng.choice([240, 253, 254, 255, 255, 256, 257, 300])
    if rng.random() < 0.5:
        point = rng.randint(1, length - 1)
        body = str(rng.randint(1, 9)) + digits(rng, length - 2)
        text = body[:point] + settings.decimal + body[point:]
        # The separator counts with its own length once it is replaced by ".".
        if len(settings.decimal.encode()) > 1 and rng.random() < 0.5:
            text = body[:point] + settings.decimal + body[point:point + 2]
    else:
        text = "0" * rng.randint(0, length - 1)
        text += digits(rng, length - len(text))
        if rng.random() < 0.3:
            text = text[:length - 4] + "e-" + digits(rng, 2)
    if rng.random() < 0.3:
        text = " " * rng.randint(1, 5) + text
    return text


def edge_float(rng, settings):
    """Texts at the edges of the single and double ranges."""
    dec = settings.decimal
    texts = [
        "3" + dec + "4028234663852886e38", "3" + dec + "4028235677973366e38",
        "3" + dec + "4028235677973365e38", "3" + dec + "40282356779733661637539395458142568448e38",
        "340282356779733661637539395458142568448", "340282356779733661637539395458142568447",
        "3" + dec + "4e38", "1e38", "1e39", "4e38", "1e308", "1" + dec + "7976931348623157e308",
        "1" + dec + "8e308", "1e309", "1e-45", "1" + dec + "4e-45", "7" + dec + "006e-46",
        "7" + dec + "0064923216240861e-46", "7" + dec + "0064923216240862e-46", "1e-46",
        "1e-40", "1e-38", "1" + dec + "17549435e-38", "5e-324", "2e-324", "3e-324", "1e-400",
        "0e400", "0e614", "0e615", "1e614", "1e-614", "1e-615", "1e307", "1e306", "1e-306",
        "1e-307", "0" + dec + "1e-306", "10e305", "-1e39", "-0", "-0" + dec + "0", "0",
        "0" + dec + "00000000000000000000000000001e-30", "1e22", "1e23", "9007199254740993",
        "9007199254740993e-5", "123456789012345678901234567890e-10", "16777217", "16777216",
        "1e" + "9" * rng.randint(1, 17), "1e-" + "9" * rng.randint(1, 17),
        "0e" + "9" * rng.randint(1, 17),
    ]
    return rng.choice(texts)


def long_exponent(rng, settings):
    """An exponent of more than 18 digits: read at its full value, so a huge
    one overflows the power of ten, and leading zeros change nothing."""
    choice = rng.random()
    if choice < 0.4:
        return "1e" + "0" * rng.randint(18, 40) + str(rng.randint(0, 30))
    sign = rng.choice(["", "-", "+"])
    return rng.choice(["1", "0", "5" + settings.decimal + "5"]) + "e" + sign + \
        str(rng.randint(1, 9)) + digits(rng, rng.randint(18, 40))


def decimal_text(num, den_power, settings, rng, significant=None, nudge=0):
    """num / 2^den_power (num > 0) written in decimal: exactly, or cut to
    `significant` digits; nudge +1 adds a last digit 1 after the cut, so the
    text lies just above the cut value."""
    digits_ = str(num * 5 ** den_power)  # the value is digits_ * 10^-den_power
    exponent = len(digits_) - 1 - den_power  # of the first digit
    digits_ = digits_.rstrip("0") or "0"
    if significant is not None and significant < len(digits_):
        digits_ = digits_[:significant]
        if nudge > 0:
            digits_ += "1"
    if rng.random() < 0.5 and -30 <= exponent <= 40 and len(digits_) + abs(exponent) < 200:
        point = exponent + 1
        if point <= 0:
            return "0" + settings.decimal + "0" * (-point) + digits_
        if point >= len(digits_):
            return digits_ + "0" * (point - len(digits_))
        return digits_[:point] + settings.decimal + digits_[point:]
    text = digits_[0]
    if len(digits_) > 1:
        text += settings.decimal + digits_[1:]
    return text + "e" + str(exponent)


def random_single(rng, low=-149, high=127):
    """(integer significand, binary exponent) of a random positive single."""
    exponent = rng.randint(low, high)
    if exponent == -149:
        return rng.randint(1, 2**23 - 1), -149
    return rng.randint(2**23, 2**24 - 1), exponent - 23


def single_edge_text(rng, settings):
    """A text at or near the midpoint of two neighbouring singles, where the
    reading must be exact in every step for the single to come out right;
    or the exact value of a single itself."""
    significand, exponent = random_single(rng, -149, 127)
    # Midpoint between significand and significand + 1 at this exponent.
    num, power = 2 * significand + 1, 1 - exponent
    if rng.random() < 0.2:
        num, power = significand, -exponent
    if power < 0:
        num, power = num * 2 ** -power, 0
    roll = rng.random()
    if roll < 0.35:
        text = decimal_text(num, power, settings, rng)
    else:
        text = decimal_text(num, power, settings, rng, rng.randint(9, 40),
                            rng.choice([0, 1]))
    if len(text.encode()) > 255:
        text = decimal_text(num, power, settings, rng, 60)
    return text


def exact_single_text(rng, settings):
    """The exact value of a single, to show how the tool writes it."""
    low, high = rng.choice([(-10, 24), (-149, 127), (20, 40), (110, 127)])
    significand, exponent = random_single(rng, low, high)
    if exponent >= 0:
        return decimal_text(significand * 2 ** exponent, 0, settings, rng)
    return decimal_text(significand, -exponent, settings, rng)


def single_edge_case(rng, settings):
    """A reading at the edge of two singles, placed where the tool's texts
    show which single it became: as a principal of 10^6 or more, whose
    capital shows ten digits; otherwise as a rate on a principal that
    makes the interest large."""
    neutral = single_edge_text(rng, Settings(".", ""))
    value = float(neutral)
    text = neutral.replace(".", settings.decimal)
    term = rng.choice(["1", "1", "2", "3"])
    if value >= 1e6:
        return text, rng.choice(["0", "1", "4", "-3"]), term
    k = min(38, 10 - math.floor(math.log10(value))) if value > 0 else 0
    return "1e" + str(k), text, term


def int_text(rng):
    """A term written in one of the bases, sometimes with a fault."""
    value = rng.choice([rng.randint(0, 300), rng.randint(-300, 300), rng.randint(0, 2**32 + 5),
                        rng.randint(2**31 - 3, 2**31 + 3), rng.randint(2**32 - 3, 2**32 + 3)])
    base = rng.choice([10, 10, 16, 8, 2])
    prefix = {10: [""], 16: ["$", "x", "X", "0x", "0X"], 8: ["&"], 2: ["%"]}[base]
    magnitude = abs(value)
    body = {10: str(magnitude), 16: format(magnitude, rng.choice("xX")),
            8: format(magnitude, "o"), 2: format(magnitude, "b")}[base]
    if rng.random() < 0.2:
        body = "0" * rng.randint(1, 12) + body
    sign = "-" if value < 0 else rng.choice(["", "", "", "+"])
    text = rng.choice(["", "", "", " ", "\t", "  \t"]) + sign + rng.choice(prefix) + body
    if rng.random() < 0.1:
        position = rng.randint(0, len(text))
        text = text[:position] + rng.choice(["8", "9", "g", "G", " ", "-", "+", ".", "_", "2",
                                             "$", "x"]) + text[position:]
    return text


def principal_text(rng, settings):
    roll = rng.random()
    if roll < 0.55:
        return blanks(rng, number_text(rng, settings, -2, 9, 0.08), settings)
    if roll < 0.75:
        return blanks(rng, number_text(rng, settings, -48, 40, 0.1), settings)
    if roll < 0.85:
        return edge_float(rng, settings)
    if roll < 0.93:
        return bad_float(rng, settings)
    if roll < 0.97:
        return long_mantissa(rng, settings)
    return rng.choice(["0", "-0", "0" + settings.decimal + "0", "1", "100", "-100", "3"])


def rate_text(rng, settings):
    roll = rng.random()
    if roll < 0.5:
        return blanks(rng, number_text(rng, settings, -2, 1, 0.1), settings)
    if roll < 0.65:
        return blanks(rng, number_text(rng, settings, -1, 3, 0.3), settings)
    if roll < 0.75:
        return blanks(rng, number_text(rng, settings, -46, 40, 0.3), settings)
    if roll < 0.82:
        return rng.choice(["0", "-0", "100", "-100", "-99" + settings.decimal + "9", "1e-5",
                           "-200", "85", "20", "10", "4", "-5", "1e3", "1e-45", "3e38"])
    if roll < 0.88:
        return edge_float(rng, settings)
    if roll < 0.97:
        return bad_float(rng, settings)
    return long_mantissa(rng, settings)


def term_text(rng):
    roll = rng.random()
    if roll < 0.1:
        return int_text(rng)
    if roll < 0.45:
        return str(rng.randint(0, 12))
    if roll < 0.6:
        return str(rng.randint(13, 70))
    if roll < 0.63:
        return str(rng.randint(200, 255))
    return rng.choice(TERM_TEXTS)


def growth_case(rng, settings):
    """Long terms at high rates: clamped bars, and the overflow or invalid
    operation that ends a long table."""
    dec = settings.decimal
    principal = rng.choice(["1", "100", "1e-45", "1e-30", "1e30", "-1", "-100", "7" + dec + "5",
                            "3e38", "1e37", number_text(rng, settings, -40, 38, 0.2)])
    rate = rng.choice(["100", "50", "85", "1000", "1e6", "-50", "-100", "-150", "-300",
                       "250", "1e30", "33" + dec + "3", number_text(rng, settings, 0, 3, 0.3)])
    term = rng.choice(["60", "100", "200", "255", "$FF", "254"])
    return principal, rate, term


def generate(seed, count, settings_by_name):
    rng = random.Random(seed)
    cases = []
    names = list(settings_by_name)
    for index in range(count):
        setting_name = names[index % len(names)]
        settings = settings_by_name[setting_name]
        roll = rng.random()
        if roll < 0.05:
            principal, rate, term = growth_case(rng, settings)
            kind = "growth"
        elif roll < 0.07:
            principal, rate, term = long_exponent(rng, settings), "5", "1"
            if rng.random() < 0.5:
                principal, rate = "100", principal
            kind = "long-exponent"
        elif roll < 0.22:
            principal, rate, term = single_edge_case(rng, settings)
            kind = "single-edge"
        elif roll < 0.30:
            principal, rate, term = exact_single_text(rng, settings), "0", "1"
            kind = "exact-single"
        else:
            principal, rate, term = principal_text(rng, settings), rate_text(rng, settings), \
                term_text(rng)
            kind = "mixed"
        drawings = rng.random() < 0.8
        cases.append(Case(f"{index}:{kind}:{setting_name}", principal, rate, term, settings,
                          drawings))
    return cases


def separators_of(name):
    """The separators of a locale as the C library's own localeconv()
    gives them through Python, independently of the program."""
    saved = locale.setlocale(locale.LC_NUMERIC)
    try:
        locale.setlocale(locale.LC_NUMERIC, name)
        conv = locale.localeconv()
    finally:
        locale.setlocale(locale.LC_NUMERIC, saved)
    return Settings(conv["decimal_point"] or ".", conv["thousands_sep"])


def locale_cases(available, windows=False):
    """The tool reading the user's separators itself, as the window does:
    the numeric locale is LC_ALL, else LC_NUMERIC, else LANG (on Windows as
    WINDOWS_SEPARATORS says)."""
    if windows:
        return locale_cases_of([(env, windows_separators_of(env)) for env in WINDOWS_ENVIRONMENTS])
    environments = [{"LC_ALL": name} for name in LOCALES if name in available]
    environments += [
        {"LANG": "de_DE.UTF-8"},
        {"LANG": "en_US.UTF-8", "LC_NUMERIC": "fr_FR.UTF-8"},
        {"LANG": "de_CH.UTF-8", "LC_NUMERIC": "de_DE.UTF-8", "LC_ALL": "en_US.UTF-8"},
        {"LC_ALL": "", "LC_NUMERIC": "de_CH.UTF-8", "LANG": "C"},
        {"LC_MONETARY": "de_DE.UTF-8", "LANG": "en_US.UTF-8"},
        {"LC_ALL": "C", "LC_NUMERIC": "de_DE.UTF-8"},
    ]
    chosen = []
    for env in environments:
        numeric = env.get("LC_ALL") or env.get("LC_NUMERIC") or env.get("LANG") or "C"
        if numeric in available:
            chosen.append((env, separators_of(numeric)))
    return locale_cases_of(chosen)


def locale_cases_of(chosen):
    cases = []
    for env, settings in chosen:
        dec = settings.decimal
        for principal, rate, term in [("1000", "4", "3"),
                                      ("1234567" + dec + "5", "2" + dec + "5", "2"),
                                      ("1" + dec + "5e35", "1000", "2"), ("1.5", "4", "1"),
                                      ("1,5", "4", "1"), ("1\u202f000", "4", "1")]:
            cases.append(Case(f"locale {env}: {principal} {rate} {term}", principal, rate,
                              term, settings, True, locale=env))
    return cases


def fixed_cases(settings_by_name):
    """Cases worth keeping in every run whatever the seed."""
    cases = []
    for setting_name, settings in settings_by_name.items():
        dec = settings.decimal
        for principal, rate, term in [
            ("1000", "4", "3"), ("1", "100", "60"), ("100", "100", "255"), ("3e38", "1", "20"),
            ("1e37", "50", "1"), ("1e-46", "5", "1"), ("1e-45", "5", "1"), ("0", "4", "0"),
            ("0", "4", "1"), ("100", "-100", "3"), ("-100", "5", "2"), ("123456789", "1", "1"),
            ("1e39", "x", "1"), ("1" + dec + "5e35", "1000", "3"), ("9" + dec + "9999996e35", "0", "1"),
            ("1e36", "0", "1"), ("1e10", "0" + dec + "00005", "2"), ("1", "1", "300"),
            ("1", "1", "$FFFFFFFF"), ("x", "y", "z"), ("1", "y", "z"), ("1", "1", "z"),
            # Bytes that are not UTF-8, given back in the message unchanged.
            ("\udcff5", "1", "1"), ("5", "1\udce2\udc80", "1"), ("5", "1", "1\udcaf"),
            ("1\udce2\udc805", "1", "1"), ("\udcd95", "1", "1"), ("5\udcd9", "1", "1"),
            (" \udc80", "1", "1"),
            # 255 bytes once the decimal separator is "." are read, 256 refused.
            ("1" + dec + "0" * 253, "1", "1"), ("1" + dec + "0" * 254, "1", "1"),
            ("\t  " + "0" * 254 + "7 ", "1", "1"), ("5", "0" * 254 + dec + "5", "1"),
        ]:
            for drawings in (True, False):
                cases.append(Case(f"fixed:{setting_name}:{principal}/{rate}/{term}:"
                                  f"{'drawings' if drawings else 'rows'}",
                                  principal, rate, term, settings, drawings))
    return cases


# ---------------------------------------------------------------------------
# Running

def command(exe, case):
    argv = [exe]
    if case.drawings:
        argv.append("--drawings")
    if not case.locale:
        argv.append(f"--decimal-separator={case.settings.decimal}")
        argv.append(f"--thousand-separator={case.settings.thousand}")
    argv += ["--", case.principal, case.rate, case.term]
    return argv


# With --sparse-leak-check (an instrumented build), the generated cases run
# without the leak check at exit, which costs about as much as the rest of an
# instrumented run; the fixed and locale cases, which reach every setting and
# edge value, keep it. Every case keeps the address and undefined-behaviour
# checks.
unchecked_leaks = set()


def environment(case):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"
           and k != "LANGUAGE"}
    env.update(case.locale or {"LC_ALL": "C.UTF-8"})
    if case.name in unchecked_leaks:
        options = env.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return env


# Under Wine, runs whose program never started; each is run again.
wine_restarts = []


def run_case(exe, case, windows=False):
    for attempt in range(3):
        completed = subprocess.run(command(exe, case), env=environment(case), capture_output=True,
                                   timeout=60)
        # vesk-table never fails without a line on standard error. A run
        # that fails without any output is Wine failing to start the program
        # (seen once in a run of 1,422 cases): it is no answer of the
        # program, so it is run again.
        silent_failure = (completed.returncode != 0 and not completed.stdout
                          and not completed.stderr)
        if not (windows and silent_failure) or attempt == 2:
            return completed.stdout, completed.stderr, completed.returncode
        wine_restarts.append(f"{case.name} (status {completed.returncode})")


def expected(case):
    out, err, status = ref.run_table(case.principal, case.rate, case.term, case.settings,
                                     case.drawings)
    return (out.encode("utf-8", "surrogateescape"), err.encode("utf-8", "surrogateescape"),
            status)


def describe_difference(name, expected_bytes, actual_bytes):
    if expected_bytes == actual_bytes:
        return []
    exp_lines = expected_bytes.decode("utf-8", "replace").splitlines(True)
    act_lines = actual_bytes.decode("utf-8", "replace").splitlines(True)
    for index in range(max(len(exp_lines), len(act_lines))):
        e = exp_lines[index] if index < len(exp_lines) else "<none>"
        a = act_lines[index] if index < len(act_lines) else "<none>"
        if e != a:
            return [f"  {name}: {len(exp_lines)} line(s) expected, {len(act_lines)} got; "
                    f"first difference at line {index + 1}:",
                    f"    expected {e!r}", f"    actual   {a!r}"]
    return [f"  {name}: differs"]


def report(case, want, got):
    lines = [f"MISMATCH {case.name}",
             "  command: " + " ".join(repr(part) for part in command("vesk-table", case))
             + (f"  (environment {case.locale})" if case.locale else "")]
    lines += describe_difference("stdout", want[0], got[0])
    lines += describe_difference("stderr", want[1], got[1])
    if want[2] != got[2]:
        lines.append(f"  exit status: expected {want[2]}, actual {got[2]}")
    if want[1] != got[1]:
        lines.append(f"    expected stderr {want[1]!r}")
        lines.append(f"    actual stderr   {got[1]!r}")
    return "\n".join(lines)


def available_locales():
    try:
        listing = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout
    except OSError:
        return set()
    names = set(listing.split())
    # "locale -a" writes "de_DE.utf8" for "de_DE.UTF-8".
    for name in list(names):
        if name.endswith(".utf8"):
            names.add(name[:-5] + ".UTF-8")
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=20261215)
    parser.add_argument("--cases", type=int, default=6000)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--show", type=int, default=5, help="mismatches shown in full")
    parser.add_argument("--hostile", action="store_true",
                        help="also separators that are signs or the exponent letter")
    parser.add_argument("--windows", action="store_true",
                        help="the Windows build through Wine: Windows' separators and command lines")
    parser.add_argument("--sparse-leak-check", action="store_true",
                        help="an instrumented build: the leak check on the fixed and locale cases only")
    parser.add_argument("exe")
    options = parser.parse_args()

    if selfcheck_reference.main() != 0:
        print("the reference model fails its own examples; nothing compared")
        return 1

    started = time.monotonic()
    settings_by_name = dict(SETTINGS)
    if options.hostile:
        settings_by_name.update(HOSTILE_SETTINGS)
    generated = generate(options.seed, options.cases, settings_by_name)
    if options.sparse_leak_check:
        unchecked_leaks.update(case.name for case in generated)
    cases = (fixed_cases(settings_by_name)
             + locale_cases(available_locales(), options.windows)
             + generated)
    left_out = 0
    if options.windows:
        carried = [case for case in cases
                   if all(is_utf8(text) for text in (case.principal, case.rate, case.term))]
        left_out = len(cases) - len(carried)
        cases = carried
        print(f"{left_out} case(s) left out: arguments that are not UTF-8 do not fit "
              f"a Windows command line")
    wanted = [expected(case) for case in cases]
    modelled = time.monotonic() - started
    if options.windows:
        # Wine keeps the user's regional settings in the prefix's registry and
        # rewrites them when a program starts under another locale: programs
        # under different locales must not overlap. The cases under the
        # separator options all run under one locale.
        results = [run_case(options.exe, case, True) if case.locale else None for case in cases]
        with ThreadPoolExecutor(max_workers=options.jobs) as pool:
            rest = iter(list(pool.map(lambda case: run_case(options.exe, case, True),
                                      [case for case in cases if not case.locale])))
        results = [result if result is not None else next(rest) for result in results]
    else:
        with ThreadPoolExecutor(max_workers=options.jobs) as pool:
            results = list(pool.map(lambda case: run_case(options.exe, case), cases))

    failed = [(case, want, got) for case, want, got in zip(cases, wanted, results)
              if want != got]
    for case, want, got in failed[:options.show]:
        print(report(case, want, got))
    if len(failed) > options.show:
        print("further mismatches:")
        for case, want, got in failed[options.show:options.show + 40]:
            print(f"  {case.name}: {command('vesk-table', case)[-4:]}")
    if wine_restarts:
        print(f"{len(wine_restarts)} run(s) repeated: Wine ended without starting the program: "
              + ", ".join(wine_restarts))
    elapsed = time.monotonic() - started
    print(f"{len(cases) - len(failed)} passed, {len(failed)} failed "
          f"(seed {options.seed}, {len(cases)} cases, model {modelled:.1f} s, "
          f"total {elapsed:.1f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
