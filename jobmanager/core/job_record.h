// The record the job manager keeps of each job it spooled: a small text file beside the job's
// data, and one line of the job log.
#pragma once

#include "jobmanager/core/job_manager.h"

#include <string>

namespace jobmanager {

struct JobRecord {
    std::string file;         // the data file's name in the spool folder
    HeaderNames names;
    unsigned long long size = 0;
    std::string destination;  // "" when the port has no destination list
    std::string sha256;       // of the data, in lower-case hex
    std::string fault;        // the fault injected into the job; "" when faults are off
    // Delivery.
    std::string state = "queued";  // "queued", "delivered", "failed", or "unconfirmed": an IPP
                                   // printer took it and did not report it completed in time
    std::string deliveredTo;       // the destination that took the job
    unsigned attempts = 0;         // destinations tried, over all rounds
    unsigned rounds = 0;           // rounds over the port's destinations that all failed
    std::string error;             // the last failure, "" when none
    // IPP: the destination that took the job, the printer's job-id for it (0: none) and the
    // last job state it reported. Kept while runhaven waits for the job to complete, so that a
    // restart goes on waiting for the same job.
    std::string ippJobAt;
    unsigned ippJob = 0;
    std::string ippState;
};

// Reads a record written by FormatJobRecord back (unknown keys are ignored, \xHH undone).
// false when it has no "file" line.
bool ParseJobRecord(const std::string& text, JobRecord* record);
// One line of the delivery log: "<file> delivered to <destination> after <n> attempts" or
// "<file> FAILED after <n> attempts: <error>".
std::string FormatDeliveryLine(const JobRecord& record);

// "key=value" lines: file, port, printer, document, size, destination (the port's destination
// in turn for this job), sha256, fault when faults are injected, and the delivery: state,
// delivered_to, attempts, rounds, error; for a job an IPP printer took: ipp_job_at, ipp_job,
// ipp_state. Control
// characters and backslashes in the texts are written as \xHH, so that every record is one
// line per key whatever the names hold.
std::string FormatJobRecord(const JobRecord& record);
// One line of the job log: "<file> <port> -> <destination> <size> bytes "<document>"".
std::string FormatLogLine(const JobRecord& record);
std::string EscapeText(const std::string& text);
std::string UnescapeText(const std::string& text);
// One line of the fault log: the fault, the message it fell on, the channel, the bytes
// received before it, the wrong answer, how a restart ends, the job's file ("-" before its
// header) and document.
std::string FormatFaultLine(const FaultEvent& event, const std::string& file);

}  // namespace jobmanager
