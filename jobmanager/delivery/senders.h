// Delivery of one spooled job to one destination, by the destination's kind: RAW over TCP,
// LPR, IPP, a printer port through the spooler, a device or file through CreateFileA. Each sender
// reads the job's data file in pieces, so a job of any size goes out in constant memory.
#pragma once

#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/job_record.h"

#include <windows.h>

#include <functional>
#include <string>

namespace runhaven {

// A job that a printer took under an id of its own (IPP), while runhaven waits for the printer
// to say it printed. The record keeps it, so that after a restart the wait goes on rather than
// the job being sent again.
struct RemoteJOB {
    std::string destination;  // the destination that took it; "" when none has
    unsigned id = 0;          // the printer's job-id; 0 when none
    bool confirmed = false;   // the printer reported the job completed
    std::string state;        // the last state the printer reported, as text
};

// Why a delivery is asked to stop. A job the administrator cancelled is also cancelled at an
// IPP printer that holds it; one that stops because runhaven ends stays there, to be waited
// for at the next start.
const LONG kCancelledByUser = 1;
const LONG kRunhavenEnding = 2;

struct DeliveryOPTIONS {
    DWORD connectTimeout = 10000;  // ms to wait for a server to take the connection
    DWORD ioTimeout = 60000;       // ms that one send or read may wait
    std::string monitorRoot;       // the port monitor's key: its own ports are no destination
    // When set and non-zero, a delivery stops at its next piece (and an IPP delivery after
    // each connect): kCancelledByUser or kRunhavenEnding.
    volatile LONG* cancel = NULL;
    volatile LONG* socketSlot = NULL;  // holds a network delivery's socket, for NetStream::Abort
    DWORD confirmTimeout = 900000;     // IPP: ms a printer may keep a job before it completes
    // IPP: the job at the printer, read at the start (to go on waiting for it) and updated by
    // the sender, which calls remoteChanged once the printer gave the job an id and again when
    // it forgets it (the attempt failed). Either may be NULL.
    RemoteJOB* remote = NULL;
    // When set, a sender that fails says why here too, as a code with its details (the English
    // text stays in `error`).
    jobmanager::FailureREASON* failure = NULL;
    std::function<void()> remoteChanged;
    // Called once every byte and the end of the stream went out, before the wait for the
    // printer's confirmation: from then on the attempt counts as delivered.
    std::function<void()> streamEnded;
};

// How one attempt ended. A new kind of member plugs in as one more sender that says which.
enum class SendResult {
    kDelivered,  // the member took the job (`note` may say something worth recording)
    kFailed,     // the member is broken for now: `error` says why, the job goes elsewhere
    kBusy,       // the member works but cannot take a job now: the job goes elsewhere
    kRefused,    // the member works but refuses this job (its content): the job goes elsewhere,
                 // the member takes the next one
};

struct DeliveryJOB {
    std::string dataPath;  // the job's data file in the spool folder
    unsigned number = 0;   // the NNNNN of job-NNNNN
    jobmanager::JobRecord record;
};

// Feeds the data file to `sink` in pieces of up to 64 KiB; false (with the reason, and in
// `failure` its code when given) when the file cannot be read or its size differs from the
// record's, or when `sink` fails.
bool StreamDataFile(const DeliveryJOB& job, const std::function<bool(const BYTE*, DWORD, std::string*)>& sink,
                    std::string* error, volatile LONG* cancel = NULL, jobmanager::FailureREASON* failure = NULL);

// Sends the job to `destination`, with the reason in `error` unless it was delivered.
SendResult Deliver(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note);

bool SendRaw(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note);
bool SendLpr(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note);
// IPP: Print-Job, then Get-Job-Attributes until the printer reports the job completed;
// delivered also when the printer kept the job past confirmTimeout (remote->confirmed says
// which); busy when the printer is printing another job and takes none meanwhile; refused
// when the printer refuses this job for what it is (ipp::RefusesTheJob).
SendResult SendIpp(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
                   std::string* error, std::string* note);
// The user runhaven runs as: the requesting user of LPR and IPP jobs.
std::string LocalUserName();
bool SendToPrinterPort(const std::string& port, const DeliveryJOB& job, const DeliveryOPTIONS& options, std::string* error);
bool SendToDevice(const std::string& device, const DeliveryJOB& job, const DeliveryOPTIONS& options, std::string* error);

}  // namespace runhaven
