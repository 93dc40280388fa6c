// The job manager's window and channels: it answers the port monitor's commands, checks and
// acknowledges its packets, counts each job's bytes, and hands the jobs on through callbacks.
// runhaven.exe wraps it. A test double (tests/manager_double) derives from it to script its
// answers, keep a trace and inject faults, through the protected hooks below.
#pragma once

#include "core/job_protocol.h"
#include "core/manager_control.h"

#include <stdint.h>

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
    std::vector<BYTE> bytes;  // packets: filled by a test double that keeps them
    DWORD answer = 0;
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
    // The SHA-256 digest of the data a started job's channel took so far, where the taker
    // already computes one (so that a check of the job's digest need not compute it again);
    // false when it has none for the channel.
    std::function<bool(BYTE channel, uint8_t digest[32])> digest;
    // The window was destroyed (WM_CLOSE, or Vanish).
    std::function<void()> destroyed;
};

class JobManager {
public:
    JobManager() = default;
    virtual ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Registers the window class (once per process) and creates the top-level window, shown
    // only when `visible`. false when the window cannot be created.
    bool Create(HINSTANCE instance, bool visible = false);
    // Destroys the window: every later send to it reaches nobody.
    void Vanish();
    HWND Window() const { return window_; }

    JobEvents events;

    unsigned long long JobsEnded() const { return jobsEnded_; }
    size_t OpenChannels() const { return channels_.size(); }
    // Channels taken back from abandoned jobs because all 255 were open.
    unsigned long ChannelsReclaimed() const { return reclaimed_; }

    static const char* CommandName(WORD command);

    // The messages of the window channel, handled as the window handles them, for a channel
    // that is no window (the service's pipe). Not thread-safe: one caller at a time, and none
    // while the window handles a message.
    DWORD HandleCommand(WPARAM wParam, LPARAM lParam = 0);
    DWORD HandlePacket(const COPYDATASTRUCT* packet);
    // A control command (manager_control.h) as it came; CONTROL_ANSWER(CONTROL_BAD_COMMAND)
    // when it is malformed or nobody takes control commands.
    DWORD HandleControl(const void* data, DWORD size);

protected:
    // Hooks for a test double; the product's defaults do nothing.
    // An answer to `command` (OpenChannel: the raw answer, whose low 8 bits become the
    // channel; BeginJob, QueryWait, QueryReceived) in place of the normal one: true when given.
    virtual bool ScriptedAnswer(WORD /*command*/, DWORD* /*answer*/) { return false; }
    // Before a message of an open channel is handled (a packet, or any command but
    // OpenChannel): true when `*answer` is its answer instead and the message is not taken.
    virtual bool Intercept(BYTE /*channel*/, bool /*packet*/, WORD /*command*/, const char* /*what*/, DWORD* /*answer*/) {
        return false;
    }
    // A channel was opened, anew.
    virtual void Opened(BYTE /*channel*/) {}
    // A job reached EndJob.
    virtual void Ended(BYTE /*channel*/, const HeaderNames& /*names*/, unsigned long long /*size*/) {}
    // Every message of the monitor once handled; `entry.answer` may be changed, and is what
    // goes back.
    virtual void Handled(TraceEntry& /*entry*/) {}

    struct ChannelVIEW {
        bool started = false;  // the header was received
        DWORD received = 0;    // data bytes, as the monitor counts them
        HeaderNames names;
    };
    // What a double may read of an open channel; false when it is not open.
    bool ChannelState(BYTE channel, ChannelVIEW* view) const;
    // The window goes once the answer of the message being handled went back.
    void VanishAfterAnswer() { vanishPending_ = true; }

private:
    struct Channel {
        bool begun = false;
        bool started = false;  // header received
        bool finished = false; // ended or aborted
        HeaderNames names;
        DWORD received = 0;    // data bytes, as the monitor counts them (32 bits)
        unsigned long long size = 0;
        DWORD lastUsed = 0;    // GetTickCount of the channel's last message
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    DWORD OnCommand(TraceEntry& entry);
    DWORD OnPacket(TraceEntry& entry, const COPYDATASTRUCT* packet);
    DWORD Finish(TraceEntry& entry);
    BYTE NewChannel();
    void Drop(Channel& channel, BYTE number);

    HWND window_ = NULL;
    std::map<BYTE, Channel> channels_;
    BYTE lastChannel_ = 0;
    bool vanishPending_ = false;
    unsigned long long jobsEnded_ = 0;
    unsigned long reclaimed_ = 0;
};

}  // namespace jobmanager
