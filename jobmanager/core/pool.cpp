/*
 * Matches queued jobs with printers and tracks each delivery from dispatch to its end. Next walks
 * the queue through NextOf, where Choose picks a member from the port's plan and Start marks both
 * job and member as printing; Finish undoes that marking, records the outcome and returns copies
 * of the records that changed. The two sides share the job's `active` list, the member's state and
 * the `active_` count. So each assignment handed out must come back through Finish, even one
 * without a member, or its job and member stay engaged. Members are found by name without case,
 * jobs by their exact file name.
 */
#include "jobmanager/core/pool.h"

#include "jobmanager/core/names.h"

#include <ctype.h>

#include <algorithm>
#include <set>

namespace jobmanager {

namespace {

// The moment itself counts: a pause that ends at 5000 is over when `now` is 5000. Left agrees and
// gives 0 there, so a caller that waited the full time finds the member free to try.
bool Reached(Ticks at, Ticks now) { return now >= at; }

// Milliseconds from `now` to `at`, 0 when past, at most INFINITE - 1.
DWORD Left(Ticks at, Ticks now) {
    if (at <= now) return 0;
    Ticks left = at - now;
    // INFINITE as a wait means no end at all, so a very long but finite pause is cut to the value
    // just below it; the caller then wakes and asks again.
    return left >= INFINITE ? INFINITE - 1 : (DWORD)left;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (SameName(n, name)) return true;
    return false;
}

}  // namespace

// With the defaults the pauses are 10, 20, 40, 80, 160 and 320 seconds, then 600, since 640 is
// over the limit. The loop stops once the limit is reached, so the 64-bit value cannot overflow
// however large `rounds` is. `rounds` 0 gives the same pause as 1.
DWORD PauseAfterRounds(const RetrySETTINGS& retry, unsigned rounds) {
    unsigned long long pause = retry.firstPause;
    for (unsigned i = 1; i < rounds && pause < retry.maxPause; ++i) pause *= 2;
    return pause < retry.maxPause ? (DWORD)pause : retry.maxPause;
}

// ParsePolicy compares lowercased input with these texts, so they must stay in lower case or they
// can no longer be parsed.
const char* PolicyText(Policy policy) {
    switch (policy) {
    case Policy::kFailover: return "failover";
    case Policy::kCopies: return "copies";
    default: return "round robin";
    }
}

// `*policy` is left as it was when no text matches, so a caller may set its default beforehand.
bool ParsePolicy(const std::string& text, Policy* policy) {
    const Policy all[] = {Policy::kRoundRobin, Policy::kFailover, Policy::kCopies};
    for (Policy p : all)
        if (Lower(text) == PolicyText(p)) {
            *policy = p;
            return true;
        }
    return false;
}

// Finds or creates the member. An empty status name marks an entry the map has just made: it then
// keeps this first spelling for display and gets the next number for the order in Members. The
// reference stays good while other members are added, as a std::map does not move its entries.
Pool::Member& Pool::Known(const std::string& name) {
    Member& m = members_[Lower(name)];
    if (m.status.name.empty()) {
        m.status.name = name;
        m.order = ++known_;
    }
    return m;
}

// Unlike Known, this never creates a member: a name no plan or Know call has brought in gives
// nullptr.
Pool::Member* Pool::Find(const std::string& name) {
    auto it = members_.find(Lower(name));
    return it == members_.end() ? nullptr : &it->second;
}

const Pool::Member* Pool::Find(const std::string& name) const {
    auto it = members_.find(Lower(name));
    return it == members_.end() ? nullptr : &it->second;
}

void Pool::Know(const std::string& member) { Known(member); }

// The pointer into the list holds while other jobs come and go, until this job itself is erased.
Pool::Job* Pool::FindJob(const std::string& file) {
    for (Job& job : jobs_)
        if (job.record.file == file) return &job;
    return nullptr;
}

// A down member whose pause has passed counts as available although its state still says down; the
// state changes only when Start gives it a job. A paused member is not available whatever its
// state.
bool Pool::Available(const Member& m, Ticks now) const {
    if (m.status.paused || m.status.state == MemberState::kPrinting) return false;
    return m.status.state != MemberState::kDown || Reached(m.retryAt, now);
}

// Paused and unknown members are passed over, as they cannot take a job either: with A down and B
// paused the answer is true. A member that is idle, printing or past its pause makes it false.
bool Pool::AllDown(const PortPLAN& plan, Ticks now) const {
    for (const std::string& name : plan.members) {
        const Member* m = Find(name);
        if (!m || m->status.paused) continue;
        if (m->status.state != MemberState::kDown || Reached(m->retryAt, now)) return false;
    }
    return true;
}

// The shortest remaining pause wins: with 30 and 5 seconds left on two down members the result is
// 5000. Paused members are left out, because the end of their pause would not let them take a job.
DWORD Pool::Until(const std::vector<std::string>& members, Ticks now) const {
    DWORD wait = INFINITE;
    for (const std::string& name : members) {
        const Member* m = Find(name);
        if (!m || m->status.paused || m->status.state != MemberState::kDown) continue;
        DWORD left = Left(m->retryAt, now);
        if (left < wait) wait = left;
    }
    return wait;
}

// An entry with id 0 no longer holds the job, and a holder that the plan has dropped does not
// count, so the job is then free to go elsewhere. The result points into `plan.members` and is
// valid only as long as that plan.
const std::string* Pool::HeldBy(const Job& job, const PortPLAN& plan) const {
    if (plan.policy == Policy::kCopies) return nullptr;
    for (const RemoteID& remote : job.record.remotes)
        for (const std::string& name : plan.members)
            if (remote.id != 0 && Lower(name) == Lower(remote.member)) return &name;
    return nullptr;
}

// Changes nothing in the pool; the caller must pass the result to Start. Members missing from
// `members_` are skipped, so NextOf makes the plan's names known first.
std::string Pool::Choose(const Job& job, const PortPLAN& plan, Ticks now, bool* blocked, DWORD* until) const {
    *blocked = false;
    *until = INFINITE;
    const std::vector<std::string>& list = plan.members;
    if (const std::string* held = HeldBy(job, plan)) {
        // The printer has the job: it alone answers for it. Later jobs of the port go on.
        if (!job.active.empty()) return "";
        // While the holder is busy or paused, `*until` stays INFINITE, as no passing of time frees
        // it. `*blocked` stays false in each of these cases.
        const Member* m = Find(*held);
        if (m && Available(*m, now)) return *held;
        *until = Until(std::vector<std::string>(1, *held), now);
        return "";
    }
    switch (plan.policy) {
    case Policy::kCopies:
        // Each member that has not taken its copy, as soon as it is free; the others go on.
        for (const std::string& name : list) {
            // Three reasons to skip a member: it has its copy, its copy is on the way, or it
            // refused the job. Without the check of `active`, a member could be picked for a
            // second copy while the first delivery is still open.
            if (Contains(job.record.copies, name) || Contains(job.active, name) || Contains(job.refusedBy, name)) continue;
            const Member* m = Find(name);
            if (m && Available(*m, now)) return name;
        }
        return "";
    case Policy::kFailover:
        if (!job.active.empty()) return "";
        // Paused, refusing and still down members are stepped over. With A down, B printing and C
        // idle the loop stops at B and the port waits, since B is the first one in working order.
        for (const std::string& name : list) {
            const Member* m = Find(name);
            if (!m || m->status.paused || Contains(job.refusedBy, name)) continue;
            if (m->status.state == MemberState::kDown && !Reached(m->retryAt, now)) continue;
            if (m->status.state == MemberState::kPrinting) break;  // the first healthy one: wait for it
            return name;
        }
        *blocked = true;
        return "";
    default: {
        if (!job.active.empty()) return "";
        // A destination that is no longer in the list leaves the start at 0. With the list A, B, C
        // and destination C the search goes C, A, B.
        size_t start = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (Lower(list[i]) == Lower(job.record.destination)) {
                start = i;
                break;
            }
        // The member expected to finish the job first, from its turn on; a busy one expected
        // first makes the job (and the port's later jobs, which keep their order) wait for it.
        const std::string* best = nullptr;
        bool bestBusy = false;
        double bestFinish = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string& name = list[(start + i) % list.size()];
            const Member* m = Find(name);
            if (!m || m->status.paused || Contains(job.refusedBy, name)) continue;
            if (m->status.state == MemberState::kDown && !Reached(m->retryAt, now)) continue;
            double finish = ExpectedFinish(*m, job.record.size, now);
            if (finish < 0) continue;  // busy and never measured: not waited for
            // The strict comparison leaves a tie with the member seen first, which is what makes
            // equally fast members take jobs by turn. An idle member never measured scores 0, so
            // no other can beat it.
            if (!best || finish < bestFinish) {
                best = &name;
                bestFinish = finish;
                bestBusy = m->status.state == MemberState::kPrinting;
            }
        }
        if (best && !bestBusy) return *best;
        *blocked = true;
        return "";
    }
    }
}

