// The handles the monitor gave its spooler (ports, Xcv channels), kept in one list under the
// module lock. A handle is a number handed out once, not the address of its record: a handle
// closed twice, a stale one, or one the spooler never had is not in the list and is refused,
// even after its record's memory went to another handle.
#pragma once

#include "winapi.h"

// What a handle stands for; a handle of one kind is never taken for another.
#define OPEN_HANDLE_PORT 1
#define OPEN_HANDLE_XCV 2

// The head of every record a handle stands for, linked into the list while the handle is open.
struct OpenHANDLE {
    OpenHANDLE* next;
    ULONG_PTR value;  // the handle as the spooler holds it
    DWORD kind;
};

// The list and the last handle value given out. Guarded by the module lock.
struct OpenHandlesSTATE {
    OpenHANDLE* first;
    ULONG_PTR lastValue;
};

extern OpenHandlesSTATE openHandlesState;

// Links `entry` into the list and gives it a handle that no open one bears and that is neither
// null nor INVALID_HANDLE_VALUE. The entry must stay where it is until it is taken out.
HANDLE AddOpenHandle(OpenHANDLE* entry, DWORD kind);
// The record of the open handle `handle` of that kind; null for any other value.
OpenHANDLE* FindOpenHandle(HANDLE handle, DWORD kind);
// Takes the handle out of the list and returns its record, which the caller then frees; null
// (the list as it was) for a handle that is not open or of another kind.
OpenHANDLE* RemoveOpenHandle(HANDLE handle, DWORD kind);
