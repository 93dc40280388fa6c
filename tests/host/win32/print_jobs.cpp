// Printers and their jobs in the host layer's spooler: OpenPrinterA (and OpenPrinterW of a
// printer's name) opens a printer a test added, GetJobA at level 1 gives a job's status, SetJobA
// records each control. The strings of JOB_INFO_1A are packed downward from the buffer's end.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/host_spooler.h"

#include <string.h>

#include <map>

namespace host {
namespace internal {
namespace {

// Holds printers and their jobs in one map, keyed by folded name, and open handles in a second map
// that leads to those names. A test fills the first map through AddPrinter and AddPrintJob; the
// code under test opens a handle, and GetJobA and SetJobA go from handle to name to job through
// JobOfHandle. SetJobA appends to the job's controls, which PrintJobControls hands back to the
// test, and leaves the status as it was. Folding changes A to Z alone, so "Laser" and "LASER" are
// one printer while other bytes must match exactly.
std::string FoldCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return out;
}

struct Job {
    DWORD status = 0;
    std::string document;
    std::vector<DWORD> controls;
};
struct Printer {
    std::string name;
    std::map<DWORD, Job> jobs;
};
std::map<std::string, Printer> printers;    // by folded name
std::map<ULONG_PTR, std::string> printerHandles;  // handle -> folded name
ULONG_PTR nextPrinterHandle = 0x00B00004;

Job* FindJob(const std::string& printer, DWORD id) {
    auto p = printers.find(FoldCase(printer));
    if (p == printers.end()) return nullptr;
    auto j = p->second.jobs.find(id);
    return j == p->second.jobs.end() ? nullptr : &j->second;
}

// Writes *error only when it returns null, so a caller may read it only then.
Job* JobOfHandle(HANDLE handle, DWORD id, DWORD* error) {
    auto h = printerHandles.find((ULONG_PTR)handle);
    if (h == printerHandles.end()) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    Job* job = FindJob(h->second, id);
    if (!job) *error = ERROR_INVALID_PARAMETER;  // as the spooler answers for an unknown job id
    return job;
}

}  // namespace

// nextPrinterHandle keeps counting across a reset, so a handle left over from an earlier test does
// not come to name a new printer.
void ResetPrintJobs() {
    printers.clear();
    printerHandles.clear();
}

BOOL OpenJobPrinter(const std::string& name, LPHANDLE handle) {
    if (!printers.count(FoldCase(name))) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    ULONG_PTR h = nextPrinterHandle;
    nextPrinterHandle += 4;
    printerHandles[h] = FoldCase(name);
    *handle = (HANDLE)h;
    return TRUE;
}

bool CloseJobPrinter(HANDLE handle) {
    return printerHandles.erase((ULONG_PTR)handle) != 0;
}

}  // namespace internal

// Adding a printer again keeps its jobs and takes the new spelling, which GetJobA then reports.
void AddPrinter(const std::string& name) {
    internal::printers[internal::FoldCase(name)].name = name;
}

void AddPrintJob(const std::string& printer, DWORD jobId, DWORD status, const std::string& document) {
    AddPrinter(printer);
    internal::Job& job = internal::printers[internal::FoldCase(printer)].jobs[jobId];
    job = internal::Job();  // a job of an id used before starts afresh
    job.status = status;
    job.document = document;
}

// An unknown printer or job is passed over without a sign to the caller.
void SetPrintJobStatus(const std::string& printer, DWORD jobId, DWORD status) {
    if (internal::Job* job = internal::FindJob(printer, jobId)) job->status = status;
}

std::vector<DWORD> PrintJobControls(const std::string& printer, DWORD jobId) {
    internal::Job* job = internal::FindJob(printer, jobId);
    return job ? job->controls : std::vector<DWORD>();
}

size_t OpenPrinterHandles() {
    return internal::printerHandles.size();
}

}  // namespace host

using namespace host::internal;

BOOL WINAPI OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA) {
    if (!printerName || !printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return OpenJobPrinter(printerName, printer);
}

BOOL WINAPI GetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    DWORD error = 0;
    Job* job = JobOfHandle(printer, jobId, &error);
    if (!job) {
        SetLastError(error);
        return FALSE;
    }
    // The job is looked up before the level is checked, so an unknown job with a wrong level
    // reports the job's error.
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // JobOfHandle has succeeded, so both entries exist and operator[] inserts nothing.
    const std::string& printerName = printers[printerHandles[(ULONG_PTR)printer]].name;
    // Both strings count with their NUL: "LPT1" and "a.txt" add 5 + 6 = 11 bytes to the structure.
    DWORD bytes = sizeof(JOB_INFO_1A) + (DWORD)printerName.size() + 1 + (DWORD)job->document.size() + 1;
    // Set before the size test, so that a first call with a null buffer learns how much to
    // allocate.
    if (needed) *needed = bytes;
    if (!buffer || size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    JOB_INFO_1A* info = (JOB_INFO_1A*)buffer;
    memset(info, 0, sizeof *info);
    // Starts from size, not from bytes: in a larger buffer the gap lies between the structure and
    // the strings. With the names above, the printer name begins at size - 5 and the document at
    // size - 11.
    LPSTR end = (LPSTR)buffer + size;
    end -= printerName.size() + 1;
    memcpy(end, printerName.c_str(), printerName.size() + 1);
    info->pPrinterName = end;
    end -= job->document.size() + 1;
    memcpy(end, job->document.c_str(), job->document.size() + 1);
    info->pDocument = end;
    info->JobId = jobId;
    info->Status = job->status;
    return TRUE;
}

BOOL WINAPI SetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE, DWORD command) {
    DWORD error = 0;
    Job* job = JobOfHandle(printer, jobId, &error);
    if (!job || level != 0) {
        SetLastError(job ? ERROR_INVALID_LEVEL : error);
        return FALSE;
    }
    job->controls.push_back(command);
    return TRUE;
}
