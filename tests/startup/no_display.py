#!/usr/bin/env python3
"""Starts the real pvesk where no display can be opened and checks that it
ends by itself with exit status 1 and one line on standard error that says
what is missing and how to run it headless: no signal, no core dump, no
advice from Qt.

usage: no_display.py PVESK
"""

import os
import resource
import subprocess
import sys
import tempfile

EXIT_NO_DISPLAY = 1


def free_display_number():
    """An X display number with no server: no socket and no lock file."""
    for number in range(97531, 97600):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
           not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise RuntimeError("no free display number")


def run(pvesk, extra_env):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
    with tempfile.TemporaryDirectory() as home:
        env["HOME"] = home
        env["XDG_RUNTIME_DIR"] = home
        env.update(extra_env)
        # Cores off in the child, so that a failing run leaves none behind;
        # a crash still shows as a signal below.
        return subprocess.run([pvesk], env=env, capture_output=True, timeout=60, cwd=home,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))


def main():
    pvesk = os.path.abspath(sys.argv[1])
    display = free_display_number()
    cases = [
        ("no DISPLAY", {}, ["neither DISPLAY nor WAYLAND_DISPLAY is set"]),
        ("empty DISPLAY", {"DISPLAY": ""}, ["neither DISPLAY nor WAYLAND_DISPLAY is set"]),
        ("unreachable DISPLAY", {"DISPLAY": f":{display}"}, [f'":{display}"', "cannot be reached"]),
        ("DISPLAY with a line break", {"DISPLAY": f":{display}\nforged"}, [f'":{display}?forged"']),
    ]
    failures = 0

    # A platform that does not exist is no missing display: Qt's own messages
    # go out unchanged and in their order, and Qt ends the program itself.
    completed = run(pvesk, {"DISPLAY": f":{display}", "QT_QPA_PLATFORM": "bogus"})
    err = completed.stderr.decode("utf-8", "replace")
    plugin = err.find('Could not find the Qt platform plugin "bogus"')
    fatal = err.find("no Qt platform plugin could be initialized")
    if not 0 <= plugin < fatal or "xvfb-run" in err:
        print(f"FAIL unknown platform: status {completed.returncode}, stderr {err!r}")
        failures += 1
    else:
        print(f"ok   unknown platform: Qt's messages unchanged, status {completed.returncode}")

    for name, env, wanted in cases:
        completed = run(pvesk, env)
        err = completed.stderr.decode("utf-8", "replace")
        problems = []
        if completed.returncode < 0:
            problems.append(f"killed by signal {-completed.returncode}")
        elif completed.returncode != EXIT_NO_DISPLAY:
            problems.append(f"exit status {completed.returncode}, expected {EXIT_NO_DISPLAY}")
        if err.count("\n") != 1 or not err.endswith("\n"):
            problems.append("not exactly one line on standard error")
        if not err.startswith("pvesk: "):
            problems.append("the line does not start with the program's name")
        for text in wanted + ["xvfb-run -a pvesk"]:
            if text not in err:
                problems.append(f"the line lacks {text!r}")
        if "einstall" in err or "Aborted" in err:
            problems.append("Qt's advice is still there")
        if completed.stdout:
            problems.append(f"standard output not empty: {completed.stdout!r}")
        status = "ok" if not problems else "FAIL"
        print(f"{status:4} {name}: status {completed.returncode}, stderr {err!r}")
        for problem in problems:
            print(f"     {problem}")
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
