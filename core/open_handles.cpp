#include "core/open_handles.h"

#include "core/monitor_key.h"

OpenHandlesSTATE openHandlesState;

// Handle values step by 4, as the system's own do. The first one of a load starts from the
// clock, so that a handle a spooler kept from an earlier load of the module is unlikely to
// meet a new one of the same value.
static const ULONG_PTR kHandleStep = 4;

static OpenHANDLE* Find(ULONG_PTR value) {
    for (OpenHANDLE* entry = openHandlesState.first; entry; entry = entry->next)
        if (entry->value == value) return entry;
    return NULL;
}

HANDLE AddOpenHandle(OpenHANDLE* entry, DWORD kind) {
    LockModuleState();
    if (!openHandlesState.lastValue) openHandlesState.lastValue = ((ULONG_PTR)GetTickCount() & 0xFFFFF) << 4;
    ULONG_PTR value;
    do {
        openHandlesState.lastValue += kHandleStep;
        value = openHandlesState.lastValue;
    } while (value == 0 || value == (ULONG_PTR)INVALID_HANDLE_VALUE || Find(value));
    entry->value = value;
    entry->kind = kind;
    entry->next = openHandlesState.first;
    openHandlesState.first = entry;
    UnlockModuleState();
    return (HANDLE)value;
}

OpenHANDLE* FindOpenHandle(HANDLE handle, DWORD kind) {
    if (!handle) return NULL;
    LockModuleState();
    OpenHANDLE* entry = Find((ULONG_PTR)handle);
    if (entry && entry->kind != kind) entry = NULL;
    UnlockModuleState();
    return entry;
}

OpenHANDLE* RemoveOpenHandle(HANDLE handle, DWORD kind) {
    if (!handle) return NULL;
    LockModuleState();
    OpenHANDLE* found = NULL;
    for (OpenHANDLE** link = &openHandlesState.first; *link; link = &(*link)->next) {
        if ((*link)->value != (ULONG_PTR)handle || (*link)->kind != kind) continue;
        found = *link;
        *link = found->next;
        found->next = NULL;
        break;
    }
    UnlockModuleState();
    return found;
}
