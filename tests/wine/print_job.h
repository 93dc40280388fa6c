// Printing one job through a loaded monitor's table as the spooler does: OpenPort,
// StartDocPort, writes of at most `chunk` bytes, EndDocPort, ClosePort.
#pragma once

#include "jobmanager/core/sha256.h"
#include "monitor/monitor_table.h"

#include <algorithm>
#include <string>

struct Job {
    std::string port, document, data;
};

// `n` bytes of data that differ from job to job (by `seed`), the same in every run.
inline std::string Pattern(size_t n, unsigned seed) {
    std::string v(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = (char)(seed >> 16);
    }
    return v;
}

// The job's data as a received copy is checked: its SHA-256 and its size.
inline std::string Whole(const Job& job) {
    jobmanager::Sha256 h;
    h.Update(job.data.data(), job.data.size());
    return h.HexDigest() + " " + std::to_string(job.data.size());
}

// True when every call succeeded and every write was taken whole.
inline bool PrintJob(const MONITOR& table, const Job& job, const char* printer, size_t chunk) {
    HANDLE h = NULL;
    if (!table.pfnOpenPort((LPSTR)job.port.c_str(), &h)) return false;
    DOC_INFO_1A info = {(LPSTR)job.document.c_str(), NULL, NULL};
    bool ok = table.pfnStartDocPort(h, (LPSTR)printer, 1, 1, (LPBYTE)&info) != FALSE;
    for (size_t at = 0; ok && at < job.data.size(); at += chunk) {
        DWORD n = (DWORD)std::min(job.data.size() - at, chunk), written = 0;
        ok = table.pfnWritePort(h, (LPBYTE)job.data.data() + at, n, &written) && written == n;
    }
    ok = table.pfnEndDocPort(h) && ok;
    table.pfnClosePort(h);
    return ok;
}
