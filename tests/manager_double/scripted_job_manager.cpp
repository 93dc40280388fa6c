/*
 * Stands in for the job manager by overriding its hooks, to script answers, inject faults and
 * record what arrives. Each channel has a Plan that ties the hooks together: Opened resets it and
 * draws the fault, Intercept counts messages against it, Handled gathers the data bytes in it, and
 * Ended moves those bytes into a FinishedJob. Opened must therefore come first for each job, or
 * the counters and bytes of the channel's previous job would carry over.
 */
#include "tests/manager_double/scripted_job_manager.h"

#include "jobmanager/core/job_record.h"

#include <stdio.h>

namespace jobmanager {

namespace {

// Takes one answer off the queue, or leaves *answer alone when there is none. The cast keeps the
// bits of a signed entry, so -1 goes out as 0xFFFFFFFF.
template <typename T>
bool Next(std::deque<T>& queue, DWORD* answer) {
    if (queue.empty()) return false;
    *answer = (DWORD)queue.front();
    queue.pop_front();
    return true;
}

}  // namespace

ScriptedJobManager::~ScriptedJobManager() {
    events = JobEvents();  // nothing is reported from a manager that is going away
    faulted = nullptr;
    Vanish();
}

bool ScriptedJobManager::ScriptedAnswer(WORD command, DWORD* answer) {
    switch (command) {
    case CMD_OPEN_CHANNEL: return Next(behaviour.openChannelAnswers, answer);
    case CMD_BEGIN_JOB: return Next(behaviour.beginJobAnswers, answer);
    case CMD_QUERY_WAIT: return Next(behaviour.queryWaitAnswers, answer);
    case CMD_QUERY_RECEIVED: return Next(behaviour.queryReceivedAnswers, answer);
    default: return false;
    }
}

void ScriptedJobManager::Opened(BYTE number) {
    Plan& p = plans_[number];
    p = Plan();
    if (behaviour.faults) {
        p.plan = behaviour.faults->PlanJob();
        DWORD ignored = 0;
        // Counts OpenChannel as message 1, so a restart planned for 1 falls here. The answer can
        // be dropped because no fault that replaces an answer matches this command.
        Intercept(number, false, CMD_OPEN_CHANNEL, CommandName(CMD_OPEN_CHANNEL), &ignored);
    }
}

// Returns true only when *answer holds a wrong answer to send instead of the normal one. A restart
// returns false, so the message is still handled. Counting comes before comparing, so the first
// occasion is 1 and a plan with `at` 0 matches no count.
bool ScriptedJobManager::Intercept(BYTE number, bool packet, WORD command, const char* message, DWORD* answer) {
    FaultInjector* faults = behaviour.faults;
    if (!faults) return false;
    Plan& channel = plans_[number];
    ++channel.messages;
    if (packet) ++channel.packets;
    if (!packet && command == CMD_QUERY_RECEIVED) ++channel.queries;
    if (channel.injected != Fault::kNone) return false;
    ChannelVIEW view;
    // Read before the message is handled, so view.received leaves out the bytes of the current
    // packet.
    ChannelState(number, &view);

    const FaultPlan& plan = channel.plan;
    bool replaces = false;
    bool falls = false;
    switch (plan.fault) {
    case Fault::kRefuseJob:
        falls = replaces = !packet && command == CMD_BEGIN_JOB;
        if (falls) *answer = 0xFFFFFFFFUL;
        break;
    case Fault::kWrongAck:
        falls = replaces = packet && channel.packets == plan.at;
        if (falls) *answer = faults->WrongAck(number);
        break;
    case Fault::kWrongCount:
        falls = replaces = !packet && command == CMD_QUERY_RECEIVED && channel.queries == plan.at;
        if (falls) *answer = faults->WrongCount(view.received);
        break;
    case Fault::kRestart:
        // A restart planned for message 700 of a job with 40 messages falls on CloseChannel
        // through the second condition.
        falls = channel.messages == plan.at || (!packet && command == CMD_CLOSE_CHANNEL);
        break;
    default:
        break;
    }
    if (!falls) return false;

    // Marks the job as done with faults; without it a restart that has already fallen would fall
    // again on CloseChannel.
    channel.injected = plan.fault;
    if (plan.fault == Fault::kRestart) VanishAfterAnswer();
    if (faulted) {
        FaultEvent event;
        event.channel = number;
        event.fault = plan.fault;
        event.message = message;
        event.received = view.received;
        event.answer = replaces ? *answer : 0;
        event.abrupt = plan.fault == Fault::kRestart && plan.abrupt;
        event.started = view.started;
        event.names = view.names;
        faulted(event);
    }
    return replaces;
}

void ScriptedJobManager::Ended(BYTE channel, const HeaderNames& names, unsigned long long size) {
    FinishedJob job;
    job.channel = channel;
    job.names = names;
    job.size = size;
    // Hands the bytes over without copying and leaves the channel's buffer empty. With keepBytes
    // off, data stays empty while size still gives the job's length.
    job.data.swap(plans_[channel].data);
    jobs_.push_back(std::move(job));
}

void ScriptedJobManager::Handled(TraceEntry& entry) {
    if (entry.message == WM_COPYDATA) {
        // Counts the packets of all channels together over the whole run, unlike Plan::packets,
        // which starts again with each job.
        ++packets_;
        const BYTE* bytes = (const BYTE*)entry.lpData;
        if (behaviour.keepBytes && bytes && entry.cbData) {
            entry.bytes.assign(bytes, bytes + entry.cbData);
            // A data packet that was taken: its bytes belong to the job.
            if (entry.kind == PACKET_DATA && entry.checkWordValid && entry.answer == PacketAcknowledgement(entry.channel))
                plans_[entry.channel].data.insert(plans_[entry.channel].data.end(), bytes, bytes + entry.cbData);
        }
        // Applied after the bytes were stored, so a scripted answer changes what the sender sees
        // but not what Jobs() holds. An entry {3, 0} answers the third packet of the run with 0,
        // yet its data is kept if it was taken.
        auto scripted = behaviour.packetAnswers.find(packets_);
        if (scripted != behaviour.packetAnswers.end()) entry.answer = scripted->second;
    }
    // A copy, so the callback may replace behaviour.afterMessage while it runs.
    std::function<void(const TraceEntry&)> after = behaviour.afterMessage;
    if (behaviour.keepTrace) {
        trace_.push_back(entry);
        // The callback gets the stored entry, a reference that ends when the trace is cleared or
        // grows.
        if (after) after(trace_.back());
    } else if (after) {
        after(entry);
    }
}

std::string FormatFaultLine(const FaultEvent& event, const std::string& file) {
    char numbers[96];
    // The longest text, with channel 255 and two full 32-bit values, is 50 characters, so the
    // buffer cannot cut it short.
    snprintf(numbers, sizeof numbers, " channel=%u received=%lu answer=0x%08lX", (unsigned)event.channel,
             (unsigned long)event.received, (unsigned long)event.answer);
    std::string out = std::string("fault=") + FaultName(event.fault) + " message=" + EscapeText(event.message) + numbers;
    if (event.fault == Fault::kRestart) out += event.abrupt ? " exit=abrupt" : " exit=clean";
    out += " job=" + (file.empty() ? std::string("-") : EscapeText(file));
    out += " document=\"" + (event.started ? EscapeText(event.names.document) : std::string()) + "\"\r\n";
    return out;
}

}  // namespace jobmanager
