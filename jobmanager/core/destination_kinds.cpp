/*
 * Turns a destination's name into its delivery settings, read from the registry.
 * ResolveDestination looks for a key of that name under each category in table order; the first
 * that opens decides the kind and with it which values are read. Unusable network or IPP settings
 * do not stop it: the readers leave a message in `problem` and the destination is still returned.
 * PortListHas is separate and searches a comma-separated list of ports.
 */
#include "jobmanager/core/destination_kinds.h"

#include <ctype.h>

#include "jobmanager/core/ipp_message.h"

namespace jobmanager {

namespace {

struct CategoryENTRY {
    DestinationKind kind;
    const char* key;
};

const CategoryENTRY kCategories[] = {
    {DestinationKind::kRaw, CATEGORY_RAW}, {DestinationKind::kLpr, CATEGORY_LPR},
    {DestinationKind::kIpp, CATEGORY_IPP}, {DestinationKind::kDevice, CATEGORY_DEVICE}, {DestinationKind::kUser, CATEGORY_USER},
    {DestinationKind::kExtend, CATEGORY_EXTEND},
};

// A REG_SZ (or REG_EXPAND_SZ) value; false when it is missing or of another type.
bool ReadText(HKEY key, const char* name, std::string* out) {
    DWORD type = 0, size = 0;
    // The first query gets just the type and the size, so that the buffer can be made to fit.
    if (RegQueryValueExA(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // The extra byte keeps &text[0] usable for a value of size 0. If the value grows between the
    // two queries, the second one fails and so does the read.
    std::string text(size + 1, '\0');
    if (RegQueryValueExA(key, name, NULL, &type, (LPBYTE)&text[0], &size) != ERROR_SUCCESS) return false;
    text.resize(size < text.size() ? size : text.size());
    while (!text.empty() && text.back() == 0) text.pop_back();
    // Stored text may or may not carry its NUL, and may have more text behind one. Whatever
    // follows the first NUL is dropped.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    *out = text;
    return true;
}

// A REG_DWORD, or digits in a REG_SZ; `fallback` when the value is missing. false when it is
// there but no number.
bool ReadNumber(HKEY key, const char* name, unsigned fallback, unsigned* out) {
    DWORD type = 0, value = 0, size = sizeof value;
    // The buffer holds four bytes, so the text "9100" with its NUL fails here with
    // ERROR_MORE_DATA. That is not "missing", and the value is read again as text below.
    LONG r = RegQueryValueExA(key, name, NULL, &type, (LPBYTE)&value, &size);
    if (r == ERROR_FILE_NOT_FOUND) {
        *out = fallback;
        return true;
    }
    if (r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
        *out = value;
        return true;
    }
    std::string text;
    // Five digits give at most 99999, so `n` cannot overflow; whether the number fits a port is
    // for the caller to check.
    if (!ReadText(key, name, &text) || text.empty() || text.size() > 5) return false;
    unsigned n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (unsigned)(c - '0');
    }
    *out = n;
    return true;
}

void ReadNetwork(HKEY key, unsigned defaultPort, DestinationDATA* d) {
    if (!ReadText(key, DEST_VALUE_ADDRESS, &d->address) || d->address.empty())
        d->problem = "no \"Tcp/Ip address\" is set";
    // This check runs even when the address is missing, and its message then replaces the one
    // about the address.
    if (!ReadNumber(key, DEST_VALUE_PORT, defaultPort, &d->port) || d->port == 0 || d->port > 65535) {
        d->problem = "its \"Port Number\" is not a port from 1 to 65535";
        d->port = 0;
    }
}

void ReadIpp(HKEY key, DestinationDATA* d) {
    // The result is ignored because a missing user is no problem for the destination.
    ReadText(key, DEST_VALUE_USER, &d->user);
    ipp::Address address;
    std::string error;
    if (!ReadText(key, DEST_VALUE_URI, &d->uri) || d->uri.empty()) {
        d->problem = "no \"URI\" is set";
    } else if (!IppAddressUsable(d->uri, &address, &error)) {
        d->problem = error;
    } else {
        // Host, port and path are taken over from an accepted URI alone; otherwise they keep their
        // initial values beside the message.
        d->address = address.host;
        d->port = address.port;
        d->path = address.path;
    }
}

}  // namespace

bool IppAddressUsable(const std::string& uri, ipp::Address* address, std::string* error) {
    if (!ipp::ParseUri(uri, address, error)) return false;
    // An address can parse well and still ask for TLS, so the flag is checked apart from the
    // syntax.
    if (address->tls) {
        *error = "the URI \"" + uri + "\" asks for TLS (ipps://), and runhaven has no TLS: use ipp://";
        return false;
    }
    return true;
}

const char* CategoryName(DestinationKind kind) {
    for (const CategoryENTRY& c : kCategories)
        if (c.kind == kind) return c.key;
    return "";
}

DestinationDATA ResolveDestination(const std::string& name) {
    DestinationDATA d;
    d.name = name;
    // A backslash would reach a deeper key than the category's direct children, and registry key
    // names end at 255 characters. Such a name comes back with the kind it was constructed with,
    // as does one found in no category.
    if (name.empty() || name.size() > 255 || name.find('\\') != std::string::npos) return d;
    for (const CategoryENTRY& c : kCategories) {
        std::string path = std::string(kManagerKey) + "\\" + c.key + "\\" + name;
        HKEY key;
        // A key that exists but cannot be opened for reading is passed over like a missing one.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        d.kind = c.kind;
        if (c.kind == DestinationKind::kRaw) {
            ReadNetwork(key, kDefaultRawPort, &d);
        } else if (c.kind == DestinationKind::kLpr) {
            ReadNetwork(key, kDefaultLprPort, &d);
            if (!ReadText(key, DEST_VALUE_QUEUE, &d.queue) || d.queue.empty()) d.queue = kDefaultLprQueue;
        } else if (c.kind == DestinationKind::kIpp) {
            ReadIpp(key, &d);
        } else if (c.kind == DestinationKind::kDevice) {
            // Without a device value, the destination's own name serves as the device.
            if (!ReadText(key, DEST_VALUE_DEVICE, &d.device) || d.device.empty()) d.device = name;
        }
        RegCloseKey(key);
        return d;
    }
    return d;
}

// Compares whole entries without regard to case or to spaces around them: "lpt1:" is found in
// "COM1: , LPT1:", but "LPT1" is not, as the lengths differ.
bool PortListHas(const char* ports, const std::string& port) {
    if (!ports) return false;
    const char* p = ports;
    while (*p) {
        while (*p == ' ' || *p == ',') ++p;
        const char* start = p;
        while (*p && *p != ',') ++p;
        const char* end = p;
        while (end > start && end[-1] == ' ') --end;
        if ((size_t)(end - start) != port.size()) continue;
        size_t i = 0;
        while (i < port.size() && tolower((unsigned char)start[i]) == tolower((unsigned char)port[i])) ++i;
        if (i == port.size()) return true;
    }
    return false;
}

}  // namespace jobmanager
