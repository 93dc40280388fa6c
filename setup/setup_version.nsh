; The product's version (VERSION, from the file VERSION at the top of the tree): in the setup's
; own version resource, in the uninstall entry (DisplayVersion), and on the setup's first page
; and in setup.log, which say what an install over an installed copy does, from which version
; to which.

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "Velmora"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Velmora"

Var InstalledVersion  ; the installed copy's DisplayVersion; "" when none or older than the entry
Var SetupAction       ; what this setup does, in a sentence for its page and its log

; $SetupAction, from the uninstall entry of an installed copy.
Function FindInstalledVersion
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  StrCpy $2 "Its ports, destinations and queued jobs stay as they are."
  ${If} $0 == ""
    StrCpy $SetupAction "This installs ${PRODUCT} ${VERSION}."
  ${ElseIf} $InstalledVersion == ""
    StrCpy $SetupAction "This upgrades ${PRODUCT} in $0 from an earlier version to version ${VERSION}. $2"
  ${Else}
    ${VersionCompare} $InstalledVersion ${VERSION} $1
    ${If} $1 == 0
      StrCpy $SetupAction "This installs ${PRODUCT} ${VERSION} again, over the same version in $0. $2"
    ${ElseIf} $1 == 2
      StrCpy $SetupAction "This upgrades ${PRODUCT} in $0 from version $InstalledVersion to version ${VERSION}. $2"
    ${Else}
      StrCpy $SetupAction "This replaces the newer version $InstalledVersion of ${PRODUCT} in $0 with the older version ${VERSION}. $2"
    ${EndIf}
  ${EndIf}
FunctionEnd

; The uninstall entry's version values.
!macro WRITE_VERSION_ENTRY
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
!macroend
