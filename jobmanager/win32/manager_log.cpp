#include "jobmanager/win32/manager_log.h"

#include "jobmanager/win32/settings.h"
#include "jobmanager/win32/spool_files.h"

#include <windows.h>

#include <stdio.h>

namespace runhaven {

namespace {
volatile LONG tracing = 0;
}

void ManagerLog(const std::string& line) {
    SYSTEMTIME t;
    GetSystemTime(&t);
    char stamp[40];
    snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    // Threads log at once: a writer that finds the file open tries again a moment later.
    for (int i = 0; i < 20 && !WriteTextFile(ProgramFolder() + "\\runhaven.log", stamp + line + "\r\n", true); ++i) Sleep(5);
}

void SetTrace(bool on) { InterlockedExchange(&tracing, on ? 1 : 0); }

void Trace(const std::string& line) {
    if (tracing) ManagerLog(line);
}

}  // namespace runhaven
