// The printer pool: which job goes to which destination ("member") and when. Every member is
// one printer whichever ports list it: at most one delivery to it at a time, and all of them
// busy at once when there are jobs for them. A job is dispatched when a member can take it;
// its round-robin turn (the record's `destination`) is where the search starts, and among the
// healthy members it takes the one expected to finish it first: from each member's measured
// rate (bytes per millisecond of its recent deliveries) and what it still has to print. An
// idle member that was never measured is tried; when a busy member is expected to finish
// first, the job waits for it (so a slow printer is not given a job a fast one would finish
// sooner). Members expected to finish at the same time take jobs in the round robin. A job a printer holds under an id of its
// own (IPP) goes only to that member, or waits for it, until the printer answered for it: it
// is never sent to a second printer while the first may still print it. A member whose attempt failed is down and
// passed over until its pause has passed (the pause doubles with each failure in a row, from
// RetryPause to RetryPauseMax); the next job due then tries it again. A round in which every
// member of a job's port is down counts against the job, and the port's other waiting jobs,
// up to RetryLimit rounds; then the job fails. A member that answers busy for a job longer
// than BusyLimit fails it too. A port's jobs start in the order they were committed.
//
// Policies, per port: round robin (above); failover (always the first healthy member in the
// list's order, the next only while it is down or paused); copies (every job to every member;
// delivered when every member took it; a member that fails retries on its own).
//
// The pool holds the live record of every job it queues: the only one. Every record its
// owner saves comes from it (Next, Finish, SetRemote, StreamEnded, Cancel), so that no save
// writes an older copy over what another thread merged. Rounds, attempts and errors of jobs
// that only wait change in memory and reach the disk with the job's next change of state (and
// once, at its first round, to say why it waits).
//
// Not locked and without threads or I/O: its owner locks, delivers and saves the records.
// Times are milliseconds that do not wrap (`now`, from a TickClock) and seconds since 1970
// (`wall`, for the state that is shown).
#pragma once

#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool_state.h"
#include "jobmanager/core/tick_clock.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace jobmanager {

struct RetrySETTINGS {
    DWORD firstPause = 10000;  // after the first failure of a member, or round of a job
    DWORD maxPause = 600000;   // the longest pause
    DWORD limit = 20;          // failed rounds after which a job fails
    DWORD busyLimit = 86400000;  // ms a job is answered busy, in a row, before it fails
};

// The pause after `rounds` failures in a row (1 for the first): firstPause doubled rounds - 1
// times, at most maxPause.
DWORD PauseAfterRounds(const RetrySETTINGS& retry, unsigned rounds);

// Only jobs this big measure a member's rate: the time of a smaller one is mostly the
// connection's, and would make a fast printer look slow.
const unsigned long long kMeasuredSize = 64 * 1024;

enum class Policy { kRoundRobin, kFailover, kCopies };
// "round robin", "failover", "copies".
const char* PolicyText(Policy policy);
// Any letter case; false for any other text.
bool ParsePolicy(const std::string& text, Policy* policy);

// A port's members and policy, as they stand at a dispatch.
struct PortPLAN {
    std::vector<std::string> members;
    Policy policy = Policy::kRoundRobin;
};

// How a delivery ended.
enum class Outcome {
    kTaken,             // the member took the job
    kTakenUnconfirmed,  // it took it under an id of its own, and did not say it printed: not sent again
    kFailed,     // refused, timed out, or an error from the server: the member is down
    kBusy,       // the member cannot take a job now, but is not broken
    kRefused,    // the member works but refuses this job (its content): the job goes to the
                 // next member and fails once every member refused it; the member stays up
    kCancelled,  // the administrator cancelled the job
    kStopped,    // runhaven is ending: the job stays queued
};

// One delivery to start: the job (its record as it now stands) to `member`. An empty member
// means the port has no destinations: the caller ends it at once with Finish(kFailed).
struct ASSIGNMENT {
    JobRecord record;
    std::string member;
};

class Pool {
public:
    typedef std::function<PortPLAN(const std::string& port)> Plans;

    explicit Pool(const RetrySETTINGS& retry = RetrySETTINGS()) : retry_(retry) {}
    void SetRetry(const RetrySETTINGS& retry) { retry_ = retry; }

    // Queues a job behind those already queued (add them in the order of their numbers). A job
    // of the same file already queued is replaced, unless it is being delivered.
    void Add(const JobRecord& record, Ticks now);
    // The next delivery to start now, marked as under way (its record says printing to its
    // member). Jobs that a free member holds under its own id go first: that member is
    // printing them. false when none can start, with `*wait` the milliseconds until a pause
    // ends (INFINITE when only a delivery's end or a new job can change that).
    bool Next(Ticks now, unsigned long long wall, const Plans& plans, ASSIGNMENT* out, DWORD* wait);
    // A delivery ended; `reason` says why it failed, or for one taken or cancelled a note
    // worth keeping (the attempt's `tried` line holds it). Returns the records to save, the job's own first, then those of the
    // port's other jobs that failed with it or whose first round it ended (they say why they
    // wait; their later rounds change in memory); a
    // record whose state is final, failed or unconfirmed has left the queue.
    // `cause`, when given, is `reason` as a code with its details (FailureREASON): the record
    // keeps it beside the English text, so long as its text is `reason`.
    std::vector<JobRecord> Finish(const ASSIGNMENT& delivery, Outcome outcome, const std::string& reason, Ticks now,
                                  unsigned long long wall, const Plans& plans, const FailureREASON* cause = nullptr);

