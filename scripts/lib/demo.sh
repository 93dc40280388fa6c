# What the demos share, as functions: options, the build, the staged machine, the real print
# servers, a sample document, waiting for deliveries and checking what each server received.
#
# Usage: . scripts/lib/demo.sh   (from the repository's top; defines DEMO_NAME's messages)
#
#   demo_options NAME "$@"         --help prints the calling script's header; --update-picture
#                                  sets update_picture=yes; anything else is refused
#   demo_build FILE...             scripts/setup, the Windows build, and the files it must give
#   demo_servers_start             p910nd (RAW) and lpd (LPR) on free local ports: sets servers,
#                                  raw_port, lpr_port, lpr_queue; demo_servers_stop stops them
#   demo_ipp_servers_start         after demo_servers_start: an IPP printer (ippeveprinter) and
#                                  cupsd with its queues; sets ipp_port, cups_port
#   demo_stage                     after wine_start: the folders an installer leaves (app, tools,
#                                  spool; each also as *_win), runhaven.exe and the languages in app
#   demo_setup_install             after demo_stage: scripts/package, then volax-setup.exe /S in
#                                  the prefix (programs in app, the NT face registered)
#   demo_setup_uninstall           uninstall.exe /S, waited for; fails when anything is left
#   demo_sample PATH PAGES         a PostScript sample of PAGES pages, CRLF lines
#   demo_volaxctl ARGS...          the staged volaxctl (or demo_volaxctl_win, the installed one),
#                                  ended after 300 s (a message box would wait)
#   demo_wait_delivered COUNT      until volaxctl jobs says COUNT delivered (60 s at most)
#   demo_show_logs                 runhaven's job and delivery logs
#   demo_check_received JOBS SUM KIND=DEST... [--postscript DOC]
#                                  cut each server's output back into its jobs (check_received.py)

say() { printf '\n== %s\n' "$*"; }
demo_fail() { echo "$DEMO_NAME: $*" >&2; return 1; }

demo_options() {
    DEMO_NAME=$1
    shift
    update_picture=no
    local arg
    for arg in "$@"; do
        case "$arg" in
        --update-picture) update_picture=yes ;;
        -h | --help)
            sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "$DEMO_NAME: unknown option '$arg' (scripts/$DEMO_NAME [--update-picture])" >&2
            exit 2
            ;;
        esac
    done
}

demo_build() {
    say "setup and build"
    scripts/setup
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j "$(nproc)"
    bin=build/win32/bin
    local f
    for f in "$@"; do
        [ -e "$bin/$f" ] || demo_fail "$bin/$f was not built" || return
    done
}

demo_servers_start() {
    say "start the print servers: p910nd (RAW) and LPRng's lpd (LPR), each on a free local port"
    servers=$(mktemp -d /tmp/volax-demo-servers.XXXXXX)
    tests/wine/real_servers raw "$servers" || { cat "$servers/done" >&2; return 1; }
    tests/wine/real_servers lpr "$servers" || { cat "$servers/done" >&2; return 1; }
    raw_port=$(cat "$servers/raw.port")
    lpr_port=$(cat "$servers/lpr.port")
    lpr_queue=$(cat "$servers/lpr.queue")
    echo "RAW: p910nd on 127.0.0.1 port $raw_port, writing to $servers/raw.out"
    echo "LPR: lpd on port $lpr_port, queue $lpr_queue, writing to $servers/lpr.out"
}

demo_ipp_servers_start() {
    say "start the IPP servers: an IPP Everywhere printer (ippeveprinter) and a CUPS scheduler (cupsd)"
    tests/wine/real_servers ipp "$servers" demo true || { cat "$servers/done" >&2; return 1; }
    tests/wine/real_servers cups "$servers" || { cat "$servers/done" >&2; return 1; }
    ipp_port=$(cat "$servers/ipp-demo.port")
    cups_port=$(cat "$servers/cups.port")
    echo "IPP: ippeveprinter on port $ipp_port, keeping each job in $servers/ipp-demo"
    echo "CUPS: cupsd on port $cups_port, queue q1 writing to $servers/cups/out/q1.out"
}

