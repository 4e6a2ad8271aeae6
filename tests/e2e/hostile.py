"""Plays a careless or hostile client on the accessibility bus: walks the
program's whole accessible tree and calls every method of every interface
each object offers, with edge arguments, and checks after each call that the
program still answers.

  hostile.py walk STATE APP PID
      walks the program PID (its accessibility name APP) from the first call
      the state file STATE (JSON, kept between runs) has not made yet: first
      the calls that leave the window as it was (reading calls, and caret,
      selection and focus moves), then the editing calls, each followed by
      putting the field's text back, then the methods of the interfaces an
      object does not offer, last each method once without its arguments
      and once with text for them. Exits 0 when the walk is done; 3 after a
      call that crashed or froze the program (the caller ends it, starts it
      afresh in the same state and runs the walk again, which goes on after
      that call); 2 on a fault of the walk itself.
  hostile.py act STATE APP PID ACTION OBJECT [ends]
      performs the action named ACTION (e.g. "SetFocus", "Press") of every
      object named OBJECT ("*": of every object that has it) and checks that
      the program answers afterwards; exits as walk does, 1 after a call
      that was not answered. With "ends" the action ends the program: only
      its answer is checked.
  hostile.py long APP PID [TEXT]
      puts long texts into the first field, or into the field that holds
      TEXT (EditableText.SetTextContents: 30,000 and then 1,000,000
      characters, "1" and then zeros, then Hebrew words and numbers, a text
      that runs right to left, then the same after "Zins ", a text that runs
      left to right with one long right-to-left run, then a German page after
      a Hebrew word, Hebrew letters without a space, and an embedding with
      tabs in it), makes every call a screen reader makes
      about a field's text on each (extents, offsets, boundaries, text,
      caret, selection, attributes, copying and editing), checks that each
      is answered within LONG_SECONDS and puts the field's text back; prints
      each call's time. Exits 0 when every call was answered and the
      program answers afterwards, 1 otherwise.
  hostile.py report STATE
      prints the interfaces seen, the number of calls made, the known Qt
      faults skipped, the calls not made after a crash or freeze of the same
      method, and every failure; exits 1 when there was a failure.

Each call is a plain D-Bus method call on the object's bus name and path, so
that arguments reach the program exactly as any client could send them. A
call must be answered (with a reply or an error reply) within CALL_SECONDS.
When it is not, a GetRole on the application root tells what happened: it
is answered, so the call itself was dropped (no reply) or slow; it is not
answered within LIVE_SECONDS, so the program froze or, its process gone,
crashed.

Needs python3-gi, a session bus in DBUS_SESSION_BUS_ADDRESS and the AT-SPI bus
launcher; the program must have its accessibility bridge on.
"""

import itertools
import json
import math
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11y import a11y_bus  # noqa: E402

# How long a call may take to be answered.
CALL_SECONDS = 1.0
# How long a GetRole may take on a loaded machine before the program counts
# as frozen.
LIVE_SECONDS = 20.0
FATAL = ("crash", "freeze")
# After a crash or freeze, the rest of the method's calls are not made: on
# any object ("method"), or (HOSTILE_AFTER_FAULT=object, to list more of
# them at the cost of more starts) on that object.
AFTER_FAULT = os.environ.get("HOSTILE_AFTER_FAULT", "method")

INT_MIN, INT_MAX = -2**31, 2**31 - 1
UINT_MAX = 2**32 - 1
FAR = 10**6  # far past any text or index of the window, yet cheap to walk to

ATSPI = "org.a11y.atspi."
ACCESSIBLE = ATSPI + "Accessible"
ACTION = ATSPI + "Action"
COMPONENT = ATSPI + "Component"
EDITABLE = ATSPI + "EditableText"
TABLE = ATSPI + "Table"
TEXT = ATSPI + "Text"
PROPERTIES = "org.freedesktop.DBus.Properties"
INTROSPECTABLE = "org.freedesktop.DBus.Introspectable"
PEER = "org.freedesktop.DBus.Peer"
ROOT = "/org/a11y/atspi/accessible/root"
NULL_PATHS = ("", "/", "/org/a11y/atspi/null")


# Faults in Qt's own accessibility bridge that no answer of the program's
# accessible interfaces can keep from harm, found in
# src/gui/accessible/linux/atspiadaptor.cpp of Debian's qt6-base 6.4.2. The
# program's bus filter (accessible/busfilter.h) answers these calls in the
# bridge's place, so they are made like every other call and must hold.
def _range_to_int_max(args):
    return len(args) == 3 and args[1] == INT_MAX and isinstance(args[0], int) and args[0] < INT_MAX


KNOWN_QT_FAULTS = [
    {
        "call": (TEXT, "GetRangeExtents"),
        "when": _range_to_int_max,
        "args": "end offset 2147483647",
        "where": "atspiadaptor.cpp, AtSpiAdaptor::getRangeExtents",
        "what": "loops for (int i = startOffset + 1; i <= endOffset; i++) over every "
                "offset; for an end of 2^31 - 1 the loop never ends",
    },
    {
        "call": (TEXT, "GetBoundedRanges"),
        "when": lambda args: True,
        "args": "any arguments",
        "where": "atspiadaptor.cpp, AtSpiAdaptor::textInterface (GetBoundedRanges)",
        "what": "the bridge sends no reply",
    },
    {
        "call": (PROPERTIES, "Set"),
        "when": lambda args: tuple(args[:2]) == (ATSPI + "Application", "Id"),
        "args": "org.a11y.atspi.Application's Id (which the registry sets without waiting for a reply)",
        "where": "atspiadaptor.cpp, AtSpiAdaptor::applicationInterface (SetId)",
        "what": "the bridge stores the id and sends no reply",
    },
]


# HOSTILE_KNOWN_FAULTS=skip leaves them out, each skipped call counted and
# reported by name: for a program without the bus filter, where a freeze
# would take a core for good.
CALL_KNOWN_FAULTS = os.environ.get("HOSTILE_KNOWN_FAULTS") != "skip"


def known_fault(interface, method, args):
    if CALL_KNOWN_FAULTS:
        return None
    for index, fault in enumerate(KNOWN_QT_FAULTS):
        if fault["call"] == (interface, method) and fault["when"](args):
            return index
    return None


