// The record the job manager keeps of each job it spooled: a small text file beside the job's
// data, and one line of the job log.
#pragma once

#include "jobmanager/core/failure_reasons.h"
#include "jobmanager/core/job_manager.h"

#include <string>
#include <vector>

namespace jobmanager {

// Where a job stands. Each state has one text form, the one its record holds.
enum class JobState {
    kQueued,     // waiting for a member of its port's pool
    kPrinting,   // being sent to `member`
    kDelivered,  // taken by a destination (by every member, under the "copies" policy)
    kFailed,     // gave up after the retry limit; stays until retried or cancelled
    kCancelled,  // cancelled by the administrator; its data is gone
    kUnconfirmed,  // an IPP printer took it and did not report it completed within
                   // ConfirmTimeout: left with the printer, not sent again; its data stays
};
// "queued", "printing", "delivered", "failed", "cancelled", "unconfirmed".
const char* JobStateText(JobState state);
// false for any other text.
bool ParseJobState(const std::string& text, JobState* state);
// Delivered and cancelled jobs are done with: their records may be removed.
inline bool JobFinal(JobState state) { return state == JobState::kDelivered || state == JobState::kCancelled; }

// A job a printer took under an id of its own (IPP): while the id lives, the job is that
// printer's, and no other member is sent it.
struct RemoteID {
    std::string member;  // the member that took it
    unsigned id = 0;     // the printer's job-id
    std::string state;   // the last state the printer reported, as text
};

// A record keeps the last attempts (the oldest dropped first); `attempts` counts them all.
const size_t kTriedKept = 16;

struct JobRecord {
    std::string file;         // the data file's name in the spool folder
    HeaderNames names;
    unsigned long long size = 0;
    std::string destination;  // "" when the port has no destination list
    std::string sha256;       // of the data, in lower-case hex
    std::string fault;        // the fault injected into the job; "" when faults are off
    // Delivery.
    JobState state = JobState::kQueued;
    std::string member;            // printing: the destination it is being sent to
    std::string deliveredTo;       // the destination that took the job
    unsigned attempts = 0;         // destinations tried, over all rounds
    unsigned rounds = 0;           // rounds in which every destination of the port was down
    std::string error;             // the last failure, "" when none
    // The same failure as codes and details, for the window and volaxctl to say in their
    // language; empty for a record of an earlier version (its `error` is shown as it is).
    FailureCHAIN reason;
    // The last kTriedKept attempts, in order: "<member> delivered", "<member> failed: <reason>", ...
    std::vector<std::string> tried;
    // "copies" policy: the members that took their copy.
    std::vector<std::string> copies;
    // IPP: one entry per member that took the job (under "copies" each member its own copy),
    // kept while runhaven waits for the job to complete, so that a restart goes on waiting for
    // the same job and sends it nowhere else.
    std::vector<RemoteID> remotes;
};

// The state a job is in wherever it is shown (runhaven's window, its counts, volaxctl jobs).
// A job whose bytes all went out is recorded delivered at once, so that a restart does not send
// it again, but its member keeps it (`member` stays set) until the printer's close is seen:
// until then the job is printing there, as the member's own state says.
JobState ShownState(const JobRecord& record);
// The text of ShownState, as JobStateText gives it.
const char* JobStateWord(const JobRecord& record);
// Where the job is: the member that has it, the one(s) that took it, else its turn ("" when its
// port has no destinations).
std::string JobWhere(const JobRecord& record);
// The entry of `member` (any letter case); NULL when it holds none.
const RemoteID* RemoteAt(const JobRecord& record, const std::string& member);
// Sets the entry of `member`; an id of 0 removes it.
void SetRemoteAt(JobRecord* record, const std::string& member, unsigned id, const std::string& state);
// The record's last failure in words of `formats` (FailureFormats): its reason when that is the
// failure `error` says, else `error` as it is.
std::string JobErrorText(const JobRecord& record, const std::vector<std::string>& formats);
// Sets the record's last failure (`error` and `reason`) to `chain`.
void SetJobError(JobRecord* record, const FailureCHAIN& chain);
void ClearJobError(JobRecord* record);
// Appends an attempt, dropping the oldest beyond kTriedKept.
void AddTried(JobRecord* record, const std::string& line);

// Reads a record written by FormatJobRecord back (unknown keys are ignored, \xHH undone).
// false when it has no "file" line.
bool ParseJobRecord(const std::string& text, JobRecord* record);
// One line of the delivery log: "<file> delivered to <destination> after <n> attempts" or
// "<file> FAILED after <n> attempts: <error>".
std::string FormatDeliveryLine(const JobRecord& record);
// One line of the delivery log for an attempt that did not deliver:
// "<file> attempt <n> on <member> failed: <reason>".
std::string FormatAttemptLine(const std::string& file, unsigned attempt, const std::string& member,
                              const std::string& reason);

// "key=value" lines: file, port, printer, document, size, destination (the port's destination
// in turn for this job), sha256, fault when faults are injected, and the delivery: state,
// member (while printing), delivered_to, attempts, rounds, error, one "reason" line per part of
// its reason (FormatReason), one "tried" line per attempt
// and one "copy" line per member that took its copy; for each printer holding the job under an
// id of its own a "remote" line: member, id and state, separated by tabs (records of earlier
// versions, with one ipp_job_at, ipp_job, ipp_state, read as one such line). Control
// characters and backslashes in the texts are written as \xHH, so that every record is one
// line per key whatever the names hold.
std::string FormatJobRecord(const JobRecord& record);
// One line of the job log: "<file> <port> -> <destination> <size> bytes "<document>"".
std::string FormatLogLine(const JobRecord& record);
std::string EscapeText(const std::string& text);
// Control characters alone as \xHH, for a text shown on one line of a listing; backslashes stay,
// so that paths read as they were given.
std::string EscapeControls(const std::string& text);
std::string UnescapeText(const std::string& text);

}  // namespace jobmanager
