#!/usr/bin/env python3
"""Checks that no source and no build file uses Qt's private API.

Qt's private headers, targets and classes may change with any release of
Qt, so a program that uses them runs only with the Qt it was built with.
This guard refuses, in every C++ file of the tree:

- an include of a private header: a path with a `private/` or `qpa/`
  folder, or with a version folder (`QtGui/6.4.2/...`), or a `_p.h`
  header that is not one of the tree's own files;
- a name of a Qt class ending in `Private` (`QLineEditPrivate`) outside
  comments and strings;

and in every CMakeLists.txt and .cmake file:

- a Qt private target or component (`Qt6::GuiPrivate`, `Qt::WidgetsPrivate`,
  `COMPONENTS GuiPrivate`): any name ending in `Private`;
- a module's private include folders (`Qt6Gui_PRIVATE_INCLUDE_DIRS`).

Exit status 0 when none is found; otherwise one line per fault, naming the
file and line and what it uses, and status 1.

    check_public_qt.py [--root DIR]    # DIR: the repository (default: this one)
"""

import argparse
import os
import pathlib
import re
import sys

CXX_SUFFIXES = {".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx", ".c", ".mm"}
INCLUDE = re.compile(r'^\s*#\s*include\s*((["<])([^">]+)[">])')
VERSION_FOLDER = re.compile(r"\d+\.\d+\.\d+")
PRIVATE_CLASS = re.compile(r"\bQ[A-Z]\w*Private\b")
CMAKE_PRIVATE_NAME = re.compile(r"\b(?:\w+::)?\w*Private\b")
CMAKE_PRIVATE_DIRS = re.compile(r"\b\w*_PRIVATE_INCLUDE_DIRS\b")


def files(root):
    """The C++ and CMake files of the tree, outside hidden and build folders."""
    found = []
    for folder, subfolders, names in os.walk(root):
        top = pathlib.Path(folder) == root
        subfolders[:] = [d for d in subfolders
                         if not d.startswith(".") and not (top and d.startswith("build"))]
        for name in names:
            path = pathlib.Path(folder, name)
            if path.suffix in CXX_SUFFIXES or is_cmake(path):
                found.append(path)
    return sorted(found)


def is_cmake(path):
    return path.name == "CMakeLists.txt" or path.name.endswith((".cmake", ".cmake.in"))


def blank_cxx(text, strings):
    """`text` with its comments (and, with `strings`, the contents of its
    string and character literals) turned into spaces, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j, n)
            literal = text[i + 1:j]
            out.append(c + (re.sub(r"[^\n]", " ", literal) if strings else literal))
            if j < n and text[j] == c:
                out.append(c)
                j += 1
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def blank_cmake(line):
    """A line of CMake without its comment (a # outside a quoted argument)."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        elif c == "#" and not quoted:
            return line[:i]
    return line


def private_include(path, root, written):
    """Why the include of `written` from `path` is of a private header, or None."""
    folders = written.split("/")[:-1]
    if "private" in folders or "qpa" in folders:
        return "a header of Qt's private API"
    if any(VERSION_FOLDER.fullmatch(f) for f in folders):
        return "a header of Qt's private include folder"
    if written.endswith("_p.h") and not ((path.parent / written).is_file()
                                        or (root / written).is_file()):
        return "a private header (_p.h)"
    return None


def check_cxx(path, root):
    text = path.read_text(encoding="utf-8", errors="replace")
    lines_without_comments = blank_cxx(text, strings=False).splitlines()
    code = blank_cxx(text, strings=True).splitlines()
    for number, line in enumerate(lines_without_comments, 1):
        match = INCLUDE.match(line)
        if match:
            why = private_include(path, root, match.group(3))
            if why:
                yield number, f"#include {match.group(1)} is {why}"
            continue
        for name in dict.fromkeys(PRIVATE_CLASS.findall(code[number - 1])):
            yield number, f"{name} is a class of Qt's private API"


def check_cmake(path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        code = blank_cmake(line)
        for name in dict.fromkeys(CMAKE_PRIVATE_NAME.findall(code)):
            yield number, f"{name} is a target or module of Qt's private API"
        for name in dict.fromkeys(CMAKE_PRIVATE_DIRS.findall(code)):
            yield number, f"{name} are the include folders of Qt's private API"


def check(root):
    """The faults of the tree at `root`, and the number of files checked."""
    faults = []
    checked = 0
    for path in files(root):
        checked += 1
        found = check_cmake(path) if is_cmake(path) else check_cxx(path, root)
        for number, what in found:
            faults.append(f"{path.relative_to(root)}:{number}: {what}; "
                          "the program uses Qt's public API only")
    return faults, checked


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[2])
    root = parser.parse_args().root.resolve()
    faults, checked = check(root)
    for fault in faults:
        print(fault)
    print(f"{checked} files checked for Qt's private API, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
