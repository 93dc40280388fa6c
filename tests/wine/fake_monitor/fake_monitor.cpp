// A stand-in port monitor for testing volaxctl itself: it answers like a monitor whose job path
// and enumeration work, writes every call it gets to the file named by VOLAX_FAKE_LOG, and
// misbehaves on request through the port name:
//   SHORT      WritePort takes only half of each buffer (at least one byte);
//   FAILWRITE  WritePort fails with ERROR_PRINT_CANCELLED once 100000 bytes have passed;
//   NOPORT     OpenPort fails with ERROR_FILE_NOT_FOUND.
// AddPort fails without an error code, and the ConfigurePort slot stays empty.
#include <windows.h>
#include <winspool.h>

#include <stdio.h>
#include <string.h>

#include "monitor/monitor_table.h"

namespace {

char portName[64];
unsigned long long bytes;
unsigned fnv;  // FNV-1a of everything written in the current job

void Log(const char* format, ...) {
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("VOLAX_FAKE_LOG", path, sizeof path)) return;
    FILE* f = fopen(path, "ab");
    if (!f) return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

const char* const kPorts[] = {"FAKE1", "FAKE2"};
const char kMonitor[] = "Fake Monitor";
const char kDescription[] = "Fake port";

BOOL WINAPI EnumPortsFake(LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    *needed = 0;
    *returned = 0;
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    DWORD entry = level == 1 ? sizeof(PORT_INFO_1A) : sizeof(PORT_INFO_2A);
    for (const char* p : kPorts)
        *needed += entry + strlen(p) + 1 + (level == 2 ? sizeof kMonitor + sizeof kDescription : 0);
    if (!buffer || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    char* end = (char*)buffer + size;
    auto put = [&end](const char* text) {
        end -= strlen(text) + 1;
        strcpy(end, text);
        return end;
    };
    for (DWORD i = 0; i < 2; ++i) {
        if (level == 1) {
            ((PORT_INFO_1A*)buffer)[i].pName = put(kPorts[i]);
        } else {
            PORT_INFO_2A& info = ((PORT_INFO_2A*)buffer)[i];
            info.pPortName = put(kPorts[i]);
            info.pMonitorName = put(kMonitor);
            info.pDescription = put(kDescription);
            info.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
            info.Reserved = 0;
        }
    }
    *returned = 2;
    return TRUE;
}

BOOL WINAPI OpenPortFake(LPSTR name, PHANDLE handle) {
    Log("OpenPort %s", name);
    if (strcmp(name, "NOPORT") == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    lstrcpynA(portName, name, sizeof portName);
    *handle = (HANDLE)0x1234;
    return TRUE;
}

BOOL WINAPI StartDocPortFake(HANDLE, LPSTR printer, DWORD job, DWORD level, LPBYTE info) {
    DOC_INFO_1A* doc = (DOC_INFO_1A*)info;
    Log("StartDocPort printer=%s job=%lu level=%lu document=%s datatype=%s", printer, job, level, doc->pDocName,
        doc->pDatatype ? doc->pDatatype : "(null)");
    bytes = 0;
    fnv = 2166136261u;
    return TRUE;
}

BOOL WINAPI WritePortFake(HANDLE, LPBYTE data, DWORD size, LPDWORD written) {
    Log("WritePort %lu", size);
    *written = 0;
    if (strcmp(portName, "FAILWRITE") == 0 && bytes >= 100000) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    DWORD take = strcmp(portName, "SHORT") == 0 ? (size > 1 ? size / 2 : size) : size;
    for (DWORD i = 0; i < take; ++i) fnv = (fnv ^ data[i]) * 16777619u;
    bytes += take;
    *written = take;
    return TRUE;
}

BOOL WINAPI EndDocPortFake(HANDLE) {
    Log("EndDocPort bytes=%llu fnv=%08x", bytes, fnv);
    return TRUE;
}

BOOL WINAPI ClosePortFake(HANDLE) {
    Log("ClosePort");
    return TRUE;
}

BOOL WINAPI AddPortFake(LPSTR, HWND, LPSTR monitor) {
    Log("AddPort %s", monitor);
    SetLastError(0);
    return FALSE;
}

BOOL WINAPI DeletePortFake(LPSTR, HWND, LPSTR port) {
    Log("DeletePort %s", port);
    return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI InitializeMonitorEx(LPSTR root, LPMONITOR table) {
    Log("InitializeMonitorEx %s", root);
    memset(table, 0, sizeof *table);
    table->pfnEnumPorts = EnumPortsFake;
    table->pfnOpenPort = OpenPortFake;
    table->pfnStartDocPort = StartDocPortFake;
    table->pfnWritePort = WritePortFake;
    table->pfnEndDocPort = EndDocPortFake;
    table->pfnClosePort = ClosePortFake;
    table->pfnAddPort = AddPortFake;
    table->pfnDeletePort = DeletePortFake;
    return TRUE;
}