    // The printer `member` holds `file` under `id` (0: it holds it no more) in `state`.
    // Returns the live record to save; empty file when the job is not queued.
    JobRecord SetRemote(const std::string& file, const std::string& member, unsigned id, const std::string& state);

    // The delivery of `file` to `member` has sent every byte and ended its stream: from now
    // on it counts as delivered whatever the close brings. Returns the record to save at once,
    // so that a kill while the printer is slow to close does not send the job again: delivered
    // to the member, or under the copies policy the member's copy taken. Empty file when the
    // delivery is not known.
    JobRecord StreamEnded(const std::string& file, const std::string& member);
    // The live record of a queued job; false when it is not queued.
    bool Record(const std::string& file, JobRecord* record) const;

    // Steering. A member is known once a plan named it, or Know() did.
    void Know(const std::string& member);
    // false when the member is not known.
    bool SetPaused(const std::string& member, bool paused, unsigned long long wall);
    enum class CancelResult { kNotQueued, kCancelled, kStopping };
    // A queued job leaves the queue (kCancelled, `*record` updated); a job being delivered is
    // marked, its deliveries are to be stopped by the caller, and it ends cancelled at Finish.
    CancelResult Cancel(const std::string& file, JobRecord* record);
    // A queued job is due at once, its rounds start again (its last error goes with them), and
    // the down members of its port are tried at once; `*record` is its record to save. false
    // when the job is not queued.
    bool Retry(const std::string& file, Ticks now, const Plans& plans, JobRecord* record);
    bool Queued(const std::string& file) const;

    // The members' state, in the order they became known.
    std::vector<MemberSTATUS> Members() const;
    // Takes the paused flags, the counts and the rates of a state written earlier.
    void Restore(const std::vector<MemberSTATUS>& saved);
    size_t Size() const { return jobs_.size(); }
    size_t Active() const { return active_; }

private:
    struct Member {
        MemberSTATUS status;
        unsigned failures = 0;  // in a row
        Ticks retryAt = 0;      // down: when it may be tried again
        unsigned order = 0;
        // Its recent deliveries, each older one counting half as much: their bytes and their
        // milliseconds. Unmeasured while `spent` is 0.
        double bytes = 0, spent = 0;
        Ticks startedAt = 0;              // printing: when the delivery started
        unsigned long long printing = 0;  // printing: the bytes of that job
    };
    struct Job {
        JobRecord record;
        Ticks due = 0;                     // a port without destinations waits its pause
        bool waiting = false;              // `due` applies
        std::vector<std::string> active;   // members it is being sent to
        bool cancel = false;
        bool copies = false;               // dispatched under the copies policy
        std::vector<std::string> refusedBy;  // members that refused this job: not tried again
        bool unconfirmed = false;          // a copy was left with a printer unconfirmed
        bool busy = false;                 // answered busy at its last attempt, since `busySince`
        Ticks busySince = 0;
    };

    Member& Known(const std::string& name);
    Member* Find(const std::string& name);
    const Member* Find(const std::string& name) const;
    Job* FindJob(const std::string& file);
    bool Available(const Member& m, Ticks now) const;
    // The member of `plan` holding the job under its own id, or NULL (never under copies,
    // where each member holds its own copy).
    const std::string* HeldBy(const Job& job, const PortPLAN& plan) const;
    // The member a job of `plan` takes now, or "" (with `*blocked` when later jobs of the port
    // must wait too, and `*until` the milliseconds until a member it waits for may be tried).
    std::string Choose(const Job& job, const PortPLAN& plan, Ticks now, bool* blocked, DWORD* until) const;
    // Milliseconds until a down member of `members` may be tried; INFINITE when none.
    DWORD Until(const std::vector<std::string>& members, Ticks now) const;
    bool AllDown(const PortPLAN& plan, Ticks now) const;
    void Start(Job& job, Member& member, Ticks now, unsigned long long wall, Policy policy);
    // When `m` is expected to have printed `size` more bytes, in ms from `now`: 0 for an idle
    // member never measured; a negative value for a busy one never measured (unknown).
    double ExpectedFinish(const Member& m, unsigned long long size, Ticks now) const;
    // Counts a failed round against `job`; true when it reached the limit (the job is failed).
    bool FailRound(Job& job);
    bool NextOf(bool held, Ticks now, unsigned long long wall, const Plans& plans, ASSIGNMENT* out, DWORD* wait);

    RetrySETTINGS retry_;
    std::map<std::string, Member> members_;  // by name without case
    std::list<Job> jobs_;
    size_t active_ = 0;
    unsigned known_ = 0;
};

}  // namespace jobmanager
