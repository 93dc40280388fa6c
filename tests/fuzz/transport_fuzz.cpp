// The job transport against a job manager that answers anything: its window answers every
// command and packet from the fuzzer's bytes (well, wrongly, with any number, or by going away
// and coming back), while the spooler's side opens ports, starts documents, writes buffers of
// any size (each allocated with exactly its size), ends documents and closes ports in any order,
// also on handles that are already closed.
//
// What must hold whatever the job manager does:
// - a WritePort that returns TRUE reports the full count, and the job manager acknowledged
//   exactly that buffer (its address, its size) in that call; one that returns FALSE reports 0;
// - after each successful write, the record's byte count equals the data bytes that the job
//   manager acknowledged in this job;
// - a failed job sends nothing more until the next StartDocPort, and shows at most one box;
// - every command of a job carries the job's channel, every packet a valid check word; the
//   header is 1280 bytes with the magic, zeros and the names; at most 10 QueryWait per job;
// - EndDocPort sends EndJob only for a job that has not failed, and CloseChannel when a window
//   is held;
// - nothing is leaked once every port is closed.
#include "fuzz_support.h"
#include "core/registry_layout.h"

#include "transport/port_job.h"

namespace {

const char kExe[] = "C:\\Velmora\\runhaven.exe";
const int kSlots = 3;

struct Message {
    UINT message;
    WPARAM wParam;
    ULONG_PTR dwData;
    DWORD cbData;
    const void* lpData;
    DWORD answer;
};

// What the job manager knows of one port's current job.
struct Job {
    BYTE channel = 0;        // the low byte of its last OpenChannel answer
    DWORD acknowledged = 0;  // data bytes it acknowledged since the job's header
    int queryWaits = 0;
};

struct Slot {
    HANDLE handle = NULL;      // the port handle, or a stale one after ClosePort
    bool open = false;
    std::string portName;
    bool started = false;      // StartDocPort since the last EndDocPort
    bool failed = false;       // a write of this job failed
    size_t boxes = 0;          // message boxes that this job's writes showed
    std::string printer, document;
    Job job;
};

struct World {
    fuzz::Input* in = nullptr;
    HWND window = NULL;
    Slot slots[kSlots];
    int current = 0;           // the slot whose call is running
    std::vector<Message> received;
} world;

DWORD PacketAcknowledgement(BYTE channel) {
    return (DWORD)channel * 0x01010101UL;
}

LRESULT CALLBACK ManagerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The job manager is another process: nothing it does touches the monitor's last error.
struct KeepLastError {
    DWORD saved = GetLastError();
    ~KeepLastError() { SetLastError(saved); }
};

bool CreateManager() {
    KeepLastError keep;
    if (world.window) return true;
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ManagerProc;
    wc.lpszClassName = MANAGER_WINDOW_CLASS;
    RegisterClassA(&wc);
    world.window = CreateWindowExA(0, MANAGER_WINDOW_CLASS, "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    return world.window != NULL;
}

void Vanish() {
    KeepLastError keep;
    HWND w = world.window;
    world.window = NULL;
    if (w) DestroyWindow(w);
}

// The answer a job manager that works would give.
DWORD ProperAnswer(Job& job, UINT message, WPARAM wParam) {
    if (message == WM_COPYDATA) return PacketAcknowledgement(job.channel);
    switch (LOWORD(wParam)) {
    case CMD_OPEN_CHANNEL: return 1 + world.in->Byte() % 255;
    case CMD_QUERY_RECEIVED: return job.acknowledged;
    case CMD_QUERY_WAIT: return world.in->Byte() % 4 == 0 ? world.in->Byte() : 0;
    default: return 0;
    }
}

LRESULT CALLBACK ManagerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PORTCOMMAND && message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
    Job& job = world.slots[world.current].job;
    const COPYDATASTRUCT* packet = message == WM_COPYDATA ? (const COPYDATASTRUCT*)lParam : NULL;
    Message m = {message, wParam, 0, 0, NULL, 0};
    if (packet) {
        m.dwData = packet->dwData;
        m.cbData = packet->cbData;
        m.lpData = packet->lpData;
        // The bytes are the spooler's buffer itself: reading them shows that it is still there.
        if (packet->cbData) {
            volatile BYTE first = ((const BYTE*)packet->lpData)[0];
            volatile BYTE last = ((const BYTE*)packet->lpData)[packet->cbData - 1];
            (void)first;
            (void)last;
        }
    }

    const uint8_t how = world.in->Byte();
    DWORD answer;
    switch (how % 8) {
    case 5: answer = world.in->Dword(); break;                         // any number at all
    case 6: answer = ProperAnswer(job, message, wParam) ^ (1u << (world.in->Byte() % 32)); break;
    case 7:                                                            // refuses, or goes away
        answer = (how & 0x08) ? 0xFFFFFFFF : 0;
        if (how & 0x10) Vanish();
        break;
    default: answer = ProperAnswer(job, message, wParam); break;
    }
    if (message == WM_PORTCOMMAND && LOWORD(wParam) == CMD_OPEN_CHANNEL) {
        job = Job();  // a new job begins
        job.channel = (BYTE)answer;
    }
    if (message == WM_PORTCOMMAND && LOWORD(wParam) == CMD_QUERY_WAIT) ++job.queryWaits;
    if (packet && (packet->dwData & 0xFF) == PACKET_HEADER) job.acknowledged = 0;
    if (packet && (packet->dwData & 0xFF) == PACKET_DATA && answer == PacketAcknowledgement(job.channel))
        job.acknowledged += packet->cbData;
    m.answer = answer;
    world.received.push_back(m);
    return (LRESULT)answer;
}

std::string Field(const BYTE* data, size_t size) {
    size_t n = 0;
    while (n < size && data[n]) ++n;
    FUZZ_CHECK(n < size);  // every name ends inside its field
    return std::string((const char*)data, n);
}

// Checks what one call sent, against the job it belongs to.
void CheckSent(const Slot& slot, size_t from) {
    for (size_t i = from; i < world.received.size(); ++i) {
        const Message& m = world.received[i];
        if (m.message == WM_PORTCOMMAND) {
            if (LOWORD(m.wParam) != CMD_OPEN_CHANNEL) FUZZ_CHECK(((m.wParam >> 16) & 0xFF) == slot.job.channel);
            FUZZ_CHECK((m.wParam >> 24) == 0);
            continue;
        }
        const BYTE kind = (BYTE)(m.dwData & 0xFF);
        FUZZ_CHECK(kind == PACKET_HEADER || kind == PACKET_DATA);
        const DWORD word = ((DWORD)slot.job.channel << 8) | kind;
        FUZZ_CHECK(m.dwData == (word | ((word ^ 0xFFFF) << 16)));
        if (kind == PACKET_HEADER) {
            FUZZ_CHECK(m.cbData == sizeof(JobHeaderDATA));
            const BYTE* h = (const BYTE*)m.lpData;
            FUZZ_CHECK(h[0] == 0x3C && h[1] == 0x3E && h[2] == 0xBF && h[3] == 0xA3);
            for (int k = 4; k < 128; ++k) FUZZ_CHECK(h[k] == 0);
            FUZZ_CHECK(Field(h + 128, 512) == slot.document);
            FUZZ_CHECK(Field(h + 640, 512) == slot.printer);
            FUZZ_CHECK(Field(h + 1152, 128) == slot.portName);
        }
    }
    FUZZ_CHECK(slot.job.queryWaits <= MAX_WAIT_QUERIES);
}

// The ".TPL" rule: such a name is looked up with ":" in place of ".TPL".
bool PortKeyExists(const std::string& name) {
    if (name.empty() || name.find('\\') != std::string::npos || name.size() >= 128) return false;
    std::string key = name;
    if (key.size() >= 4 && key.compare(key.size() - 4, 4, ".TPL") == 0) key = key.substr(0, key.size() - 4) + ":";
    return host::RegistryKeyExists(fuzz::PortsKey() + "\\" + key);
}

std::string Cut(const std::string& s, size_t fieldSize) {
    return s.substr(0, fieldSize - 1);
}

void OpenPort(MONITOR& table, Slot& slot) {
    static const char* const kNames[] = {"VOLAX1", "VOLAX2", "VOLAX1.TPL", "volax1", NULL};
    const uint8_t pick = world.in->Byte() % 5;
    std::string name = kNames[pick] ? kNames[pick] : world.in->Text(140, 0);
    HANDLE h = (HANDLE)0x1234;
    const size_t before = world.received.size();
    BOOL ok = table.pfnOpenPort(const_cast<LPSTR>(name.c_str()), &h);
    FUZZ_CHECK(world.received.size() == before);  // nothing reaches the job manager
    FUZZ_CHECK(ok == PortKeyExists(name));
    if (!ok) return;
    if (slot.open) table.pfnClosePort(slot.handle);
    slot = Slot();
    slot.handle = h;
    slot.open = true;
    slot.portName = name;
}

void StartDocPort(MONITOR& table, Slot& slot) {
    const uint8_t how = world.in->Byte();
    std::string printer = world.in->Text(600, 0);
    std::string document = world.in->Text(600, 0);
    DOC_INFO_1 info = {(how & 0x04) ? NULL : const_cast<LPSTR>(document.c_str()), NULL, NULL};
    const DWORD level = (how & 0x03) == 3 ? 3 + world.in->Byte() : 1 + (how & 1);
    LPBYTE docInfo = (how & 0x08) ? NULL : (LPBYTE)&info;
    const size_t before = world.received.size();
    SetLastError(4321);
    BOOL ok = table.pfnStartDocPort(slot.handle, (how & 0x10) ? NULL : const_cast<LPSTR>(printer.c_str()), 7, level,
                                    docInfo);
    FUZZ_CHECK(ok == slot.open);
    if (!ok) {
        FUZZ_CHECK(GetLastError() == ERROR_INVALID_HANDLE && world.received.size() == before);
        return;
    }
    // Only the CloseChannel of a channel that an earlier job left open reaches the manager.
    for (size_t i = before; i < world.received.size(); ++i)
        FUZZ_CHECK(world.received[i].message == WM_PORTCOMMAND && LOWORD(world.received[i].wParam) == CMD_CLOSE_CHANNEL);
    FUZZ_CHECK(world.received.size() - before <= 1);
    slot.started = true;
    slot.failed = false;
    slot.boxes = 0;
    slot.printer = (how & 0x10) ? "" : Cut(printer, 512);
    const bool named = (level == 1 || level == 2) && docInfo && info.pDocName;
    slot.document = named ? Cut(document, 512) : "Noname";
}

void WritePort(MONITOR& table, Slot& slot) {
    const uint8_t how = world.in->Byte();
    DWORD count;
    switch (how % 4) {
    case 0: count = 0; break;
    case 1: count = 1 + world.in->Byte(); break;
    case 2: count = world.in->Word(); break;
    default: count = (DWORD)world.in->Byte() << 12; break;  // up to about 1 MiB
    }
    BYTE* buffer = (BYTE*)malloc(count ? count : 1);
    memset(buffer, 0x5A, count);
    const bool noCount = (how & 0xF0) == 0xF0;  // no place for the count written
    DWORD written = 0xDEADBEEF;
    const size_t before = world.received.size();
    const bool wasFailed = slot.failed;
    const size_t boxes = host::MessageBoxes().size();
    SetLastError(4321);
    BOOL ok = table.pfnWritePort(slot.handle, buffer, count, noCount ? NULL : &written);
    const DWORD error = GetLastError();
    if (!noCount) FUZZ_CHECK(written == (ok ? count : 0));

    if (!slot.open) {
        FUZZ_CHECK(!ok && error == ERROR_INVALID_HANDLE && world.received.size() == before);
    } else if (!slot.started) {
        // Outside a job (before StartDocPort, after EndDocPort) the handle carries none: refused,
        // and nothing is sent or kept for later.
        FUZZ_CHECK(!ok && error == ERROR_INVALID_HANDLE && world.received.size() == before);
    } else if (wasFailed) {
        // A failed job sends nothing more and says it is cancelled.
        FUZZ_CHECK(!ok && error == ERROR_PRINT_CANCELLED && world.received.size() == before);
    }
    if (slot.open) CheckSent(slot, before);
    if (ok) {
        // The last message of the call is this buffer, acknowledged on the job's channel.
        FUZZ_CHECK(world.received.size() > before);
        const Message& last = world.received.back();
        FUZZ_CHECK(last.message == WM_COPYDATA && (last.dwData & 0xFF) == PACKET_DATA);
        FUZZ_CHECK(last.cbData == count && last.lpData == buffer);
        FUZZ_CHECK(last.answer == PacketAcknowledgement(slot.job.channel));
        PortJobDATA* job = FindPortJob(slot.handle);
        FUZZ_CHECK(job != NULL);
        FUZZ_CHECK(job->bytesSent == slot.job.acknowledged);
        FUZZ_CHECK(job->channel == slot.job.channel && !job->jobFailed);
    } else if (slot.open && slot.started) {
        // Every failure says why: the job failed (ERROR_PRINT_CANCELLED), or the job manager
        // could not be reached (not installed or not startable, ended without a window, no
        // window in time).
        FUZZ_CHECK(error == ERROR_PRINT_CANCELLED || error == ERROR_FILE_NOT_FOUND || error == ERROR_PROCESS_ABORTED ||
                   error == ERROR_TIMEOUT);
        if (slot.started) slot.failed = true;
    }
    slot.boxes += host::MessageBoxes().size() - boxes;
    if (slot.started) FUZZ_CHECK(slot.boxes <= 1);
    free(buffer);
}

void EndDocPort(MONITOR& table, Slot& slot) {
    BOOL failed = FALSE;
    HWND held = NULL;
    if (slot.open) {
        PortJobDATA* job = FindPortJob(slot.handle);
        FUZZ_CHECK(job != NULL);
        failed = job->jobFailed;
        held = job->managerWindow;
    }
    // A job whose end reaches no window (the job manager went away after the last write) is
    // reported lost, with ERROR_PRINT_CANCELLED; every other job on an open handle ends TRUE.
    const bool lost = slot.open && held && !failed && !IsWindow(held);
    const size_t before = world.received.size();
    SetLastError(4321);
    BOOL ok = table.pfnEndDocPort(slot.handle);
    if (!slot.open) {
        FUZZ_CHECK(!ok && GetLastError() == ERROR_INVALID_HANDLE && world.received.size() == before);
        return;
    }
    FUZZ_CHECK(ok == (lost ? FALSE : TRUE));
    if (lost) FUZZ_CHECK(GetLastError() == ERROR_PRINT_CANCELLED);
    // What reached the manager: EndJob unless the job failed, then CloseChannel, both only
    // when a window is held and still there.
    std::vector<WORD> commands;
    for (size_t i = before; i < world.received.size(); ++i) {
        FUZZ_CHECK(world.received[i].message == WM_PORTCOMMAND);
        commands.push_back(LOWORD(world.received[i].wParam));
    }
    if (held && !failed) FUZZ_CHECK(commands.size() <= 2 && (commands.empty() || commands[0] == CMD_END_JOB));
    if (held && failed) FUZZ_CHECK(commands.size() <= 1 && (commands.empty() || commands[0] == CMD_CLOSE_CHANNEL));
    if (!held) FUZZ_CHECK(commands.empty());
    if (held && held == world.window && IsWindow(held))
        FUZZ_CHECK(commands.size() == (failed ? 1u : 2u) && commands.back() == CMD_CLOSE_CHANNEL);
    CheckSent(slot, before);
    PortJobDATA* job = FindPortJob(slot.handle);
    FUZZ_CHECK(job && job->managerWindow == NULL);
    // The names are emptied; a write before the next StartDocPort is refused.
    slot.started = false;
    slot.printer.clear();
    slot.document.clear();
}

// ReadPort delivers nothing and sends nothing.
void ReadPort(MONITOR& table, Slot& slot) {
    BYTE buffer[16];
    DWORD read = 77;
    const size_t before = world.received.size();
    SetLastError(4321);
    BOOL ok = table.pfnReadPort(slot.handle, buffer, sizeof buffer, &read);
    FUZZ_CHECK(ok == slot.open && read == 0 && world.received.size() == before);
    if (!ok) FUZZ_CHECK(GetLastError() == ERROR_INVALID_HANDLE);
}

void ClosePort(MONITOR& table, Slot& slot) {
    const size_t before = world.received.size();
    SetLastError(4321);
    BOOL ok = table.pfnClosePort(slot.handle);
    // A handle closed already (or never opened) is refused and frees nothing.
    FUZZ_CHECK(ok == slot.open);
    if (!ok) FUZZ_CHECK(GetLastError() == ERROR_INVALID_HANDLE);
    FUZZ_CHECK(world.received.size() == before);
    slot.open = false;  // the handle stays, stale
    slot.started = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    MONITOR table = fuzz::LoadMonitor();
    fuzz::Input in(bytes, size);
    world.in = &in;
    world.window = NULL;
    for (Slot& s : world.slots) s = Slot();
    world.current = 0;
    world.received.clear();

    host::RegistryCreateKey(fuzz::PortsKey() + "\\VOLAX1");
    host::RegistryCreateKey(fuzz::PortsKey() + "\\VOLAX2");
    host::RegistryCreateKey(fuzz::PortsKey() + "\\VOLAX1:");

    // The job manager: running from the start, or started by the monitor, its window appearing
    // after a while (or, rarely, never: the monitor then waits out its five minutes).
    const uint8_t start = in.Byte();
    if (start & 1) CreateManager();
    if (start & 2) host::RegistrySetString(fuzz::kRoot, MONITOR_VALUE_EXE_PATH, kExe);
    const DWORD delay = (start & 0x3C) == 0x3C ? 310000 : (DWORD)in.Byte() * 40;
    // Only the first start may take that long, so that an input's run stays short.
    host::RegisterProgram(kExe, [delay](const std::string&) {
        const DWORD wait = host::Launches().size() == 1 ? delay : delay % 1000;
        if (wait == 0) CreateManager();
        else host::At(wait, [] { CreateManager(); });
    });

    for (int calls = 0; calls < 128 && !in.Empty(); ++calls) {
        const uint8_t op = in.Byte();
        world.current = (op >> 4) % kSlots;
        Slot& slot = world.slots[world.current];
        switch (op % 8) {
        case 0: OpenPort(table, slot); break;
        case 1: StartDocPort(table, slot); break;
        case 2:
        case 3:
        case 4: WritePort(table, slot); break;
        case 5: EndDocPort(table, slot); break;
        case 6: ClosePort(table, slot); break;
        default:  // the job manager goes away, or comes back; or the spooler reads
            if (op & 0x80) Vanish();
            else if (op & 0x40) ReadPort(table, slot);
            else CreateManager();
            break;
        }
    }
    for (Slot& s : world.slots)
        if (s.open) table.pfnClosePort(s.handle);
    Vanish();
    world.in = nullptr;
    FUZZ_CHECK(host::LiveGlobalBlocks() == 0 && host::LiveHeapBlocks() == 0);
    FUZZ_CHECK(host::OpenRegistryKeys() == 0);
    return 0;
}
