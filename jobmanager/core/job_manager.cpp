#include "jobmanager/core/job_manager.h"

#include <string.h>

namespace jobmanager {

const char* JobManager::CommandName(WORD command) {
    switch (command) {
    case CMD_BEGIN_JOB: return "BeginJob";
    case CMD_QUERY_RECEIVED: return "QueryReceived";
    case CMD_ABORT_JOB: return "AbortJob";
    case CMD_END_JOB: return "EndJob";
    case CMD_QUERY_WAIT: return "QueryWait";
    case CMD_OPEN_CHANNEL: return "OpenChannel";
    case CMD_CLOSE_CHANNEL: return "CloseChannel";
    default: return "unknown";
    }
}

namespace {

std::string FieldText(const BYTE* field, DWORD size) {
    DWORD n = 0;
    while (n < size && field[n]) ++n;
    return std::string((const char*)field, n);
}

}  // namespace

bool ParseHeader(const BYTE* data, DWORD size, HeaderNames* names) {
    if (!data || size != sizeof(JobHeaderDATA)) return false;
    DWORD magic = (DWORD)data[0] | ((DWORD)data[1] << 8) | ((DWORD)data[2] << 16) | ((DWORD)data[3] << 24);
    if (magic != JOB_HEADER_MAGIC) return false;
    names->document = FieldText(data + offsetof(JobHeaderDATA, documentName), sizeof(JobHeaderDATA::documentName));
    names->printer = FieldText(data + offsetof(JobHeaderDATA, printerName), sizeof(JobHeaderDATA::printerName));
    names->port = FieldText(data + offsetof(JobHeaderDATA, portName), sizeof(JobHeaderDATA::portName));
    return true;
}

JobManager::~JobManager() {
    events = JobEvents();  // nothing is reported from a manager that is going away
    Vanish();
}

bool JobManager::Create(HINSTANCE instance, bool visible) {
    if (window_) return true;
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = MANAGER_WINDOW_CLASS;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    window_ = CreateWindowExA(0, MANAGER_WINDOW_CLASS, MANAGER_WINDOW_CLASS, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              360, 120, NULL, NULL, instance, this);
    if (!window_) return false;
    if (visible) ShowWindow(window_, SW_SHOWNORMAL);
    return true;
}

void JobManager::Vanish() {
    if (window_) DestroyWindow(window_);
    window_ = NULL;
}

LRESULT CALLBACK JobManager::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lParam;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)cs->lpCreateParams);
    }
    JobManager* self = (JobManager*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (!self) return DefWindowProcA(window, message, wParam, lParam);

    if (message == WM_COPYDATA && lParam && ((const COPYDATASTRUCT*)lParam)->dwData == MANAGER_CONTROL_TAG) {
        // Steering from an administrator's tool: never a job's packet, never traced.
        const COPYDATASTRUCT* packet = (const COPYDATASTRUCT*)lParam;
        return (LRESULT)self->HandleControl(packet->lpData, packet->cbData);
    }
    if (message == WM_PORTCOMMAND) return (LRESULT)self->HandleCommand(wParam, lParam);
    if (message == WM_COPYDATA) return (LRESULT)self->HandlePacket((const COPYDATASTRUCT*)lParam);
    if (message == WM_DESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->window_ = NULL;
        if (self->events.destroyed) self->events.destroyed();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD JobManager::HandleControl(const void* data, DWORD size) {
    ControlCOMMAND command;
    if (!events.control || !ParseControlCommand(data, size, &command)) return CONTROL_ANSWER(CONTROL_BAD_COMMAND);
    return events.control(command);
}

DWORD JobManager::HandleCommand(WPARAM wParam, LPARAM lParam) {
    TraceEntry entry;
    entry.message = WM_PORTCOMMAND;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.answer = OnCommand(entry);
    return Finish(entry);
}

DWORD JobManager::HandlePacket(const COPYDATASTRUCT* packet) {
    TraceEntry entry;
    entry.message = WM_COPYDATA;
    entry.answer = OnPacket(entry, packet);
    return Finish(entry);
}

DWORD JobManager::Finish(TraceEntry& entry) {
    Handled(entry);
    DWORD answer = entry.answer;
    if (vanishPending_) {
        vanishPending_ = false;
        Vanish();  // the answer still goes back; every later send reaches nobody
    }
    return answer;
}

bool JobManager::ChannelState(BYTE channel, ChannelVIEW* view) const {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return false;
    view->started = it->second.started;
    view->received = it->second.received;
    view->names = it->second.names;
    return true;
}

BYTE JobManager::NewChannel() {
    // Channels 1 to 255 in turn, skipping open ones; 0 is not handed out, since a send to a
    // window that is gone also answers 0.
    for (int tries = 0; tries < 255; ++tries) {
        lastChannel_ = (BYTE)(lastChannel_ % 255 + 1);
        if (!channels_.count(lastChannel_)) return lastChannel_;
    }
    // Every channel is open. A job whose port the spooler closed without EndDocPort never
    // closes its channel, so the channel that has been silent longest is taken back: its job
    // is dropped (a job still alive there fails at its next write, since the new job's byte
    // count is not its own) rather than every later job being locked out.
    auto oldest = channels_.begin();
    for (auto it = channels_.begin(); it != channels_.end(); ++it)
        if ((DWORD)(GetTickCount() - it->second.lastUsed) > (DWORD)(GetTickCount() - oldest->second.lastUsed))
            oldest = it;
    BYTE number = oldest->first;
    Drop(oldest->second, number);
    channels_.erase(oldest);
    ++reclaimed_;
    lastChannel_ = number;
    return number;
}

void JobManager::Drop(Channel& channel, BYTE number) {
    if (channel.started && !channel.finished && events.dropped) events.dropped(number);
    channel.finished = true;
}

DWORD JobManager::OnCommand(TraceEntry& entry) {
    entry.command = LOWORD(entry.wParam);
    entry.channel = (BYTE)((entry.wParam >> 16) & 0xFF);
    auto it = channels_.find(entry.channel);
    Channel* channel = it == channels_.end() ? nullptr : &it->second;
    if (channel) channel->lastUsed = GetTickCount();
    if (channel && entry.command != CMD_OPEN_CHANNEL) {
        DWORD answer = 0;
        if (Intercept(entry.channel, false, entry.command, CommandName(entry.command), &answer)) return answer;
    }

    switch (entry.command) {
    case CMD_OPEN_CHANNEL: {
        DWORD answer;
        if (!ScriptedAnswer(CMD_OPEN_CHANNEL, &answer)) {
            answer = NewChannel();
            if (answer == 0) return 0;  // none free: the job fails at its first packet
        }
        BYTE number = (BYTE)(answer & 0xFF);
        auto old = channels_.find(number);
        if (old != channels_.end()) {
            Drop(old->second, number);
            channels_.erase(old);
        }
        Channel& opened = channels_[number];
        opened = Channel();
        opened.lastUsed = GetTickCount();
        Opened(number);
        return answer;
    }
    case CMD_BEGIN_JOB: {
        DWORD answer = channel && !channel->begun ? 0 : 0xFFFFFFFFUL;
        ScriptedAnswer(CMD_BEGIN_JOB, &answer);
        if (channel && answer != 0xFFFFFFFFUL) channel->begun = true;
        return answer;
    }
    case CMD_QUERY_WAIT: {
        DWORD answer = 0;
        ScriptedAnswer(CMD_QUERY_WAIT, &answer);
        return answer;
    }
    case CMD_QUERY_RECEIVED: {
        DWORD answer = channel ? channel->received : 0;
        ScriptedAnswer(CMD_QUERY_RECEIVED, &answer);
        return answer;
    }
    case CMD_ABORT_JOB:
        if (channel) Drop(*channel, entry.channel);
        return 0;
    case CMD_END_JOB:
        if (channel && channel->started && !channel->finished) {
            channel->finished = true;
            ++jobsEnded_;
            HeaderNames names = channel->names;
            unsigned long long size = channel->size;
            Ended(entry.channel, names, size);
            if (events.ended) events.ended(entry.channel, names, size);
        }
        return 0;
    case CMD_CLOSE_CHANNEL:
        if (channel) {
            Drop(*channel, entry.channel);
            channels_.erase(it);
        }
        return 0;
    default:
        return 0;
    }
}

DWORD JobManager::OnPacket(TraceEntry& entry, const COPYDATASTRUCT* packet) {
    DWORD answer = PACKET_REFUSED;
    if (packet) {
        entry.dwData = packet->dwData;
        entry.cbData = packet->cbData;
        entry.lpData = packet->lpData;
        entry.kind = (BYTE)(packet->dwData & 0xFF);
        entry.channel = (BYTE)((packet->dwData >> 8) & 0xFF);
        entry.checkWordValid = CheckWordValid(packet->dwData);
        const BYTE* bytes = (const BYTE*)packet->lpData;

        auto it = channels_.find(entry.channel);
        Channel* channel = it == channels_.end() || !entry.checkWordValid ? nullptr : &it->second;
        if (channel) channel->lastUsed = GetTickCount();
        if (channel && Intercept(entry.channel, true, 0, entry.kind == PACKET_HEADER ? "header" : "data", &answer)) {
            // the fault's answer stands; the packet is not taken
        } else if (channel && entry.kind == PACKET_HEADER && channel->begun && !channel->started) {
            HeaderNames names;
            if (ParseHeader(bytes, packet->cbData, &names) &&
                (!events.started || events.started(entry.channel, names))) {
                channel->started = true;
                channel->names = names;
                answer = PacketAcknowledgement(entry.channel);
            }
        } else if (channel && entry.kind == PACKET_DATA && channel->started && !channel->finished &&
                   (bytes || packet->cbData == 0)) {
            if (!events.data || events.data(entry.channel, bytes, packet->cbData)) {
                channel->received += packet->cbData;
                channel->size += packet->cbData;
                answer = PacketAcknowledgement(entry.channel);
            }
        }
    }
    return answer;
}

}  // namespace jobmanager