void Pool::Add(const JobRecord& record, Ticks now) {
    for (Job& job : jobs_)
        if (job.record.file == record.file) {
            // A replaced job keeps its place in the queue and the pool's own notes on it, such as
            // who refused it. During a delivery the live record stays, because Finish still has to
            // write its result there.
            if (job.active.empty()) job.record = record;
            return;
        }
    Job job;
    job.record = record;
    job.record.member.clear();
    // A record can come in marked as printing, but this new entry has no delivery under way, so it
    // is queued like the others.
    if (job.record.state == JobState::kPrinting) job.record.state = JobState::kQueued;
    job.due = now;
    jobs_.push_back(job);
}

// Example: 2,000,000 bytes in 1000 ms is a rate of 2000 bytes per ms. A member that began
// 1,000,000 bytes 200 ms ago has 500 - 200 = 300 ms left; a new job of 400,000 bytes adds 200,
// giving 500.
double Pool::ExpectedFinish(const Member& m, unsigned long long size, Ticks now) const {
    bool busy = m.status.state == MemberState::kPrinting;
    // This test also keeps the division below from dividing by zero.
    if (m.spent <= 0) return busy ? -1 : 0;
    double rate = m.bytes / m.spent;  // bytes per ms
    double left = 0;
    if (busy) {
        left = (double)m.printing / rate - (double)(now - m.startedAt);
        // A delivery that takes longer than expected is taken to end now; a negative rest would
        // make the overdue member look faster than an idle one.
        if (left < 0) left = 0;
    }
    return left + (double)size / rate;
}

