#!/usr/bin/env python3
"""Checks the monitor DLL's import and export tables: it may import only the functions listed
in allowed_imports.txt (all present in Windows 95), from KERNEL32, USER32, GDI32, ADVAPI32 and
WINSPOOL.DRV, and must export exactly InitializeMonitorEx and DllEntryPoint, the latter being
the module's entry routine."""
import os
import re
import subprocess
import sys

OBJDUMP = "i686-w64-mingw32-objdump"


def allowed_list(path):
    allowed = set()
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                dll, fn = line.split()
                allowed.add((dll.upper(), fn))
    return allowed


def main():
    dll = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    allowed = allowed_list(os.path.join(here, "allowed_imports.txt"))
    text = subprocess.run([OBJDUMP, "-p", dll], check=True, capture_output=True, text=True).stdout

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

    exports = re.findall(r"^\s*\[\s*\d+\]\s+(\w+)$", text.split("[Ordinal/Name Pointer] Table", 1)[-1], re.M)
    entry = re.search(r"^AddressOfEntryPoint\s+([0-9a-f]+)", text, re.M)
    export_rvas = dict(re.findall(r"^\s*\[\s*(\d+)\] \+base\[\s*\d+\]\s+([0-9a-f]+) Export RVA", text, re.M))

    problems = []
    for dll_name, fn in imports:
        if (dll_name, fn) not in allowed:
            problems.append(f"import not allowed: {dll_name} {fn}")
    if sorted(exports) != ["DllEntryPoint", "InitializeMonitorEx"]:
        problems.append(f"exports must be exactly DllEntryPoint and InitializeMonitorEx, not {exports}")
    else:
        index = exports.index("DllEntryPoint")
        rva = export_rvas.get(str(index))
        if not entry or not rva or int(entry.group(1), 16) != int(rva, 16):
            problems.append("the entry routine is not DllEntryPoint")

    print(f"imports of {os.path.basename(dll)} ({len(imports)}):")
    for dll_name, fn in imports:
        print(f"  {dll_name} {fn}")
    for p in problems:
        print("FAIL " + p)
    print(f"check_imports: {1 if not problems else 0} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
