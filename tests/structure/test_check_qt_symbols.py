#!/usr/bin/env python3
"""The check of the built programs' symbols catches what it is there for: a
small library gives one function the version of Qt's private API and one a
public version, as Debian's Qt libraries do, and check_qt_symbols.py runs on
programs that use one or the other.

    test_check_qt_symbols.py CXX [OBJDUMP]
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().with_name("check_qt_symbols.py")
CXX = sys.argv[1] if len(sys.argv) > 1 else "c++"
OBJDUMP = sys.argv[2] if len(sys.argv) > 2 else "objdump"

LIBRARY = """
namespace fake {
int engine() { return 1; }
int publicCall() { return 2; }
}
"""
VERSIONS = """
Qt_6 { global: extern "C++" { "fake::publicCall()"; }; local: *; };
Qt_6_PRIVATE_API { global: extern "C++" { "fake::engine()"; }; };
"""
USES_BOTH = """
namespace fake { int engine(); int publicCall(); }
int main() { return fake::engine() + fake::publicCall(); }
"""
USES_PUBLIC = """
namespace fake { int publicCall(); }
int main() { return fake::publicCall(); }
"""


class CheckQtSymbols(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.dir = pathlib.Path(cls.folder.name)
        for name, text in {"fake.cpp": LIBRARY, "fake.map": VERSIONS,
                           "both.cpp": USES_BOTH, "public.cpp": USES_PUBLIC}.items():
            (cls.dir / name).write_text(text, encoding="utf-8")
        cls.build(["-shared", "-fPIC", "fake.cpp", "-Wl,--version-script=fake.map",
                   "-o", "libfake.so"])
        for program in ("both", "public"):
            cls.build([f"{program}.cpp", "-L.", "-lfake", "-o", program])
        (cls.dir / "notes.txt").write_text("no program\n", encoding="utf-8")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @classmethod
    def build(cls, arguments):
        subprocess.run([CXX, *arguments], cwd=cls.dir, check=True, timeout=120)

    def check(self, *names):
        done = subprocess.run([sys.executable, "-B", str(CHECKER), "--objdump", OBJDUMP,
                               *(str(self.dir / n) for n in names)],
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout.splitlines()

    def test_cases(self):
        cases = [
            # files, exit status, lines
            (["both"], 1, ["both: fake::engine() (Qt_6_PRIVATE_API)",
                           "both: 1 symbols of Qt's private API"]),
            (["public"], 0, ["public: 0 symbols of Qt's private API"]),
            (["public", "both"], 1, ["public: 0 symbols of Qt's private API",
                                     "both: fake::engine() (Qt_6_PRIVATE_API)",
                                     "both: 1 symbols of Qt's private API"]),
        ]
        for names, status, lines in cases:
            with self.subTest(" ".join(names)):
                self.assertEqual(self.check(*names), (status, lines))

    def test_a_file_that_is_no_program_fails(self):
        status, lines = self.check("notes.txt", "public")
        self.assertEqual(status, 2)
        self.assertRegex(lines[0], r"notes\.txt: cannot read its symbols: .+")
        self.assertEqual(lines[1:], ["public: 0 symbols of Qt's private API"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