// The member must be free to take a job. `startedAt` and `printing` feed ExpectedFinish while it
// prints, and Finish uses `startedAt` to measure the rate. The policy is noted on the job because
// the port's plan may change before the delivery ends.
void Pool::Start(Job& job, Member& member, Ticks now, unsigned long long wall, Policy policy) {
    member.startedAt = now;
    member.printing = job.record.size;
    job.copies = policy == Policy::kCopies;
    job.active.push_back(member.status.name);
    job.record.state = JobState::kPrinting;
    job.record.member = member.status.name;
    member.status.state = MemberState::kPrinting;
    member.status.job = job.record.file;
    member.status.since = wall;
    ++active_;
}

// Starts at most one delivery per call. The second pass runs only if the first started nothing,
// and both lower the same `*wait`, so it ends as the smaller of their waits.
bool Pool::Next(Ticks now, unsigned long long wall, const Plans& plans, ASSIGNMENT* out, DWORD* wait) {
    *wait = INFINITE;
    return NextOf(true, now, wall, plans, out, wait) || NextOf(false, now, wall, plans, out, wait);
}

// One pass over the queue: with `held`, only the jobs a printer holds under its own id (their
// member is printing them already: its wait for them goes on first); else all of them.
bool Pool::NextOf(bool held, Ticks now, unsigned long long wall, const Plans& plans, ASSIGNMENT* out, DWORD* wait) {
    std::map<std::string, PortPLAN> cache;  // one reading of each port's plan per pass
    std::set<std::string> blockedPorts;
    for (Job& job : jobs_) {
        // Such jobs can still be in the list while their last deliveries run; no new one may start
        // for them.
        if (job.cancel || job.record.state == JobState::kFailed) continue;
        if (held && job.record.remotes.empty()) continue;
        std::string port = Lower(job.record.names.port);
        if (blockedPorts.count(port)) continue;
        auto found = cache.find(port);
        if (found == cache.end()) {
            found = cache.emplace(port, plans(job.record.names.port)).first;
            // Choose and Until look members up without creating them, so a printer newly added to
            // a port would be passed over without this.
            for (const std::string& name : found->second.members) Known(name);
        }
        const PortPLAN& plan = found->second;
        if (held && !HeldBy(job, plan)) continue;
        if (plan.members.empty()) {
            // The entry of an earlier assignment without a member is still open, so it is not
            // handed out twice.
            if (!job.active.empty()) continue;
            if (job.waiting && !Reached(job.due, now)) {
                DWORD left = Left(job.due, now);
                if (left < *wait) *wait = left;
                // Later jobs of the port sit out the pause too; otherwise each would be handed out
                // and fail at once in its turn.
                blockedPorts.insert(port);
                continue;
            }
            // Nothing to send to: the caller ends the round at once.
            job.waiting = false;
            out->record = job.record;
            out->member.clear();
            // The empty name stands for the missing member, so that Finish finds an entry to
            // remove for this assignment as for a real one.
            job.active.push_back("");
            ++active_;
            return true;
        }
        job.waiting = false;  // the port has destinations again: no pause to sit out
        bool blocked = false;
        DWORD until = INFINITE;
        std::string member = Choose(job, plan, now, &blocked, &until);
        if (until < *wait) *wait = until;
        if (member.empty()) {
            if (blocked) {
                blockedPorts.insert(port);
                // When the port waits for a busy member only, this is INFINITE: the end of that
                // delivery is what lets the job go on.
                DWORD left = Until(plan.members, now);
                if (left < *wait) *wait = left;
            }
            continue;
        }
        // Must come before the record is copied out, so that the copy already shows the job as
        // printing.
        Start(job, Known(member), now, wall, plan.policy);
        out->record = job.record;
        out->member = member;
        return true;
    }
    return false;
}

