/*
 * Builds one line from a failure's text and code, then offers it to two independent logs: the
 * event log first, then a file in the job manager's folder. A log that cannot be opened is skipped
 * silently, so the caller learns nothing of it. The caller's last error is saved before any other
 * call and put back at the end.
 */
#include "ntface/failure_log.h"

#include "core/monitor_key.h"
#include "core/registry_layout.h"

// The line as both logs carry it: the text and the code, cut to fit.
#define REPORT_LINE_SIZE 1024

// Appends what still fits: with 1000 characters in a 1024-byte line, 23 more and the NUL.
static void AppendCut(LPSTR line, int size, LPCSTR text) {
    int length = lstrlenA(line);
    if (length < size - 1) lstrcpynA(line + length, text, size - length);
}

static void WriteEvent(LPCSTR line) {
    HANDLE source = RegisterEventSourceA(NULL, MONITOR_EVENT_SOURCE);
    if (!source) return;
    LPCSTR strings[1] = {line};
    ReportEventA(source, EVENTLOG_ERROR_TYPE, 0, 1, NULL, 1, 0, strings, NULL);
    DeregisterEventSource(source);
}

// The job manager's folder: its "SpoolFolder" setting, or MANAGER_SPOOL_DEFAULT beside the
// program that "ExePath" names. FALSE when neither is known.
static BOOL ManagerFolder(LPSTR folder, DWORD size) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, MANAGER_SETTINGS_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // One byte is held back because a registry string may be stored without its NUL.
        DWORD type = 0, got = size - 1;
        LONG read = RegQueryValueExA(key, MANAGER_VALUE_SPOOL_FOLDER, NULL, &type, (LPBYTE)folder, &got);
        RegCloseKey(key);
        // A size of 1 is a lone NUL, an empty setting, which falls through to the program's path.
        if (read == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && got > 1) {
            folder[got] = 0;
            return TRUE;
        }
    }
    if (!ReadMonitorString(MONITOR_VALUE_EXE_PATH, folder, size)) return FALSE;
    int slash = lstrlenA(folder);
    while (slash > 0 && folder[slash - 1] != '\\' && folder[slash - 1] != '/') --slash;
    if (slash == 0) return FALSE;
    // Keeps the separator: "C:\App\run.exe" gives slash 7 and leaves "C:\App\".
    folder[slash] = 0;
    if (lstrlenA(folder) + lstrlenA(MANAGER_SPOOL_DEFAULT) >= (int)size) return FALSE;
    lstrcatA(folder, MANAGER_SPOOL_DEFAULT);
    return TRUE;
}

static void AppendToManagerLog(LPCSTR line) {
    char path[MAX_PATH + 1];
    // The size passed reserves room for the file name appended next.
    if (!ManagerFolder(path, MAX_PATH - lstrlenA("\\" MONITOR_LOG_FILE))) return;
    lstrcatA(path, "\\" MONITOR_LOG_FILE);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;  // no folder: the job manager never ran
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    wsprintfA(stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    // OPEN_ALWAYS starts at offset 0, where writing would overwrite older lines.
    SetFilePointer(file, 0, NULL, FILE_END);
    DWORD written;
    WriteFile(file, stamp, lstrlenA(stamp), &written, NULL);
    WriteFile(file, line, lstrlenA(line), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    CloseHandle(file);
}

void ReportToAdministrator(DWORD code, LPCSTR text) {
    DWORD error = GetLastError();  // the failed call's code is set after this report
    char line[REPORT_LINE_SIZE];
    char number[24];
    line[0] = 0;
    AppendCut(line, sizeof line, MONITOR_NAME ": ");
    AppendCut(line, sizeof line, text ? text : "");
    wsprintfA(number, " (error %lu)", code);
    AppendCut(line, sizeof line, number);
    WriteEvent(line);
    AppendToManagerLog(line);
    SetLastError(error);
}
