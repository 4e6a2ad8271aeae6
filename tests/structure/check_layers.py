#!/usr/bin/env python3
"""Checks every folder's includes against the design note's table of layers.

doc/design.md holds the table (the rows between the two `layers` comments):
each row names a folder, its layer, and the folders whose headers its code may
include, or "any". Every `#include "FOLDER/..."` in a .h or .cpp file of a
listed folder must name one of its allowed folders, every listed folder must
exist, and every top-level folder with C++ sources must be listed. Exit status
0 when all holds; otherwise one line per fault and status 1.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BEGIN, END = "<!-- layers -->", "<!-- /layers -->"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.MULTILINE)
FOLDER = re.compile(r"`([^`]+)/`")


def read_table(note):
    text = note.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        sys.exit(f"{note}: no table of layers between {BEGIN} and {END}")
    rows = {}
    for line in text.split(BEGIN, 1)[1].split(END, 1)[0].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        folder = FOLDER.fullmatch(cells[0])
        if not folder:
            sys.exit(f"{note}: cannot read the folder of row {line!r}")
        allowed = None if cells[2] == "any" else set(FOLDER.findall(cells[2]))
        rows[folder.group(1)] = allowed
    if not rows:
        sys.exit(f"{note}: the table of layers has no rows")
    return rows


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def main():
    table = read_table(ROOT / "doc" / "design.md")
    faults = []
    for name, allowed in table.items():
        folder = ROOT / name
        if not folder.is_dir():
            faults.append(f"{name}/: listed in doc/design.md, but there is no such folder")
            continue
        if allowed is None:
            continue
        for path in sources(folder):
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if included not in allowed:
                    faults.append(f"{path.relative_to(ROOT)}: includes from {included}/, "
                                  f"which {name}/ may not (doc/design.md allows "
                                  f"{', '.join(sorted(allowed))})")
    for folder in sorted(p for p in ROOT.iterdir() if p.is_dir() and not p.name.startswith(".")):
        if folder.name not in table and folder.name != "build" and sources(folder):
            faults.append(f"{folder.name}/: holds C++ sources, but doc/design.md's table "
                          "of layers does not list it")
    for fault in faults:
        print(fault)
    checked = sum(len(sources(ROOT / n)) for n, a in table.items() if a is not None and (ROOT / n).is_dir())
    print(f"{checked} files in {len(table)} folders checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