// Counts first, then compares: with a limit of 20 the twentieth failed round fails the job. The
// job stays in the list; Finish takes it out.
bool Pool::FailRound(Job& job) {
    ++job.record.rounds;
    if (job.record.rounds >= retry_.limit) {
        job.record.state = JobState::kFailed;
        return true;
    }
    return false;
}

// Works in a fixed order: free the delivery's slot and member, apply the outcome, derive the job's
// state from what is still active, then count rounds and drop finished jobs. A delivery the pool
// does not know returns an empty list and changes nothing.
std::vector<JobRecord> Pool::Finish(const ASSIGNMENT& delivery, Outcome outcome, const std::string& reason, Ticks now,
                                    unsigned long long wall, const Plans& plans, const FailureREASON* cause) {
    // Why, as a code, when the code says what `reason` says; else the text as it is.
    const FailureCHAIN leaf = cause && FailureText(*cause) == reason ? Unwrapped(*cause) : FailureCHAIN{PlainReason(reason)};
    // Puts a code for the circumstances in front of the cause, so the chain reads from the outside
    // in: first on which member, then why.
    auto reasoned = [&leaf](const char* code, std::initializer_list<std::string> details) {
        FailureREASON outer;
        outer.code = code;
        outer.details = details;
        FailureCHAIN chain{outer};
        chain.insert(chain.end(), leaf.begin(), leaf.end());
        return chain;
    };
    std::vector<JobRecord> changed;
    auto it = jobs_.begin();
    while (it != jobs_.end() && it->record.file != delivery.record.file) ++it;
    if (it == jobs_.end()) return changed;
    Job& job = *it;
    auto slot = std::find(job.active.begin(), job.active.end(), delivery.member);
    if (slot == job.active.end()) return changed;
    job.active.erase(slot);
    --active_;
    JobRecord& r = job.record;
    // Read again rather than kept from the dispatch, so members added to or removed from the port
    // meanwhile count as they stand now.
    PortPLAN plan = plans(r.names.port);

    Member* m = delivery.member.empty() ? nullptr : Find(delivery.member);
    if (m) {
        // Idle is the starting point; the failed and busy cases below turn it into down.
        m->status.state = MemberState::kIdle;
        m->status.job.clear();
        m->status.since = wall;
        if (outcome != Outcome::kStopped) ++r.attempts;
    }
    // The busy limit applies to busy answers in a row, so any other outcome ends the row.
    if (outcome != Outcome::kBusy) job.busy = false;
    bool leaves = false;
    std::vector<Job*> roundOver;  // jobs whose round failed with this delivery
    switch (outcome) {
    case Outcome::kTaken:
    case Outcome::kTakenUnconfirmed:
        if (m && r.size >= kMeasuredSize) {
            // Its rate: this delivery counts as much as all before it together.
            double spent = now > m->startedAt ? (double)(now - m->startedAt) : 1.0;
            // Example: 1,000,000 bytes in 500 ms so far and a new job of 2,000,000 in 500 ms give
            // 2,500,000 bytes in 750 ms. Halving both sums keeps the old rate but lets it fade as
            // newer deliveries come in.
            m->bytes = m->bytes / 2 + (double)r.size;
            m->spent = m->spent / 2 + spent;
        }
        if (m) {
            m->failures = 0;
            m->status.error.clear();
            m->status.reason.clear();
            ++m->status.jobs;
            m->status.bytes += r.size;
        }
        AddTried(&r, delivery.member + " delivered" + (reason.empty() ? "" : " (" + reason + ")"));
        if (!reason.empty()) SetJobError(&r, leaf);  // a note on a delivery that counts
        else ClearJobError(&r);
        // Stays set for the job: a single unconfirmed copy makes the whole job end as unconfirmed,
        // even if the other copies were confirmed.
        if (outcome == Outcome::kTakenUnconfirmed) job.unconfirmed = true;
        if (plan.policy == Policy::kCopies) {
            // StreamEnded may have entered this copy already, hence the check for a duplicate.
            if (!Contains(r.copies, delivery.member)) r.copies.push_back(delivery.member);
            // A member that refused is settled as much as one that took its copy. The job ends
            // only when each member of the plan is settled and no delivery is open.
            bool all = true;
            for (const std::string& name : plan.members)
                all = all && (Contains(r.copies, name) || Contains(job.refusedBy, name));
            if (all && job.active.empty() && !job.refusedBy.empty()) {
                r.state = JobState::kFailed;  // a member refused its copy: not every copy was made
                FailureREASON refused;
                refused.code = "copy-refused";
                refused.details = {job.refusedBy.front()};
                SetJobError(&r, {refused});
            } else if (all && job.active.empty()) {
                r.state = job.unconfirmed ? JobState::kUnconfirmed : JobState::kDelivered;
                r.deliveredTo.clear();
                for (const std::string& c : r.copies) r.deliveredTo += (r.deliveredTo.empty() ? "" : ",") + c;
                leaves = true;
            }
        } else {
            r.state = job.unconfirmed ? JobState::kUnconfirmed : JobState::kDelivered;
            r.deliveredTo = delivery.member;
            leaves = true;
        }
        break;
    case Outcome::kFailed:
        if (m) {
            ++m->failures;
            m->status.state = MemberState::kDown;
            m->status.error = reason;
            m->status.reason = leaf;
            // `failures` was raised just above, so the first failure gives the shortest pause and
            // each further one in a row doubles it up to the maximum.
            m->retryAt = now + PauseAfterRounds(retry_, m->failures);
            AddTried(&r, delivery.member + " failed: " + reason);
            SetJobError(&r, reasoned("on-member", {delivery.member}));
        } else {
            SetJobError(&r, leaf);
        }
        // A failed attempt is not always a round. If another member of the port is still up, no
        // round is counted and the job goes back in the queue for that member.
        if (!m) {
            job.waiting = true;
            // FailRound raises the count only at the end of this method, so the round now failing
            // is added here by hand.
            job.due = now + PauseAfterRounds(retry_, r.rounds + 1);
            roundOver.push_back(&job);
        } else if (job.copies) {
            // Each member retries its own copy: each failure is a round of that copy.
            roundOver.push_back(&job);
        } else if (AllDown(plan, now)) {
            // Every member of the port is down: a round is over for each of its waiting jobs.
            for (Job& other : jobs_)
                if (Lower(other.record.names.port) == Lower(r.names.port) && other.active.empty() && !other.cancel &&
                    other.record.state != JobState::kFailed)
                    roundOver.push_back(&other);
        }
        break;
    case Outcome::kBusy:
        if (m) {
            m->status.state = MemberState::kDown;
            FailureREASON busy;
            busy.code = "member-busy";
            m->status.reason = {busy};
            m->status.reason.insert(m->status.reason.end(), leaf.begin(), leaf.end());
            m->status.error = FailureText(m->status.reason);
            // The pause does not grow and `failures` stays as it is, because a busy printer is not
            // a broken one.
            m->retryAt = now + retry_.firstPause;
            AddTried(&r, delivery.member + " busy: " + reason);
        }
        // The first busy answer only starts the clock. The job fails on a later busy answer that
        // comes at least `busyLimit` after it, not at the moment the limit passes.
        if (!job.busy) {
            job.busy = true;
            job.busySince = now;
        } else if (now - job.busySince >= retry_.busyLimit) {
            r.state = JobState::kFailed;
            // From two minutes up the limit is given in whole minutes: 86400000 ms becomes 1440
            // minutes, while 90000 ms becomes 90 seconds.
            bool minutes = retry_.busyLimit >= 120000;
            SetJobError(&r, reasoned(minutes ? "busy-minutes" : "busy-seconds",
                                     {delivery.member, std::to_string(retry_.busyLimit / (minutes ? 60000 : 1000))}));
        }
        break;
    case Outcome::kRefused: {
        // The job's fault, not the member's: the member stays up for the next job.
        if (m) {
            m->failures = 0;
            m->status.error.clear();
            m->status.reason.clear();
            AddTried(&r, delivery.member + " refused the job: " + reason);
            job.refusedBy.push_back(delivery.member);
        }
        SetJobError(&r, reasoned("refused-by", {delivery.member}));
        // Under copies a member that has its copy is not left either. If A took its copy and B
        // refuses, the job fails here; if A is still printing, it counts as left, and the job
        // fails when A's delivery is taken.
        bool anyLeft = false;
        for (const std::string& name : plan.members)
            anyLeft = anyLeft || !(Contains(job.refusedBy, name) || (plan.policy == Policy::kCopies && Contains(r.copies, name)));
        if (!anyLeft) r.state = JobState::kFailed;  // no member takes it: retrying would not help
        break;
    }
    case Outcome::kCancelled:
        if (m) AddTried(&r, delivery.member + " cancelled" + (reason.empty() ? "" : " (" + reason + ")"));
        job.cancel = true;
        break;
    case Outcome::kStopped:
        break;
    }
    // A cancelled job waits for its last open delivery. One that was fully delivered in spite of
    // the cancel has `leaves` set already and keeps its delivered state.
    if (!leaves && job.cancel && job.active.empty()) {
        r.state = JobState::kCancelled;
        leaves = true;
    }
    // Covers the jobs that go on: after a stop or a failed attempt the job is queued again, and
    // with other copies still on their way it stays printing, under the first of them.
    if (!leaves && r.state != JobState::kFailed) {
        r.state = job.active.empty() ? JobState::kQueued : JobState::kPrinting;
        r.member = job.active.empty() ? std::string() : job.active.front();
    } else {
        r.member.clear();
    }
    changed.push_back(r);
    for (Job* other : roundOver) {
        // A job that waited says why: the failure that ended the round of its port. Its record
        // says so from its first round on; later rounds reach it with its next change of state
        // (here, when it fails), so that an outage does not rewrite every waiting record at
        // every retry.
        bool first = other->record.rounds == 0;
        if (other != &job) SetJobError(&other->record, r.reason);
        // Runs after the job's own record was copied to `changed`, so that first entry is
        // refreshed below with the new round count.
        if (FailRound(*other)) other->record.member.clear();
        if (other == &job) changed[0] = other->record;
        else if (first || other->record.state == JobState::kFailed) changed.push_back(other->record);
    }
    // Has to come last: `job`, `r` and the pointers in `roundOver` refer to list entries that
    // these two lines may destroy.
    if (leaves) jobs_.erase(it);
    // A failed job with copies still being sent stays until the last of them ends, so that their
    // Finish calls still find it.
    jobs_.remove_if([](const Job& j) { return j.record.state == JobState::kFailed && j.active.empty(); });
    return changed;
}

