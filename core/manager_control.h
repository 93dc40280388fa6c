// The control message of the job manager: an administrator's tool (volaxctl) steers the
// running job manager by sending its window WM_COPYDATA with this tag in dwData and a short
// text command as the data. The job manager takes only a command that is exactly one of these
// forms, in printable characters, at most MANAGER_CONTROL_MAX bytes (a NUL may end it):
//   "pause NAME" / "resume NAME"   a destination out of the pool, and back
//   "retry N" / "cancel N"         job number N (decimal)
//   "stop"                         the job manager ends
// Its answer (the SendMessage result) is CONTROL_ANSWER(code); 0 means nobody answered.
#pragma once

#include <string>

#define MANAGER_CONTROL_TAG 0x31434852UL  // "RHC1"; never a valid packet check word
#define MANAGER_CONTROL_MAX 300

#define CONTROL_ANSWER(code) (0x52484300UL | (code))
#define CONTROL_DONE 0
#define CONTROL_BAD_COMMAND 1
#define CONTROL_NO_JOB 2
#define CONTROL_NO_DESTINATION 3
#define CONTROL_NOT_NOW 4  // the job's state does not allow it (delivered, cancelled, ...)
#define CONTROL_REFUSED 5  // the sender may read the job manager's state but not steer it

enum class ControlVerb { kPause, kResume, kRetry, kCancel, kStop };

struct ControlCOMMAND {
    ControlVerb verb = ControlVerb::kStop;
    std::string name;         // pause, resume
    unsigned long number = 0; // retry, cancel
};

// Checks and reads a command as it came in a message. false for anything but the forms above.
inline bool ParseControlCommand(const void* data, unsigned long size, ControlCOMMAND* command) {
    if (!data || size == 0 || size > MANAGER_CONTROL_MAX) return false;
    const unsigned char* bytes = (const unsigned char*)data;
    if (bytes[size - 1] == 0) --size;
    std::string text;
    for (unsigned long i = 0; i < size; ++i) {
        if (bytes[i] < 0x20 || bytes[i] == 0x7F) return false;
        text += (char)bytes[i];
    }
    size_t space = text.find(' ');
    std::string verb = text.substr(0, space), argument = space == std::string::npos ? "" : text.substr(space + 1);
    if (verb == "stop") {
        command->verb = ControlVerb::kStop;
        return space == std::string::npos;
    }
    if (argument.empty() || argument[0] == ' ' || argument.back() == ' ') return false;
    if (verb == "pause" || verb == "resume") {
        command->verb = verb == "pause" ? ControlVerb::kPause : ControlVerb::kResume;
        command->name = argument;
        return true;
    }
    if (verb == "retry" || verb == "cancel") {
        if (argument.size() > 9) return false;
        unsigned long n = 0;
        for (char c : argument) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (unsigned long)(c - '0');
        }
        command->verb = verb == "retry" ? ControlVerb::kRetry : ControlVerb::kCancel;
        command->number = n;
        return n > 0;
    }
    return false;
}
