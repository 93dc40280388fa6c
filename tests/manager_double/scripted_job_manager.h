// The tests' job manager: the product's JobManager with scripted answers, a trace of every
// message it received (with the packets' bytes), the jobs it received whole, and faults
// injected from a plan (faults.h). Host and Wine tests talk to the monitor through it, and
// runhaven's fault build uses it for the soak.
#pragma once

#include "jobmanager/core/job_manager.h"
#include "tests/manager_double/faults.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jobmanager {

// Scripted behaviour. Each queue gives the next answers of its command; an empty queue gives
// the normal answer.
struct Behaviour {
    std::deque<DWORD> openChannelAnswers;    // raw answers; the low 8 bits become the channel
    std::deque<DWORD> beginJobAnswers;       // 0xFFFFFFFF refuses the job
    std::deque<LONG> queryWaitAnswers;       // normal: 0
    std::deque<DWORD> queryReceivedAnswers;  // normal: the job's data bytes received
    std::map<unsigned, DWORD> packetAnswers; // by packet number, counted from 1 over the run
    // Called after each message is handled and traced, before its answer goes back.
    std::function<void(const TraceEntry&)> afterMessage;
    bool keepTrace = true;
    bool keepBytes = true;  // packet bytes in the trace and in Jobs()
    // Random faults, one plan per job (null: none). Not owned.
    FaultInjector* faults = nullptr;
};

// A fault injected into a job, reported before the message it falls on is handled.
struct FaultEvent {
    BYTE channel = 0;
    Fault fault = Fault::kNone;
    const char* message = "";  // the command's name, "header" or "data"
    DWORD received = 0;        // the job's data bytes received before this message
    DWORD answer = 0;          // the wrong answer given; 0 for a restart
    bool abrupt = false;       // a restart that ends the process without cleaning up
    bool started = false;      // the header was received: `names` holds its names
    HeaderNames names;
};

// One line of the fault log: the fault, the message it fell on, the channel, the bytes
// received before it, the wrong answer, how a restart ends, the job's file ("-" before its
// header) and document.
std::string FormatFaultLine(const FaultEvent& event, const std::string& file);

// A job that reached EndJob.
struct FinishedJob {
    BYTE channel = 0;
    HeaderNames names;
    unsigned long long size = 0;
    std::vector<BYTE> data;  // when Behaviour::keepBytes
};

class ScriptedJobManager : public JobManager {
public:
    ~ScriptedJobManager() override;

    Behaviour behaviour;
    // A fault of Behaviour::faults falls on a job. For a restart the message is then handled
    // as usual and the window destroyed before its answer goes back.
    std::function<void(const FaultEvent& event)> faulted;

    const std::vector<TraceEntry>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }
    const std::vector<FinishedJob>& Jobs() const { return jobs_; }

protected:
    bool ScriptedAnswer(WORD command, DWORD* answer) override;
    bool Intercept(BYTE channel, bool packet, WORD command, const char* what, DWORD* answer) override;
    void Opened(BYTE channel) override;
    void Ended(BYTE channel, const HeaderNames& names, unsigned long long size) override;
    void Handled(TraceEntry& entry) override;

private:
    struct Plan {
        FaultPlan plan;
        Fault injected = Fault::kNone;  // at most one fault per job
        unsigned messages = 0, packets = 0, queries = 0;
        std::vector<BYTE> data;
    };

    std::map<BYTE, Plan> plans_;
    unsigned packets_ = 0;
    std::vector<TraceEntry> trace_;
    std::vector<FinishedJob> jobs_;
};

}  // namespace jobmanager