// Changes the live record, not the copy handed out at dispatch, so later saves carry the printer's
// id as well.
JobRecord Pool::SetRemote(const std::string& file, const std::string& member, unsigned id, const std::string& state) {
    Job* job = FindJob(file);
    if (!job) return JobRecord();
    SetRemoteAt(&job->record, member, id, state);
    return job->record;
}

JobRecord Pool::StreamEnded(const std::string& file, const std::string& member) {
    Job* job = FindJob(file);
    if (!job || !Contains(job->active, member)) return JobRecord();
    // Only a copy is marked as delivered. The live record stays as it is until Finish, which
    // counts the attempt and sets the final state itself; changing it here would count the attempt
    // twice.
    if (!job->copies) {
        JobRecord saved = job->record;
        saved.state = JobState::kDelivered;
        saved.deliveredTo = member;
        // Kept until the delivery ends: the member still has the job, and a start that finds
        // the member set knows the delivery was never counted to it.
        saved.member = member;
        ++saved.attempts;
        AddTried(&saved, member + " delivered (all bytes sent; the printer's close not seen yet)");
        return saved;
    }
    // Here the live record does change: with the copy entered, Choose passes this member over from
    // now on.
    if (!Contains(job->record.copies, member)) job->record.copies.push_back(member);
    return job->record;
}