demo_servers_stop() {
    [ -n "${servers:-}" ] || return 0
    tests/wine/real_servers stop "$servers" all >/dev/null 2>&1 || true
    rm -rf "$servers"
}

# The machine as an installer leaves it: the job manager with its language modules in its own
# folder, the monitor and volaxctl in another, and runhaven's spool folder.
demo_stage() {
    app_win='C:\Program Files\Velmora'
    app="$WINEPREFIX/drive_c/Program Files/Velmora"
    tools_win='C:\volax'
    tools="$WINEPREFIX/drive_c/volax"
    spool_win='C:\Spool'
    spool="$WINEPREFIX/drive_c/Spool"
    mkdir -p "$app" "$tools" "$spool"
    cp "$bin/runhaven.exe" "$bin"/VOLAX.* "$app/"
}

# The setup program (scripts/package) run silently in the prefix, after demo_stage; its log shown.
demo_setup_install() {
    scripts/package || return
    cp build/package/volax-setup.exe "$tools/" || return
    timeout 120 wine "$tools_win\\volax-setup.exe" /S || { echo "demo: the setup failed" >&2; return 1; }
    tr -d '\r' <"$app/setup.log" | sed 's/^/  /'
}

# The silent uninstall. It works on from a copy of itself and removes its uninstall entry last,
# so the entry's going says it is done; then nothing of it may be left.
demo_setup_uninstall() {
    local entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora Fanweave Port'
    local monitor='HKLM\System\CurrentControlSet\Control\Print\Monitors\Velmora Fanweave Port' i
    timeout 60 wine "$app_win\\uninstall.exe" /S || return
    for ((i = 0; i < 300; i++)); do
        wine reg query "$entry" >/dev/null 2>&1 || break
        sleep 0.2
    done
    if wine reg query "$entry" >/dev/null 2>&1 || wine reg query "$monitor" >/dev/null 2>&1 || [ -e "$app/runhaven.exe" ]; then
        echo "demo: the uninstall left the monitor, its files or its uninstall entry" >&2
        return 1
    fi
    echo "uninstalled: no monitor, no program files, no uninstall entry"
}

demo_sample() {
    python3 - "$1" "$2" <<'PY'
import sys
pages = int(sys.argv[2])
lines = ["%!PS-Adobe-3.0", "%%Title: Velmora Fanweave sample", f"%%Pages: {pages}"]
for page in range(1, pages + 1):
    lines += [f"%%Page: {page} {page}", "/Courier findfont 10 scalefont setfont"]
    for row in range(60):
        lines.append(f"72 {740 - row * 11} moveto (page {page:03d} line {row:02d}: the quick brown fox "
                     f"jumps over the lazy dog 0123456789) show")
    lines.append("showpage")
lines.append("%%EOF")
open(sys.argv[1], "w", newline="\r\n").write("\n".join(lines) + "\n")
PY
}

demo_volaxctl() { timeout 300 wine "${demo_volaxctl_win:-$tools_win\\volaxctl.exe}" "$@"; }

demo_wait_delivered() {
    local want=$1 i
    delivered=0
    for ((i = 0; i < 600; i++)); do
        delivered=$(demo_volaxctl jobs | tr -d '\r' | sed -n 's/^[0-9]* queued, [0-9]* printing, \([0-9]*\) delivered.*/\1/p')
        [ "${delivered:-0}" -ge "$want" ] && return 0
        sleep 0.1
    done
    demo_fail "only ${delivered:-0} of $want jobs were delivered"
}

demo_show_logs() {
    echo "runhaven.exe's logs:"
    local log
    for log in jobs.log delivery.log; do
        echo "  $log:"
        [ -f "$spool/$log" ] && tr -d '\r' <"$spool/$log" | sed 's/^/    /'
    done
}

demo_check_received() {
    local jobs=$1 sum=$2
    shift 2
    python3 scripts/lib/check_received.py "$spool" "$servers" "$jobs" "$sum" "$@" ||
        demo_fail "a server did not receive exactly the jobs printed"
}
