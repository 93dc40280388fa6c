// print: one job through a port, with the spooler's sequence of calls.
#include "commands.h"
#include "text_ids.h"
#include "texts.h"
#include "report.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// Seconds on the performance counter (GetTickCount is too coarse under Wine).
struct StopWATCH {
    LARGE_INTEGER frequency, start;
    StopWATCH() {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    double Seconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return frequency.QuadPart ? double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart) : 0.0;
    }
};

// Files from this size on get a progress line.
const unsigned long long kLargeFile = 1024 * 1024;

// A line that rewrites itself on a console and is printed every tenth of the way elsewhere.
struct ProgressLINE {
    unsigned long long total;
    bool console;
    bool open = false;  // a console line is showing without its line end
    int lastTenth = -1;
    double lastShown = -1;
    explicit ProgressLINE(unsigned long long size) : total(size) {
        DWORD mode;
        console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    }
    void Show(unsigned long long done, double seconds, bool last) {
        if (total < kLargeFile) return;
        int tenth = (int)(done * 10 / total);
        if (console ? (!last && seconds - lastShown < 0.2) : tenth == lastTenth) return;
        lastTenth = tenth;
        lastShown = seconds;
        open = console && !last;
        char percent[8], part[32], whole[32];
        snprintf(percent, sizeof percent, "%3d", (int)(done * 100 / total));
        snprintf(part, sizeof part, "%.1f", done / 1048576.0);
        snprintf(whole, sizeof whole, "%.1f", total / 1048576.0);
        printf("%s  %s%s", console ? "\r" : "", Say(IDS_CTL_PRINT_PROGRESS, {percent, part, whole}).c_str(), open ? "" : "\n");
        fflush(stdout);
    }
    // Ends a line left open, so that what follows (a failure) starts a line of its own.
    void Close() {
        if (!open) return;
        printf("\n");
        fflush(stdout);
        open = false;
    }
};

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Largest chunk that print hands to WritePort in one call.
const unsigned long kMaxChunk = 16ul * 1024 * 1024;

int PrintOnMonitor(MonitorHOST& monitor, const CommandARGS& args) {
    unsigned long chunkSize = 64 * 1024;
    ParseByteCount(args.Value("--chunk", "64K"), &chunkSize);  // checked by PrintCommand
    const MONITOR& t = monitor.table;
    const char* missing = !t.pfnOpenPort       ? "OpenPort"
                          : !t.pfnStartDocPort ? "StartDocPort"
                          : !t.pfnWritePort    ? "WritePort"
                          : !t.pfnEndDocPort   ? "EndDocPort"
                          : !t.pfnClosePort    ? "ClosePort"
                                               : NULL;
    if (missing) {
        ReportError(Say(IDS_CTL_TABLE_SLOT_EMPTY, {missing}));
        return kExitFailed;
    }

    std::string port = args.operands[0];
    const std::string& path = args.operands[1];
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_OPEN, {path}), GetLastError());
        return kExitFailed;
    }
    DWORD sizeHigh = 0;
    DWORD sizeLow = GetFileSize(file, &sizeHigh);
    unsigned long long size = ((unsigned long long)sizeHigh << 32) | sizeLow;
    if (size == 0) {
        CloseHandle(file);
        ReportEmptyFile("print", path);
        return kExitFailed;
    }
    std::vector<BYTE> chunk(chunkSize);
    std::string printer = args.Value("--printer", "volaxctl");
    std::string document = args.Value("--document", FileName(path));
    std::string datatype = "RAW";

    StopWATCH watch;
    HANDLE handle = NULL;
    SetLastError(0);
    if (!t.pfnOpenPort(&port[0], &handle)) {
        DWORD error = GetLastError();
        // A missing port is said in words (ERROR_UNKNOWN_PORT is this monitor's answer; a monitor
        // that answers with the registry's code is asked for its list); any other failure with
        // the monitor's code.
        if (error == ERROR_UNKNOWN_PORT) ReportError(Say(IDS_CTL_PORT_NOT_LISTED, {port}));
        else if (error != ERROR_FILE_NOT_FOUND || !RefuseUnlistedPort(monitor, port)) ReportEntryFailure("OpenPort", error);
        CloseHandle(file);
        return kExitFailed;
    }
    bool failed = false;
    DOC_INFO_1A info = {&document[0], NULL, &datatype[0]};
    SetLastError(0);
    if (!t.pfnStartDocPort(handle, &printer[0], 1, 1, (LPBYTE)&info)) {
        ReportEntryFailure("StartDocPort", GetLastError());
        failed = true;
    }

    unsigned long long written = 0;
    unsigned long writes = 0;
    ProgressLINE progress(size);
    while (!failed) {
        DWORD got = 0;
        if (!ReadFile(file, chunk.data(), (DWORD)chunk.size(), &got, NULL)) {
            progress.Close();
            ReportSystemFailure(Say(IDS_CTL_READING, {path}), GetLastError());
            failed = true;
            break;
        }
        if (got == 0) break;
        // The spooler hands the rest again when a port takes less than it was given.
        for (DWORD offset = 0; offset < got && !failed;) {
            DWORD done = 0;
            SetLastError(0);
            ++writes;
            if (!t.pfnWritePort(handle, chunk.data() + offset, got - offset, &done)) {
                DWORD error = GetLastError();
                progress.Close();
                ReportEntryFailure("WritePort", error);
                failed = true;
            } else if (done == 0 || done > got - offset) {
                progress.Close();
                ReportError(Say(IDS_CTL_SHORT_WRITE, {std::to_string(done), std::to_string(got - offset)}));
                failed = true;
            } else {
                offset += done;
                written += done;
            }
        }
        progress.Show(written, watch.Seconds(), false);
    }
    if (!failed) progress.Show(written, watch.Seconds(), true);
    progress.Close();

    // The spooler ends the document and closes the port whatever happened before.
    SetLastError(0);
    if (!t.pfnEndDocPort(handle)) {
        ReportEntryFailure("EndDocPort", GetLastError());
        failed = true;
    }
    SetLastError(0);
    if (!t.pfnClosePort(handle)) {
        ReportEntryFailure("ClosePort", GetLastError());
        failed = true;
    }
    double seconds = watch.Seconds();
    CloseHandle(file);

    double mib = written / 1048576.0;
    char taken[32], rate[32];
    snprintf(taken, sizeof taken, "%.3f", seconds);
    snprintf(rate, sizeof rate, "%.1f", seconds > 0 ? mib / seconds : 0.0);
    SayLine(failed ? IDS_CTL_PRINT_FAILED : IDS_CTL_PRINTED, {std::to_string(written), path, args.operands[0], taken, rate,
                                                             std::to_string(writes), std::to_string(chunkSize)});
    return failed ? kExitFailed : kExitDone;
}

}  // namespace

int PrintCommand(const CommandARGS& args) {
    unsigned long chunk = 0;
    std::string size = args.Value("--chunk", "64K");
    if (!ParseByteCount(size, &chunk) || chunk == 0 || chunk > kMaxChunk)
        return UsageError("print", Say(IDS_CTL_BAD_CHUNK, {size}));
    if (args.operands[0].empty()) return UsageError("print", Say(IDS_CTL_PORT_NAME_IS_EMPTY, {"print"}));
    return RunOnMonitor(args, PrintOnMonitor);
}