bool Pool::Record(const std::string& file, JobRecord* record) const {
    for (const Job& job : jobs_)
        if (job.record.file == file) {
            *record = job.record;
            return true;
        }
    return false;
}

bool Pool::SetPaused(const std::string& member, bool paused, unsigned long long wall) {
    Member* m = Find(member);
    if (!m) return false;
    // `since` moves only when the flag really changes, and not during a delivery, where it shows
    // when the printing began. Pausing does not stop that delivery; it only keeps the next one
    // away.
    if (m->status.paused != paused) m->status.since = m->status.state == MemberState::kPrinting ? m->status.since : wall;
    m->status.paused = paused;
    return true;
}

Pool::CancelResult Pool::Cancel(const std::string& file, JobRecord* record) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->record.file != file) continue;
        // Removing the job now would leave Finish without an entry to close. `*record` is not
        // filled in this case.
        if (!it->active.empty()) {
            it->cancel = true;
            return CancelResult::kStopping;
        }
        it->record.state = JobState::kCancelled;
        *record = it->record;
        jobs_.erase(it);
        return CancelResult::kCancelled;
    }
    return CancelResult::kNotQueued;
}

bool Pool::Retry(const std::string& file, Ticks now, const Plans& plans, JobRecord* record) {
    for (Job& job : jobs_) {
        if (job.record.file != file || job.cancel) continue;
        job.record.rounds = 0;
        ClearJobError(&job.record);
        job.busy = false;
        job.due = now;
        for (const std::string& name : plans(job.record.names.port).members) {
            Member* m = Find(name);
            // Only the pause is cut short: `failures` stays, so a member with three failures in a
            // row that fails again is down for 80 seconds by the defaults, not 10. Members that
            // refused the job are still passed over.
            if (m && m->status.state == MemberState::kDown) m->retryAt = now;
        }
        *record = job.record;
        return true;
    }
    return false;
}

