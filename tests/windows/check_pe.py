#!/usr/bin/env python3
"""Checks what the Windows build put into its executables, read straight from
the PE files (standard library only, no Windows tool):

  check_pe.py gui PVESK_EXE      a GUI program (no console window) with the icon
                                 group MAINICON (256, 128, 64, 48, 32, 16, all
                                 32 bits, the 256 image PNG-compressed) and a
                                 manifest: common controls 6.0.0.0, asInvoker
                                 without UI access, no DPI awareness; it
                                 imports Qt's Core, Gui, Widgets and
                                 PrintSupport, and no UiTools
  check_pe.py console EXE        a console program
"""

import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3
ICON_SIZES = [256, 128, 64, 48, 32, 16]


class PE:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        if magic != 0x20B:
            raise ValueError("not a 64-bit (PE32+) image")
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        # Data directory 1 is the import table, 2 the resource table.
        self.import_rva = struct.unpack_from("<I", data, opt + 112 + 1 * 8)[0]
        self.resource_rva = struct.unpack_from("<I", data, opt + 112 + 2 * 8)[0]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            _, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rsize), raw))

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def _entries(self, directory):
        """(name or id, is_directory, offset within the resource table)."""
        base = self.offset(self.resource_rva)
        named, ids = struct.unpack_from("<12xHH", self.data, base + directory)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            else:
                key = name
            yield key, bool(target & 0x80000000), target & 0x7FFFFFFF

    def imports(self):
        """The names of the DLLs the image imports, as written."""
        names = []
        if not self.import_rva:
            return names
        at = self.offset(self.import_rva)
        # Import descriptors of 20 bytes, the DLL's name at 12; a zero one ends them.
        while True:
            lookup, _, _, name_rva, thunks = struct.unpack_from("<IIIII", self.data, at)
            if not (lookup or name_rva or thunks):
                return names
            start = self.offset(name_rva)
            names.append(self.data[start:self.data.index(b"\0", start)].decode("ascii"))
            at += 20

    def resources(self):
        """{(type, name): bytes}, taking the first language of each."""
        found = {}
        if not self.resource_rva:
            return found
        base = self.offset(self.resource_rva)
        for kind, _, types in self._entries(0):
            for name, _, languages in self._entries(types):
                _, _, leaf = next(self._entries(languages))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                start = self.offset(rva)
                found[(kind, name)] = self.data[start:start + size]
        return found


def check_gui(pe):
    problems = []
    if pe.subsystem != SUBSYSTEM_GUI:
        problems.append(f"subsystem {pe.subsystem}, not {SUBSYSTEM_GUI} (Windows GUI)")
    res = pe.resources()
    group = res.get((RT_GROUP_ICON, "MAINICON"))
    if group is None:
        problems.append("no icon group MAINICON; groups: "
                        + repr([n for (t, n) in res if t == RT_GROUP_ICON]))
    else:
        _, kind, count = struct.unpack_from("<HHH", group, 0)
        sizes = []
        for i in range(count):
            w, h, _, _, _, bits, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            w, h = w or 256, h or 256
            sizes.append(w)
            image = res.get((RT_ICON, ident))
            if image is None:
                problems.append(f"MAINICON names image {ident}, which is missing")
                continue
            if w != h or bits != 32:
                problems.append(f"image {w}x{h} has {bits} bits, not a 32-bit square")
            png = image[:8] == b"\x89PNG\r\n\x1a\n"
            if w == 256 and not png:
                problems.append("the 256 image is not PNG-compressed")
            if w != 256 and not png:
                header, dib_w, dib_h, _, dib_bits = struct.unpack_from("<IiiHH", image, 0)
                if header != 40 or dib_w != w or dib_h != 2 * h or dib_bits != 32:
                    problems.append(f"the {w} image is no 32-bit DIB of its size")
        if sizes != ICON_SIZES:
            problems.append(f"MAINICON holds {sizes}, not {ICON_SIZES}")
    manifest = res.get((RT_MANIFEST, 1))
    if manifest is None:
        problems.append("no application manifest (resource 24, 1)")
    else:
        root = ET.fromstring(manifest)
        ids = [e.attrib for e in root.iter() if e.tag.endswith("assemblyIdentity")]
        if not any(a.get("name") == "Microsoft.Windows.Common-Controls"
                   and a.get("version") == "6.0.0.0" for a in ids):
            problems.append("the manifest does not ask for common controls 6.0.0.0")
        levels = [e.attrib for e in root.iter() if e.tag.endswith("requestedExecutionLevel")]
        if levels != [{"level": "asInvoker", "uiAccess": "false"}]:
            problems.append(f"execution level {levels}, not asInvoker without UI access")
        dpi = [e.tag for e in root.iter() if e.tag.endswith(("dpiAware", "dpiAwareness"))]
        if dpi:
            problems.append(f"the manifest declares DPI awareness: {dpi}")
    imported = {name.lower() for name in pe.imports()}
    for dll in ("Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "Qt6PrintSupport.dll"):
        if dll.lower() not in imported:
            problems.append(f"does not import {dll}; imports {sorted(imported)}")
    if "qt6uitools.dll" in imported:
        problems.append("imports Qt6UiTools.dll, which is not shipped")
    return problems


def main(argv):
    if len(argv) != 3 or argv[1] not in ("gui", "console"):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[2], "rb") as f:
        pe = PE(f.read())
    if argv[1] == "gui":
        problems = check_gui(pe)
    else:
        problems = [] if pe.subsystem == SUBSYSTEM_CONSOLE else [
            f"subsystem {pe.subsystem}, not {SUBSYSTEM_CONSOLE} (Windows console)"]
    for p in problems:
        print(f"{argv[2]}: {p}", file=sys.stderr)
    if not problems:
        print(f"{argv[2]}: as expected ({argv[1]})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
