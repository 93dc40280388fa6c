#include "jobmanager/core/job_manager.h"

#include <string.h>

namespace jobmanager {

namespace {

const char* CommandName(WORD command) {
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
        SetWindowLongA(window, GWL_USERDATA, (LONG)(LONG_PTR)cs->lpCreateParams);
    }
    JobManager* self = (JobManager*)(LONG_PTR)GetWindowLongA(window, GWL_USERDATA);
    if (!self) return DefWindowProcA(window, message, wParam, lParam);

    if (message == WM_COPYDATA && lParam && ((const COPYDATASTRUCT*)lParam)->dwData == MANAGER_CONTROL_TAG) {
        // Steering from an administrator's tool: never a job's packet, never traced.
        const COPYDATASTRUCT* packet = (const COPYDATASTRUCT*)lParam;
        ControlCOMMAND command;
        if (!self->events.control || !ParseControlCommand(packet->lpData, packet->cbData, &command))
            return (LRESULT)CONTROL_ANSWER(CONTROL_BAD_COMMAND);
        return (LRESULT)self->events.control(command);
    }
    if (message == WM_PORTCOMMAND || message == WM_COPYDATA) {
        TraceEntry entry;
        entry.message = message;
        entry.wParam = wParam;
        if (message == WM_PORTCOMMAND) {
            entry.lParam = lParam;
            entry.answer = self->OnCommand(entry);
        } else {
            entry.answer = self->OnPacket(entry, (const COPYDATASTRUCT*)lParam);
        }
        DWORD answer = entry.answer;
        self->Record(entry);
        if (self->restartPending_) {
            self->restartPending_ = false;
            self->Vanish();  // the answer still goes back; every later send reaches nobody
        }
        return (LRESULT)answer;
    }
    if (message == WM_DESTROY) {
        SetWindowLongA(window, GWL_USERDATA, 0);
        self->window_ = NULL;
        if (self->events.destroyed) self->events.destroyed();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void JobManager::Record(TraceEntry& entry) {
    std::function<void(const TraceEntry&)> after = behaviour.afterMessage;
    if (behaviour.keepTrace) {
        trace_.push_back(std::move(entry));
        if (after) after(trace_.back());
    } else if (after) {
        after(entry);
    }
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
    channel.data.clear();
}

bool JobManager::Inject(Channel& channel, BYTE number, bool packet, WORD command, const char* message, DWORD* answer) {
    FaultInjector* faults = behaviour.faults;
    if (!faults) return false;
    ++channel.messages;
    if (packet) ++channel.packets;
    if (!packet && command == CMD_QUERY_RECEIVED) ++channel.queries;
    if (channel.injected != Fault::kNone) return false;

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
        if (falls) *answer = faults->WrongCount(channel.received);
        break;
    case Fault::kRestart:
        falls = channel.messages == plan.at || (!packet && command == CMD_CLOSE_CHANNEL);
        break;
    default:
        break;
    }
    if (!falls) return false;

    channel.injected = plan.fault;
    if (plan.fault == Fault::kRestart) restartPending_ = true;
    if (events.faulted) {
        FaultEvent event;
        event.channel = number;
        event.fault = plan.fault;
        event.message = message;
        event.received = channel.received;
        event.answer = replaces ? *answer : 0;
        event.abrupt = plan.fault == Fault::kRestart && plan.abrupt;
        event.started = channel.started;
        event.names = channel.names;
        events.faulted(event);
    }
    return replaces;
}

DWORD JobManager::OnCommand(TraceEntry& entry) {
    entry.command = LOWORD(entry.wParam);
    entry.channel = (BYTE)((entry.wParam >> 16) & 0xFF);
    auto it = channels_.find(entry.channel);
    Channel* channel = it == channels_.end() ? nullptr : &it->second;
    if (channel) channel->lastUsed = GetTickCount();
    if (channel && entry.command != CMD_OPEN_CHANNEL) {
        DWORD answer = 0;
        if (Inject(*channel, entry.channel, false, entry.command, CommandName(entry.command), &answer)) return answer;
    }

    switch (entry.command) {
    case CMD_OPEN_CHANNEL: {
        DWORD answer;
        if (!behaviour.openChannelAnswers.empty()) {
            answer = behaviour.openChannelAnswers.front();
            behaviour.openChannelAnswers.pop_front();
        } else {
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
        if (behaviour.faults) {
            opened.plan = behaviour.faults->PlanJob();
            DWORD ignored = 0;
            Inject(opened, number, false, CMD_OPEN_CHANNEL, CommandName(CMD_OPEN_CHANNEL), &ignored);
        }
        return answer;
    }
    case CMD_BEGIN_JOB: {
        DWORD answer = channel && !channel->begun ? 0 : 0xFFFFFFFFUL;
        if (!behaviour.beginJobAnswers.empty()) {
            answer = behaviour.beginJobAnswers.front();
            behaviour.beginJobAnswers.pop_front();
        }
        if (channel && answer != 0xFFFFFFFFUL) channel->begun = true;
        return answer;
    }
    case CMD_QUERY_WAIT: {
        LONG answer = 0;
        if (!behaviour.queryWaitAnswers.empty()) {
            answer = behaviour.queryWaitAnswers.front();
            behaviour.queryWaitAnswers.pop_front();
        }
        return (DWORD)answer;
    }
    case CMD_QUERY_RECEIVED: {
        DWORD answer = channel ? channel->received : 0;
        if (!behaviour.queryReceivedAnswers.empty()) {
            answer = behaviour.queryReceivedAnswers.front();
            behaviour.queryReceivedAnswers.pop_front();
        }
        return answer;
    }
    case CMD_ABORT_JOB:
        if (channel) Drop(*channel, entry.channel);
        return 0;
    case CMD_END_JOB:
        if (channel && channel->started && !channel->finished) {
            channel->finished = true;
            ++jobsEnded_;
            FinishedJob job;
            job.channel = entry.channel;
            job.names = channel->names;
            job.size = channel->size;
            job.data.swap(channel->data);
            if (events.ended) events.ended(entry.channel, job.names, job.size);
            jobs_.push_back(std::move(job));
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
    ++packets_;
    DWORD answer = PACKET_REFUSED;
    if (packet) {
        entry.dwData = packet->dwData;
        entry.cbData = packet->cbData;
        entry.lpData = packet->lpData;
        entry.kind = (BYTE)(packet->dwData & 0xFF);
        entry.channel = (BYTE)((packet->dwData >> 8) & 0xFF);
        entry.checkWordValid = CheckWordValid(packet->dwData);
        const BYTE* bytes = (const BYTE*)packet->lpData;
        if (behaviour.keepBytes && bytes && packet->cbData) entry.bytes.assign(bytes, bytes + packet->cbData);

        auto it = channels_.find(entry.channel);
        Channel* channel = it == channels_.end() || !entry.checkWordValid ? nullptr : &it->second;
        if (channel) channel->lastUsed = GetTickCount();
        if (channel && Inject(*channel, entry.channel, true, 0, entry.kind == PACKET_HEADER ? "header" : "data", &answer)) {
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
                if (behaviour.keepBytes && packet->cbData) channel->data.insert(channel->data.end(), bytes, bytes + packet->cbData);
                answer = PacketAcknowledgement(entry.channel);
            }
        }
    }
    auto scripted = behaviour.packetAnswers.find(packets_);
    if (scripted != behaviour.packetAnswers.end()) answer = scripted->second;
    return answer;
}

}  // namespace jobmanager
