"""Reads what a program's windows say through the desktop's accessibility
bus (AT-SPI), as a screen reader does.

  a11y.py texts APP WINDOW    the names of the labels in the top-level window
                              named WINDOW of the application named APP, one
                              per line, each line break in a name kept
  a11y.py buttons APP WINDOW  the names of its push buttons from left to
                              right on the screen, one per line
  a11y.py fields APP WINDOW   the texts of its edit fields from top to bottom
                              on the screen, one per line
  a11y.py centre APP WINDOW BUTTON
                              the screen position of the centre of its push
                              button named BUTTON: "X Y"

Needs python3-gi, a session bus in DBUS_SESSION_BUS_ADDRESS and the AT-SPI bus
launcher; the program must have its accessibility bridge on.
"""

import sys

from gi.repository import Gio, GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROLE_LABEL = 29  # ATSPI_ROLE_LABEL
ROLE_PUSH_BUTTON = 43  # ATSPI_ROLE_PUSH_BUTTON
ROLE_ENTRY = 61  # ATSPI_ROLE_ENTRY


def a11y_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
    return Gio.DBusConnection.new_for_address_sync(
        address.unpack()[0],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


class Node:
    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path

    def _call(self, method, signature):
        return self.bus.call_sync(self.name, self.path, ACCESSIBLE, method, None,
                                  GLib.VariantType(signature), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]

    def prop(self, prop):
        value = self.bus.call_sync(self.name, self.path, "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", (ACCESSIBLE, prop)), GLib.VariantType("(v)"),
                                   Gio.DBusCallFlags.NONE, 5000, None)
        return value.unpack()[0]

    def children(self):
        return [Node(self.bus, name, path) for name, path in self._call("GetChildren", "(a(so))")]

    def role(self):
        return self._call("GetRole", "(u)")

    def extents(self):
        extents = self.bus.call_sync(self.name, self.path, "org.a11y.atspi.Component", "GetExtents",
                                     GLib.Variant("(u)", (0,)), GLib.VariantType("((iiii))"),
                                     Gio.DBusCallFlags.NONE, 5000, None)
        return extents.unpack()[0]

    def left(self):
        return self.extents()[0]

    def top(self):
        return self.extents()[1]

    def text(self):
        return self.bus.call_sync(self.name, self.path, "org.a11y.atspi.Text", "GetText",
                                  GLib.Variant("(ii)", (0, -1)), GLib.VariantType("(s)"),
                                  Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]

    def walk(self, depth=0):
        yield self
        if depth < 12:
            for child in self.children():
                yield from child.walk(depth + 1)


def applications(bus):
    """Each program on the bus serves its tree from the same root path; asking
    every connection needs no registry daemon."""
    names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "ListNames", None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE,
                          5000, None).unpack()[0]
    for name in names:
        if name.startswith(":"):
            yield Node(bus, name, "/org/a11y/atspi/accessible/root")


def window(app_name, window_name):
    for app in applications(a11y_bus()):
        try:
            if app.prop("Name") != app_name:
                continue
            for top in app.children():
                if top.prop("Name") == window_name:
                    return top
        except GLib.Error:
            continue
    return None


def main(argv):
    if not (len(argv) == 4 and argv[1] in ("texts", "buttons", "fields")
            or len(argv) == 5 and argv[1] == "centre"):
        raise SystemExit(__doc__)
    top = window(argv[2], argv[3])
    if top is None:
        raise SystemExit(f"no window {argv[3]!r} of {argv[2]!r} on the accessibility bus")
    if argv[1] == "texts":
        for node in top.walk():
            if node.role() == ROLE_LABEL:
                print(node.prop("Name"))
    elif argv[1] == "centre":
        for node in top.walk():
            if node.role() == ROLE_PUSH_BUTTON and node.prop("Name") == argv[4]:
                x, y, width, height = node.extents()
                print(x + width // 2, y + height // 2)
                return
        raise SystemExit(f"no button {argv[4]!r} in {argv[3]!r}")
    elif argv[1] == "buttons":
        buttons = [node for node in top.walk() if node.role() == ROLE_PUSH_BUTTON]
        for node in sorted(buttons, key=Node.left):
            print(node.prop("Name"))
    else:
        fields = [node for node in top.walk() if node.role() == ROLE_ENTRY]
        for node in sorted(fields, key=Node.top):
            print(node.text())


if __name__ == "__main__":
    main(sys.argv)
