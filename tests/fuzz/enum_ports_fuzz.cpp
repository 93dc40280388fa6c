// EnumPorts over any subkeys of the ports key (any names, any lengths), at any level, with any
// buffer size, and with subkeys added, removed or renamed between its two passes: nothing may be
// written outside the caller's buffer (it is allocated with exactly cbBuf bytes), every entry
// must point inside it, the bytes between the entries and the strings stay as they were, and
// the counts agree with the ports key.
#include "fuzz_support.h"
#include "core/registry_layout.h"

#include "monitor/enum_ports.h"
#include "tests/host/win32/host_registry_events.h"
#include "resources/resource_ids.h"

#include <algorithm>
#include <utility>

namespace {

const unsigned char kUntouched = 0xA5;

// A name that points into the buffer, with its NUL inside it too; its length, or -1.
long StringIn(const unsigned char* buffer, DWORD size, LPCSTR p) {
    const unsigned char* s = (const unsigned char*)p;
    if (!p || s < buffer || s >= buffer + size) return -1;
    const void* nul = memchr(s, 0, buffer + size - s);
    return nul ? (long)((const unsigned char*)nul - s) : -1;
}

// The ports EnumPorts can list: the subkeys in order, less those whose names do not fit the
// 64-byte buffer.
std::vector<std::string> Listable() {
    std::vector<std::string> names;
    for (const std::string& name : host::RegistrySubkeys(fuzz::PortsKey()))
        if (name.size() < 64) names.push_back(name);
    return names;
}

DWORD Needed(DWORD level, const std::vector<std::string>& names) {
    DWORD total = 0;
    for (const std::string& n : names) {
        total += (DWORD)n.size() + 1;
        total += level == 1 ? 4 : 20 + (DWORD)strlen(MONITOR_NAME) + 1 + (DWORD)strlen(enumPortsState.portDescription) + 1;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    MONITOR table = fuzz::LoadMonitor();
    fuzz::Input in(bytes, size);

    const uint8_t flags = in.Byte();
    static const DWORD kLevels[8] = {1, 1, 1, 2, 2, 2, 0, 3};
    const DWORD level = kLevels[flags & 7];
    const bool server = (flags & 0x38) == 0x38;
    const bool keyMissing = (flags & 0xC0) == 0xC0;
    const uint8_t bufferMode = in.Byte();
    const uint8_t bufferArgument = in.Byte();

    // The description: string 400 of a module beside the job manager, or none at all.
    const bool module = in.Bit();
    const std::string description = in.Text(100, 0);
    if (module) {
        host::RegistrySetString(fuzz::kRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
        host::Resources resources;
        host::AddString(resources, IDS_PORT_DESCRIPTION, description);
        host::InstallModule("C:\\RH\\VOLAX.ENU", resources);
    }

    // Changes between the passes: at the k-th RegEnumKeyA of the call, add a port (of a length
    // the input gives) or remove one.
    struct Change {
        unsigned at;
        uint8_t what;
        uint8_t argument;
    };
    std::vector<Change> changes(in.Byte() % 4);
    for (Change& c : changes) c = Change{1u + in.Byte() % 64, in.Byte(), in.Byte()};

    // The ports: names separated by NUL bytes, any other byte but the backslash.
    if (!keyMissing) host::RegistryCreateKey(fuzz::PortsKey());
    for (int i = 0; i < 48 && !in.Empty(); ++i) {
        std::string name = in.Text(300, 0, "\\");
        if (!name.empty() && !keyMissing) host::RegistryCreateKey(fuzz::PortsKey() + "\\" + name);
    }

    // The size, as the spooler first asks for it.
    DWORD needed = 0xFFFFFFFF, returned = 0xFFFFFFFF;
    SetLastError(4321);
    BOOL sized = table.pfnEnumPorts(NULL, level == 0 || level == 3 ? 2 : level, NULL, 0, &needed, &returned);
    FUZZ_CHECK(returned == 0);
    const DWORD probe = sized ? 0 : needed;

    DWORD cbBuf;
    bool nullBuffer = false;
    switch (bufferMode % 5) {
    case 0: nullBuffer = true; cbBuf = (DWORD)bufferArgument * 0x01030507u; break;
    case 1: cbBuf = probe; break;
    case 2: cbBuf = probe > bufferArgument ? probe - 1 - bufferArgument : 0; break;
    case 3: cbBuf = probe + bufferArgument; break;
    default: cbBuf = (DWORD)bufferArgument * 37u; break;
    }
    unsigned char* buffer = nullBuffer ? NULL : (unsigned char*)malloc(cbBuf ? cbBuf : 1);
    if (buffer) memset(buffer, kUntouched, cbBuf);

    int added = 0;
    int fired = 0;
    for (const Change& c : changes) {
        host::AtRegistryCall("RegEnumKeyA", c.at, [c, &added, &fired] {
            ++fired;
            std::vector<std::string> now = host::RegistrySubkeys(fuzz::PortsKey());
            if (c.what & 1) {
                std::string name(1 + c.argument % 80, 'a' + added % 26);
                name += std::to_string(added++);
                host::RegistryCreateKey(fuzz::PortsKey() + "\\" + name);
            } else if (!now.empty()) {
                HKEY ports;
                if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, fuzz::PortsKey().c_str(), 0, KEY_ALL_ACCESS, &ports) == 0) {
                    RegDeleteKeyA(ports, now[c.argument % now.size()].c_str());
                    RegCloseKey(ports);
                }
            }
        });
    }
    const std::vector<std::string> before = Listable();

    needed = returned = 0xFFFFFFFF;
    SetLastError(4321);
    BOOL ok = table.pfnEnumPorts(server ? const_cast<LPSTR>("\\\\server") : NULL, level, buffer, cbBuf, &needed,
                                 &returned);
    DWORD error = GetLastError();
    const bool changed = fired > 0;

    FUZZ_CHECK(host::OpenRegistryKeys() == 0);
    FUZZ_CHECK(host::LoadedModuleCount() == 0);
    FUZZ_CHECK(ResourceModule() == moduleState.ownInstance);

    if (server || (level != 1 && level != 2)) {
        FUZZ_CHECK(!ok && needed == 0 && returned == 0);
        FUZZ_CHECK(error == (server ? (DWORD)ERROR_NOT_SUPPORTED : (DWORD)ERROR_INVALID_LEVEL));
    } else if (keyMissing) {
        FUZZ_CHECK(ok && needed == 0 && returned == 0);
    } else if (!ok) {
        FUZZ_CHECK(error == ERROR_INSUFFICIENT_BUFFER && returned == 0);
        FUZZ_CHECK(nullBuffer || needed > cbBuf);
        if (!changed) FUZZ_CHECK(needed == Needed(level, before));
    } else {
        FUZZ_CHECK(buffer && needed <= cbBuf);
        if (!changed) {
            FUZZ_CHECK(needed == Needed(level, before));
            FUZZ_CHECK(returned == before.size());
        }
        // Every string inside the buffer, NUL included; none overlapping another or the entries.
        const DWORD entrySize = level == 1 ? 4 : 20;
        FUZZ_CHECK((unsigned long long)returned * entrySize <= cbBuf);
        std::vector<std::pair<const unsigned char*, long>> strings;
        for (DWORD i = 0; i < returned; ++i) {
            std::vector<LPCSTR> texts;
            if (level == 1) {
                texts.push_back(((PORT_INFO_1A*)buffer)[i].pName);
            } else {
                const PORT_INFO_2A& e = ((PORT_INFO_2A*)buffer)[i];
                texts = {e.pPortName, e.pMonitorName, e.pDescription};
                FUZZ_CHECK(e.fPortType == PORT_TYPE_WRITE && e.Reserved == 0);
                FUZZ_CHECK(StringIn(buffer, cbBuf, e.pMonitorName) >= 0 && strcmp(e.pMonitorName, MONITOR_NAME) == 0);
                FUZZ_CHECK(StringIn(buffer, cbBuf, e.pDescription) >= 0 &&
                           strcmp(e.pDescription, enumPortsState.portDescription) == 0);
            }
            for (LPCSTR t : texts) {
                long length = StringIn(buffer, cbBuf, t);
                FUZZ_CHECK(length >= 0 && length < 64);
                strings.push_back({(const unsigned char*)t, length});
            }
            if (!changed) FUZZ_CHECK(before[i] == texts[0]);
        }
        std::sort(strings.begin(), strings.end());
        const unsigned char* entriesEnd = buffer + returned * entrySize;
        for (size_t i = 0; i < strings.size(); ++i) {
            FUZZ_CHECK(strings[i].first >= entriesEnd);
            if (i + 1 < strings.size()) FUZZ_CHECK(strings[i].first + strings[i].second < strings[i + 1].first);
        }
        // Between the entries and the lowest string the caller's bytes are untouched.
        const unsigned char* lowest = strings.empty() ? buffer + cbBuf : strings[0].first;
        for (const unsigned char* p = entriesEnd; p < lowest; ++p) FUZZ_CHECK(*p == kUntouched);
    }
    // The description is the module's string 400, cut to its 64-byte cache, or empty.
    if (module && !server && !keyMissing && (level == 1 || level == 2))
        FUZZ_CHECK(description.substr(0, 63) == enumPortsState.portDescription);
    free(buffer);
    FUZZ_CHECK(host::LiveHeapBlocks() == 0 && host::LiveGlobalBlocks() == 0);
    return 0;
}
