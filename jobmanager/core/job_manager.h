// The job manager's window and channels: it answers the port monitor's commands, checks and
// acknowledges its packets, counts each job's bytes, and hands the jobs on through callbacks.
// Tests script its answers and read a trace of everything it received; runhaven.exe wraps it.
#pragma once

#include "jobmanager/core/faults.h"
#include "core/job_protocol.h"
#include "core/manager_control.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jobmanager {

struct HeaderNames {
    std::string port;
    std::string printer;
    std::string document;
};
// Reads the names of a job header. false unless it is 1280 bytes and starts with the magic.
// Each name ends at its NUL or at the end of its field.
bool ParseHeader(const BYTE* data, DWORD size, HeaderNames* names);

// One message as the job manager received it, with its answer.
struct TraceEntry {
    UINT message = 0;         // WM_PORTCOMMAND or WM_COPYDATA
    WPARAM wParam = 0;
    LPARAM lParam = 0;        // commands only; packets carry a pointer here
    WORD command = 0;         // commands: bits 0 to 15 of wParam
    BYTE channel = 0;         // commands: bits 16 to 23 of wParam; packets: from dwData
    ULONG_PTR dwData = 0;     // packets
    DWORD cbData = 0;         // packets
    const void* lpData = 0;   // packets: the sender's address, as received
    BYTE kind = 0;            // packets: low byte of dwData
    bool checkWordValid = false;
    std::vector<BYTE> bytes;  // packets, when Behaviour::keepBytes
    DWORD answer = 0;
};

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

// What becomes of the jobs. Every callback may be left empty.
struct JobEvents {
    // The header was received; false refuses the header packet.
    std::function<bool(BYTE channel, const HeaderNames& names)> started;
    // A data packet arrived; false refuses it (its bytes are not counted).
    std::function<bool(BYTE channel, const BYTE* data, DWORD size)> data;
    // EndJob of a job whose header was received.
    std::function<void(BYTE channel, const HeaderNames& names, unsigned long long size)> ended;
    // A started job was aborted, or its channel closed before EndJob.
    std::function<void(BYTE channel)> dropped;
    // A control message (WM_COPYDATA tagged MANAGER_CONTROL_TAG, core/manager_control.h)
    // whose command is well formed; returns the answer. Malformed ones are answered
    // CONTROL_ANSWER(CONTROL_BAD_COMMAND) without a call; with no callback every one is.
    std::function<DWORD(const ControlCOMMAND& command)> control;
    // The window was destroyed (WM_CLOSE, or Vanish).
    std::function<void()> destroyed;
    // A fault of Behaviour::faults falls on a job. For a restart the message is then handled
    // as usual and the window destroyed before its answer goes back.
    std::function<void(const FaultEvent& event)> faulted;
};

// A job that reached EndJob.
struct FinishedJob {
    BYTE channel = 0;
    HeaderNames names;
    unsigned long long size = 0;
    std::vector<BYTE> data;  // when Behaviour::keepBytes
};

class JobManager {
public:
    JobManager() = default;
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Registers the window class (once per process) and creates the top-level window, shown
    // only when `visible`. false when the window cannot be created.
    bool Create(HINSTANCE instance, bool visible = false);
    // Destroys the window: every later send to it reaches nobody.
    void Vanish();
    HWND Window() const { return window_; }

    Behaviour behaviour;
    JobEvents events;

    const std::vector<TraceEntry>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }
    const std::vector<FinishedJob>& Jobs() const { return jobs_; }
    unsigned long long JobsEnded() const { return jobsEnded_; }
    size_t OpenChannels() const { return channels_.size(); }
    // Channels taken back from abandoned jobs because all 255 were open.
    unsigned long ChannelsReclaimed() const { return reclaimed_; }

private:
    struct Channel {
        bool begun = false;
        bool started = false;  // header received
        bool finished = false; // ended or aborted
        HeaderNames names;
        DWORD received = 0;    // data bytes, as the monitor counts them (32 bits)
        unsigned long long size = 0;
        std::vector<BYTE> data;
        FaultPlan plan;
        Fault injected = Fault::kNone;  // at most one fault per job
        unsigned messages = 0, packets = 0, queries = 0;
        DWORD lastUsed = 0;    // GetTickCount of the channel's last message
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    DWORD OnCommand(TraceEntry& entry);
    DWORD OnPacket(TraceEntry& entry, const COPYDATASTRUCT* packet);
    BYTE NewChannel();
    void Drop(Channel& channel, BYTE number);
    void Record(TraceEntry& entry);
    // Applies the channel's fault plan to one of its messages, a packet or the command
    // `command`. true when the fault takes the place of handling the message, with `*answer`
    // as its answer; a restart only marks the window to go once the message is handled.
    bool Inject(Channel& channel, BYTE number, bool packet, WORD command, const char* message, DWORD* answer);

    HWND window_ = NULL;
    std::map<BYTE, Channel> channels_;
    BYTE lastChannel_ = 0;
    unsigned packets_ = 0;
    bool restartPending_ = false;
    std::vector<TraceEntry> trace_;
    std::vector<FinishedJob> jobs_;
    unsigned long long jobsEnded_ = 0;
    unsigned long reclaimed_ = 0;
};

}  // namespace jobmanager