# ---------------------------------------------------------------------------
# Edge arguments. An int argument refers to something with a length (a text,
# the children, the actions, the rows); its edges are ordered from harmless
# to extreme, so that a method's ordinary calls come before its wild ones.

def int_edges(length):
    values = [0, length - 1, length, -1, length + 1, FAR, INT_MIN, INT_MAX - 1, INT_MAX]
    out = []
    for value in values:
        if INT_MIN <= value <= INT_MAX and value not in out:
            out.append(value)
    return out


COORD_TYPES = [0, 1, 2, UINT_MAX]          # screen, window, parent, none
BOUNDARIES = [0, 1, 2, 3, 4, 5, 6, 7, UINT_MAX]  # char .. line end, and beyond
LOCALE_TYPES = [0, 5, 6, UINT_MAX]
SIZES = [0, 1, -1, INT_MIN, INT_MAX]
BOOLS = [False, True]
DOUBLES = [0.0, -1.0, 5e-324, 1.7976931348623157e308, -1.7976931348623157e308,
           math.inf, -math.inf, math.nan]
STRINGS = ["", "x", "fg-color", "family-name", "x" * 10000]
INSERTED = ["x", "€😀"]
CONTENTS = ["", "1000", "12a", "€😀\u200b", "9" * 100000]


class Target:
    """What one object is, as found at the start of a walk."""

    def __init__(self, key, name, path, role, interfaces, introspection, lengths, centre):
        self.key, self.name, self.path = key, name, path
        self.role, self.interfaces = role, interfaces
        self.introspection = introspection  # {interface: ({method: in-signature}, {property: (signature, writable)})}
        self.lengths = lengths
        self.centre = centre


def kind_values(kind, target, extra=None):
    """The edge values for an argument of KIND on TARGET."""
    lengths = target.lengths
    if kind == "offset":
        return int_edges(lengths.get("text", 0))
    if kind == "child":
        return int_edges(lengths.get("children", 0))
    if kind == "action":
        return int_edges(lengths.get("actions", 0))
    if kind == "selection":
        return int_edges(lengths.get("selections", 0))
    if kind == "row":
        return int_edges(lengths.get("rows", 0))
    if kind == "column":
        return int_edges(lengths.get("columns", 0))
    if kind == "cellindex":
        return int_edges(lengths.get("rows", 0) * lengths.get("columns", 0))
    if kind == "insertlength":
        return int_edges(len(extra))
    if kind == "x":
        return [target.centre[0], 0, -1, INT_MIN, INT_MAX]
    if kind == "y":
        return [target.centre[1], 0, -1, INT_MIN, INT_MAX]
    if kind == "size":
        return SIZES
    if kind == "coord":
        return COORD_TYPES
    if kind == "boundary":
        return BOUNDARIES
    if kind == "lctype":
        return LOCALE_TYPES
    if kind == "bool":
        return BOOLS
    if kind == "double":
        return DOUBLES
    if kind == "string":
        return STRINGS
    if kind == "inserted":
        return INSERTED
    if kind == "contents":
        return CONTENTS
    if kind == "none":
        return [None]
    raise ValueError(f"no edge values for {kind}")


# Generic kinds by D-Bus type, for a method this table does not know.
TYPE_KINDS = {"i": "child", "u": "coord", "b": "bool", "d": "double", "s": "string",
              "n": "size", "q": "coord", "x": "child", "t": "coord"}

