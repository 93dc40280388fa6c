; Reading what volaxctl.exe printed (its output, as the VOLAXCTL macro of volax.nsi leaves it in
; $1): the value of a "key: value" line, and the lines it indents (the items of a list).
; Each function keeps the registers it uses, except its result.

; $R1: the rest of the first line of $1 that starts with $R0 ("" when none).
!macro OUTPUT_VALUE_FUNCTION UN
Function ${UN}OutputValue
  Push $R2
  Push $R3
  Push $R4
  StrLen $R2 $R0
  StrCpy $R1 ""
  StrCpy $R3 0
  ${Do}
    StrCpy $R4 $1 $R2 $R3
    ${If} $R4 == $R0
      IntOp $R3 $R3 + $R2
      ${Do}
        StrCpy $R4 $1 1 $R3
        ${If} $R4 == ""
        ${OrIf} $R4 == "$\r"
        ${OrIf} $R4 == "$\n"
          ${Break}
        ${EndIf}
        StrCpy $R1 "$R1$R4"
        IntOp $R3 $R3 + 1
      ${Loop}
      ${Break}
    ${EndIf}
    ; On to the start of the next line.
    ${Do}
      StrCpy $R4 $1 1 $R3
      IntOp $R3 $R3 + 1
      ${If} $R4 == "$\n"
      ${OrIf} $R4 == ""
        ${Break}
      ${EndIf}
    ${Loop}
    ${If} $R4 == ""
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $R4
  Pop $R3
  Pop $R2
FunctionEnd
!macroend

; $R1: the lines of $1 that start with two blanks (volaxctl's list items), each ended by CR LF.
!macro INDENTED_LINES_FUNCTION UN
Function ${UN}IndentedLines
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrCpy $R1 ""
  StrCpy $R3 0
  ${Do}
    StrCpy $R2 ""  ; the line, when it is one of the list's
    ${Do}
      StrCpy $R4 $1 1 $R3
      IntOp $R3 $R3 + 1
      ${If} $R4 == "$\n"
      ${OrIf} $R4 == ""
        ${Break}
      ${EndIf}
      ${If} $R4 != "$\r"
        StrCpy $R2 "$R2$R4"
      ${EndIf}
    ${Loop}
    StrCpy $R5 $R2 2
    ${If} $R5 == "  "
      StrCpy $R1 "$R1$R2$\r$\n"
    ${EndIf}
    ${If} $R4 == ""
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
FunctionEnd
!macroend
