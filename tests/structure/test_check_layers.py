#!/usr/bin/env python3
"""The structure checks catch what they are there for: each case runs the
real check_layers.py (or check_public_qt.py) on a small tree with one file
changed, and compares its lines and its exit status."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().with_name("check_layers.py")
PUBLIC_QT_CHECKER = CHECKER.with_name("check_public_qt.py")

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


# A tree that uses Qt's public API only: a private name in a comment or a
# string, a _p.h header of the tree's own, the word PRIVATE of CMake, and a
# build folder (whose generated files are not the tree's) are no use of it.
PUBLIC_QT_GOOD = {
    "CMakeLists.txt": "find_package(Qt6 REQUIRED COMPONENTS Widgets)\n"
                      "target_link_libraries(app PRIVATE Qt6::Widgets)  # not Qt6::GuiPrivate\n",
    "cmake/qt.cmake": "set(dirs ${Qt6Gui_INCLUDE_DIRS})\n",
    "app/app.cpp": '#include <QtWidgets/QLineEdit>\n#include "app/app_p.h"\n'
                   "// QLineEditPrivate would know the line\n"
                   'const char* name = "QWidgetPrivate";\n',
    "app/app_p.h": "#pragma once\n/* QObjectPrivate\n   QTextEnginePrivate */\n",
    "build/ci/moc_app.cpp": "#include <QtCore/private/qobject_p.h>\n",
}

PUBLIC_ONLY = "; the program uses Qt's public API only"
PRIVATE_HEADER = "is a header of Qt's private API" + PUBLIC_ONLY
PRIVATE_TARGET = "is a target or module of Qt's private API" + PUBLIC_ONLY

PUBLIC_QT_CASES = [
    ("the tree as it is", {}, []),
    ("a header of a private folder in angle brackets",
     {"app/app.cpp": "#include <QLineEdit>\n#include <private/qfoo_p.h>\n"},
     [f"app/app.cpp:2: #include <private/qfoo_p.h> {PRIVATE_HEADER}"]),
    ("a module's private header, and one of the platform abstraction",
     {"app/app.h": "#pragma once\n#  include <QtGui/private/qtextengine_p.h>\n"
                   "#include <qpa/qplatformintegration.h>\n"},
     [f"app/app.h:2: #include <QtGui/private/qtextengine_p.h> {PRIVATE_HEADER}",
      f"app/app.h:3: #include <qpa/qplatformintegration.h> {PRIVATE_HEADER}"]),
    ("a quoted _p.h header that is not the tree's, in a folder below",
     {"app/deep/inner.cpp": '#include "app/app_p.h"\n#include "qfoo_p.h"\n'},
     ["app/deep/inner.cpp:2: #include \"qfoo_p.h\" is a private header (_p.h)" + PUBLIC_ONLY]),
    ("a header of a versioned include folder",
     {"app/app.cpp": "#include <QtCore/6.4.2/QtCore/qmutex.h>\n"},
     ["app/app.cpp:1: #include <QtCore/6.4.2/QtCore/qmutex.h> is a header of Qt's private "
      "include folder" + PUBLIC_ONLY]),
    ("a private class in code",
     {"app/app.cpp": '#include "app/app_p.h"\nauto* d = QWidgetPrivate::get(w); // QObjectPrivate\n'},
     ["app/app.cpp:2: QWidgetPrivate is a class of Qt's private API" + PUBLIC_ONLY]),
    ("a link of Qt6:: and Qt:: private targets",
     {"CMakeLists.txt": "find_package(Qt6 REQUIRED COMPONENTS Widgets)\n"
                        "target_link_libraries(app PRIVATE Qt6::GuiPrivate\n"
                        "  Qt::WidgetsPrivate)\n"},
     [f"CMakeLists.txt:2: Qt6::GuiPrivate {PRIVATE_TARGET}",
      f"CMakeLists.txt:3: Qt::WidgetsPrivate {PRIVATE_TARGET}"]),
    ("a private component, a module's private include folders, a target after a quoted #",
     {"cmake/qt.cmake": "find_package(Qt6 COMPONENTS Gui GuiPrivate)\n"
                        "include_directories(${Qt6Gui_PRIVATE_INCLUDE_DIRS})\n"
                        'set(links "#" Qt6::CorePrivate)\n'},
     [f"cmake/qt.cmake:1: GuiPrivate {PRIVATE_TARGET}",
      "cmake/qt.cmake:2: Qt6Gui_PRIVATE_INCLUDE_DIRS are the include folders of Qt's "
      "private API" + PUBLIC_ONLY,
      f"cmake/qt.cmake:3: Qt6::CorePrivate {PRIVATE_TARGET}"]),
]


def run(files, checker=CHECKER):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            if text is None:
                continue
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, "-B", str(checker), "--root", root],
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



class CheckPublicQt(unittest.TestCase):
    def test_cases(self):
        for name, changes, expected in PUBLIC_QT_CASES:
            with self.subTest(name):
                status, faults, summary = run({**PUBLIC_QT_GOOD, **changes}, PUBLIC_QT_CHECKER)
                self.assertEqual(faults, expected)
                self.assertEqual(status, 1 if expected else 0)
                self.assertTrue(summary.endswith(f", {len(expected)} faults"), summary)


if __name__ == "__main__":
    unittest.main()