# The methods of each interface with the kinds of their arguments; the
# D-Bus signature of the arguments is the kinds' letters. Methods of the
# protocol, and functions Qt's bridge answers besides them (GetNRows etc.
# as plain methods). Methods an object advertises in its introspection but
# not listed here are called with generic edges by type.
METHODS = {
    ACCESSIBLE: {
        "GetChildAtIndex": ("i", ["child"]), "GetChildren": ("", []), "GetIndexInParent": ("", []),
        "GetRelationSet": ("", []), "GetRole": ("", []), "GetRoleName": ("", []),
        "GetLocalizedRoleName": ("", []), "GetState": ("", []), "GetAttributes": ("", []),
        "GetApplication": ("", []), "GetInterfaces": ("", []),
        "GetName": ("", []), "GetDescription": ("", []), "GetChildCount": ("", []), "GetParent": ("", []),
    },
    ATSPI + "Application": {
        "GetLocale": ("u", ["lctype"]), "GetApplicationBusAddress": ("", []),
    },
    COMPONENT: {
        "Contains": ("iiu", ["x", "y", "coord"]), "GetAccessibleAtPoint": ("iiu", ["x", "y", "coord"]),
        "GetExtents": ("u", ["coord"]), "GetPosition": ("u", ["coord"]), "GetSize": ("", []),
        "GetLayer": ("", []), "GetMDIZOrder": ("", []), "GrabFocus": ("", []), "GetAlpha": ("", []),
        "SetExtents": ("iiiiu", ["x", "y", "size", "size", "coord"]),
        "SetPosition": ("iiu", ["x", "y", "coord"]), "SetSize": ("ii", ["size", "size"]),
        "ScrollTo": ("u", ["coord"]), "ScrollToPoint": ("uii", ["coord", "x", "y"]),
    },
    ACTION: {
        # DoAction with an index of an action acts; those calls are made
        # by "act" at the end. Here only indices no action has.
        "GetDescription": ("i", ["action"]), "GetName": ("i", ["action"]),
        "GetLocalizedName": ("i", ["action"]), "GetKeyBinding": ("i", ["action"]),
        "GetActions": ("", []), "GetNActions": ("", []), "DoAction": ("i", ["action"]),
    },
    TEXT: {
        "GetText": ("ii", ["offset", "offset"]), "SetCaretOffset": ("i", ["offset"]),
        "GetTextBeforeOffset": ("iu", ["offset", "boundary"]),
        "GetTextAtOffset": ("iu", ["offset", "boundary"]),
        "GetTextAfterOffset": ("iu", ["offset", "boundary"]),
        "GetStringAtOffset": ("iu", ["offset", "boundary"]),
        "GetCharacterAtOffset": ("i", ["offset"]),
        "GetAttributeValue": ("is", ["offset", "string"]),
        "GetAttributes": ("i", ["offset"]), "GetDefaultAttributes": ("", []),
        "GetCharacterExtents": ("iu", ["offset", "coord"]),
        "GetOffsetAtPoint": ("iiu", ["x", "y", "coord"]),
        "GetNSelections": ("", []), "GetSelection": ("i", ["selection"]),
        "AddSelection": ("ii", ["offset", "offset"]), "RemoveSelection": ("i", ["selection"]),
        "SetSelection": ("iii", ["selection", "offset", "offset"]),
        "GetRangeExtents": ("iiu", ["offset", "offset", "coord"]),
        "GetBoundedRanges": ("iiiiuuu", ["x", "y", "size", "size", "coord", "coord", "coord"]),
        "GetAttributeRun": ("ib", ["offset", "bool"]), "GetDefaultAttributeSet": ("", []),
        "GetCaretOffset": ("", []), "GetCharacterCount": ("", []),
        "ScrollSubstringTo": ("iiu", ["offset", "offset", "coord"]),
        "ScrollSubstringToPoint": ("iiuii", ["offset", "offset", "coord", "x", "y"]),
    },
    EDITABLE: {
        # CopyText only sets the clipboard; the others change the text and
        # are made in the editing part of the walk.
        "CopyText": ("ii", ["offset", "offset"]),
        "SetTextContents": ("s", ["contents"]),
        "InsertText": ("isi", ["offset", "inserted", "insertlength"]),
        "CutText": ("ii", ["offset", "offset"]), "DeleteText": ("ii", ["offset", "offset"]),
        "PasteText": ("i", ["offset"]),
    },
    TABLE: {
        "GetAccessibleAt": ("ii", ["row", "column"]), "GetIndexAt": ("ii", ["row", "column"]),
        "GetRowAtIndex": ("i", ["cellindex"]), "GetColumnAtIndex": ("i", ["cellindex"]),
        "GetRowDescription": ("i", ["row"]), "GetColumnDescription": ("i", ["column"]),
        "GetRowExtentAt": ("ii", ["row", "column"]), "GetColumnExtentAt": ("ii", ["row", "column"]),
        "GetRowHeader": ("i", ["row"]), "GetColumnHeader": ("i", ["column"]),
        "GetSelectedRows": ("", []), "GetSelectedColumns": ("", []),
        "IsRowSelected": ("i", ["row"]), "IsColumnSelected": ("i", ["column"]),
        "IsSelected": ("ii", ["row", "column"]),
        "AddRowSelection": ("i", ["row"]), "AddColumnSelection": ("i", ["column"]),
        "RemoveRowSelection": ("i", ["row"]), "RemoveColumnSelection": ("i", ["column"]),
        "GetRowColumnExtentsAtIndex": ("i", ["cellindex"]),
        "GetNRows": ("", []), "GetNColumns": ("", []), "GetNSelectedRows": ("", []),
        "GetNSelectedColumns": ("", []), "GetCaption": ("", []), "GetSummary": ("", []),
    },
    ATSPI + "TableCell": {
        "GetRowHeaderCells": ("", []), "GetColumnHeaderCells": ("", []),
        "GetRowColumnSpan": ("", []), "GetPosition": ("", []), "GetTable": ("", []),
    },
    ATSPI + "Value": {
        "SetCurrentValue": ("d", ["double"]), "GetCurrentValue": ("", []),
        "GetMaximumValue": ("", []), "GetMinimumValue": ("", []), "GetMinimumIncrement": ("", []),
    },
    ATSPI + "Selection": {
        "GetSelectedChild": ("i", ["child"]), "SelectChild": ("i", ["child"]),
        "DeselectSelectedChild": ("i", ["child"]), "IsChildSelected": ("i", ["child"]),
        "SelectAll": ("", []), "ClearSelection": ("", []), "DeselectChild": ("i", ["child"]),
    },
    ATSPI + "Image": {
        "GetImageExtents": ("u", ["coord"]), "GetImagePosition": ("u", ["coord"]), "GetImageSize": ("", []),
    },
    ATSPI + "Hypertext": {
        "GetNLinks": ("", []), "GetLink": ("i", ["child"]), "GetLinkIndex": ("i", ["offset"]),
    },
    INTROSPECTABLE: {"Introspect": ("", [])},
    PEER: {"Ping": ("", []), "GetMachineId": ("", [])},
}

UNMIXED = {(COMPONENT, "SetExtents"), (COMPONENT, "SetPosition"), (COMPONENT, "SetSize"),
           (COMPONENT, "ScrollToPoint"), (TEXT, "ScrollSubstringToPoint")}

# Calls that change what the window holds: made after the reading ones, each
# followed by restoring the field's text.
EDITING = {(EDITABLE, "SetTextContents"), (EDITABLE, "InsertText"), (EDITABLE, "CutText"),
           (EDITABLE, "DeleteText"), (EDITABLE, "PasteText")}


def combinations(value_lists, mixed=True):
    """MIXED: all mixtures when they are few; otherwise each argument through
    its edges with the others at their first value, and every pair of
    arguments mixed. Not MIXED: each argument through its edges alone.
    Ordered by how many arguments leave their first value, then by how
    extreme the values are."""
    total = 1
    for values in value_lists:
        total *= len(values)
    if not mixed:
        chosen = {tuple(0 for _ in value_lists)}
        for i, values in enumerate(value_lists):
            for a in range(len(values)):
                chosen.add(tuple(a if k == i else 0 for k in range(len(value_lists))))
    elif total <= 150:
        chosen = set(itertools.product(*[range(len(v)) for v in value_lists]))
    else:
        chosen = set()
        n = len(value_lists)
        for i, j in itertools.combinations(range(n), 2):
            for a in range(len(value_lists[i])):
                for b in range(len(value_lists[j])):
                    ranks = [0] * n
                    ranks[i], ranks[j] = a, b
                    chosen.add(tuple(ranks))
        if n == 1:
            chosen = {(a,) for a in range(len(value_lists[0]))}
    ordered = sorted(chosen, key=lambda r: (sum(1 for x in r if x), max(r, default=0), tuple(reversed(r))))
    return [tuple(value_lists[k][r] for k, r in enumerate(ranks)) for ranks in ordered]


