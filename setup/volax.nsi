; The setup program of the Velmora Fanweave print port monitor: volax-setup.exe.
;
; It installs runhaven.exe, volaxctl.exe, the language modules, the monitor DLLs and the docs
; into one folder (C:\Program Files\Velmora by default), then has the installed volaxctl.exe
; register the monitor for the system it runs on, exactly as a manual install does:
;   Windows 95, 98, Me:  volaxctl install --job-manager <folder>\runhaven.exe
;                        (volaxmon.dll to the system folder, AddMonitor; the spooler loads it
;                        at its next start, so the setup asks for a restart)
;   NT family, Wine:     volaxctl install --nt --job-manager <folder>\runhaven.exe
;                        (volaxnt.dll and volaxui.dll to the system folder, AddMonitorW)
; Installing over an installed copy ends runhaven.exe, replaces the files, registers again
; (the monitor's ports, runhaven's destinations and its queued jobs stay as they are) and starts
; runhaven.exe again when it was running. /S installs silently.
;
; The uninstaller has volaxctl uninstall take the monitor off the spooler (it ends runhaven.exe
; first, and refuses while a printer still prints to one of the monitor's ports: the uninstall
; then changes nothing, says why in a message box or, silent, in uninstall.log in the program
; folder, and ends with exit code 2). It removes the files, the Start-menu entry and the
; uninstall entry it made and the delivered jobs of runhaven's spool folder; undelivered jobs
; stay unless asked (a question, or /PURGE when silent), and so do runhaven's destinations.
;
; Built by scripts/package, which defines BIN (the build's bin folder), ROOT (the source tree),
; OUTFILE and the names below from core/registry_layout.h.

Unicode false  ; an ANSI installer: NSIS documents its Unicode installers as not running on 9x
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WinMessages.nsh

!ifndef BIN | ROOT | OUTFILE | MONITOR_NAME | MANAGER_KEY | MANAGER_SETTINGS_KEY | WINDOW_CLASS
  !error "build with scripts/package"
!endif

!define PRODUCT "Velmora Fanweave Port"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MONITOR_KEY "System\CurrentControlSet\Control\Print\Monitors\${MONITOR_NAME}"
!define MENU_FOLDER "Velmora"
!define MENU_ENTRY "Velmora Runhaven.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Velmora"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Restart  ; 1 when runhaven.exe ran before the files were replaced
Var Log      ; the open log file

; ---- shared by the installer and the uninstaller ----

; Writes a line to the log and to the details list.
!macro LOG_LINE TEXT
  DetailPrint "${TEXT}"
  ${If} $Log != ""
    FileWrite $Log "${TEXT}$\r$\n"
  ${EndIf}
!macroend
!define Log "!insertmacro LOG_LINE"

; Runs volaxctl.exe with ARGS; its exit code in $0, its output in $1 (also in the log).
!macro VOLAXCTL ARGS
  StrCpy $2 '${ARGS}'
  nsExec::ExecToStack '"$INSTDIR\volaxctl.exe" $2'
  Pop $0
  Pop $1
  ${Log} "volaxctl $2: exit code $0"
  ${If} $Log != ""
    FileWrite $Log "$1$\r$\n"
  ${EndIf}
!macroend

; Ends runhaven.exe as volaxctl does: WM_CLOSE to its window, then a wait of up to 30 s for the
; window to go and for its program file to be free. $Restart says whether it was running; the
; error flag is set when it would not end.
!macro END_JOB_MANAGER UN
Function ${UN}EndJobManager
  StrCpy $Restart 0
  ClearErrors
  FindWindow $0 "${WINDOW_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  StrCpy $Restart 1
  SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  StrCpy $2 0
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
      ; The window is gone; the process may still be ending and hold its file.
      ClearErrors
      FileOpen $3 "$INSTDIR\runhaven.exe" a
      ${IfNot} ${Errors}
        FileClose $3
        ${Log} "ended runhaven.exe; its undelivered jobs stay in its spool folder"
        Return
      ${EndIf}
    ${EndIf}
    IntOp $2 $2 + 1
    ${If} $2 > 300
      SetErrors
      Return
    ${EndIf}
    Sleep 100
  ${Loop}
FunctionEnd
!macroend
!insertmacro END_JOB_MANAGER ""
!insertmacro END_JOB_MANAGER "un."

; On 64-bit Windows: the 64-bit build, the 64-bit registry view and program folder.
!include "${ROOT}\setup\win64.nsh"

; ---- the installer ----

Function .onInit
  Call Select64BitView
FunctionEnd

Section "${PRODUCT}"
  SetOutPath "$INSTDIR"
  ClearErrors
  FileOpen $Log "$INSTDIR\setup.log" w
  ${If} ${Errors}
    StrCpy $Log ""
  ${EndIf}
  ${Log} "setup of ${PRODUCT} into $INSTDIR"

  Call EndJobManager
  ${If} ${Errors}
    ${Log} "runhaven.exe did not end within 30 s; nothing was changed"
    MessageBox MB_ICONSTOP "Velmora Runhaven (runhaven.exe) is running and did not end within 30 seconds.$\r$\nEnd it and run the setup again." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; Every file is replaced in place; the spool folder and the registry's ports and
  ; destinations are not touched.
  File "${BIN}\runhaven.exe"
  File "${BIN}\volaxctl.exe"
  File "${BIN}\VOLAX.ENU"
  File "${BIN}\VOLAX.DEU"
  ; volaxctl copies the system's face from here to the system folder; volaxmon.dll also lets
  ; volaxctl play the Windows 9x spooler on any system.
  File "${BIN}\volaxmon.dll"
  File "${BIN}\volaxnt.dll"
  File "${BIN}\volaxui.dll"
  Call Install64BitFiles
  SetOutPath "$INSTDIR\docs"
  File "/oname=README.md" "${ROOT}\README.md"
  File "${ROOT}\docs\install.md"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} ${IsNT}
    !insertmacro VOLAXCTL 'install --nt --job-manager "$INSTDIR\runhaven.exe"'
  ${Else}
    !insertmacro VOLAXCTL 'install --job-manager "$INSTDIR\runhaven.exe"'
  ${EndIf}
  ${If} $0 != 0
    ${Log} "the monitor could not be registered; see above"
    MessageBox MB_ICONSTOP "The monitor could not be registered with the spooler:$\r$\n$1" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ${IfNot} ${IsNT}
    ; The Windows 9x spooler reads its monitors when it starts.
    SetRebootFlag true
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\runhaven.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Velmora"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; The Start-menu entry opens runhaven's window (runhaven.exe without -h).
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
  CreateShortCut "$SMPROGRAMS\${MENU_FOLDER}\${MENU_ENTRY}" "$INSTDIR\runhaven.exe" "" "$INSTDIR\runhaven.exe" 0
  ${Log} "Start menu: $SMPROGRAMS\${MENU_FOLDER}\${MENU_ENTRY}"

  ${If} $Restart == 1
    ; As the monitor starts it: hidden, with -h. It takes up its queued jobs.
    Exec '"$INSTDIR\runhaven.exe" -h'
    ${Log} "started runhaven.exe again"
  ${EndIf}
  ${Log} "installed"
  FileClose $Log
  StrCpy $Log ""
