// The stored layout of a port's destination list, as the monitor reads it: names that each end
// at a NUL, up to a second NUL or the end of the data. The monitor's list store and the job
// manager both split a stored list with this one function, so that a list means the same to
// the port dialog and to the program that delivers the port's jobs.
#pragma once

#include "winapi.h"

#define DESTINATION_READ_LIMIT 256  // names of a stored list that reading considers

// Called for each stored name in order; FALSE stops the split (and makes it FALSE).
typedef BOOL (*StoredNameFN)(LPCSTR name, void* context);

// Splits `size` bytes of `data`, which must be followed by one more byte holding a NUL (the
// caller adds it, so that a name cut off by the end of the data ends there). The first name is
// always taken, even an empty one; a NUL followed by another NUL, or by the end of the data,
// ends the list; at most DESTINATION_READ_LIMIT names are taken. The type the registry gave
// the value is not looked at: REG_SZ holding one name is a list of that one name. TRUE unless
// `onName` stopped it.
BOOL SplitStoredList(LPCSTR data, DWORD size, StoredNameFN onName, void* context);
