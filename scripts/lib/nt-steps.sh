# The steps of the NT face's demo, as functions, for scripts/demo-nt and any other script that
# shows the NT face: Wine's own spooler loads volaxnt.dll, its UI module volaxui.dll shows the
# port dialog, and real programs print through a printer on the port to runhaven.exe.
#
# Usage: . scripts/lib/nt-steps.sh   (after . scripts/wine-session and wine_start; every function
# works in the current WINEPREFIX and takes the folders it needs as arguments, each as a
# Windows path, such as 'C:\volax', or as a Unix one where it says so)
#
#   nt_stage BIN TOOLS                      copy the NT face and the programs that drive it from
#                                           BIN (the build's bin folder) to TOOLS (Unix path)
#   nt_install TOOLS_WIN JOB_MANAGER_WIN    volaxctl install --nt with that runhaven.exe
#   nt_add_port TOOLS_WIN PORT TICKS [SHOT_WIN]
#                                           AddPortW through the spooler: the scripted user types
#                                           PORT in the UI module's dialog, ticks TICKS (such as
#                                           -2,-1: the last two entries), saves a picture, OK
#   nt_port_list PORT                       show the port's stored destination list
#   nt_add_printer TOOLS_WIN PRINTER PORT   the printer on PORT, made the default printer
#   nt_print_notepad TOOLS_WIN FILE_WIN SPOOL
#                                           notepad /p FILE: the scripted user presses Print in
#                                           its Print dialog and, once the job is in SPOOL (a Unix
#                                           path), closes notepad
#   nt_print_raw TOOLS_WIN PRINTER FILE_WIN DOCUMENT
#                                           one RAW job of FILE by WritePrinter
#   nt_wait_jobs SPOOL COUNT [SECONDS]      wait until runhaven has recorded COUNT jobs (Unix path)
#   nt_wait_document SPOOL DOCUMENT [SECONDS]
#                                           wait until runhaven has recorded the job DOCUMENT
#   nt_show_jobs SPOOL                      each job's record: port, printer, document, size, sha256,
#                                           and its data file's sha256 while the file is kept
#   nt_check_raw SPOOL DOCUMENT SAMPLE      the job's data is SAMPLE (a Unix path), byte for byte
#   nt_check_postscript SPOOL DOCUMENT      the job is PostScript that carries the document name
#
# Each returns non-zero when its step fails, with a line on stderr saying why.

NT_MONITOR_KEY='HKLM\System\CurrentControlSet\Control\Print\Monitors\Velmora Fanweave Port'
NT_MANAGER_KEY='HKLM\Software\Velmora\Velmora Runhaven'

nt_fail() { echo "demo-nt: $*" >&2; return 1; }

# A program that waits for a person (a message box) would hang the run; the time-out ends it.
nt_volaxctl() {
    local tools_win=$1
    shift
    timeout 120 wine "$tools_win\\volaxctl.exe" "$@"
}

nt_stage() {
    local bin=$1 tools=$2 f
    mkdir -p "$tools"
    for f in volaxnt.dll volaxui.dll volaxctl.exe dialog_user.exe; do
        [ -e "$bin/$f" ] || nt_fail "$bin/$f was not built" || return
        cp "$bin/$f" "$tools/"
    done
}

nt_install() {
    nt_volaxctl "$1" install --nt --job-manager "$2"
}

nt_add_port() {
    local tools_win=$1 port=$2 ticks=$3 shot_win=${4:-}
    local shot=()
    [ -n "$shot_win" ] && shot=(--shot "$shot_win")
    timeout 120 wine "$tools_win\\dialog_user.exe" --timeout 60000 --name "$port" --tick "$ticks" "${shot[@]}" \
        -- "$tools_win\\volaxctl.exe" add --nt
}

