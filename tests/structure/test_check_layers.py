#!/usr/bin/env python3
"""The check of the layers catches what it is there for: each case runs the
real check_layers.py on a small tree of two layers with one file changed,
and compares its lines and its exit status."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().with_name("check_layers.py")

NOTE = """# Design

<!-- layers -->
| folder | layer | may include from |
|---|---|---|
| `core/` | core | `core/` |
| `app/` | application | `app/`, `core/` |
| `tests/` | tests | any |
<!-- /layers -->
"""

# A tree that keeps the rule: the application includes the core, the tests
# anything, and a header of another library in angle brackets is no folder
# of the tree.
GOOD = {
    "doc/design.md": NOTE,
    "core/core.h": "#pragma once\n#include <string>\n",
    "core/core.cpp": '#include "core/core.h"\n',
    "app/app.h": '#pragma once\n#include "core/core.h"\n#include <QtWidgets/QWidget>\n',
    "app/app.cpp": '#include "app/app.h"\n#include "app.h"\n',
    "tests/test_app.cpp": '#include "app/app.h"\n#include "core/core.h"\n',
}

RULE_OF_CORE = "core/ (core) may include only from core/ (doc/design.md)"

CASES = [
    # name, files changed or added (None: removed), expected lines
    ("the tree as it is", {}, []),
    ("a quoted include of a layer above",
     {"core/core.cpp": '#include "core/core.h"\n#include "app/app.h"\n'},
     [f'core/core.cpp:2: #include "app/app.h" breaks the rule of the layers: {RULE_OF_CORE}']),
    ("an include in angle brackets of a folder of the tree",
     {"core/core.h": "#pragma once\n#  include <app/app.h>\n"},
     [f"core/core.h:2: #include <app/app.h> breaks the rule of the layers: {RULE_OF_CORE}"]),
    ("an include that climbs out of its folder",
     {"core/core.cpp": '#include "../app/app.h"\n'},
     [f'core/core.cpp:1: #include "../app/app.h" breaks the rule of the layers: {RULE_OF_CORE}']),
    ("a file in a folder below a layer's",
     {"core/deep/inner.cpp": '#include "tests/test_app.cpp"\n'},
     [f'core/deep/inner.cpp:1: #include "tests/test_app.cpp" breaks the rule of the layers: '
      f"{RULE_OF_CORE}"]),
    ("the core asks the platform",
     {"core/core.cpp": '#include "core/core.h"\n#include <langinfo.h>\n#include <Windows.h>\n'},
     ["core/core.cpp:2: #include <langinfo.h> asks the platform: core/ (core) holds only code "
      "without platform calls (doc/design.md)",
      "core/core.cpp:3: #include <Windows.h> asks the platform: core/ (core) holds only code "
      "without platform calls (doc/design.md)"]),
    ("a layer above the core may ask the platform",
     {"app/app.cpp": '#include "app/app.h"\n#include <locale.h>\n'},
     []),
    ("a folder of sources that the table does not list",
     {"extra/extra.cpp": '#include "app/app.h"\n'},
     ["extra/: holds C++ sources, but doc/design.md's table of layers does not list it"]),
    ("a listed folder that is not there",
     {"tests/test_app.cpp": None},
     ["tests/: listed in doc/design.md, but there is no such folder"]),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            if text is None:
                continue
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, "-B", str(CHECKER), "--root", root],
                              capture_output=True, text=True, timeout=60)
    lines = done.stdout.splitlines()
    return done.returncode, lines[:-1], lines[-1] if lines else ""


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, changes, expected in CASES:
            with self.subTest(name):
                status, faults, summary = run({**GOOD, **changes})
                self.assertEqual(faults, expected)
                self.assertEqual(status, 1 if expected else 0)
                self.assertTrue(summary.endswith(f", {len(expected)} faults"), summary)


if __name__ == "__main__":
    unittest.main()