bool Pool::Queued(const std::string& file) const {
    for (const Job& job : jobs_)
        if (job.record.file == file) return true;
    return false;
}

// The map is sorted by name, so the members are put back in order by the number Known gave them.
std::vector<MemberSTATUS> Pool::Members() const {
    std::vector<const Member*> order;
    for (const auto& entry : members_) order.push_back(&entry.second);
    std::sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->order < b->order; });
    std::vector<MemberSTATUS> out;
    for (const Member* m : order) {
        out.push_back(m->status);
        // Turns bytes per ms into bytes per second: 2,500,000 bytes in 750 ms gives 3,333,333. An
        // unmeasured member shows 0, which Restore takes as no rate.
        out.back().rate = m->spent > 0 ? (unsigned long long)(m->bytes * 1000.0 / m->spent) : 0;
    }
    return out;
}

// Known numbers new members as they come, so the saved order is kept. The saved state and error
// are not taken over, so an earlier failure does not hold a member back.
void Pool::Restore(const std::vector<MemberSTATUS>& saved) {
    for (const MemberSTATUS& s : saved) {
        Member& m = Known(s.name);
        m.status.paused = s.paused;
        m.status.jobs = s.jobs;
        m.status.bytes = s.bytes;
        m.status.since = s.since;
        if (s.rate) {
            // Counts as one second of printing: the next delivery weighs as much.
            m.bytes = (double)s.rate;
            m.spent = 1000;
        }
    }
}

}  // namespace jobmanager
