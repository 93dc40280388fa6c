# The setup program on 64-bit Windows, in a 64-bit prefix (sourced by tests/setup/run, whose
# helpers it uses): the 64-bit build goes to the program folder and the 64-bit NT face to
# system32, the 32-bit one to SysWOW64; the spoolers of both widths list the monitor; a 64-bit
# and a 32-bit program each print a job with WritePrinter to a printer on VOLAX1, whose
# destination is the real RAW server, and it arrives byte for byte; the 32-bit volaxctl refuses
# to install where its writes would be redirected; the uninstall takes both widths away.

# pe_width FILE: "32" or "64" for a Windows binary, nothing for another file.
pe_width() {
    python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read(4096)
pe = int.from_bytes(data[60:64], "little") if data[:2] == b"MZ" else -1
machine = int.from_bytes(data[pe + 4:pe + 6], "little") if 0 <= pe and data[pe:pe + 4] == b"PE\0\0" else 0
print({0x14C: "32", 0x8664: "64"}.get(machine, ""))
PY
}
# widths WIDTH FILE...: every file is a binary of that width.
widths() {
    local want=$1 f
    shift
    for f in "$@"; do
        [ "$(pe_width "$f")" = "$want" ] || { echo "  $f: width '$(pe_width "$f")', not $want"; return 1; }
    done
}
# A value in the 64-bit registry view, where the 64-bit programs and the setup keep theirs
# (a plain "wine reg" is the 32-bit reg.exe, which sees the 32-bit view of HKLM\Software).
reg_value64() {
    wine reg query "$1" /v "$2" /reg:64 2>/dev/null | tr -d '\r' | grep -F "    $2    " | sed 's/^ *[^ ].*    REG_[A-Z_]*    //'
}
probe32() { timeout 60 wine 'C:\probe\spooler_probe32.exe' "$@" 2>/dev/null | tr -d '\r'; }
volaxctl32() { timeout 120 wine 'C:\probe\volaxctl32.exe' "$@"; }
monitor_listed32() { probe32 monitors | grep -qx $'Velmora Fanweave Port\tvolaxnt.dll'; }
driver_key() { echo "HKLM\\System\\CurrentControlSet\\Control\\Print\\Environments\\$1\\Drivers\\Version-3\\Wine PostScript Driver"; }
# Its output goes to a file: the services that Wine starts with a prefix's first program keep
# that program's output open.
refuses_32bit_install() {
    local rc=0
    volaxctl32 install --nt --job-manager 'C:\windows\notepad.exe' >"$work/refusal.out" 2>&1 || rc=$?
    cat "$work/refusal.out"
    echo "exit code $rc"
    [ "$rc" -ne 0 ] && grep -q "run the 64-bit volaxctl.exe" "$work/refusal.out"
}
no_face_left() {
    local f
    for f in "$system/volaxnt.dll" "$system/volaxui.dll" "$wow64/volaxnt.dll" "$wow64/volaxui.dll"; do
        [ ! -e "$f" ] || { echo "  left: $f"; return 1; }
    done
}

echo "== 64-bit Windows: the setup installs both widths; programs of both widths print"
# The cases before may have left the RAW server stopped: it starts again, on a port free now.
tests/wine/real_servers stop "$servers" raw >/dev/null 2>&1
if ! tests/wine/real_servers raw "$servers" >/dev/null; then
    failed=$((failed + 1))
    echo "FAIL RAW server: $(cat "$servers/done")"
elif ! raw_port=$(cat "$servers/raw.port") || [ ! -e "$bin64/spooler_probe.exe" ]; then
    failed=$((failed + 1))
    echo "FAIL $bin64/spooler_probe.exe was not built"
elif ! begin_prefix win64; then
    failed=$((failed + 1))
    echo "FAIL wine session (64-bit)"
else
    wow64="$WINEPREFIX/drive_c/windows/syswow64"
    # The 64-bit probe plays the probe's part; the 32-bit probe and volaxctl are the 32-bit
    # programs.
    cp "$bin64/spooler_probe.exe" "$WINEPREFIX/drive_c/probe/spooler_probe.exe"
    cp "$bin/spooler_probe.exe" "$WINEPREFIX/drive_c/probe/spooler_probe32.exe"
    cp "$bin/volaxctl.exe" "$WINEPREFIX/drive_c/probe/volaxctl32.exe"
    check "the 32-bit volaxctl refuses install --nt on 64-bit Windows" refuses_32bit_install
    check "and it copied nothing" no_face_left
    check "silent install exits 0" install_silent
    check "the 64-bit programs, language modules and NT face in the program folder" \
        widths 64 "$app/runhaven.exe" "$app/volaxctl.exe" "$app/VOLAX.ENU" "$app/VOLAX.DEU" \
        "$app/volaxnt.dll" "$app/volaxui.dll"
    check "the 32-bit NT face in the program folder's x86" widths 32 "$app/x86/volaxnt.dll" "$app/x86/volaxui.dll"
    check "the 64-bit NT face in system32" widths 64 "$system/volaxnt.dll" "$system/volaxui.dll"
    check "the 32-bit NT face in SysWOW64" widths 32 "$wow64/volaxnt.dll" "$wow64/volaxui.dll"
    check "the 64-bit spooler lists the monitor with volaxnt.dll" monitor_listed
    check "the 32-bit spooler lists it too" monitor_listed32
    check "ExePath names the installed runhaven.exe" \
        test "$(reg_value "$monitor_key" ExePath)" = "$app_win\\runhaven.exe"
    check "the uninstall entry is in the 64-bit registry" \
        test "$(reg_value64 "$uninstall_key" InstallLocation)" = "$app_win"
    check "destination added with the installed volaxctl" \
        volaxctl destination add raw "Front desk" 127.0.0.1 "$raw_port"
    check "runhaven's destination is in the 64-bit registry" \
        test -n "$(reg_value64 'HKLM\Software\Velmora\Velmora Runhaven\TcpIp RAW Port\Front desk' 'Tcp/Ip address')"
    check "port VOLAX1 added through XcvData AddPort" probe add-port VOLAX1 "Front desk"
    check "printer on VOLAX1" volaxctl printer add "Setup Test" --port VOLAX1
    check "its driver is installed for Windows x64" has_key "$(driver_key 'Windows x64')"
    check "and for Windows NT x86" has_key "$(driver_key 'Windows NT x86')"
    offset=$(stat -c %s "$servers/raw.out")
    check "a 64-bit program prints a job with WritePrinter" \
        volaxctl printer print "Setup Test" 'C:\probe\sample.bin' --document "from 64-bit"
    check "the RAW server received it byte for byte" arrived "$offset"
    offset=$(stat -c %s "$servers/raw.out")
    check "a 32-bit program prints a job with WritePrinter" \
        volaxctl32 printer print "Setup Test" 'C:\probe\sample.bin' --document "from 32-bit"
    check "it arrives byte for byte too" arrived "$offset"
    check "printer deleted" volaxctl printer delete "Setup Test"
    check "silent uninstall ends" uninstall_silent
    check "no monitor in either spooler's list" eval 'monitor_not_listed && ! probe32 monitors | grep -q "^Velmora"'
    check "no NT face left in system32 or SysWOW64" no_face_left
    check "no program folder left" eval 'test ! -e "$app" || { find "$app"; false; }'
    wine_stop
fi
