#!/usr/bin/env python3
"""Checks that the built programs use no symbol of Qt's private API.

Debian's Qt libraries give each symbol of their private API the version
Qt_6_PRIVATE_API. A program that uses one runs only with the Qt it was built
with, and dpkg-shlibdeps then pins the package to that Qt's exact version.
This reads the dynamic symbols of each FILE (objdump -T) and lists every one
of such a version, demangled. Exit status 0 when there is none; 1 when there
is one, naming each; 2 when a file cannot be read.

    check_qt_symbols.py [--objdump OBJDUMP] FILE...
"""

import argparse
import pathlib
import re
import subprocess
import sys

# "... *UND*  0000000000000000 (Qt_6_PRIVATE_API) QTextEngine::itemize() const"
# (in parentheses for a symbol the file uses, bare for one it defines).
PRIVATE = re.compile(r"\s\(?(Qt_\d+_PRIVATE_API)\)?\s+(.+)$")


def private_symbols(objdump, path):
    """The (version, name) of each dynamic symbol of Qt's private API in
    `path`; raises RuntimeError when objdump cannot read it."""
    done = subprocess.run([objdump, "-T", "-C", "-w", str(path)],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(done.stderr.strip() or f"objdump ended with status {done.returncode}")
    found = []
    for line in done.stdout.splitlines():
        match = PRIVATE.search(line)
        if match:
            found.append((match.group(1), match.group(2).strip()))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("files", nargs="+", type=pathlib.Path)
    args = parser.parse_args()
    status = 0
    for path in args.files:
        try:
            found = private_symbols(args.objdump, path)
        except (OSError, RuntimeError) as error:
            print(f"{path}: cannot read its symbols: {error}")
            status = 2
            continue
        for version, name in found:
            print(f"{path.name}: {name} ({version})")
        print(f"{path.name}: {len(found)} symbols of Qt's private API")
        if found and status == 0:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
