// A port's stored destination list, as the port dialog and the job manager both read it: the
// default value of the port's key below the monitor's "Ports" key, names that each end at a NUL,
// up to a second NUL or the end of the data. One reader, so that a list means the same to the
// dialog that wrote it and to the program that delivers the port's jobs.
#pragma once

#include "winapi.h"

#define DESTINATION_READ_LIMIT 256   // names of a stored list that reading considers
#define DESTINATION_BLOCK_SIZE 5120  // the longest list that may be stored, final NUL included

// The longest name a stored list can hold: one that fills the block alone with its NUL and the
// final one. A value with a longer "name" (bytes without a NUL, a REG_BINARY blob) is no list.
#define DESTINATION_NAME_LIMIT (DESTINATION_BLOCK_SIZE - 2)

// Called for each stored name in order; FALSE stops the split (and makes it FALSE).
typedef BOOL (*StoredNameFN)(LPCSTR name, void* context);

// Splits `size` bytes of `data`, which must be followed by one more byte holding a NUL (the
// caller adds it, so that a name cut off by the end of the data ends there). The first name is
// always taken, even an empty one; a NUL followed by another NUL, or by the end of the data,
// ends the list; at most DESTINATION_READ_LIMIT names are taken. The type the registry gave
// the value is not looked at: REG_SZ holding one name is a list of that one name. TRUE unless
// `onName` stopped it.
BOOL SplitStoredList(LPCSTR data, DWORD size, StoredNameFN onName, void* context);
// TRUE when `size` bytes of `data` (followed by a NUL, as for SplitStoredList) are no list: a
// name among the first DESTINATION_READ_LIMIT is longer than DESTINATION_NAME_LIMIT, which
// nothing that writes lists can have stored.
BOOL IsBrokenStoredList(LPCSTR data, DWORD size);

// How many names SplitStoredList would take from the data without its DESTINATION_READ_LIMIT.
DWORD CountStoredNames(LPCSTR data, DWORD size);

// Reads the default value of port `portName`'s key below `monitorRoot`, whatever its type, into
// a new process-heap block (*data, to be freed with HeapFree) of *size bytes followed by a NUL.
// ERROR_SUCCESS, or why not as ReadStoredList (nothing is then allocated).
DWORD ReadStoredValue(LPCSTR monitorRoot, LPCSTR portName, LPSTR* data, DWORD* size);

// Reads the stored list of port `portName` below `monitorRoot` (the monitor's key below
// HKEY_LOCAL_MACHINE), opened for reading only, and splits it with SplitStoredList.
// ERROR_SUCCESS when the value was read and split; otherwise why not: ERROR_INVALID_NAME for a
// name that is no port of this monitor, the registry's code for a key or value that cannot be
// read, ERROR_NOT_ENOUGH_MEMORY, ERROR_CANCELLED when `onName` stopped the split, or
// ERROR_INVALID_DATA, without a call of `onName`, for a value that is no list
// (IsBrokenStoredList): a broken list names no destination.
DWORD ReadStoredList(LPCSTR monitorRoot, LPCSTR portName, StoredNameFN onName, void* context);
