#include "report.h"
#include "text_ids.h"
#include "texts.h"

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
    return Say(IDS_CTL_NO_SYSTEM_TEXT);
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
        ReportError(Say(IDS_CTL_ENTRY_NO_EXE_PATH, {entry}));
    else if (code == 0)
        ReportError(Say(IDS_CTL_ENTRY_NO_CODE, {entry}));
    else
        ReportError(Say(IDS_CTL_ENTRY_FAILED, {entry, ErrorCode(code), ErrorText(code)}));
    // A write fails when the monitor found no job manager to hand the job to: say why it could
    // not start, as far as can be told from here.
    if (!reportedRoot.empty() && lstrcmpA(entry, "WritePort") == 0 && HasExePath() &&
        !FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        std::string problem = JobManagerStartProblem(reportedRoot);
        if (!problem.empty()) ReportError(Say(IDS_CTL_MANAGER_NOT_STARTED, {problem}));
    }
    fflush(stderr);
}

void ReportSystemFailure(const std::string& what, DWORD code) {
    ReportError(Say(IDS_CTL_SYSTEM_FAILURE, {what, ErrorCode(code), ErrorText(code)}));
}

void ReportError(const std::string& text) {
    fprintf(stderr, "volaxctl: %s\n", text.c_str());
    fflush(stderr);
}

void ReportPortDialogFailure(const char* entry, const std::string& port, DWORD code) {
    std::string outcome = port.empty() ? Say(IDS_CTL_NO_PORT_ADDED) : Say(IDS_CTL_PORT_UNCHANGED, {port});
    if (code == ERROR_CANCELLED)
        ReportError(Say(IDS_CTL_CANCELLED, {outcome}));
    else if (code == ERROR_ALREADY_EXISTS)
        ReportError(Say(IDS_CTL_NAME_EXISTS, {outcome}));
    else
        ReportEntryFailure(entry, code);
}

void ReportEmptyFile(const std::string& command, const std::string& path) {
    ReportError(Say(IDS_CTL_EMPTY_FILE, {command, path}));
}
