// The data of an Xcv request come from any program that may open the monitor's Xcv handle:
// ParsePortRequest must take exactly the documented shape (a port name of this monitor and its
// NUL; with a list, each destination name with its NUL and one more NUL, nothing after),
// refuse every other with a code, never read or write beyond what it was given, and give back
// what BuildPortRequest turns into the same bytes again.
#include "fuzz_support.h"

#include "core/stored_list.h"
#include "core/xcv_request.h"

namespace {

// What the request means by the format alone: the port name and the list's names, or false.
// The host layer's code page holds the characters up to U+00FF.
bool Expected(const std::vector<unsigned char>& bytes, bool withList, std::string* port,
              std::vector<std::string>* list) {
    if (bytes.size() < 2 || bytes.size() % 2) return false;
    std::vector<unsigned> units;
    for (size_t i = 0; i < bytes.size(); i += 2) units.push_back(bytes[i] | bytes[i + 1] << 8);
    size_t at = 0;
    // One text up to its NUL, in the code page; false when it has no NUL or a character beyond it.
    auto text = [&](std::string* out) {
        out->clear();
        for (; at < units.size(); ++at) {
            if (units[at] == 0) {
                ++at;
                return true;
            }
            if (units[at] > 0xFF) return false;
            out->push_back((char)units[at]);
        }
        return false;
    };
    if (!text(port)) return false;
    if (port->empty() || port->size() >= PORT_NAME_SIZE || port->find('\\') != std::string::npos) return false;
    if (!withList) return at == units.size();
    size_t stored = 1;  // the list's final NUL
    for (;;) {
        if (at >= units.size()) return false;  // no final NUL
        if (units[at] == 0) return at + 1 == units.size();
        std::string name;
        if (!text(&name)) return false;
        stored += name.size() + 1;
        if (stored > DESTINATION_BLOCK_SIZE) return false;
        list->push_back(name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadMonitor();
    fuzz::Input in(data, size);
    const bool withList = in.Bit();
    std::vector<unsigned char> request = in.Rest();

    std::string port;
    std::vector<std::string> names;
    const bool valid = Expected(request, withList, &port, &names);

    char portName[PORT_NAME_SIZE];
    memset(portName, 'x', sizeof portName);
    LPBYTE list = (LPBYTE)0x1;
    int length = -1;
    // The caller's bytes exactly, in a block of their own, so that any read beyond them shows.
    BYTE* copy = request.empty() ? NULL : (BYTE*)malloc(request.size());
    if (copy) memcpy(copy, request.data(), request.size());
    DWORD error = ParsePortRequest(copy, (DWORD)request.size(), withList, portName, withList ? &list : NULL,
                                   withList ? &length : NULL);
    free(copy);

    FUZZ_CHECK((error == ERROR_SUCCESS) == valid);
    if (error != ERROR_SUCCESS) {
        FUZZ_CHECK(error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_NAME ||
                   error == ERROR_INSUFFICIENT_BUFFER);
        FUZZ_CHECK(portName[0] == 0);
        FUZZ_CHECK(!withList || (list == NULL && length == 0));
    } else {
        FUZZ_CHECK(port == portName);
        std::string expectedList;
        for (const std::string& name : names) expectedList += name + '\0';
        expectedList += '\0';
        if (withList) {
            FUZZ_CHECK(list != NULL && length == (int)expectedList.size());
            FUZZ_CHECK(memcmp(list, expectedList.data(), expectedList.size()) == 0);
        }
        // Built again, the request is the same bytes.
        DWORD rebuiltSize = 0;
        LPBYTE rebuilt = BuildPortRequest(portName, withList ? list : NULL, withList ? length : 0, &rebuiltSize);
        FUZZ_CHECK(rebuilt != NULL && rebuiltSize == request.size());
        FUZZ_CHECK(memcmp(rebuilt, request.data(), request.size()) == 0);
        ReleasePortRequest(rebuilt);
        if (withList) HeapFree(GetProcessHeap(), 0, list);
    }
    FUZZ_CHECK(host::LiveHeapBlocks() == 0);
    return 0;
}
