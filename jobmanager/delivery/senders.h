// Delivery of one spooled job to one destination, by the destination's kind: RAW over TCP,
// LPR, a printer port through the spooler, a device or file through CreateFileA. Each sender
// reads the job's data file in pieces, so a job of any size goes out in constant memory.
#pragma once

#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/job_record.h"

#include <windows.h>

#include <functional>
#include <string>

namespace runhaven {

struct DeliveryOPTIONS {
    DWORD connectTimeout = 10000;  // ms to wait for a server to take the connection
    DWORD ioTimeout = 60000;       // ms that one send or read may wait
    std::string monitorRoot;       // the port monitor's key: its own ports are no destination
    volatile LONG* cancel = NULL;  // when set and non-zero, a delivery stops at its next piece
    volatile LONG* socketSlot = NULL;  // holds a network delivery's socket, for NetStream::Abort
};

// How one attempt ended. A new kind of member plugs in as one more sender that says which.
enum class SendResult {
    kDelivered,  // the member took the job (`note` may say something worth recording)
    kFailed,     // the member is broken for now: `error` says why, the job goes elsewhere
    kBusy,       // the member works but cannot take a job now: the job goes elsewhere
};

struct DeliveryJOB {
    std::string dataPath;  // the job's data file in the spool folder
    unsigned number = 0;   // the NNNNN of job-NNNNN
    jobmanager::JobRecord record;
};

// Feeds the data file to `sink` in pieces of up to 64 KiB; false (with the reason) when the
// file cannot be read or its size differs from the record's, or when `sink` fails.
bool StreamDataFile(const DeliveryJOB& job, const std::function<bool(const BYTE*, DWORD, std::string*)>& sink,
                    std::string* error, volatile LONG* cancel = NULL);

// Sends the job to `destination`, with the reason in `error` unless it was delivered.
SendResult Deliver(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note);

bool SendRaw(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note);
bool SendLpr(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note);
bool SendToPrinterPort(const std::string& port, const DeliveryJOB& job, const DeliveryOPTIONS& options, std::string* error);
bool SendToDevice(const std::string& device, const DeliveryJOB& job, const DeliveryOPTIONS& options, std::string* error);

}  // namespace runhaven
