# The setup program on 64-bit Windows, in a 64-bit prefix (sourced by tests/setup/run, whose
# helpers it uses): the 64-bit build goes to the program folder and the 64-bit NT face to
# system32, the 32-bit one to SysWOW64; the spoolers of both widths list the monitor; a 64-bit
# and a 32-bit program each print a job with WritePrinter to a printer on VOLAX1, whose
# destination is the real RAW server, and it arrives byte for byte; so does Wine's 64-bit notepad,
# whose job is PostScript from the spooler's driver. The job manager is the service
# VelmoraRunhaven, the 64-bit runhaven.exe holding the machine-wide one-instance mutex; volaxctl
# steers it over its pipe; killed in the middle of a job to a slow printer and started again, it
# prints every job once; killed between jobs, the next job starts it again. The 32-bit volaxctl refuses to install where its writes would be
# redirected; the uninstall takes both widths away.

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
# received_postscript OFFSET DOCUMENT: what the RAW server received from OFFSET is one whole
# PostScript document titled DOCUMENT, and the same bytes (size and SHA-256) as the job
# runhaven's record says the spooler handed the port.
received_postscript() {
    local record data i title
    record=$(nt_record_of "$app/spool" "$2") || return
    for ((i = 0; i < 300; i++)); do [ "$(record_state "$record")" = delivered ] && break; sleep 0.1; done
    wait_bytes "$servers/raw.out" $(($1 + $(nt_field "$record" size)))
    data=$work/received.ps
    tail -c +$(($1 + 1)) "$servers/raw.out" >"$data"
    echo "job: $(record_state "$record"), $(nt_field "$record" size) bytes, sha256 $(nt_field "$record" sha256)"
    echo "received: $(stat -c %s "$data") bytes, sha256 $(sha256sum "$data" | cut -d' ' -f1)"
    [ "$(record_state "$record")" = delivered ] || { echo "the job was not delivered"; return 1; }
    [ "$(stat -c %s "$data")" = "$(nt_field "$record" size)" ] &&
        [ "$(sha256sum "$data" | cut -d' ' -f1)" = "$(nt_field "$record" sha256)" ] || { echo "not the job's bytes"; return 1; }
    head -c 4 "$data" | grep -q '^%!PS' || { echo "not PostScript"; return 1; }
    title=$(tr -d '\r' <"$data" | sed -n 's/^%%Title: *//p' | head -n 1)
    [ "$title" = "$2" ] || { echo "its %%Title is \"$title\""; return 1; }
    tr -d '\r' <"$data" | grep -qx '%%EOF' || { echo "no %%EOF: cut short"; tail -c 300 "$data"; return 1; }
}
# says PATTERN COMMAND...: the command succeeds and a line of its output matches PATTERN (ERE).
says() {
    local pattern=$1 out
    shift
    out=$("$@" 2>&1 | tr -d '\r') || { echo "$out"; return 1; }
    echo "$out"
    grep -qE -- "$pattern" <<<"$out"
}
# refuses PATTERN COMMAND...: the command fails, saying PATTERN.
refuses() {
    local pattern=$1 out
    shift
    if out=$("$@" 2>&1); then echo "$out"; echo "it succeeded"; return 1; fi
    echo "$out"
    tr -d '\r' <<<"$out" | grep -qE -- "$pattern"
}
record_of() { nt_record_of "$app/spool" "$1"; }
job_number() { local r; r=$(record_of "$1") && r=${r##*/job-} && echo $((10#${r%.txt})); }
state_of() { record_state "$(record_of "$1")"; }
. scripts/lib/nt-steps.sh
# under_way: within 30 s the slow printer has more than 1 MiB of a job.
under_way() {
    local i f
    for ((i = 0; i < 300; i++)); do
        for f in "$sinks"/slow.*.bin; do [ "$(stat -c %s "$f" 2>/dev/null || echo 0)" -gt 1048576 ] && return 0; done
        sleep 0.1
    done
    return 1
}
# cut_short: a connection to the slow printer carried part of a job ($job_size bytes), no more.
cut_short() {
    local i
    for ((i = 0; i < 100; i++)); do
        cat "$sinks"/slow.*.sha 2>/dev/null | awk -v whole="$job_size" '$2 > 0 && $2 < whole { found = 1 } END { exit !found }' && return 0
        sleep 0.1
    done
    cat "$sinks"/slow.*.sha
    return 1
}
# once_each: the jobs "slow 1" to "slow 3" are delivered, and the slow printer received each
# whole once; every other connection carried less than a job (the one the kill cut, and
# destination add's look for the printer, which carries no byte).
once_each() {
    local n i sum size whole=0 job
    for ((i = 0; i < 600; i++)); do
        [ "$(state_of "slow 1")" = delivered ] && [ "$(state_of "slow 2")" = delivered ] &&
            [ "$(state_of "slow 3")" = delivered ] && break
        sleep 0.1
    done
    for n in 1 2 3; do echo "slow $n: $(state_of "slow $n")"; done
    # Each connection's digest is written when it ends.
    for ((i = 0; i < 100; i++)); do
        [ "$(cat "$sinks"/slow.*.sha 2>/dev/null | grep -c .)" -ge "$(ls "$sinks"/slow.*.bin | grep -c .)" ] && break
        sleep 0.1
    done
    cat "$sinks"/slow.*.sha
    for n in 1 2 3; do
        job="$WINEPREFIX/drive_c/probe/slow$n.bin"
        sum="$(sha256sum "$job" | cut -d' ' -f1) $(stat -c %s "$job")"
        [ "$(cat "$sinks"/slow.*.sha | grep -cxF "$sum")" -eq 1 ] ||
            { echo "slow $n arrived whole $(cat "$sinks"/slow.*.sha | grep -cxF "$sum") times"; return 1; }
        [ "$(state_of "slow $n")" = delivered ] || return 1
    done
    while read -r sum size; do
        [ "$size" -lt "$job_size" ] || whole=$((whole + 1))
    done < <(cat "$sinks"/slow.*.sha)
    [ "$whole" -eq 3 ] || { echo "$whole whole jobs arrived, not 3"; return 1; }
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
    check "the service VelmoraRunhaven runs: the 64-bit runhaven.exe, with the Global one-instance mutex" \
        service_is_the_manager 64
    first_service=$(service_pid)
    check "the uninstall entry is in the 64-bit registry" \
        test "$(reg_value64 "$uninstall_key" InstallLocation)" = "$app_win"
    check "destination added with the installed volaxctl" \
        volaxctl destination add raw "Front desk" 127.0.0.1 "$raw_port"
    check "runhaven's destination is in the 64-bit registry" \
        test -n "$(reg_value64 'HKLM\Software\Velmora\Velmora Runhaven\TcpIp RAW Port\Front desk' 'Tcp/Ip address')"
    check "port VOLAX1 added through XcvData AddPort" probe add-port VOLAX1 "Front desk"
    check "printer on VOLAX1, the default printer" volaxctl printer add "Setup Test" --port VOLAX1 --default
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

    # Wine's 64-bit notepad, started by the 64-bit scripted user, prints to the default printer.
    cp "$bin64/dialog_user.exe" "$WINEPREFIX/drive_c/probe/"
    printf '%s\r\n' "A note from the 64-bit notepad, through the 64-bit spooler to VOLAX1." >"$WINEPREFIX/drive_c/probe/note64.txt"
    offset=$(stat -c %s "$servers/raw.out")
    check "Wine's 64-bit notepad prints a text file (notepad /p)" \
        nt_print_notepad 'C:\probe' 'C:\probe\note64.txt' "$app/spool"
    check "the RAW server received the spooler's PostScript job whole, as runhaven's record has it" \
        received_postscript "$offset" note64.txt

    # volaxctl, an ordinary program, steers the 64-bit service over its pipe (no window runs to
    # answer it): a paused destination holds the jobs, one is cancelled, one retried, and after
    # the resume only the retried one arrives.
    check "destination pause through the pipe" says '^paused Front desk$' volaxctl destination pause "Front desk"
    check "destination list: the service runs, Front desk paused" \
        eval 'says "^pool \(the job manager is running\):" volaxctl destination list && volaxctl destination list | tr -d "\r" | grep -E "^Front desk +.* yes +[0-9]+ +[0-9]+"'
    volaxctl printer print "Setup Test" 'C:\probe\sample.bin' --document "held" >/dev/null
    volaxctl printer print "Setup Test" 'C:\probe\sample.bin' --document "retried" >/dev/null
    check "both jobs wait in the queue (volaxctl jobs)" \
        eval 'says "^job-[0-9]+\.prn +queued +VOLAX1 .*\"held\"" volaxctl jobs && says "\"retried\"" volaxctl jobs'
    offset=$(stat -c %s "$servers/raw.out")
    check "jobs cancel through the pipe" says "^cancelled job $(job_number held)\$" volaxctl jobs cancel "$(job_number held)"
    check "its record says cancelled" test "$(state_of held)" = cancelled
    check "jobs retry through the pipe" says "^queued again job $(job_number retried)\$" volaxctl jobs retry "$(job_number retried)"
    check "destination resume through the pipe" volaxctl destination resume "Front desk"
    check "only the retried job arrives, byte for byte" arrived "$offset"
    check "its record says delivered, the cancelled one's still cancelled" \
        eval 'for i in $(seq 50); do [ "$(state_of retried)" = delivered ] && break; sleep 0.2; done; [ "$(state_of retried)" = delivered ] && [ "$(state_of held)" = cancelled ]'
    # What the service refuses, each said in words.
    while IFS='|' read -r name pattern command; do
        eval "check \"the service refuses $name\" refuses \"\$pattern\" volaxctl $command"
    done <<TABLE
pausing a destination it does not know|no such destination|destination pause "Nowhere"
retrying a job it does not have|no such job|jobs retry 99999
cancelling a delivered job|neither queued nor failed|jobs cancel $(job_number retried)
TABLE
    check "and runs on, the same process" test "$(service_pid)" = "$first_service"

    # The service killed in the middle of a job to a slow printer (4 MiB/s) and started again:
    # each of three jobs arrives whole once, none twice. The jobs (16 MiB) are larger than what
    # the sockets on the way hold, so that the kill cuts one short at the printer.
    sinks=$work/sinks
    mkdir -p "$sinks"
    setsid python3 tests/wine/slow_sink.py "$sinks" slow sink 4194304 </dev/null >"$sinks/slow.log" 2>&1 &
    for ((i = 0; i < 100; i++)); do [ -s "$sinks/slow.port" ] && break; sleep 0.05; done
    volaxctl destination add raw "Slow" 127.0.0.1 "$(cat "$sinks/slow.port")" >/dev/null
    probe add-port VOLAX2 "Slow" >/dev/null
    volaxctl printer add "Slow Test" --port VOLAX2 >/dev/null 2>&1
    for n in 1 2 3; do
        python3 -c "import sys; sys.stdout.buffer.write(bytes([$n]) * 4096 + bytes(range(256)) * 65520)" \
            >"$WINEPREFIX/drive_c/probe/slow$n.bin"
        volaxctl printer print "Slow Test" "C:\\probe\\slow$n.bin" --document "slow $n" >/dev/null
    done
    check "a job is under way to the slow printer" under_way
    killed=$(service_pid)
    check "the service's process killed mid-job" probe kill "$killed"
    job_size=$(stat -c %s "$WINEPREFIX/drive_c/probe/slow1.bin")
    check "the printer got part of a job, cut short by the kill" cut_short
    check "manager status says the service is not running" says "is not running" volaxctl manager status
    check "volaxctl manager start starts it again" says "^started the service VelmoraRunhaven" volaxctl manager start
    check "the service runs again, in a new process" \
        eval 'test -n "$(service_pid)" -a "$(service_pid)" != "$killed" && service_is_the_manager 64'
    check "every job arrived whole once, none twice" once_each
    # Killed again, between jobs: the next job starts it through the service control manager.
    killed=$(service_pid)
    probe kill "$killed" >/dev/null
    offset=$(stat -c %s "$servers/raw.out")
    check "killed again, the next job starts the service and arrives byte for byte" \
        eval 'volaxctl printer print "Setup Test" "C:\\probe\\sample.bin" --document "after the kill" && arrived "$offset"'
    check "by the service control manager: the service runs, in a new process" \
        eval 'test -n "$(service_pid)" -a "$(service_pid)" != "$killed" && service_is_the_manager 64'
    [ -s "$sinks/slow.pid" ] && kill "$(cat "$sinks/slow.pid")" 2>/dev/null
    check "printers deleted" eval 'volaxctl printer delete "Slow Test" && volaxctl printer delete "Setup Test"'
    check "silent uninstall ends" uninstall_silent
    check "no monitor in either spooler's list" eval 'monitor_not_listed && ! probe32 monitors | grep -q "^Velmora"'
    check "no NT face left in system32 or SysWOW64" no_face_left
    check "no program folder left" eval 'test ! -e "$app" || { find "$app"; false; }'
    wine_stop
fi
