#!/usr/bin/env python3
"""Runs every example of vesk-table's manual pages and compares its output.

An example is a line `$ COMMAND` in a display block of the page's roff
source (`.EX`/`.EE` or `.nf`/`.fi`), followed by the lines it shows, up to
the next `$` line or the end of the block. COMMAND is run by /bin/sh as a
reader would type it, with the given VESK_TABLE first on PATH as
`vesk-table`, under the regional settings C (every LANG, LANGUAGE and LC_*
variable removed) unless the command sets others. What it writes to
standard output and standard error must be the lines shown, byte for byte.
Its exit status must be 0, unless the next command is `echo $?`, whose
shown line is the status expected.

A page's example that cannot be read fails the check: a `$` line outside a
display block, shown lines before any command, a command that does not
start vesk-table, a request or an escape inside a block that this reader
does not know. A page without any example fails too. Every page given must
show the same commands with the same output (the pages are translations of
one another).

    check_manual.py VESK_TABLE PAGE...

Exit status 0 when every example holds; otherwise one report per fault and 1.
"""

import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

# The escapes a display block may hold, as the characters they show.
ESCAPES = {
    "-": "-",
    "e": "\\",
    "&": "",
    "~": " ",
    " ": " ",
    "(dq": '"',
    "(aq": "'",
    "(ga": "`",
    "(ti": "~",
    "(ha": "^",
    "(rs": "\\",
    "(mu": "\u00d7",
}
ESCAPE = re.compile(r"\\(\(..|.)")
ASSIGNMENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*=")
BLOCKS = {".EX": ".EE", ".nf": ".fi"}


class PageError(Exception):
    pass


def unescape(text, where):
    def one(match):
        name = match.group(1)
        if name not in ESCAPES:
            raise PageError(f"{where}: unknown escape \\{name} in a display block")
        return ESCAPES[name]

    if text.endswith("\\"):
        raise PageError(f"{where}: a line of a display block ends in a backslash")
    return ESCAPE.sub(one, text)


def examples(page):
    """[(line number, command, [shown lines])] of PAGE, in order."""
    found = []
    end = None  # the request that ends the open block
    for number, raw in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{page}:{number}"
        request = raw.split(maxsplit=1)[0] if raw.startswith((".", "'")) and raw.strip() else None
        if end is None:
            if request in BLOCKS:
                end = BLOCKS[request]
                current = None
            elif raw.startswith("$") or raw.startswith("\\$"):
                raise PageError(f"{where}: a command outside a display block: {raw}")
            continue
        if request == end:
            end = None
            continue
        if raw.startswith('.\\"'):
            continue
        if request is not None:
            raise PageError(f"{where}: request {request} inside a display block")
        line = unescape(raw, where)
        if line.startswith("$ "):
            current = (number, line[2:], [])
            found.append(current)
        elif current is not None:
            current[2].append(line)
        elif "vesk-table" in line:
            raise PageError(f"{where}: a block names vesk-table without a \"$ \" command: {line}")
    if end is not None:
        raise PageError(f"{page}: a display block is not closed with {end}")
    if not found:
        raise PageError(f"{page}: no example found")
    return found


def check_command(page, number, command):
    try:
        words = shlex.split(command)
    except ValueError as error:
        raise PageError(f"{page}:{number}: cannot read the command {command!r}: {error}")
    program = next((w for w in words if not ASSIGNMENT.match(w)), None)
    if program != "vesk-table":
        raise PageError(f"{page}:{number}: the command does not start vesk-table: {command}")


def plain_environment(bin_dir):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
    env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    return env


def run_page(page, env):
    """The faults of PAGE's examples, and the examples themselves."""
    faults = []
    found = examples(page)
    status_before = None
    for index, (number, command, shown) in enumerate(found):
        expected = "".join(line + "\n" for line in shown)
        if command.strip() == "echo $?":
            if status_before is None:
                faults.append(f"{page}:{number}: \"echo $?\" follows no command")
            elif expected != f"{status_before}\n":
                faults.append(f"{page}:{number}: the exit status shown is {expected.strip()!r}, "
                              f"the command's was {status_before}")
            status_before = None
            continue
        check_command(page, number, command)
        before = len(faults)
        result = subprocess.run(["/bin/sh", "-c", command], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        actual = result.stdout.decode("utf-8", "backslashreplace")
        shows_status = index + 1 < len(found) and found[index + 1][1].strip() == "echo $?"
        status_before = result.returncode
        if actual != expected:
            faults.append(f"{page}:{number}: $ {command}\n  shown:\n"
                          + "".join(f"    {line!r}\n" for line in expected.splitlines())
                          + "  written:\n"
                          + "".join(f"    {line!r}\n" for line in actual.splitlines()))
        if result.returncode != 0 and not shows_status:
            faults.append(f"{page}:{number}: $ {command}\n  ended with status {result.returncode}")
        if len(faults) == before:
            print(f"ok   {page}:{number}: $ {command}")
    return faults, [(command, shown) for _, command, shown in found]


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    tool = pathlib.Path(argv[1]).resolve()
    if not os.access(tool, os.X_OK):
        print(f"{tool} is not an executable", file=sys.stderr)
        return 1
    faults = []
    shown_by_page = {}
    with tempfile.TemporaryDirectory() as bin_dir:
        os.symlink(tool, os.path.join(bin_dir, "vesk-table"))
        env = plain_environment(bin_dir)
        for name in argv[2:]:
            page = pathlib.Path(name)
            try:
                page_faults, shown = run_page(page, env)
            except PageError as error:
                faults.append(str(error))
                continue
            faults += page_faults
            shown_by_page[page] = shown
    pages = list(shown_by_page)
    for page in pages[1:]:
        if shown_by_page[page] != shown_by_page[pages[0]]:
            first = [c for c, _ in shown_by_page[pages[0]]]
            other = [c for c, _ in shown_by_page[page]]
            faults.append(f"{page} and {pages[0]} show different examples:\n"
                          f"  {pages[0]}: {first}\n  {page}: {other}")
    for fault in faults:
        print(f"FAIL {fault}", file=sys.stderr)
    if not faults:
        print(f"{sum(len(s) for s in shown_by_page.values())} examples in {len(pages)} pages hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