def method_calls(target, interface, method, signature, kinds, mixed):
    """(args, signature) for each call of METHOD on TARGET."""
    if not kinds:
        return [((), "")]
    if interface == EDITABLE and method == "InsertText":
        out = []
        for inserted in INSERTED:
            lists = [kind_values("offset", target), [inserted], kind_values("insertlength", target, inserted)]
            out += [(args, signature) for args in combinations(lists, mixed)]
        return out
    lists = [kind_values(kind, target) for kind in kinds]
    calls = [(args, signature) for args in combinations(lists, mixed)]
    if interface == ACTION and method == "DoAction":
        # Only indices that name no action: acting is left to "act".
        calls = [c for c in calls if not 0 <= c[0][0] < target.lengths.get("actions", 0)]
    return calls


def variant(signature, args):
    return GLib.Variant(f"({signature})", tuple(args)) if signature else None


def describe(interface, method, args, target):
    shown = ", ".join(repr(a) if isinstance(a, str) and len(a) <= 60
                      else (f"<{len(a)} characters>" if isinstance(a, str) else str(a)) for a in args)
    return f"{interface.rsplit('.', 1)[-1]}.{method}({shown}) on {target.key}"


# ---------------------------------------------------------------------------
# Calls with a deadline, and what the program's silence means.

class Pending:
    def __init__(self, bus, name, path, interface, method, args):
        self.done, self.reply, self.error = False, None, None
        self.started = time.monotonic()
        self.seconds = None
        # The bus's own time-out is long: the walk decides itself how long
        # an answer may take, and a late answer must still be seen.
        bus.call(name, path, interface, method, args, None, Gio.DBusCallFlags.NO_AUTO_START,
                 600000, None, self._finish)

    def _finish(self, bus, result):
        try:
            self.reply = bus.call_finish(result)
        except GLib.Error as error:
            self.error = error
        self.seconds = time.monotonic() - self.started
        self.done = True


