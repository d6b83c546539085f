; The Windows installer: quorvel.exe and the TLS module it loads for NTS servers
; (quorvel-tls.dll) under Program Files, with the clock setter (quorvel-set-time.exe,
; the service QuorvelSetTime, which alone holds the right to set the clock) and the
; example Task Scheduler task (quorvel-task.xml) beside them; the local group Quorvel,
; whose members may set the clock as administrators may; a Start-menu shortcut, the
; Event Log sources, an uninstaller and its entry in Apps & features. It installs
; silently with /S, and an installation over an earlier one takes its place. Built by
; `make package-windows`, which defines VERSION (four numbers), PROGRAM (the quorvel.exe
; to ship), TLSMODULE (the quorvel-tls.dll to ship), SETTER (the quorvel-set-time.exe to
; ship), EXAMPLE (the task's file), ICON and OUTFILE, and
; SIGN, the command that signs a file when the build is given a certificate (and
; leaves it alone when not): it signs the uninstaller before it goes in, and the
; installer once written.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "FileFunc.nsh"

!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

!define PRODUCT "Quorvel"
!define PUBLISHER "The Quorvel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
!define EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Quorvel"
!define SETTER_EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\QuorvelSetTime"
!define SERVICE "QuorvelSetTime"
; The system's own tools, never one found on the way there.
!define SC '"$SYSDIR\sc.exe"'
!define NET '"$SYSDIR\net.exe"'

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An earlier installation's folder, so an upgrade replaces it where it is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Quorvel"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; An earlier installation's setter lets go of its file first (net waits till it has stopped).
  nsExec::Exec '${NET} stop ${SERVICE}'
  Pop $0
  File "/oname=quorvel.exe" "${PROGRAM}"
  File "/oname=quorvel-tls.dll" "${TLSMODULE}"
  File "/oname=quorvel-set-time.exe" "${SETTER}"
  File "/oname=quorvel-task.xml" "${EXAMPLE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quorvel.exe" "" "$INSTDIR\quorvel.exe" 0

  ; The program's and the setter's events in the Event Log, their texts from the message table.
  WriteRegExpandStr HKLM "${EVENTLOG_KEY}" "EventMessageFile" "$INSTDIR\quorvel.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}" "TypesSupported" 7
  WriteRegExpandStr HKLM "${SETTER_EVENTLOG_KEY}" "EventMessageFile" "$INSTDIR\quorvel-set-time.exe"
  WriteRegDWORD HKLM "${SETTER_EVENTLOG_KEY}" "TypesSupported" 7

  ; Those who may set the clock besides the administrators: add an account with
  ; net localgroup Quorvel NAME /add (it exists already after an earlier installation).
  nsExec::Exec '${NET} localgroup Quorvel /add "/comment:May set the clock with Quorvel"'
  Pop $0
  ; The setter's service, as LocalService with the system-time privilege its only one
  ; (the service control manager strips the others), started with the system and now.
  ; An earlier installation's is brought to the same settings.
  nsExec::Exec '${SC} create ${SERVICE} binPath= "\"$INSTDIR\quorvel-set-time.exe\"" obj= "NT AUTHORITY\LocalService" start= auto DisplayName= "Quorvel clock setter"'
  Pop $0
  nsExec::Exec '${SC} config ${SERVICE} binPath= "\"$INSTDIR\quorvel-set-time.exe\"" obj= "NT AUTHORITY\LocalService" start= auto'
  Pop $0
  nsExec::Exec '${SC} privs ${SERVICE} SeSystemtimePrivilege'
  Pop $0
  nsExec::Exec '${SC} description ${SERVICE} "Sets the clock for Quorvel, for the administrators and the members of the group Quorvel."'
  Pop $0
  nsExec::Exec '${SC} start ${SERVICE}'
  Pop $0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://quorvel.example.org/"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  nsExec::Exec '${NET} stop ${SERVICE}'
  Pop $0
  nsExec::Exec '${SC} delete ${SERVICE}'
  Pop $0
  nsExec::Exec '${NET} localgroup Quorvel /delete'
  Pop $0
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${EVENTLOG_KEY}"
  DeleteRegKey HKLM "${SETTER_EVENTLOG_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\quorvel.exe"
  Delete "$INSTDIR\quorvel-tls.dll"
  Delete "$INSTDIR\quorvel-set-time.exe"
  Delete "$INSTDIR\quorvel-task.xml"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
