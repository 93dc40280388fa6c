// The NT face's port entries: EnumPorts in Unicode over the core's ANSI list, and the job
// entries, whose names are converted on the way in.
#include "ntface/nt_monitor.h"

#include "admin/port_admin.h"
#include "monitor/enum_ports.h"
#include "transport/port_entries.h"
#include "core/wide_text.h"

// Bytes of one UTF-16 copy of `text`, NUL included.
static DWORD WideBytes(LPCSTR text) {
    return (DWORD)AnsiToWideLength(text) * sizeof(WCHAR);
}

// Puts the UTF-16 copy of `text` just below `*cursor` and moves the cursor onto it.
static LPWSTR PlaceWide(LPBYTE* cursor, LPCSTR text) {
    int characters = AnsiToWideLength(text);
    *cursor -= characters * sizeof(WCHAR);
    AnsiToWide(text, (LPWSTR)*cursor, characters);
    return (LPWSTR)*cursor;
}

static DWORD EntryBytes(DWORD level, const BYTE* entries, DWORD i) {
    if (level == 1) return sizeof(PORT_INFO_1W) + WideBytes(((const PORT_INFO_1A*)entries)[i].pName);
    const PORT_INFO_2A& e = ((const PORT_INFO_2A*)entries)[i];
    return sizeof(PORT_INFO_2W) + WideBytes(e.pPortName) + WideBytes(e.pMonitorName) + WideBytes(e.pDescription);
}

// The core's ANSI answer in a heap block of its own; null when it cannot be had (the core's
// last error, or ERROR_NOT_ENOUGH_MEMORY). The ports may change between the size call and the
// fill call; a few tries catch up with that.
static LPBYTE AnsiPorts(DWORD level, DWORD* count, BOOL* answered) {
    *count = 0;
    *answered = FALSE;
    for (int tries = 0; tries < 4; ++tries) {
        DWORD needed = 0, returned = 0;
        if (MonitorEnumPorts(NULL, level, NULL, 0, &needed, &returned)) {
            *answered = TRUE;  // no ports key: no ports
            return NULL;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return NULL;
        if (needed == 0) {  // a ports key without ports
            *answered = TRUE;
            return NULL;
        }
        LPBYTE block = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, needed);
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        if (MonitorEnumPorts(NULL, level, block, needed, &needed, &returned)) {
            *count = returned;
            *answered = TRUE;
            return block;
        }
        HeapFree(GetProcessHeap(), 0, block);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return NULL;
    }
    return NULL;
}

BOOL WINAPI NtEnumPorts(HANDLE, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                        LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (pName && pName[0]) return FALSE;  // only the local machine is served
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    DWORD count = 0;
    BOOL answered = FALSE;
    LPBYTE ports = AnsiPorts(Level, &count, &answered);
    if (!answered) return FALSE;

    DWORD needed = 0;
    for (DWORD i = 0; i < count; ++i) needed += EntryBytes(Level, ports, i);
    *pcbNeeded = needed;
    if (needed > cbBuf || (!pPorts && count > 0)) {
        if (ports) HeapFree(GetProcessHeap(), 0, ports);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }

    // As the core does: entries from the start, their strings downward from the end.
    LPBYTE cursor = pPorts + cbBuf;
    for (DWORD i = 0; i < count; ++i) {
        if (Level == 1) {
            PORT_INFO_1W* out = (PORT_INFO_1W*)pPorts + i;
            out->pName = PlaceWide(&cursor, ((const PORT_INFO_1A*)ports)[i].pName);
        } else {
            const PORT_INFO_2A& in = ((const PORT_INFO_2A*)ports)[i];
            PORT_INFO_2W* out = (PORT_INFO_2W*)pPorts + i;
            out->pPortName = PlaceWide(&cursor, in.pPortName);
            out->pMonitorName = PlaceWide(&cursor, in.pMonitorName);
            out->pDescription = PlaceWide(&cursor, in.pDescription);
            out->fPortType = in.fPortType;
            out->Reserved = 0;
        }
    }
    *pcReturned = count;
    if (ports) HeapFree(GetProcessHeap(), 0, ports);
    return TRUE;
}

BOOL WINAPI NtOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
    if (!pName || !pHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char name[MAX_PATH];
    if (!WideToAnsiExact(pName, name, sizeof name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    return MonitorOpenPort(name, pHandle);
}

BOOL WINAPI NtStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
    // The names are only carried to the job manager, so a character the ANSI code page lacks
    // may become its default character, and a name longer than the header's field is cut.
    // Wine's spooler gives no printer name; the job then carries an empty one.
    char printer[512];
    char document[512];
    WideToAnsiLossy(pPrinterName, printer, sizeof printer);
    DOC_INFO_1A info = {};
    BOOL named = (Level == 1 || Level == 2) && pDocInfo && ((DOC_INFO_1W*)pDocInfo)->pDocName;
    if (named) {
        WideToAnsiLossy(((DOC_INFO_1W*)pDocInfo)->pDocName, document, sizeof document);
        info.pDocName = document;
    }
    return MonitorStartDocPort(hPort, printer, JobId, named ? 1 : 0, named ? (LPBYTE)&info : NULL);
}

BOOL WINAPI NtWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    return MonitorWritePort(hPort, pBuffer, cbBuf, pcbWritten);
}

BOOL WINAPI NtReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
    return MonitorReadPort(hPort, pBuffer, cbBuffer, pcbRead);
}

BOOL WINAPI NtEndDocPort(HANDLE hPort) {
    return MonitorEndDocPort(hPort);
}

BOOL WINAPI NtClosePort(HANDLE hPort) {
    return MonitorClosePort(hPort);
}

BOOL WINAPI NtSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved) {
    return MonitorSetPortTimeOuts(hPort, lpCTO, reserved);
}
