; 64-bit Windows in the setup program (included by volax.nsi).
;
; The spooler of 64-bit Windows is a 64-bit process and loads only 64-bit monitors, so there the
; program folder gets the 64-bit build (runhaven.exe, volaxctl.exe, the language modules and the
; NT face), and the 32-bit NT face goes to the folder "x86" in it: the installed 64-bit volaxctl
; copies the 64-bit pair into system32 and the 32-bit pair into SysWOW64 (where 32-bit programs
; load their spooler's monitors under Wine), and registers the monitor once for both.
;
; The setup itself is a 32-bit program: on 64-bit Windows it uses the 64-bit registry view, in
; which the 64-bit runhaven and volaxctl keep their settings, and "Program Files" of 64-bit
; programs. BIN64 is the 64-bit build's bin folder.

!include x64.nsh

!ifndef BIN64
  !error "build with scripts/package"
!endif

; The registry view and, for a first install, the program folder of 64-bit programs. An
; installed copy is found by its uninstall entry in the 64-bit view (InstallDirRegKey reads the
; 32-bit one).
!macro SELECT_64BIT_VIEW UN
Function ${UN}Select64BitView
  ${If} ${RunningX64}
    SetRegView 64
    !if "${UN}" == ""
      ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
      ${If} $0 != ""
        StrCpy $INSTDIR $0
      ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES64\Velmora"
      ${EndIf}
    !endif
  ${EndIf}
FunctionEnd
!macroend
!insertmacro SELECT_64BIT_VIEW ""
!insertmacro SELECT_64BIT_VIEW "un."

; After the 32-bit files: on 64-bit Windows the 64-bit build in their place, and the 32-bit NT
; face in "x86".
Function Install64BitFiles
  ${IfNot} ${RunningX64}
    Return
  ${EndIf}
  SetOutPath "$INSTDIR\x86"
  File "${BIN}\volaxnt.dll"
  File "${BIN}\volaxui.dll"
  SetOutPath "$INSTDIR"
  File "${BIN64}\runhaven.exe"
  File "${BIN64}\volaxctl.exe"
  File "${BIN64}\VOLAX.ENU"
  File "${BIN64}\VOLAX.DEU"
  File "${BIN64}\volaxnt.dll"
  File "${BIN64}\volaxui.dll"
  ; The Windows 9x face has no 64-bit build and nothing on 64-bit Windows loads it.
  Delete "$INSTDIR\volaxmon.dll"
  ${Log} "installed the 64-bit programs and NT face; the 32-bit NT face in $INSTDIR\x86"
FunctionEnd

Function un.Remove64BitFiles
  Delete "$INSTDIR\x86\volaxnt.dll"
  Delete "$INSTDIR\x86\volaxui.dll"
  RMDir "$INSTDIR\x86"
FunctionEnd