SectionEnd

; ---- the uninstaller ----

Var SpoolFolder
Var Purge      ; 1: remove the undelivered jobs and runhaven's settings too
Var Undelivered

; $SpoolFolder: runhaven's "SpoolFolder" setting, else "spool" beside runhaven.exe.
Function un.FindSpoolFolder
  ReadRegStr $SpoolFolder HKLM "${MANAGER_SETTINGS_KEY}" "SpoolFolder"
  ${If} $SpoolFolder == ""
    StrCpy $SpoolFolder "$INSTDIR\spool"
  ${EndIf}
FunctionEnd

; Reads the record $R1 of the spool folder: its data file's name in $R2, its state in $R3
; ("delivered", "queued", "failed"; "" when unreadable). A record is "key=value" lines.
Function un.ReadJobRecord
  StrCpy $R2 ""
  StrCpy $R3 ""
  ClearErrors
  FileOpen $R4 "$SpoolFolder\$R1" r
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileRead $R4 $R5
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    ${TrimNewLines} $R5 $R5
    StrCpy $R6 $R5 5
    ${If} $R6 == "file="
      StrCpy $R2 $R5 "" 5
    ${EndIf}
    StrCpy $R6 $R5 6
    ${If} $R6 == "state="
      StrCpy $R3 $R5 "" 6
    ${EndIf}
  ${Loop}
  FileClose $R4
FunctionEnd

; Counts the jobs not delivered yet in $Undelivered; with $R9 = "remove" it also removes the
; record and data file of every delivered job (of every job when $Purge is 1).
Function un.ScanJobs
  StrCpy $Undelivered 0
  ClearErrors
  FindFirst $R0 $R1 "$SpoolFolder\job-*.txt"
  ${DoUntil} ${Errors}
    Call un.ReadJobRecord
    StrCpy $R7 0
    ${If} $R9 == "remove"
      ${If} $R3 == "delivered"
      ${OrIf} $R3 == "cancelled"
      ${OrIf} $Purge == 1
        StrCpy $R7 1
      ${EndIf}
    ${EndIf}
    ${If} $R7 == 1
      ${If} $R2 != ""
        Delete "$SpoolFolder\$R2"
      ${EndIf}
      Delete "$SpoolFolder\$R1"
    ${ElseIf} $R3 != "delivered"
    ${AndIf} $R3 != "cancelled"
      IntOp $Undelivered $Undelivered + 1
    ${EndIf}
    ClearErrors
    FindNext $R0 $R1
  ${Loop}
  FindClose $R0
