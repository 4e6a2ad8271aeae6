#!/usr/bin/env python3
"""Checks every folder's includes against the design note's table of layers.

This is the one guard of the rule of the layers: every target of the build
finds the headers of every layer from the repository's top folder, so the
compiler takes an include against the layers as readily as any other.

doc/design.md holds the table (the rows between the two `layers` comments):
each row names a folder, its layer, and the folders whose headers its code may
include, or "any". Every include of a repository folder in a .h or .cpp file
of a listed folder, `#include "FOLDER/..."` or `#include <FOLDER/...>`, must
name one of its allowed folders; every listed folder must exist, and every
top-level folder with C++ sources must be listed. Exit status 0 when all
holds; a folder of the layer "core" must also include no header that asks
the platform (PLATFORM_HEADERS: the C library's locale, Windows); otherwise
one line per fault, naming the file and line, the include
and the rule it breaks, and status 1.

    check_layers.py [--root DIR]    # DIR: the repository (default: this one)
"""

import argparse
import pathlib
import re
import sys

BEGIN, END = "<!-- layers -->", "<!-- /layers -->"
INCLUDE = re.compile(r'^\s*#\s*include\s*((["<])([^">]+)[">])')
FOLDER = re.compile(r"`([^`]+)/`")
# The headers through which code asks the platform about the user's settings:
# only the regional readers, outside the core, include them.
PLATFORM_HEADERS = {"windows.h", "langinfo.h", "locale.h", "clocale", "iconv.h", "xlocale.h", "nl_types.h"}


def read_table(note):
    """{folder: (layer, allowed folders or None for "any")} from the note."""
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
        rows[folder.group(1)] = (cells[1], allowed)
    if not rows:
        sys.exit(f"{note}: the table of layers has no rows")
    return rows


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def included_folders(path, top_folders):
    """(line number, include as written, folder) of each include of a folder
    of the repository. A quoted include of a path with a "/" is one whatever
    its first part (also "../x.h"); one in angle brackets only when its first
    part is a folder of the repository, so <QtWidgets/QWidget> is not."""
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match or "/" not in match.group(3):
            continue
        folder = match.group(3).split("/", 1)[0]
        if match.group(2) == '"' or folder in top_folders:
            yield number, f"#include {match.group(1)}", folder


def platform_includes(path):
    """(line number, header) of each include of a header in PLATFORM_HEADERS."""
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if match and match.group(3).lower() in PLATFORM_HEADERS:
            yield number, match.group(3)


def check(root):
    """The faults of the tree at `root`, and the number of files checked."""
    table = read_table(root / "doc" / "design.md")
    top_folders = {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")}
    faults = []
    checked = 0
    for name, (layer, allowed) in table.items():
        folder = root / name
        if not folder.is_dir():
            faults.append(f"{name}/: listed in doc/design.md, but there is no such folder")
            continue
        if allowed is None:
            continue
        for path in sources(folder):
            checked += 1
            if layer == "core":
                for number, header in platform_includes(path):
                    faults.append(
                        f"{path.relative_to(root)}:{number}: #include <{header}> asks the platform: "
                        f"{name}/ ({layer}) holds only code without platform calls (doc/design.md)")
            for number, include, included in included_folders(path, top_folders):
                if included not in allowed:
                    faults.append(
                        f"{path.relative_to(root)}:{number}: {include} breaks the rule of the "
                        f"layers: {name}/ ({layer}) may include only from "
                        f"{', '.join(f'{f}/' for f in sorted(allowed))} (doc/design.md)")
    for folder in sorted(root / n for n in top_folders):
        if folder.name not in table and folder.name != "build" and sources(folder):
            faults.append(f"{folder.name}/: holds C++ sources, but doc/design.md's table "
                          "of layers does not list it")
    return faults, checked, len(table)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[2])
    root = parser.parse_args().root.resolve()
    faults, checked, folders = check(root)
    for fault in faults:
        print(fault)
    print(f"{checked} files in {folders} folders checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