def wait_for(pending, seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    fired = []

    def on_timeout():
        fired.append(True)
        return False

    source = GLib.timeout_add(max(1, int(seconds * 1000)), on_timeout)
    while not pending.done and not fired and time.monotonic() < deadline + 0.5:
        context.iteration(True)
    if not fired:
        GLib.source_remove(source)
    return pending.done


def process_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


class Program:
    def __init__(self, bus, name, pid):
        self.bus, self.name, self.pid = bus, name, pid

    def alive(self):
        """'ok', 'crash' or 'freeze'."""
        if not process_alive(self.pid):
            return "crash"
        ping = Pending(self.bus, self.name, ROOT, ACCESSIBLE, "GetRole", None)
        deadline = time.monotonic() + LIVE_SECONDS
        while time.monotonic() < deadline:
            if wait_for(ping, 1.0):
                break
            if not process_alive(self.pid):
                return "crash"
        if ping.done and ping.error is None:
            return "ok"
        if ping.done:
            # An error reply to a GetRole: the program has left the bus.
            time.sleep(0.5)
        return "freeze" if process_alive(self.pid) else "crash"

    def call(self, path, interface, method, args):
        """Makes one call and judges it: (verdict, detail, reply) with verdict
        'ok', 'error' (an error reply: an answer), 'slow', 'noreply', 'crash'
        or 'freeze'."""
        pending = Pending(self.bus, self.name, path, interface, method, args)
        answered = wait_for(pending, CALL_SECONDS)
        if not answered:
            # Messages are handled in order: once a later GetRole is
            # answered, the call's answer, if there is one, has come too.
            state = self.alive()
            if state != "ok":
                return state, self.ending(state, f"no answer within {CALL_SECONDS:.0f} s"), None
            if pending.done:
                return "slow", f"answered after {pending.seconds:.1f} s", None
            return "noreply", "never answered, while the program answered a later GetRole", None
        state = self.alive()
        if state != "ok":
            return state, self.ending(state, "answered" if pending.error is None else
                                      f"answered {Gio.DBusError.get_remote_error(pending.error)}"), None
        if pending.error is not None:
            if Gio.DBusError.get_remote_error(pending.error) in (
                    "org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.ServiceUnknown"):
                return "crash", pending.error.message, None
            return "error", Gio.DBusError.get_remote_error(pending.error) or pending.error.message, None
        return "ok", "", pending.reply

    def ending(self, state, before):
        if state == "crash":
            return f"{before}; the program's process ended"
        return f"{before}; no answer to a GetRole within {LIVE_SECONDS:.0f} s, the program still running"

    def quick(self, path, interface, method, args, seconds=LIVE_SECONDS):
        """A call of the walk itself; its reply unpacked, or None."""
        pending = Pending(self.bus, self.name, path, interface, method, args)
        if not wait_for(pending, seconds) or pending.error is not None:
            return None
        return pending.reply.unpack()


def find_program(bus, app_name, pid):
    names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "ListNames", None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE,
                          5000, None).unpack()[0]
    for name in names:
        if not name.startswith(":"):
            continue
        try:
            owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                  GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            if owner != pid:
                continue
            value = bus.call_sync(name, ROOT, PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Name")),
                                  GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            if value == app_name:
                return Program(bus, name, pid)
        except GLib.Error:
            continue
    return None


# ---------------------------------------------------------------------------
# The objects of the window.

def parse_introspection(xml):
    out = {}
    for node in ElementTree.fromstring(xml).findall("interface"):
        methods = {m.get("name"): "".join(a.get("type") for a in m.findall("arg")
                                          if a.get("direction", "in") == "in")
                   for m in node.findall("method")}
        props = {p.get("name"): (p.get("type"), "write" in p.get("access", ""))
                 for p in node.findall("property")}
        out[node.get("name")] = (methods, props)
    return out


def discover(program):
    """The objects to visit, in a fixed order: the tree from the application
    root, the tables' column and row headers. A table's cells: those of its
    first, middle and last rows."""
    targets, seen = [], set()

    def add(path, key_parent, position):
        if path in seen or path in NULL_PATHS:
            return None
        seen.add(path)
        role = program.quick(path, ACCESSIBLE, "GetRoleName", None)
        name = program.quick(path, PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Name")))
        interfaces = program.quick(path, ACCESSIBLE, "GetInterfaces", None)
        xml = program.quick(path, INTROSPECTABLE, "Introspect", None)
        if role is None or name is None or interfaces is None or xml is None:
            raise RuntimeError(f"object {path} does not describe itself")
        role, name, interfaces = role[0], name[0], list(interfaces[0])
        key = f"{key_parent}/{role} {name!r}" if key_parent else f"{role} {name!r}"
        if any(t.key == key for t in targets):
            key += f" #{position}"
        lengths, centre = {}, (0, 0)
        children = program.quick(path, ACCESSIBLE, "GetChildren", None)
        children = list(children[0]) if children else []
        lengths["children"] = len(children)
        if ACTION in interfaces:
            actions = program.quick(path, ACTION, "GetActions", None)
            lengths["actions"] = len(actions[0]) if actions else 0
            lengths["action names"] = [a[0] for a in actions[0]] if actions else []
        if TEXT in interfaces:
            text = program.quick(path, TEXT, "GetText", GLib.Variant("(ii)", (0, -1)))
            lengths["text"] = len(text[0].encode("utf-16-le")) // 2 if text else 0
            lengths["original"] = text[0] if text else ""
            selections = program.quick(path, TEXT, "GetNSelections", None)
            lengths["selections"] = selections[0] if selections else 0
        if COMPONENT in interfaces:
            extents = program.quick(path, COMPONENT, "GetExtents", GLib.Variant("(u)", (0,)))
            if extents:
                x, y, w, h = extents[0]
                centre = (x + w // 2, y + h // 2)
        target = Target(key, name, path, role, interfaces, parse_introspection(xml[0]), lengths, centre)
        targets.append(target)
        if TABLE in interfaces:
            rows = program.quick(path, PROPERTIES, "Get", GLib.Variant("(ss)", (TABLE, "NRows")))
            columns = program.quick(path, PROPERTIES, "Get", GLib.Variant("(ss)", (TABLE, "NColumns")))
            rows, columns = (rows[0] if rows else 0), (columns[0] if columns else 0)
            lengths["rows"], lengths["columns"] = rows, columns
            kept_rows = sorted({0, rows // 2, rows - 1} & set(range(rows)))
            for child_index, (_, child_path) in enumerate(children):
                child_role = program.quick(child_path, ACCESSIBLE, "GetRoleName", None)
                cell = child_role and child_role[0] == "table cell" or child_role and child_role[0] == "cell"
                if cell and columns and child_index // columns not in kept_rows:
                    continue
                add(child_path, key, child_index)
            for column in range(columns):
                header = program.quick(path, TABLE, "GetColumnHeader", GLib.Variant("(i)", (column,)))
                if header:
                    add(header[0][1], key, f"header {column}")
            for row in kept_rows:
                header = program.quick(path, TABLE, "GetRowHeader", GLib.Variant("(i)", (row,)))
                if header:
                    add(header[0][1], key, f"row header {row}")
        else:
            for child_index, (_, child_path) in enumerate(children):
                add(child_path, key, child_index)
        return target

    add(ROOT, "", 0)
    return targets


def plan(targets):
    """Every call of the walk, in order: [(part, target index, interface,
    method, signature, args)], part "read" or "edit", "foreign" for
    interfaces the object does not offer, and "wrongread" or "wrongedit"
    for calls with wrong arguments."""
    calls, roles = [], set()
    for index, target in enumerate(targets):
        # The first object of each role gets the arguments' mixtures; the
        # others, answered by the same code, each argument's edges alone.
        first_of_role = target.role not in roles
        roles.add(target.role)
        offered = list(target.interfaces) + [PROPERTIES, INTROSPECTABLE, PEER]
        for interface in offered:
            methods = dict(METHODS.get(interface, {}))
            advertised = target.introspection.get(interface, ({}, {}))[0]
            for method, signature in advertised.items():
                if method not in methods and interface != PROPERTIES:
                    methods[method] = (signature, [TYPE_KINDS.get(letter, "unknown") for letter in signature])
            if interface == PROPERTIES:
                for signature_args in property_calls(target):
                    calls.append(("read", index) + signature_args)
                if first_of_role:
                    for method, signature in (("Get", "ss"), ("Set", "ssv"), ("GetAll", "s")):
                        calls += [("wrongread", index, PROPERTIES, method, sig, args)
                                  for sig, args in wrong_arguments(signature)]
                continue
            if not methods and interface not in METHODS:
                calls.append(("read", index, interface, "", "", ()))  # reported: nothing known
                continue
            for method, (signature, kinds) in methods.items():
                if "unknown" in kinds:
                    calls.append(("read", index, interface, method, "?" + signature, ()))
                    continue
                part = "edit" if (interface, method) in EDITING else "read"
                # Calls that are never made need no mixtures; nor do the
                # methods Qt's bridge answers without looking at the
                # arguments (SetExtents and the like: "not implemented").
                mixed = first_of_role and (interface, method) not in UNMIXED and not any(
                    f["call"] == (interface, method) and f["args"] == "any arguments" for f in KNOWN_QT_FAULTS)
                for args, sig in method_calls(target, interface, method, signature, kinds, mixed):
                    calls.append((part, index, interface, method, sig, args))
                if first_of_role and (interface, method) != (ACTION, "DoAction"):
                    calls += [("wrong" + part, index, interface, method, sig, args)
                              for sig, args in wrong_arguments(signature)]
        # Any client may call an interface the object does not offer (a
        # table's on a cell, an editable text's on a label): each argument's
        # edges alone, on the first object of each role. DoAction is left
        # out: where an object has actions, its index 0 would act.
        if first_of_role:
            for interface, methods in METHODS.items():
                if interface in offered:
                    continue
                for method, (signature, kinds) in methods.items():
                    if (interface, method) == (ACTION, "DoAction"):
                        continue
                    for args, sig in method_calls(target, interface, method, signature, kinds, False):
                        calls.append(("foreign", index, interface, method, sig, args))
    # The calls with wrong arguments last: the program that fails one of
    # them is likely to fail them all, and the others are done by then.
    parts = ("read", "edit", "foreign", "wrongread", "wrongedit")
    return [c for part in parts for c in calls if c[0] == part]


def wrong_arguments(signature):
    """Calls a client can send by mistake, e.g. by hand with gdbus or
    dbus-send: without the method's arguments, and with text where numbers
    belong. The walk sends DoAction none of them: the bridge would read "x"
    as action 0 and act."""
    if not signature:
        return []
    return [("", ()), ("s" * len(signature), ("x",) * len(signature))]


def property_calls(target):
    """Properties.Get of every property the object tells of, and of one it
    has not; GetAll of each interface; Set of the writable ones with edge
    values and of a read-only one."""
    out = []
    interfaces = list(target.interfaces)
    for interface in interfaces + [""]:
        props = target.introspection.get(interface, ({}, {}))[1]
        for prop in list(props) + ["NoSuchProperty"]:
            out.append((PROPERTIES, "Get", "ss", (interface, prop)))
        out.append((PROPERTIES, "GetAll", "s", (interface,)))
        for prop, (signature, writable) in props.items():
            if writable:
                kind = {"i": "child", "d": "double"}.get(signature, "string")
                values = kind_values(kind, target) if kind != "child" else int_edges(0)
                for value in values:
                    out.append((PROPERTIES, "Set", "ssv", (interface, prop, GLib.Variant(signature, value))))
        read_only = sorted(p for p, (_, writable) in props.items() if not writable)
        if read_only:
            name = read_only[0]
            signature = props[name][0]
            if signature in ("s", "i", "d"):
                value = {"s": "x", "i": -1, "d": -1.0}[signature]
                out.append((PROPERTIES, "Set", "ssv", (interface, name, GLib.Variant(signature, value))))
    return out


# ---------------------------------------------------------------------------
# The state kept between runs of the walk, one run per start of the program.

def load_state(path):
    if os.path.exists(path):
        with open(path) as file:
            return json.load(file)
    return {"next": 0, "calls": 0, "interfaces": [], "skipped_known": {}, "after_fault": {},
            "failures": [], "fatal_methods": [], "slow_once": 0, "errors": 0, "plan": None}


def save_state(path, state):
    with open(path + ".new", "w") as file:
        json.dump(state, file, indent=1)
    os.replace(path + ".new", path)


def restore_text(program, target):
    """Puts a field's text back after an editing call; True when it is."""
    original = target.lengths.get("original", "")
    program.quick(target.path, EDITABLE, "SetTextContents", GLib.Variant("(s)", (original,)))
    text = program.quick(target.path, TEXT, "GetText", GLib.Variant("(ii)", (0, -1)))
    return text is not None and text[0] == original


def walk(state_path, app_name, pid):
    state = load_state(state_path)
    bus = a11y_bus()
    program = None
    for _ in range(50):
        program = find_program(bus, app_name, pid)
        if program:
            break
        time.sleep(0.2)
    if program is None:
        print(f"hostile: no program {app_name!r} with process {pid} on the accessibility bus", file=sys.stderr)
        return 2
    targets = discover(program)
    calls = plan(targets)
    # The walk is the same on every start: the same objects and calls.
    fingerprint = [len(calls)] + [t.key for t in targets]
    if state["plan"] is None:
        state["plan"] = fingerprint
    elif state["plan"] != fingerprint:
        print("hostile: the program's tree differs from its first start:\n"
              f"  first: {state['plan']}\n  now:   {fingerprint}", file=sys.stderr)
        return 2
    state["objects"] = [t.key for t in targets]
    for target in targets:
        for interface in target.interfaces + [PROPERTIES, INTROSPECTABLE, PEER]:
            if interface not in state["interfaces"]:
                state["interfaces"].append(interface)
    counts = {}
    for call in calls:
        counts[call[2]] = counts.get(call[2], 0) + 1
    print(f"hostile: {len(targets)} objects, {len(calls)} calls planned ("
          + ", ".join(f"{i.rsplit('.', 1)[-1]} {n}" for i, n in counts.items())
          + f"); from call {state['next']}", flush=True)
    started = time.monotonic()
    for number in range(state["next"], len(calls)):
        part, index, interface, method, signature, args = calls[number]
        target = targets[index]
        state["next"] = number + 1
        if not method or signature.startswith("?"):
            what = (f"{interface} on {target.key}: the walk knows no methods of it" if not method else
                    f"{interface}.{method}({signature[1:]}) on {target.key}: the walk cannot make such arguments")
            if what not in [f["call"] for f in state["failures"]]:
                state["failures"].append({"verdict": "untested", "call": what, "detail": "extend METHODS"})
            continue
        name = describe(interface, method, args, target)
        fault = known_fault(interface, method, args)
        if fault is not None:
            key = str(fault)
            state["skipped_known"][key] = state["skipped_known"].get(key, 0) + 1
            continue
        method_key = f"{interface}.{method}"
        if AFTER_FAULT == "object":
            method_key += f" on {target.key}"
        if part.startswith("wrong"):
            # One such crash tells that the bridge's calls are not checked.
            method_key = "calls without their arguments or with text for numbers"
        elif part == "foreign":
            method_key = f"calls of {interface} on objects that do not offer it"
        if method_key in state["fatal_methods"]:
            state["after_fault"][method_key] = state["after_fault"].get(method_key, 0) + 1
            continue
        verdict, detail, _ = program.call(target.path, interface, method, variant(signature, args))
        if verdict == "slow":
            # Once may be the load of the machine; twice is the program.
            verdict, detail, _ = program.call(target.path, interface, method, variant(signature, args))
            if verdict in ("ok", "error"):
                state["slow_once"] += 1
        state["calls"] += 1
        if verdict == "error":
            state["errors"] += 1
        if verdict not in ("ok", "error"):
            state["failures"].append({"verdict": verdict, "call": name, "detail": detail})
            print(f"hostile: {verdict.upper()}: {name}: {detail}", flush=True)
            if verdict in FATAL:
                state["fatal_methods"].append(method_key)
                save_state(state_path, state)
                return 3
        if part.endswith("edit") and not restore_text(program, target):
            state["failures"].append({"verdict": "restore", "call": name,
                                      "detail": "the field's text could not be put back"})
            save_state(state_path, state)
            print(f"hostile: RESTORE: {name}: the field's text could not be put back", flush=True)
            return 3
        if number % 500 == 0:
            save_state(state_path, state)
    save_state(state_path, state)
    print(f"hostile: walk done, {state['calls']} calls so far, {time.monotonic() - started:.0f} s this run",
          flush=True)
    return 0


def act(state_path, app_name, pid, action, object_name, ends=False):
    """Performs ACTION on every object named OBJECT_NAME (any name for
    "*"), then checks the program answers."""
    state = load_state(state_path)
    bus = a11y_bus()
    program = find_program(bus, app_name, pid)
    if program is None:
        print(f"hostile: no program {app_name!r} with process {pid} on the accessibility bus", file=sys.stderr)
        return 2
    done = 0
    for target in discover(program):
        if object_name != "*" and target.name != object_name:
            continue
        names = target.lengths.get("action names", [])
        if action not in names:
            continue
        name = describe(ACTION, "DoAction", (names.index(action),), target) + f" ({action})"
        if ends:
            pending = Pending(bus, program.name, target.path, ACTION, "DoAction",
                              GLib.Variant("(i)", (names.index(action),)))
            state["calls"] += 1
            if not wait_for(pending, CALL_SECONDS) or pending.error is not None:
                state["failures"].append({"verdict": "noreply", "call": name,
                                          "detail": "not answered before the program ended"})
                save_state(state_path, state)
                return 1
            save_state(state_path, state)
            print(f"hostile: {action} on {object_name!r} answered", flush=True)
            return 0
        verdict, detail, _ = program.call(target.path, ACTION, "DoAction",
                                          GLib.Variant("(i)", (names.index(action),)))
        state["calls"] += 1
        done += 1
        if verdict == "error":
            state["failures"].append({"verdict": "error", "call": name, "detail": detail})
        elif verdict != "ok":
            state["failures"].append({"verdict": verdict, "call": name, "detail": detail})
            print(f"hostile: {verdict.upper()}: {name}: {detail}", flush=True)
            save_state(state_path, state)
            return 3 if verdict in FATAL else 1
    save_state(state_path, state)
    if not done:
        print(f"hostile: no object {object_name!r} with the action {action!r}", file=sys.stderr)
        return 2
    print(f"hostile: {action} on {done} object(s) named {object_name!r}", flush=True)
    return 0


# How long a call about a long text may take to be answered: a watchdog, far
# above what a call costs (bench/README.md has the times).
LONG_SECONDS = 10.0
LONG_LENGTHS = (30_000, 1_000_000)
# QLineEdit's maxLength unless it is set otherwise.
QT_MAX_LENGTH = 32767
# "The interest 1000 for the year 2 " in Hebrew: a paragraph that runs right
# to left, with numbers in it.
RIGHT_TO_LEFT = "\u05d4\u05e8\u05d9\u05d1\u05d9\u05ea 1000 \u05dc\u05e9\u05e0\u05d4 2 "


def long_texts():
    """(what, text) of each long text, in the order they are set."""
    for length in LONG_LENGTHS:
        yield f"{length} characters", "1" + "0" * (length - 1)
    for length in LONG_LENGTHS:
        yield f"{length} right-to-left characters", (RIGHT_TO_LEFT * (length // len(RIGHT_TO_LEFT) + 1))[:length]
    # "Zins " and then the Hebrew: a paragraph that runs left to right with
    # one long right-to-left run in it.
    for length in LONG_LENGTHS:
        run = "Zins " + RIGHT_TO_LEFT * (length // len(RIGHT_TO_LEFT) + 1)
        yield f"{length} characters of a right-to-left run after a word", run[:length]
    # Texts whose runs of either direction reach across the whole text: a
    # German page after a Hebrew word (a paragraph that runs right to left
    # with one long left-to-right run), Hebrew letters without a space, and
    # Hebrew words and tabs inside one right-to-left embedding.
    page = "\u05e9\u05dc\u05d5\u05dd " + "Zins 12 Jahre " * (LONG_LENGTHS[-1] // 14 + 1)
    letters = "Zins " + "\u05d0\u05d1\u05d2\u05d3" * (LONG_LENGTHS[-1] // 4 + 1)
    embedded = "\u202b" + "ab \u05d0\t12 " * (LONG_LENGTHS[-1] // 8 + 1)
    for length in LONG_LENGTHS:
        yield f"{length} characters of a German page after a Hebrew word", page[:length]
        yield f"{length} Hebrew letters without a space", letters[:length]
        yield f"{length} characters in an embedding, with tabs", embedded[:length - 1] + "\u202c"


def long_text_calls(length, centre):
    """(interface, method, signature, args) of the calls made on a field
    holding LENGTH characters whose centre is at CENTRE on the screen."""
    middle = length // 2
    word, sentence, line = 1, 3, 5  # ATSPI_TEXT_BOUNDARY_*_START
    screen, window = 0, 1
    calls = [
        (TEXT, "GetCharacterCount", "", ()),
        (TEXT, "GetText", "ii", (0, -1)),
        (TEXT, "GetText", "ii", (middle, middle + 100)),
        (TEXT, "GetCharacterAtOffset", "i", (middle,)),
        (TEXT, "GetCharacterExtents", "iu", (0, screen)),
        (TEXT, "GetCharacterExtents", "iu", (middle, window)),
        (TEXT, "GetCharacterExtents", "iu", (length - 1, screen)),
        (TEXT, "GetRangeExtents", "iiu", (0, length, screen)),
        (TEXT, "GetRangeExtents", "iiu", (middle, length, screen)),
        (TEXT, "GetRangeExtents", "iiu", (0, -1, window)),
        (TEXT, "GetRangeExtents", "iiu", (0, INT_MAX, screen)),
        (TEXT, "GetOffsetAtPoint", "iiu", (centre[0], centre[1], screen)),
        (TEXT, "GetBoundedRanges", "iiiiuuu", (centre[0] - 50, centre[1] - 10, 100, 20, screen, 0, 0)),
    ]
    for boundary in (word, sentence, line):
        for method in ("GetTextBeforeOffset", "GetTextAtOffset", "GetTextAfterOffset"):
            calls.append((TEXT, method, "iu", (middle, boundary)))
    calls.append((TEXT, "GetTextAtOffset", "iu", (length, word)))
    calls += [
        (TEXT, "GetCaretOffset", "", ()),
        (TEXT, "SetCaretOffset", "i", (middle,)),
        (TEXT, "SetCaretOffset", "i", (length,)),
        (TEXT, "GetCharacterExtents", "iu", (length - 1, screen)),
        (TEXT, "SetSelection", "iii", (0, 0, middle)),
        (TEXT, "GetNSelections", "", ()),
        (TEXT, "GetSelection", "i", (0,)),
        (TEXT, "RemoveSelection", "i", (0,)),
        (TEXT, "AddSelection", "ii", (middle, length)),
        (TEXT, "RemoveSelection", "i", (0,)),
        (TEXT, "GetAttributes", "i", (middle,)),
        (TEXT, "GetAttributeRun", "ib", (middle, True)),
        (TEXT, "GetAttributeValue", "is", (middle, "fg-color")),
        (TEXT, "GetDefaultAttributeSet", "", ()),
        (EDITABLE, "CopyText", "ii", (0, length)),
        (EDITABLE, "InsertText", "isi", (middle, "5", 1)),
        (EDITABLE, "DeleteText", "ii", (middle, middle + 1)),
        (TEXT, "GetRangeExtents", "iiu", (0, length, screen)),
    ]
    return calls


def long_text(app_name, pid, holding=None):
    bus = a11y_bus()
    program = find_program(bus, app_name, pid)
    if program is None:
        print(f"hostile: no program {app_name!r} with process {pid} on the accessibility bus", file=sys.stderr)
        return 2
    fields = [t for t in discover(program) if EDITABLE in t.interfaces and TEXT in t.interfaces
              and (holding is None or t.lengths.get("original") == holding)]
    if not fields:
        print("hostile: no field with an editable text" + (f" holding {holding!r}" if holding else ""),
              file=sys.stderr)
        return 2
    field = fields[0]
    print(f"hostile: the field {field.key}", flush=True)
    original = field.lengths.get("original", "")
    failures = []

    def timed(interface, method, signature, args):
        """Makes one call; its time in seconds, or None when it was not
        answered within LONG_SECONDS (the failure noted)."""
        name = describe(interface, method, args, field)
        pending = Pending(bus, program.name, field.path, interface, method, variant(signature, args))
        if not wait_for(pending, LONG_SECONDS):
            failures.append(f"{name}: no answer within {LONG_SECONDS:.0f} s; the program: {program.alive()}")
            return None
        if pending.error is not None:
            remote = Gio.DBusError.get_remote_error(pending.error) or pending.error.message
            if remote in ("org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.ServiceUnknown"):
                failures.append(f"{name}: {remote}; the program: {program.alive()}")
                return None
        return pending.seconds

    for what, text in long_texts():
        if failures:
            break
        length = len(text)
        seconds = timed(EDITABLE, "SetTextContents", "s", (text,))
        count = program.quick(field.path, TEXT, "GetCharacterCount", None, LONG_SECONDS)
        # A line edit of Qt's own dialogs keeps QLineEdit's longest text.
        if seconds is None or count is None or count[0] not in (length, min(length, QT_MAX_LENGTH)):
            failures.append(f"SetTextContents(<{what}>) on {field.key}: the field holds "
                            f"{count[0] if count else '?'} characters")
            break
        if count[0] != length:
            what += f", cut to {count[0]}"
            length = count[0]
        print(f"hostile: {what}: SetTextContents {seconds * 1000:.0f} ms", flush=True)
        for interface, method, signature, args in long_text_calls(length, field.centre):
            seconds = timed(interface, method, signature, args)
            if seconds is None:
                break
            print(f"hostile: {what}: {describe(interface, method, args, field)} "
                  f"{seconds * 1000:.1f} ms", flush=True)
    if not failures:
        seconds = timed(EDITABLE, "SetTextContents", "s", (original,))
        text = program.quick(field.path, TEXT, "GetText", GLib.Variant("(ii)", (0, -1)), LONG_SECONDS)
        if seconds is None or text is None or text[0] != original:
            failures.append(f"{field.key}: the text {original!r} could not be put back")
    state = program.alive()
    if state != "ok":
        failures.append(f"afterwards the program does not answer ({state})")
    for failure in failures:
        print(f"hostile: FAIL {failure}")
    print("hostile: result: " + ("PASS" if not failures else f"FAIL, {len(failures)} failures"))
    return 1 if failures else 0


def report(state_path):
    state = load_state(state_path)
    print(f"hostile: {len(state.get('objects', []))} objects walked:")
    for key in state.get("objects", []):
        print(f"hostile:   {key}")
    print("hostile: interfaces seen: " + ", ".join(sorted(state["interfaces"])))
    print(f"hostile: {state['calls']} calls made ({state['errors']} answered with an error reply, "
          f"{state['slow_once']} slow once and answered at once when made again)")
    for key, count in sorted(state["skipped_known"].items()):
        fault = KNOWN_QT_FAULTS[int(key)]
        print(f"hostile: known Qt fault, {count} calls not made: {fault['call'][0]}.{fault['call'][1]} "
              f"with {fault['args']} ({fault['where']}: {fault['what']})")
    for method, count in sorted(state["after_fault"].items()):
        print(f"hostile: {count} further {'' if method.startswith('calls') else 'calls of '}{method} "
              "not made after a crash or freeze of one")
    for failure in state["failures"]:
        print(f"hostile: FAIL {failure['verdict']}: {failure['call']}: {failure['detail']}")
    print("hostile: result: " + ("PASS" if not state["failures"] else f"FAIL, {len(state['failures'])} failures"))
    return 1 if state["failures"] else 0


def main(argv):
    if len(argv) == 5 and argv[1] == "walk":
        return walk(argv[2], argv[3], int(argv[4]))
    if len(argv) in (7, 8) and argv[1] == "act" and argv[7:] in ([], ["ends"]):
        return act(argv[2], argv[3], int(argv[4]), argv[5], argv[6], argv[7:] == ["ends"])
    if len(argv) in (4, 5) and argv[1] == "long":
        return long_text(argv[2], int(argv[3]), argv[4] if len(argv) == 5 else None)
    if len(argv) == 3 and argv[1] == "report":
        return report(argv[2])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