FunctionEnd

Function un.onInit
  Call un.Select64BitView
  StrCpy $Purge 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    StrCpy $Purge 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ClearErrors
  FileOpen $Log "$INSTDIR\uninstall.log" w
  ${If} ${Errors}
    StrCpy $Log ""
  ${EndIf}
  ${Log} "uninstall of ${PRODUCT} from $INSTDIR"
  Call un.FindSpoolFolder

  ; volaxctl ends runhaven.exe, takes the monitor off the spooler and removes its key and, on
  ; the NT family, its DLLs; it refuses while printers print to the monitor's ports.
  ${If} ${IsNT}
    !insertmacro VOLAXCTL "uninstall --nt"
  ${Else}
    !insertmacro VOLAXCTL "uninstall"
  ${EndIf}
  ${If} $0 != 0
    ${Log} "the monitor stays installed, and so does everything else; nothing was removed"
    FileClose $Log
    StrCpy $Log ""
    MessageBox MB_ICONSTOP "The monitor cannot be removed now:$\r$\n$1$\r$\nNothing was removed." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ; runhaven.exe ended with volaxctl; the monitor is off the spooler and will not start it again.
  Call un.EndJobManager
  ; A DLL still held by the spooler goes at the next restart.
  ${IfNot} ${IsNT}
    Delete /REBOOTOK "$SYSDIR\volaxmon.dll"
  ${Else}
    Delete /REBOOTOK "$SYSDIR\volaxnt.dll"
    Delete /REBOOTOK "$SYSDIR\volaxui.dll"
  ${EndIf}

  ; The spool folder: delivered jobs go; undelivered ones stay unless asked.
  ${If} $Purge != 1
    StrCpy $R9 "count"
    Call un.ScanJobs
    ${If} $Undelivered > 0
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$SpoolFolder holds $Undelivered job(s) not delivered yet.$\r$\nDelete them too?" /SD IDNO IDNO keep
      StrCpy $Purge 1
      keep:
    ${EndIf}
  ${EndIf}
  StrCpy $R9 "remove"
  Call un.ScanJobs
  ${If} $Undelivered == 0
    ${If} $SpoolFolder == "$INSTDIR\spool"
      ; runhaven's own folder beside it: its logs and state files go with it.
      RMDir /r "$SpoolFolder"
    ${Else}
      ; A folder of the user's choice: only runhaven's job files and logs, and the folder when
      ; nothing else is in it.
      Delete "$SpoolFolder\job-*.*"
      Delete "$SpoolFolder\*.log"
      Delete "$SpoolFolder\destinations.txt"
      Delete "$SpoolFolder\next-job.txt"
      RMDir "$SpoolFolder"
    ${EndIf}
  ${Else}
    ${Log} "kept $Undelivered undelivered job(s) in $SpoolFolder"
  ${EndIf}
  ${If} $Purge == 1
    DeleteRegKey HKLM "${MANAGER_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Velmora"
    ${Log} "removed runhaven's settings and destinations"
  ${EndIf}

  SetShellVarContext all
  Delete "$SMPROGRAMS\${MENU_FOLDER}\${MENU_ENTRY}"
  RMDir "$SMPROGRAMS\${MENU_FOLDER}"

  Delete "$INSTDIR\runhaven.exe"
  Delete "$INSTDIR\volaxctl.exe"
  Delete "$INSTDIR\VOLAX.ENU"
  Delete "$INSTDIR\VOLAX.DEU"
  Delete "$INSTDIR\volaxmon.dll"
  Delete "$INSTDIR\volaxnt.dll"
  Delete "$INSTDIR\volaxui.dll"
  Call un.Remove64BitFiles
  Delete "$INSTDIR\docs\README.md"
  Delete "$INSTDIR\docs\install.md"
  RMDir "$INSTDIR\docs"
  Delete "$INSTDIR\setup.log"
  ; runhaven.exe's own log of why it ended, beside it.
  Delete "$INSTDIR\runhaven.log"
  ${Log} "removed the program files"
  FileClose $Log
  StrCpy $Log ""
  Delete "$INSTDIR\uninstall.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
