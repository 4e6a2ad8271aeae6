"""Reads sway's window tree (`swaymsg -t get_tree`, on standard input) for the
end-to-end tests' Wayland back end.

  sway.py find PATTERN    the id of the first visible window whose title
                          matches the regular expression PATTERN
  sway.py focused         the id of the window with the keyboard focus
  sway.py geometry ID     the client area on the screen and the frame's
                          reach beyond it: "X Y W H LEFT RIGHT TOP BOTTOM"
  sway.py describe ID     "TITLE|APP_ID|FLOATING|FULLSCREEN"
  sway.py windows         every window, one a line: "ID TITLE|APP_ID"

A window is a view (a node with a client process); its `rect` is the frame
without the title bar, `deco_rect` the title bar, and `window_rect` the
client area within `rect`.
"""

import json
import re
import sys


def views(node):
    if node.get("pid") is not None and node.get("type") in ("con", "floating_con"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)


def by_id(tree, ident):
    for view in views(tree):
        if str(view["id"]) == ident:
            return view
    raise SystemExit(f"no window {ident}")


def main(argv):
    tree = json.load(sys.stdin)
    if len(argv) == 3 and argv[1] == "find":
        for view in views(tree):
            if view.get("visible") and re.search(argv[2], view.get("name") or ""):
                print(view["id"])
                return
    elif len(argv) == 2 and argv[1] == "focused":
        for view in views(tree):
            if view.get("focused"):
                print(view["id"])
                return
    elif len(argv) == 3 and argv[1] == "geometry":
        view = by_id(tree, argv[2])
        rect, client = view["rect"], view["window_rect"]
        title = view["deco_rect"]["height"] if view.get("border") == "normal" else 0
        print(rect["x"] + client["x"], rect["y"] + client["y"], client["width"], client["height"],
              client["x"], rect["width"] - client["x"] - client["width"],
              title + client["y"], rect["height"] - client["y"] - client["height"])
    elif len(argv) == 3 and argv[1] == "describe":
        view = by_id(tree, argv[2])
        print(f"{view.get('name')}|{view.get('app_id')}|{view['type'] == 'floating_con'}|"
              f"{view.get('fullscreen_mode', 0) != 0}")
    elif len(argv) == 2 and argv[1] == "windows":
        for view in views(tree):
            print(f"{view['id']} {view.get('name')}|{view.get('app_id')}")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
