#include "report.h"

#include "core/registry_layout.h"
#include "manager_check.h"
#include "monitor_code.h"

#include <stdio.h>

struct KnownERROR {
    DWORD code;
    const char* text;
};

// Codes that the monitor uses and that the system may have no text for (Wine has none for the
// registry HRESULT).
static const KnownERROR kKnown[] = {
    {0x80040152, "The registry key could not be found (REGDB_E_KEYMISSING)."},
};

std::string ErrorText(DWORD code) {
    char buffer[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, buffer,
                             sizeof buffer, NULL);
    while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ')) --n;
    if (n > 0) return std::string(buffer, n);
    for (const KnownERROR& k : kKnown)
        if (k.code == code) return k.text;
    return "(the system has no text for this code)";
}

std::string ErrorCode(DWORD code) {
    char buffer[32];
    if (code >= 0x10000) wsprintfA(buffer, "0x%08lX", (unsigned long)code);
    else wsprintfA(buffer, "%lu", (unsigned long)code);
    return buffer;
}

static std::string reportedRoot;

void SetReportedMonitor(const std::string& root) {
    reportedRoot = root;
}

// Whether the monitor's key holds "ExePath", read as the monitor reads it.
static bool HasExePath() { return !JobManagerProgram(reportedRoot).empty(); }

// A failure of this monitor that a missing ExePath explains: the port dialog not found (its
// template lies in a language module beside the job manager), or a write that failed because
// no job manager could be found (ERROR_FILE_NOT_FOUND; the monitor's message box said it is not
// installed).
static bool ExplainedByExePath(const char* entry, DWORD code) {
    bool dialog = lstrcmpA(entry, "AddPort") == 0 || lstrcmpA(entry, "ConfigurePort") == 0;
    if (dialog)
        return code == ERROR_RESOURCE_DATA_NOT_FOUND || code == ERROR_RESOURCE_TYPE_NOT_FOUND ||
               code == ERROR_RESOURCE_NAME_NOT_FOUND;
    return lstrcmpA(entry, "WritePort") == 0 && (code == ERROR_FILE_NOT_FOUND || code == 0);
}

void ReportEntryFailure(const char* entry, DWORD code) {
    if (!reportedRoot.empty() && ExplainedByExePath(entry, code) && !HasExePath())
        fprintf(stderr, "volaxctl: %s failed: the monitor is not installed (no ExePath); see 'volaxctl install --help'\n",
                entry);
    else if (code == 0)
        fprintf(stderr, "volaxctl: %s failed (the monitor gave no error code)\n", entry);
    else
        fprintf(stderr, "volaxctl: %s failed: error %s: %s\n", entry, ErrorCode(code).c_str(), ErrorText(code).c_str());
    // A write fails when the monitor found no job manager to hand the job to: say why it could
    // not start, as far as can be told from here.
    if (!reportedRoot.empty() && lstrcmpA(entry, "WritePort") == 0 && HasExePath() &&
        !FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        std::string problem = JobManagerStartProblem(reportedRoot);
        if (!problem.empty()) fprintf(stderr, "volaxctl: the job manager could not be started: %s\n", problem.c_str());
    }
    fflush(stderr);
}

void ReportSystemFailure(const std::string& what, DWORD code) {
    fprintf(stderr, "volaxctl: %s: error %s: %s\n", what.c_str(), ErrorCode(code).c_str(), ErrorText(code).c_str());
    fflush(stderr);
}

void ReportError(const std::string& text) {
    fprintf(stderr, "volaxctl: %s\n", text.c_str());
    fflush(stderr);
}

void ReportPortDialogFailure(const char* entry, const std::string& port, DWORD code) {
    std::string outcome = port.empty() ? "no port added" : "port " + port + " unchanged";
    if (code == ERROR_CANCELLED)
        ReportError("cancelled: " + outcome);
    else if (code == ERROR_ALREADY_EXISTS)
        ReportError("a port of that name exists already: " + outcome);
    else
        ReportEntryFailure(entry, code);
}

void ReportEmptyFile(const std::string& command, const std::string& path) {
    ReportError(command + ": nothing sent: " + path + " is empty (an empty document reaches no job manager and no " +
                "printer, and leaves no record)");
}
