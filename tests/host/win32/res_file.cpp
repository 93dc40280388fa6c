// Reader of compiled resource files (.res). The file is a row of entries, each a header and the
// resource's data, both padded to four bytes:
//   DWORD dataSize, DWORD headerSize,
//   type and name, each either 0xFFFF and a 16-bit number or a NUL-terminated UTF-16 string,
//   padding to four bytes, DWORD dataVersion, WORD memoryFlags, WORD languageId,
//   DWORD version, DWORD characteristics,
//   then dataSize bytes of data at the entry's start + headerSize.
// The file opens with an empty entry (no data, type 0, name 0) that marks the format.
#include "tests/host/win32/host_resources.h"
#include "tests/host/win32/host_internal.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace host {

namespace {

typedef std::vector<unsigned char> Bytes;

unsigned Word(const Bytes& b, size_t at) {
    return internal::ReadWord(&b[at]);
}
unsigned long Dword(const Bytes& b, size_t at) {
    return internal::ReadDword(&b[at]);
}

// Reads a type or name field at `at` (which must stay below `end`). `number` is -1 for a name
// given as a string. False when the field runs past `end`.
bool ReadId(const Bytes& b, size_t& at, size_t end, int* number) {
    if (at + 2 > end) return false;
    if (Word(b, at) == 0xFFFF) {
        if (at + 4 > end) return false;
        *number = (int)Word(b, at + 2);
        at += 4;
        return true;
    }
    *number = -1;
    for (;;) {
        if (at + 2 > end) return false;
        unsigned c = Word(b, at);
        at += 2;
        if (c == 0) return true;
    }
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool ReadResourceFile(const std::string& path, Resources* resources, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + path);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Resources read;
    size_t at = 0;
    bool first = true;
    while (at < b.size()) {
        if (at + 8 > b.size()) return Fail(error, path + ": truncated entry header");
        unsigned long dataSize = Dword(b, at);
        unsigned long headerSize = Dword(b, at + 4);
        // The fixed fields after type and name take 16 bytes; type and name at least 4 each.
        if (headerSize < 8 + 4 + 4 + 16 || headerSize > b.size() - at)
            return Fail(error, path + ": bad header size");
        size_t headerEnd = at + headerSize;
        if (dataSize > b.size() - headerEnd) return Fail(error, path + ": data past the end of the file");

        size_t field = at + 8;
        int type = 0, name = 0;
        if (!ReadId(b, field, headerEnd, &type) || !ReadId(b, field, headerEnd, &name))
            return Fail(error, path + ": bad type or name");
        field = (field + 3) & ~(size_t)3;
        if (field + 16 > headerEnd) return Fail(error, path + ": header too short");

        if (first) {
            if (dataSize != 0 || type != 0 || name != 0) return Fail(error, path + ": not a .res file");
            first = false;
        } else if (type > 0 && name >= 0) {
            std::pair<int, int> key(type, name);
            if (!read.count(key)) read[key] = Bytes(b.begin() + headerEnd, b.begin() + headerEnd + dataSize);
        }
        at = (headerEnd + dataSize + 3) & ~(size_t)3;
    }
    if (first) return Fail(error, path + ": empty file");
    *resources = read;
    return true;
}

bool InstallModuleFromFile(const std::string& path, const std::string& resourceFile, std::string* error) {
    Resources resources;
    if (!ReadResourceFile(resourceFile, &resources, error)) return false;
    InstallModule(path, resources);
    return true;
}

}  // namespace host
