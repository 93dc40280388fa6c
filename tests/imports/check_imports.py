#!/usr/bin/env python3
"""Checks that every shipped binary loads on the systems it is for: each may import only what
the lists of its systems' DLLs hold (binaries.txt names the lists of each binary of the 32-bit
build, binaries_x64.txt those of the 64-bit build). A folder is checked as the build whose
binaries it holds, and each binary must be of that build's width. The 9x
face's DLL must also export exactly InitializeMonitorEx and DllEntryPoint, the latter being the
module's entry routine. Every DLL (the monitors and the language modules) must be relocatable:
a module whose relocations are stripped does not load where its preferred address is taken.
Usage: check_imports.py BIN_FOLDER [BIN_FOLDER...]   (build/win32/bin, build/win64/bin)"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Each width: the PE header's machine, its table of binaries, and the objdump that reads it.
WIDTHS = {
    "32-bit": (0x014C, "binaries.txt", "i686-w64-mingw32-objdump"),
    "64-bit": (0x8664, "binaries_x64.txt", "x86_64-w64-mingw32-objdump"),
}


def read_list(path):
    """The (DLL, function) pairs of one list file; DLL names in upper case."""
    entries = set()
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                dll, fn = line.split()
                entries.add((dll.upper(), fn))
    return entries


def read_binaries(path):
    """binary -> the lists it is checked against ([] for a binary that may import nothing)."""
    table = {}
    with open(path) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words:
                table[words[0]] = [w for w in words[1:] if w != "-"]
    return table


def machine(path):
    """The machine field of a PE file's header, or None for a file that is not one."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if len(head) < 64 or head[:2] != b"MZ":
        return None
    pe = int.from_bytes(head[60:64], "little")
    if pe + 6 > len(head) or head[pe:pe + 4] != b"PE\0\0":
        return None
    return int.from_bytes(head[pe + 4:pe + 6], "little")


def folder_width(folder):
    """The width of the build whose binaries the folder holds: that of the first binary named in
    either table that is there (the 32-bit one when none is)."""
    for width, (_, table, _) in WIDTHS.items():
        for binary in read_binaries(os.path.join(HERE, table)):
            path = os.path.join(folder, binary)
            if os.path.exists(path):
                code = machine(path)
                for name, (value, _, _) in WIDTHS.items():
                    if code == value:
                        return name
    return "32-bit"


def imports_and_exports(binary, objdump):
    text = subprocess.run([objdump, "-p", binary], check=True, capture_output=True, text=True).stdout
    imports, current = [], None
    for line in text.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1).upper()
            continue
        m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)$", line)
        if current and m:
            imports.append((current, m.group(1)))
        if line.startswith("The Export Tables") or line.startswith("PE File Base Relocations"):
            current = None
    return text, imports


def check_monitor_exports(text):
    """Problems with the 9x face's exports and entry routine."""
    exports = re.findall(r"^\s*\[\s*\d+\]\s+(\w+)$", text.split("[Ordinal/Name Pointer] Table", 1)[-1], re.M)
    entry = re.search(r"^AddressOfEntryPoint\s+([0-9a-f]+)", text, re.M)
    export_rvas = dict(re.findall(r"^\s*\[\s*(\d+)\] \+base\[\s*\d+\]\s+([0-9a-f]+) Export RVA", text, re.M))
    if sorted(exports) != ["DllEntryPoint", "InitializeMonitorEx"]:
        return [f"exports must be exactly DllEntryPoint and InitializeMonitorEx, not {exports}"]
    rva = export_rvas.get(str(exports.index("DllEntryPoint")))
    if not entry or not rva or int(entry.group(1), 16) != int(rva, 16):
        return ["the entry routine is not DllEntryPoint"]
    return []


def check_folder(folder):
    """Checks one build's folder; prints a line per binary; returns (passed, failed)."""
    width = folder_width(folder)
    code, table_name, objdump = WIDTHS[width]
    table = read_binaries(os.path.join(HERE, table_name))
    print(f"{folder}: the {width} build")
    passed = failed = 0
    for binary, lists in table.items():
        path = os.path.join(folder, binary)
        problems = []
        if not os.path.exists(path):
            problems.append("not built")
            imports = []
        elif machine(path) != code:
            problems.append(f"is not a {width} binary (machine {machine(path)!r})")
            imports = []
        else:
            allowed = set()
            for name in lists:
                allowed |= read_list(os.path.join(HERE, name))
            text, imports = imports_and_exports(path, objdump)
            problems += [f"imports {dll} {fn}, which {' + '.join(lists) or 'nothing'} does not hold"
                         for dll, fn in imports if (dll, fn) not in allowed]
            if binary == "volaxmon.dll":
                problems += check_monitor_exports(text)
            flags = re.search(r"^Characteristics\s+0x([0-9a-f]+)", text, re.M)
            if not binary.endswith(".exe") and (not flags or int(flags.group(1), 16) & 0x0001):
                problems.append("has its relocations stripped: it loads only at its preferred address")
        dlls = sorted({dll for dll, _ in imports})
        print(f"{binary}: {len(imports)} imports from {', '.join(dlls) or 'no DLL'}; "
              f"for {' + '.join(lists) or 'no imports'}: {'ok' if not problems else 'FAILED'}")
        for p in problems:
            print(f"  FAIL {binary} {p}")
        passed += not problems
        failed += bool(problems)
    return passed, failed


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    passed = failed = 0
    for folder in sys.argv[1:]:
        p, f = check_folder(folder)
        passed += p
        failed += f
    print(f"check_imports: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
