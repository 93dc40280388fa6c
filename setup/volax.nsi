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
; uninstall entry it made. In runhaven's spool folder volaxctl removes only runhaven's own files
; (by job number) and the folder only when runhaven made it; undelivered jobs stay unless asked
; (a question, or /PURGE when silent), and with them the ports' configuration they need, which
; the next install puts back. /PURGE also removes runhaven's destinations and settings.
; One setup or uninstaller runs at a time.
;
; Built by scripts/package, which defines BIN (the build's bin folder), ROOT (the source tree),
; OUTFILE, VERSION (the product's version, from the file VERSION) and the names below from
; core/registry_layout.h.

Unicode false  ; an ANSI installer: NSIS documents its Unicode installers as not running on 9x
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WinMessages.nsh
!include WordFunc.nsh
!addincludedir "${ROOT}\setup"
!include "volaxctl_output.nsh"

!ifndef BIN | ROOT | OUTFILE | VERSION | MONITOR_NAME | MANAGER_KEY | MANAGER_SETTINGS_KEY | WINDOW_CLASS | SERVICE_NAME | VIEW_CLASS | VIEW_EXIT
  !error "build with scripts/package"
!endif

!define PRODUCT "Velmora Fanweave Port"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MONITOR_KEY "System\CurrentControlSet\Control\Print\Monitors\${MONITOR_NAME}"
!define MENU_FOLDER "Velmora"
!define MENU_ENTRY "Velmora Runhaven.lnk"
; On the NT family: the entry of every user's Start-up folder that puts runhaven's icon (the
; window of the job manager's service) in the notification area at logon.
!define STARTUP_ENTRY "Velmora Runhaven.lnk"
; Held while a setup or an uninstaller runs, so that a second one cannot start meanwhile.
!define SETUP_MUTEX "Velmora Fanweave Port setup"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
!include "setup_version.nsh"
InstallDir "$PROGRAMFILES\Velmora"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

DirText "$SetupAction$\r$\n$\r$\nSetup will install into the folder below. To install elsewhere, click Browse and choose another folder."
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Restart  ; 1 when runhaven.exe ran before the files were replaced
Var LastWord ; what the wizard says at its end: "Completed", or that nothing was removed
CompletedText "$LastWord"
UninstallSubCaption 2 ": $LastWord"
SubCaption 4 ": $LastWord"
Var Log      ; the open log file

; ---- shared by the installer and the uninstaller ----

; Ends the setup or uninstaller at once (exit code 2) while another one runs.
!macro ONE_SETUP_AT_A_TIME
  System::Call 'kernel32::CreateMutexA(p 0, i 0, t "${SETUP_MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $1 == 183  ; ERROR_ALREADY_EXISTS
    MessageBox MB_ICONSTOP "The setup or the uninstaller of ${PRODUCT} is running already. Let it finish, then try again." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
!macroend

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

; On the NT family runhaven.exe also runs in the user's session as the service's window (no
; job manager: its window is of another class), which holds its program file too: it is asked
; to end as its icon's Exit does, and waited for up to 10 s.
!macro END_SERVICE_WINDOWS UN
Function ${UN}EndServiceWindows
  StrCpy $2 0
  ${Do}
    FindWindow $0 "${VIEW_CLASS}"
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} $2 == 0
      ${Log} "ending runhaven's window of the service"
    ${EndIf}
    SendMessage $0 ${WM_COMMAND} ${VIEW_EXIT} 0 /TIMEOUT=5000
    IntOp $2 $2 + 1
    ${If} $2 > 100
      ${Log} "runhaven's window of the service did not end"
      Return
    ${EndIf}
    Sleep 100
  ${Loop}
FunctionEnd
!macroend
!insertmacro END_SERVICE_WINDOWS ""
!insertmacro END_SERVICE_WINDOWS "un."

; On 64-bit Windows: the 64-bit build, the 64-bit registry view and program folder.
!include "${ROOT}\setup\win64.nsh"

; ---- the installer ----

!insertmacro OUTPUT_VALUE_FUNCTION ""

; Jobs an uninstall left queued wait in the spool folder, with their ports put back by volaxctl
; install: runhaven.exe is started to deliver them, as the monitor would start it.
Function StartForWaitingJobs
  !insertmacro VOLAXCTL 'spool show --job-manager "$INSTDIR\runhaven.exe"'
  StrCpy $R0 "undelivered jobs: "
  Call OutputValue
  ${If} $R1 != ""
  ${AndIf} $R1 > 0
    Exec '"$INSTDIR\runhaven.exe" -h'
    ${Log} "started runhaven.exe for the $R1 job(s) waiting in its spool folder"
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro ONE_SETUP_AT_A_TIME
  StrCpy $LastWord "Completed"
  Call Select64BitView
  Call FindInstalledVersion
FunctionEnd

Section "${PRODUCT}"
  SetOutPath "$INSTDIR"
  ClearErrors
  FileOpen $Log "$INSTDIR\setup.log" w
  ${If} ${Errors}
    StrCpy $Log ""
  ${EndIf}
  ${Log} "setup of ${PRODUCT} ${VERSION} into $INSTDIR"
  ${Log} "$SetupAction"

  ; On the NT family the job manager may run as its service, which holds runhaven.exe: it is
  ; stopped (through the service control manager, by this setup's own volaxctl) before the files
  ; are replaced, and started again below.
  ${If} ${IsNT}
    ClearErrors
    ReadRegStr $0 HKLM "System\CurrentControlSet\Services\${SERVICE_NAME}" "ImagePath"
    ${IfNot} ${Errors}
      InitPluginsDir
      File "/oname=$PLUGINSDIR\volaxctl.exe" "${BIN}\volaxctl.exe"
      nsExec::ExecToStack '"$PLUGINSDIR\volaxctl.exe" manager stop'
      Pop $0
      Pop $1
      ${Log} "volaxctl manager stop: exit code $0"
      ${If} $0 != 0
        ${Log} "the service ${SERVICE_NAME} did not stop; nothing was changed: $1"
        MessageBox MB_ICONSTOP "The service ${SERVICE_NAME} (Velmora Runhaven) did not stop:$\r$\n$1" /SD IDOK
        SetErrorLevel 2
        Abort
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ${If} ${IsNT}
    Call EndServiceWindows
  ${EndIf}
  Call EndJobManager
  ${If} ${Errors}
    ${Log} "runhaven.exe did not end within 30 s; nothing was changed"
    MessageBox MB_ICONSTOP "Velmora Runhaven (runhaven.exe) is running and did not end within 30 seconds.$\r$\nEnd it and run the setup again." /SD IDOK
    SetErrorLevel 2
    StrCpy $LastWord "Nothing was changed"
    Abort "Nothing was changed: runhaven.exe did not end."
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
    StrCpy $LastWord "Not installed"
    Abort "The monitor could not be registered; see setup.log."
  ${EndIf}
  ${IfNot} ${IsNT}
    ; The Windows 9x spooler reads its monitors when it starts.
    SetRebootFlag true
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  !insertmacro WRITE_VERSION_ENTRY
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
  ; On the NT family the job manager is a service with no window: each user's session gets its
  ; icon at logon from runhaven.exe -h, the service's window there.
  ${If} ${IsNT}
    CreateShortCut "$SMSTARTUP\${STARTUP_ENTRY}" "$INSTDIR\runhaven.exe" "-h" "$INSTDIR\runhaven.exe" 0
    ${Log} "Start-up: $SMSTARTUP\${STARTUP_ENTRY}"
  ${EndIf}

  ${If} ${IsNT}
    ; The job manager is the service install --nt made: started now (and with the system from
    ; now on), it takes up its queued jobs.
    !insertmacro VOLAXCTL "manager start"
  ${ElseIf} $Restart == 1
    ; As the monitor starts it: hidden, with -h. It takes up its queued jobs.
    Exec '"$INSTDIR\runhaven.exe" -h'
    ${Log} "started runhaven.exe again"
  ${Else}
    Call StartForWaitingJobs
  ${EndIf}
  ${Log} "installed"
  FileClose $Log
  StrCpy $Log ""
SectionEnd

; ---- the uninstaller ----

Var Purge      ; 1: remove the undelivered jobs and runhaven's settings too
Var Undelivered
Var SpoolFolder

; The uninstaller's steps that read volaxctl's answers.
!insertmacro OUTPUT_VALUE_FUNCTION "un."
!insertmacro INDENTED_LINES_FUNCTION "un."

Function un.onInit
  !insertmacro ONE_SETUP_AT_A_TIME
  StrCpy $LastWord "Completed"
  Call un.Select64BitView
  StrCpy $Purge 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    StrCpy $Purge 1
  ${EndIf}
FunctionEnd

; What 'volaxctl printer add' installed under Wine: its PostScript driver entry and description.
Function un.RemoveDriverDescription
  ${If} ${IsNT}
    !insertmacro VOLAXCTL "printer remove-driver"
  ${EndIf}
FunctionEnd

; After a refused uninstall: volaxctl's list of what is in the way, what to do, and an end of the
; wizard that says nothing was removed.
Function un.Refused
  ${Log} "the monitor stays installed, and so does everything else; nothing was removed"
  FileClose $Log
  StrCpy $Log ""
  Call un.IndentedLines
  ${If} $R1 == ""
    StrCpy $R1 "$1$\r$\n"
  ${EndIf}
  MessageBox MB_ICONSTOP "${PRODUCT} cannot be removed now. Its ports are in use:$\r$\n$R1$\r$\nDelete those printers or give them another port, then uninstall again. Nothing was removed." /SD IDOK
  SetErrorLevel 2
  StrCpy $LastWord "Nothing was removed"
  Abort "Nothing was removed: the monitor's ports are in use."
FunctionEnd

Section "Uninstall"
  ClearErrors
  FileOpen $Log "$INSTDIR\uninstall.log" w
  ${If} ${Errors}
    StrCpy $Log ""
  ${EndIf}
  ${Log} "uninstall of ${PRODUCT} ${VERSION} from $INSTDIR"

  ; volaxctl ends runhaven.exe, takes the monitor off the spooler and removes its key and, on
  ; the NT family, its DLLs; it refuses while printers print to the monitor's ports. With jobs
  ; left queued it keeps the ports' configuration for the next install.
  ${If} ${IsNT}
    !insertmacro VOLAXCTL "uninstall --nt"
  ${Else}
    !insertmacro VOLAXCTL "uninstall"
  ${EndIf}
  ${If} $0 != 0
    Call un.Refused
  ${EndIf}
  ; runhaven.exe ended with volaxctl; the monitor is off the spooler and will not start it again.
  ${If} ${IsNT}
    Call un.EndServiceWindows
  ${EndIf}
  Call un.EndJobManager
  ; A DLL still held by the spooler goes at the next restart.
  ${IfNot} ${IsNT}
    Delete /REBOOTOK "$SYSDIR\volaxmon.dll"
  ${Else}
    Delete /REBOOTOK "$SYSDIR\volaxnt.dll"
    Delete /REBOOTOK "$SYSDIR\volaxui.dll"
  ${EndIf}

  ; The spool folder, as runhaven finds it and with its jobs as runhaven reads them: volaxctl
  ; says, and removes only what runhaven made there.
  !insertmacro VOLAXCTL 'spool show --job-manager "$INSTDIR\runhaven.exe"'
  StrCpy $R0 "spool folder: "
  Call un.OutputValue
  StrCpy $SpoolFolder $R1
  StrCpy $R0 "undelivered jobs: "
  Call un.OutputValue
  StrCpy $Undelivered $R1
  ${If} $Undelivered == ""
    StrCpy $Undelivered 0
  ${EndIf}
  ${If} $Purge != 1
  ${AndIf} $Undelivered > 0
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$SpoolFolder holds $Undelivered job(s) not delivered yet.$\r$\nDelete them too?$\r$\n$\r$\nNo keeps them, with the ports' configuration they need: installing ${PRODUCT} again delivers them." /SD IDNO IDNO keep
    StrCpy $Purge 1
    keep:
  ${EndIf}
  ${If} $Purge == 1
    !insertmacro VOLAXCTL 'spool clean --all --job-manager "$INSTDIR\runhaven.exe"'
  ${Else}
    !insertmacro VOLAXCTL 'spool clean --job-manager "$INSTDIR\runhaven.exe"'
  ${EndIf}
  ${If} $Purge == 1
    Call un.RemoveDriverDescription
    DeleteRegKey HKLM "${MANAGER_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Velmora"
    ${Log} "removed runhaven's settings and destinations"
  ${ElseIf} $Undelivered > 0
    ${Log} "kept $Undelivered undelivered job(s) in $SpoolFolder, and the ports' configuration they need; installing again delivers them"
  ${EndIf}

  SetShellVarContext all
  Delete "$SMPROGRAMS\${MENU_FOLDER}\${MENU_ENTRY}"
  RMDir "$SMPROGRAMS\${MENU_FOLDER}"
  Delete "$SMSTARTUP\${STARTUP_ENTRY}"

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
