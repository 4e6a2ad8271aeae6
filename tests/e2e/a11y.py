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
  a11y.py fieldnames APP WINDOW
                              the names and descriptions of its edit fields
                              from top to bottom: "NAME|DESCRIPTION"
  a11y.py table APP WINDOW    its table: a first line with the number of rows
                              and the column headers, "ROWS|HEADER|...", then
                              one line per row with the cells' names, "|"
                              between them
  a11y.py textat APP WINDOW N OFFSET BOUNDARY
                              GetTextAtOffset on its Nth edit field from the
                              top (from 1) with an AT-SPI boundary number:
                              "TEXT|START|END"; fails if the program does not
                              answer within 3 s
  a11y.py tree APP WINDOW     the window's accessible tree, one object a line:
                              indented role name, then the name in quotes
  a11y.py extents APP WINDOW FIELD
                              on its edit field FIELD, the Nth from the top
                              (from 1) or the one holding that text:
                              Text.GetRangeExtents of the whole text, then
                              Text.GetCharacterExtents of its first
                              character, each in screen (0) and then window
                              (1) coordinates; one "X Y W H" a line
  a11y.py filtered APP WINDOW two calls that the program's filter in front of
                              Qt's bridge answers, and Qt's bridge alone
                              never as it does: Properties.GetAll on the
                              application, then GetBoundedRanges on the
                              first edit field; one answer a line, the name
                              of an error or the value, "no answer" after
                              3 s

Needs python3-gi, a session bus in DBUS_SESSION_BUS_ADDRESS and the AT-SPI bus
launcher; the program must have its accessibility bridge on.
"""

import sys

from gi.repository import Gio, GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROLE_LABEL = 29  # ATSPI_ROLE_LABEL
ROLE_PUSH_BUTTON = 43  # ATSPI_ROLE_PUSH_BUTTON
ROLE_ENTRY = 61  # ATSPI_ROLE_TEXT, what Qt makes of an edit field
ROLE_TABLE = 55  # ATSPI_ROLE_TABLE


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

    def call(self, interface, method, args, signature, timeout_ms=5000):
        return self.bus.call_sync(self.name, self.path, interface, method, args,
                                  GLib.VariantType(signature), Gio.DBusCallFlags.NONE,
                                  timeout_ms, None).unpack()

    def table_prop(self, prop):
        value = self.bus.call_sync(self.name, self.path, "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", ("org.a11y.atspi.Table", prop)),
                                   GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
        return value.unpack()[0]

    def role_name(self):
        return self._call("GetRoleName", "(s)")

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
    if not (len(argv) == 4 and argv[1] in ("texts", "buttons", "fields", "fieldnames", "table", "tree",
                                           "filtered")
            or len(argv) == 5 and argv[1] in ("centre", "extents")
            or len(argv) == 7 and argv[1] == "textat"):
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
    elif argv[1] == "fields":
        fields = [node for node in top.walk() if node.role() == ROLE_ENTRY]
        for node in sorted(fields, key=Node.top):
            print(node.text())
    elif argv[1] == "fieldnames":
        fields = [node for node in top.walk() if node.role() == ROLE_ENTRY]
        for node in sorted(fields, key=Node.top):
            print(f"{node.prop('Name')}|{node.prop('Description')}")
    elif argv[1] == "textat":
        fields = sorted((node for node in top.walk() if node.role() == ROLE_ENTRY), key=Node.top)
        field = fields[int(argv[4]) - 1]
        text, start, end = field.call("org.a11y.atspi.Text", "GetTextAtOffset",
                                      GLib.Variant("(iu)", (int(argv[5]), int(argv[6]))), "(sii)", 3000)
        print(f"{text}|{start}|{end}")
    elif argv[1] == "extents":
        # A file dialog's empty list hands out children that are not there
        # (the path .../null): they are passed by.
        def entries(node, depth=0):
            try:
                if node.role() == ROLE_ENTRY:
                    yield node
                children = node.children() if depth < 12 else []
            except GLib.Error:
                return
            for child in children:
                yield from entries(child, depth + 1)
        fields = sorted(entries(top), key=Node.top)
        if argv[4].isdigit():
            field = fields[int(argv[4]) - 1]
        else:
            field = next((node for node in fields if node.text() == argv[4]), None)
            if field is None:
                raise SystemExit(f"no field holding {argv[4]!r} in {argv[3]!r}")
        for method, args in (("GetRangeExtents", (0, -1)), ("GetCharacterExtents", (0,))):
            for coordinates in (0, 1):
                signature = "(" + "i" * len(args) + "u)"
                x, y, width, height = field.call("org.a11y.atspi.Text", method,
                                                 GLib.Variant(signature, args + (coordinates,)), "(iiii)", 3000)
                print(x, y, width, height)
    elif argv[1] == "table":
        tables = [node for node in top.walk() if node.role() == ROLE_TABLE]
        if len(tables) != 1:
            raise SystemExit(f"{len(tables)} tables in {argv[3]!r}")
        table = tables[0]
        rows, columns = table.table_prop("NRows"), table.table_prop("NColumns")
        headers = [table.call("org.a11y.atspi.Table", "GetColumnDescription",
                              GLib.Variant("(i)", (column,)), "(s)")[0] for column in range(columns)]
        print("|".join([str(rows)] + headers))
        for row in range(rows):
            cells = []
            for column in range(columns):
                name, path = table.call("org.a11y.atspi.Table", "GetAccessibleAt",
                                        GLib.Variant("(ii)", (row, column)), "((so))")[0]
                cells.append(Node(table.bus, name, path).prop("Name"))
            print("|".join(cells))
    elif argv[1] == "filtered":
        app = Node(top.bus, top.name, "/org/a11y/atspi/accessible/root")
        field = min((node for node in top.walk() if node.role() == ROLE_ENTRY), key=Node.top)
        for node, interface, method, args in (
                (app, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ACCESSIBLE,))),
                (field, "org.a11y.atspi.Text", "GetBoundedRanges",
                 GLib.Variant("(iiiiuuu)", (0, 0, 10000, 10000, 0, 0, 0)))):
            try:
                print(node.bus.call_sync(node.name, node.path, interface, method, args, None,
                                         Gio.DBusCallFlags.NONE, 3000, None).print_(False))
            except GLib.Error as error:
                print(Gio.DBusError.get_remote_error(error) or
                      ("no answer" if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT)
                       else error.message))
    else:
        def show(node, depth):
            print(f"{'  ' * depth}{node.role_name()} {node.prop('Name')!r}")
            for child in node.children():
                show(child, depth + 1)
        show(top, 0)


if __name__ == "__main__":
    main(sys.argv)
