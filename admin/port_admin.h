// The port entries, face-neutral: adding, configuring and deleting ports of this monitor. Each
// returns the code of its failure, ERROR_SUCCESS when there is none. A port of this monitor is
// its key below the ports key, whose default value is its destination list.
#pragma once

#include "winapi.h"

// AddPort with the port dialog: proposes the lowest free name VOLAX1 … VOLAX1023 and creates
// the port's key under the name the user confirmed, with the destinations the user ticked.
// ERROR_NO_MORE_ITEMS when no name is free or no destination can be listed (after the
// notice), ERROR_CANCELLED when the user cancels, or why the port could not be stored.
DWORD AddPortWithDialog(HWND parent);
// ConfigurePort with the port dialog, its name fixed: the port's destination list becomes what
// the user ticked. A port without a key gets one, as the Windows 9x spooler's callers expect.
DWORD ConfigurePortWithDialog(HWND parent, LPCSTR portName);

// Adds the port `portName` with its destination list (`length` bytes in the stored layout; no
// list: null). ERROR_ALREADY_EXISTS when a port of any monitor of the spooler, a key below the
// ports key or a job manager destination bears the name; ERROR_INVALID_NAME for a name that is
// no port of this monitor; otherwise the code of the check or of the store.
DWORD AddPortEntry(LPCSTR portName, const BYTE* list, int length);
// Replaces the destination list of the existing port `portName`; creates nothing:
// ERROR_FILE_NOT_FOUND when the port has no key. The list stays the caller's.
DWORD ConfigurePortEntry(LPCSTR portName, const BYTE* list, int length);
// Deletes the port's key with everything below it. A port that is not there is deleted all the
// same where `mustExist` is FALSE (the Windows 9x spooler's callers rely on it), and is
// ERROR_FILE_NOT_FOUND where it is TRUE (Xcv's DeletePort, as its ConfigurePort). Otherwise
// ERROR_INVALID_NAME for a name that is no port of this monitor, 0x80040152
// (REGDB_E_KEYMISSING) when the ports key cannot be opened, or the registry's code when the
// key stays. The name OpenPort found last is forgotten once the key is gone.
DWORD DeletePortEntry(LPCSTR portName, BOOL mustExist);
