// A port's stored destination list may hold any bytes of any type and length (another program
// can write it): ReadDestinationList must split it without reading past what the registry gave,
// select exactly the catalogue entries that the stored names match, and leave nothing behind.
// The stored value may also change between the moment its size is asked and the read.
#include "fuzz_support.h"

#include "admin/destination_store.h"
#include "tests/host/win32/host_registry_events.h"

#include <string.h>

namespace {

const char* const kCatalogue[] = {
    "LPT1:", "COM1:", "RAW1", "", "lpt1:", "LPT1:", NULL, "A\xff\x01z", "Ports\\VOLAX1",
};
const int kCatalogueSize = sizeof kCatalogue / sizeof kCatalogue[0];

// The stored names as the reader must see them: the first always, each up to its NUL (or the
// data's end); a NUL right after a NUL, or the data's end, ends the list; 256 names at most.
std::vector<std::string> StoredNames(const std::vector<unsigned char>& data) {
    std::vector<std::string> names;
    std::string text(data.begin(), data.end());
    size_t start = 0;
    while (names.size() < DESTINATION_READ_LIMIT) {
        size_t nul = text.find('\0', start);
        if (nul == std::string::npos) {
            names.push_back(text.substr(start));
            break;
        }
        names.push_back(text.substr(start, nul - start));
        if (nul + 1 >= text.size() || text[nul + 1] == '\0') break;
        start = nul + 1;
    }
    return names;
}

std::vector<int> ExpectedSelection(const std::vector<unsigned char>& data, int count, const PORT_INFO_2A* ports) {
    std::vector<int> selection;
    for (const std::string& name : StoredNames(data)) {
        for (int i = 0; i < count; ++i) {
            if (ports[i].pPortName && name == ports[i].pPortName) {
                selection.push_back(i);
                break;
            }
        }
    }
    return selection;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::LoadMonitor();
    fuzz::Input in(bytes, size);

    // The catalogue: a leading part of the fixed one.
    PORT_INFO_2A ports[kCatalogueSize];
    memset(ports, 0, sizeof ports);
    for (int i = 0; i < kCatalogueSize; ++i) ports[i].pPortName = const_cast<LPSTR>(kCatalogue[i]);
    const uint8_t flags = in.Byte();
    const int count = flags % (kCatalogueSize + 1);
    const bool portKeyMissing = (flags & 0xF0) == 0xF0;
    const bool changes = flags & 0x10;      // the value is replaced between size and read
    const bool otherValue = flags & 0x20;   // a longer named value beside the default one
    const bool namedPort = flags & 0x40;    // a port name from the input instead of VOLAX1

    const std::string portName = namedPort ? in.Text(300, 0x01) : "VOLAX1";
    const DWORD type = in.Dword();
    const size_t firstLength = in.Word();
    std::vector<unsigned char> stored = in.Bytes(firstLength);
    std::vector<unsigned char> replacement = in.Rest();

    // Only a name that makes one key right below the ports key is ever read.
    const bool readable = !portName.empty() && portName.find('\\') == std::string::npos &&
                          portName.size() < PORT_NAME_SIZE;
    const std::string key = fuzz::PortsKey() + "\\" + portName;
    if (!portKeyMissing) {
        host::RegistrySetValue(key, "", type, stored);
        if (otherValue) host::RegistrySetValue(key, "Other", REG_BINARY, std::vector<unsigned char>(stored.size() + 9, 'x'));
    }
    if (changes)
        host::AtRegistryCall("RegQueryValueExA", 1, [&] { host::RegistrySetValue(key, "", type, replacement); });

    int selectedCount = -1;
    int* selected = (int*)0x1;
    BOOL ok = ReadDestinationList(portName.c_str(), count, ports, &selectedCount, &selected);

    FUZZ_CHECK(host::OpenRegistryKeys() == 0);
    FUZZ_CHECK(selectedCount >= 0 && selectedCount <= DESTINATION_READ_LIMIT);
    // The buffer is sized for the longest value when the read begins; a replacement that does
    // not fit it cannot be read, and the call fails rather than cut it.
    const size_t longest = otherValue ? stored.size() + 9 : stored.size();
    const bool fits = !changes || replacement.size() <= longest;
    FUZZ_CHECK(ok == (readable && !portKeyMissing && fits));
    if (!ok) {
        FUZZ_CHECK(selectedCount == 0 && selected == NULL);
    } else {
        std::vector<int> expected = ExpectedSelection(changes ? replacement : stored, count, ports);
        FUZZ_CHECK((size_t)selectedCount == expected.size());
        FUZZ_CHECK(selectedCount == 0 || selected != NULL);
        for (int i = 0; i < selectedCount; ++i) FUZZ_CHECK(selected[i] == expected[i]);
    }
    if (selected) HeapFree(GetProcessHeap(), 0, selected);
    FUZZ_CHECK(host::LiveHeapBlocks() == 0);
    return 0;
}
