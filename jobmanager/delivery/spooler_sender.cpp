// One of the machine's printer ports (LPT1:, COM1:, another monitor's port): the job goes to
// the spooler as a RAW document for a printer that prints to that port.
#include "jobmanager/delivery/senders.h"

#include <winspool.h>

#include <string.h>

#include <vector>

namespace runhaven {

namespace {

// The first local printer that uses `port`; "" when none does.
std::string PrinterOnPort(const std::string& port, std::string* error, jobmanager::FailureREASON* failure) {
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, NULL, 0, &needed, &count);
    if (needed == 0) return "";
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, buffer.data(), needed, &needed, &count)) {
        jobmanager::SetFailure(error, failure, "spooler-no-list", {std::to_string(GetLastError())});
        return "";
    }
    const PRINTER_INFO_2A* printers = (const PRINTER_INFO_2A*)buffer.data();
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPrinterName && jobmanager::PortListHas(printers[i].pPortName, port)) return printers[i].pPrinterName;
    return "";
}

}  // namespace

bool SendToPrinterPort(const std::string& port, const DeliveryJOB& job, const DeliveryOPTIONS& options, std::string* error) {
    std::string printer = PrinterOnPort(port, error, options.failure);
    if (printer.empty()) {
        if (error->empty()) jobmanager::SetFailure(error, options.failure, "no-printer-on-port", {port});
        return false;
    }
    HANDLE handle = NULL;
    if (!OpenPrinterA(const_cast<LPSTR>(printer.c_str()), &handle, NULL)) {
        jobmanager::SetFailure(error, options.failure, "printer-cannot-open", {printer, std::to_string(GetLastError())});
        return false;
    }
    std::string document = job.record.names.document.empty() ? job.record.file : job.record.names.document;
    DOC_INFO_1A info = {const_cast<LPSTR>(document.c_str()), NULL, const_cast<LPSTR>("RAW")};
    bool ok = StartDocPrinterA(handle, 1, (LPBYTE)&info) != 0;
    if (!ok) {
        jobmanager::SetFailure(error, options.failure, "printer-no-raw", {printer, std::to_string(GetLastError())});
    } else {
        auto write = [handle, &printer, &options](const BYTE* data, DWORD size, std::string* e) {
            DWORD written = 0;
            if (WritePrinter(handle, const_cast<BYTE*>(data), size, &written) && written == size) return true;
            jobmanager::SetFailure(e, options.failure, "printer-write", {printer, std::to_string(GetLastError())});
            return false;
        };
        ok = StreamDataFile(job, write, error, options.cancel, options.failure);
        if (!ok) {
            AbortPrinter(handle);
        } else if (!EndDocPrinter(handle)) {
            jobmanager::SetFailure(error, options.failure, "printer-no-end", {printer, std::to_string(GetLastError())});
            ok = false;
        }
    }
    ClosePrinter(handle);
    return ok;
}

}  // namespace runhaven