nt_port_list() {
    local list
    list=$(wine reg query "$NT_MONITOR_KEY\\Ports\\$1" 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_MULTI_SZ *//p')
    [ -n "$list" ] || nt_fail "port $1 has no stored destination list" || return
    echo "$1's stored destination list: ${list//\\0/, }"
}

nt_add_printer() {
    nt_volaxctl "$1" printer add "$2" --port "$3" --default
}

nt_print_notepad() {
    local tools_win=$1 file_win=$2 spool=$3 document=${2##*\\} user status=0
    timeout 120 wine "$tools_win\\dialog_user.exe" --timeout 60000 --any -- notepad.exe /p "$file_win" &
    user=$!
    # Notepad stays open after printing; the user closes it once the job has arrived (a close
    # during the printing would be lost).
    nt_wait_document "$spool" "$document" 60 &&
        timeout 60 wine "$tools_win\\dialog_user.exe" --timeout 30000 --close-window "$document - Notepad" || status=1
    wait "$user" || status=1
    return "$status"
}

nt_print_raw() {
    nt_volaxctl "$1" printer print "$2" "$3" --document "$4"
}

# The records are the job-NNNNN.txt files; each names its data file.
nt_records() { find "$1" -maxdepth 1 -type f -name 'job-*.txt' -print0 2>/dev/null | sort -z; }

nt_field() { sed -n "s/^$2=//p" "$1" | tr -d '\r' | head -n 1; }

nt_wait_jobs() {
    local spool=$1 count=$2 seconds=${3:-30} have i
    for ((i = 0; i < seconds * 10; i++)); do
        have=$(nt_records "$spool" | tr -cd '\0' | wc -c)
        [ "$have" -ge "$count" ] && return 0
        sleep 0.1
    done
    nt_fail "runhaven.exe recorded $have of $count jobs within $seconds s"
}

nt_wait_document() {
    local spool=$1 document=$2 seconds=${3:-30} i
    for ((i = 0; i < seconds * 10; i++)); do
        nt_record_of "$spool" "$document" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    nt_fail "runhaven.exe did not record the job \"$document\" within $seconds s"
}

nt_show_jobs() {
    local spool=$1 record data actual status=0
    printf '%-13s %-7s %-10s %-22s %-12s %9s  %s\n' job port printer document destination bytes sha256
    while IFS= read -r -d '' record; do
        data="$spool/$(nt_field "$record" file)"
        actual=$([ -f "$data" ] && sha256sum "$data" | cut -d' ' -f1 || echo missing)
        printf '%-13s %-7s %-10s %-22s %-12s %9s  %s\n' "$(nt_field "$record" file)" "$(nt_field "$record" port)" \
            "$(nt_field "$record" printer)" "\"$(nt_field "$record" document)\"" "$(nt_field "$record" destination)" \
            "$(nt_field "$record" size)" "$(nt_field "$record" sha256)"
        # A delivered job's data file is removed (unless KeepDelivered): the servers' output is
        # checked against the record instead.
        if [ "$actual" = missing ] && [ "$(nt_field "$record" state)" = delivered ]; then
            continue
        elif [ "$actual" != "$(nt_field "$record" sha256)" ]; then
            nt_fail "$(nt_field "$record" file) holds sha256 $actual, not the recorded one"
            status=1
        fi
    done < <(nt_records "$spool")
    echo "(the printer is empty: Wine's spooler hands the port no printer name)"
    return "$status"
}

# The record of the job named DOCUMENT, on stdout.
nt_record_of() {
    local record
    while IFS= read -r -d '' record; do
        [ "$(nt_field "$record" document)" = "$2" ] && { echo "$record"; return 0; }
    done < <(nt_records "$1")
    nt_fail "runhaven.exe has no job \"$2\""
}

nt_check_raw() {
    local spool=$1 document=$2 sample=$3 record data want got
    record=$(nt_record_of "$spool" "$document") || return
    data="$spool/$(nt_field "$record" file)"
    want=$(sha256sum "$sample" | cut -d' ' -f1)
    got=$(sha256sum "$data" | cut -d' ' -f1)
    echo "\"$document\": $(stat -c %s "$data") bytes, sha256 $got"
    echo "$(printf '%*s' $((${#document} + 2)) '') sample $(stat -c %s "$sample") bytes, sha256 $want"
    [ "$got" = "$want" ] || nt_fail "\"$document\" differs from the sample" || return
    echo "  the same bytes as the sample"
}

nt_check_postscript() {
    local spool=$1 document=$2 record data title
    record=$(nt_record_of "$spool" "$document") || return
    data="$spool/$(nt_field "$record" file)"
    head -c 4 "$data" | grep -q '^%!PS' || nt_fail "\"$document\" is not PostScript" || return
    title=$(tr -d '\r' <"$data" | sed -n 's/^%%Title: *//p' | head -n 1)
    echo "\"$document\": PostScript ($(head -n 1 "$data" | tr -d '\r')), %%Title: $title, $(grep -c '^%%Page:' "$data") page(s)"
    [ "$title" = "$document" ] || nt_fail "its %%Title is \"$title\", not the document name \"$document\"" || return
    tr -d '\r' <"$data" | grep -q '^%%EOF' || nt_fail "\"$document\" has no %%EOF: the job is cut short" || return
    echo "  PostScript from Wine's driver, titled with the document name, complete to %%EOF"
}
