// Which sender a destination takes, and the reading of a job's data file that they share.
#include "jobmanager/delivery/senders.h"
#include "core/registry_layout.h"

namespace runhaven {

// Passes the file to `sink` in order, in pieces of up to 64 KB, and returns true only if exactly
// record.size bytes went through. A sink that returns false ends the reading and has to set
// `error` itself. An empty file with a recorded size of 0 succeeds without a call to the sink.
bool StreamDataFile(const DeliveryJOB& job, const std::function<bool(const BYTE*, DWORD, std::string*)>& sink,
                    std::string* error, volatile LONG* cancel, jobmanager::FailureREASON* failure) {
    // Sharing for reading only makes the open fail while another handle has the file open for
    // writing.
    HANDLE file = CreateFileA(job.dataPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        jobmanager::SetFailure(error, failure, "data-unreadable", {job.dataPath, std::to_string(GetLastError())});
        return false;
    }
    static const DWORD kPiece = 64 * 1024;
    BYTE* buffer = new BYTE[kPiece];
    unsigned long long total = 0;
    bool ok = true;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, kPiece, &n, NULL)) {
            jobmanager::SetFailure(error, failure, "data-read-failed", {std::to_string(GetLastError())});
            ok = false;
            break;
        }
        // The end is tested before the cancel flag, so a stop asked for after the last piece went
        // out doesn't turn a complete job into a failed one.
        if (n == 0) break;
        if (cancel && *cancel) {
            jobmanager::SetFailure(error, failure, "manager-ending", {});
            ok = false;
            break;
        }
        total += n;
        // The piece that passes the recorded size is not sent, but earlier ones already were. With
        // 100000 recorded and a file of 150000, the first 65536 bytes go out, the total reaches
        // 131072 and the loop ends; `ok` is still true, so the size test below reports it.
        if (total > job.record.size) break;
        if (!sink(buffer, n, error)) {
            ok = false;
            break;
        }
    }
    delete[] buffer;
    CloseHandle(file);
    // Tested only while `ok` holds, so that an earlier failure keeps its own reason.
    if (ok && total != job.record.size) {
        jobmanager::SetFailure(error, failure, "data-size", {std::to_string(total), std::to_string(job.record.size)});
        ok = false;
    }
    return ok;
}

// True when `port` is a port of the monitor itself: a job sent there would come back.
static bool MonitorsOwnPort(const std::string& port, const std::string& monitorRoot) {
    // A backslash would make the name a path of several registry keys, so such a port is not
    // looked up. An empty root turns the check off.
    if (monitorRoot.empty() || port.find('\\') != std::string::npos) return false;
    HKEY key;
    // The key's existence is the whole answer; a key that can't be opened, for whatever reason,
    // counts as not the monitor's.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (monitorRoot + "\\" PORTS_SUBKEY "\\" + port).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

static SendResult Sent(bool ok) { return ok ? SendResult::kDelivered : SendResult::kFailed; }

SendResult Deliver(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
                   std::string* error, std::string* note) {
    using jobmanager::DestinationKind;
    // Comes before the choice by kind, so a destination with a problem reaches no sender.
    if (!destination.problem.empty()) {
        jobmanager::SetFailure(error, options.failure, "destination-unusable",
                               {destination.name, jobmanager::CategoryName(destination.kind), destination.problem});
        return SendResult::kFailed;
    }
    switch (destination.kind) {
    case DestinationKind::kRaw:
        return Sent(SendRaw(destination, job, options, error, note));
    case DestinationKind::kLpr:
        return Sent(SendLpr(destination, job, options, error, note));
    case DestinationKind::kDevice:
        return Sent(SendToDevice(destination.device, job, options, error));
    case DestinationKind::kIpp:
        // SendIpp gives a SendResult of its own, so it is passed on as it is; the other senders
        // only say yes or no, which Sent translates.
        return SendIpp(destination, job, options, error, note);
    case DestinationKind::kUser:
    case DestinationKind::kExtend:
        jobmanager::SetFailure(error, options.failure, "no-delivery-kind",
                               {destination.name, jobmanager::CategoryName(destination.kind)});
        return SendResult::kFailed;
    // A kind not listed above is treated as a printer port too, and so goes through the same two
    // checks on its name before the spooler gets the job.
    case DestinationKind::kPrinterPort:
    default:
        if (MonitorsOwnPort(destination.name, options.monitorRoot)) {
            jobmanager::SetFailure(error, options.failure, "own-port", {destination.name});
            return SendResult::kFailed;
        }
        // A printer on FILE: asks for a file name that nobody is there to give: the spooler
        // takes the job all the same and writes it to a file named "FILE:" in runhaven's own
        // folder, which would count as delivered.
        if (lstrcmpiA(destination.name.c_str(), "FILE:") == 0) {
            jobmanager::SetFailure(error, options.failure, "file-port", {});
            return SendResult::kFailed;
        }
        return Sent(SendToPrinterPort(destination.name, job, options, error));
    }
}

}  // namespace runhaven
