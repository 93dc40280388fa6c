#include "jobmanager/core/ipp_message.h"

#include "jobmanager/core/names.h"

#include <ctype.h>
#include <stdio.h>

namespace jobmanager {
namespace ipp {

namespace {

const size_t kMaxField = 0x7FFF;  // lengths are signed 16-bit on the wire

// High byte first, as IPP wants all its numbers: 0x0102 is written as 01 02.
void Put16(std::string* out, size_t n) {
    out->push_back((char)((n >> 8) & 0xFF));
    out->push_back((char)(n & 0xFF));
}

void Put32(std::string* out, uint32_t n) {
    Put16(out, n >> 16);
    Put16(out, n & 0xFFFF);
}

// Longer text is cut to kMaxField, and the length written is that of the cut text, so a reader of
// the message stays in step.
void PutField(std::string* out, const std::string& text) {
    size_t n = text.size() < kMaxField ? text.size() : kMaxField;
    Put16(out, n);
    out->append(text, 0, n);
}

// Reads the message from front to back; every read first checks that the bytes are there.
class Reader {
public:
    // Keeps the pointer without copying, so `data` must outlive the reader. The read methods do
    // not check bounds themselves; each needs a Has for its size beforehand.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // With a Has before each read, at_ never passes size_, so the subtraction cannot wrap; at_ + n
    // could overflow for a large n.
    bool Has(size_t n) const { return size_ - at_ >= n; }
    uint8_t Byte() { return data_[at_++]; }
    uint16_t Get16() {
        uint16_t v = (uint16_t)((data_[at_] << 8) | data_[at_ + 1]);
        at_ += 2;
        return v;
    }
    uint32_t Get32() {
        // The high half is read in a statement of its own because C++ does not fix which operand
        // of | is evaluated first.
        uint32_t hi = Get16();
        return (hi << 16) | Get16();
    }
    std::string Bytes(size_t n) {
        std::string s((const char*)data_ + at_, n);
        at_ += n;
        return s;
    }
    size_t At() const { return at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

// Looks at the first value only, and leaves *out untouched when that is missing, of another tag or
// not four bytes long.
bool Attribute::Integer(int32_t* out) const {
    if (values.empty() || values[0].bytes.size() != 4) return false;
    if (values[0].tag != kInteger && values[0].tag != kEnum) return false;
    const std::string& b = values[0].bytes;
    // The cast to uint8_t keeps a signed char from spreading its sign over the higher bits. FF FF
    // FF FE gives 0xFFFFFFFE, which is -2 as the result.
    uint32_t v = ((uint32_t)(uint8_t)b[0] << 24) | ((uint32_t)(uint8_t)b[1] << 16) | ((uint32_t)(uint8_t)b[2] << 8) |
                 (uint32_t)(uint8_t)b[3];
    *out = (int32_t)v;
    return true;
}

// The bytes 00 02 "en" 00 03 "Cat" give "Cat": language is 2, text is 3, and 4 + 2 + 3 = 9 bytes
// are needed. The 4 stands for the two length fields. Each length is checked against the size
// before anything behind it is read, and a value that is too short gives "".
static std::string ValueText(const Value& value) {
    if (value.tag != kTextWithLanguage && value.tag != kNameWithLanguage) return value.bytes;
    // Two length-prefixed fields: the language, then the text.
    const std::string& b = value.bytes;
    if (b.size() < 2) return "";
    size_t language = ((size_t)(uint8_t)b[0] << 8) | (uint8_t)b[1];
    if (b.size() < 4 + language) return "";
    size_t text = ((size_t)(uint8_t)b[2 + language] << 8) | (uint8_t)b[3 + language];
    if (b.size() < 4 + language + text) return "";
    return b.substr(4 + language, text);
}

std::string Attribute::Text() const { return values.empty() ? std::string() : ValueText(values[0]); }

std::string Attribute::Texts() const {
    std::string out;
    for (const Value& v : values) {
        if (!out.empty()) out += ", ";
        out += ValueText(v);
    }
    return out;
}

// Group 0 searches all groups. The first match wins, and the result points at the message's own
// attribute, not at a copy.
const Attribute* Message::Find(const std::string& name, uint8_t group) const {
    for (const Attribute& a : attributes)
        if (a.name == name && (group == 0 || a.group == group)) return &a;
    return NULL;
}

void Message::Add(uint8_t group, uint8_t tag, const std::string& name, const std::string& bytes) {
    Attribute a;
    a.group = group;
    a.name = name;
    a.values.push_back(Value{tag, bytes});
    attributes.push_back(a);
}

// The tag is the caller's choice, since enums and integers have the same four-byte form.
void Message::AddInteger(uint8_t group, uint8_t tag, const std::string& name, int32_t value) {
    std::string b;
    Put32(&b, (uint32_t)value);
    Add(group, tag, name, b);
}

// Extends the attribute added last, so it must directly follow that attribute's Add; with no
// attribute yet, the value is dropped.
void Message::AddValue(uint8_t tag, const std::string& bytes) {
    if (!attributes.empty()) attributes.back().values.push_back(Value{tag, bytes});
}

std::string Encode(const Message& message) {
    std::string out;
    out.push_back((char)message.major);
    out.push_back((char)message.minor);
    Put16(&out, message.code);
    Put32(&out, message.requestId);
    // In the order added: each change of group starts a group (a group may come again, as
    // the job groups of a list of jobs do).
    int group = -1;
    for (const Attribute& a : message.attributes) {
        // The starting value -1 equals no group, so the first attribute is sure to get its group
        // tag.
        if (a.group != group) out.push_back((char)a.group);
        group = a.group;
        for (size_t i = 0; i < a.values.size(); ++i) {
            out.push_back((char)a.values[i].tag);
            // Only the first value carries the name. A zero name length on the others is what
            // makes Decode attach them to the same attribute.
            PutField(&out, i == 0 ? a.name : std::string());
            PutField(&out, a.values[i].bytes);
        }
    }
    out.push_back((char)kEndOfAttributes);
    return out;
}

// kTruncated means that more bytes may complete the message, kMalformed that none will, with the
// reason in *error. In both cases *message and *used stay as they were. Each call parses from the
// start. On success *used is the offset just past the end tag, where any document data begins.
DecodeResult Decode(const uint8_t* data, size_t size, Message* message, size_t* used, std::string* error) {
    Reader r(data, size);
    Message m;
    // The fixed head: one byte each for major and minor, two for the code, four for the request
    // id.
    if (!r.Has(8)) return DecodeResult::kTruncated;
    m.major = r.Byte();
    m.minor = r.Byte();
    m.code = r.Get16();
    m.requestId = r.Get32();
    if (m.major < 1 || m.major > 2) {
        *error = "IPP version " + std::to_string(m.major) + "." + std::to_string(m.minor) + " is not one this reads";
        return DecodeResult::kMalformed;
    }
    uint8_t group = 0;  // none yet
    size_t values = 0;
    for (;;) {
        if (!r.Has(1)) return DecodeResult::kTruncated;
        uint8_t tag = r.Byte();
        // Tested before the range below, as the end tag is itself below 0x10 and would pass for a
        // group.
        if (tag == kEndOfAttributes) break;
        if (tag < 0x10) {
            if (tag == 0x00) {
                *error = "IPP attribute group tag 0x00 is reserved";
                return DecodeResult::kMalformed;
            }
            group = tag;
            continue;
        }
        if (group == 0) {
            *error = "IPP attribute before any attribute group";
            return DecodeResult::kMalformed;
        }
        if (!r.Has(2)) return DecodeResult::kTruncated;
        size_t nameLength = r.Get16();
        // Tested before asking for the bytes, so that an impossible length is reported as
        // malformed instead of making the caller wait for data.
        if (nameLength > kMaxField) {
            *error = "IPP attribute name longer than 32767 bytes";
            return DecodeResult::kMalformed;
        }
        if (!r.Has(nameLength)) return DecodeResult::kTruncated;
        std::string name = r.Bytes(nameLength);
        if (!r.Has(2)) return DecodeResult::kTruncated;
        size_t valueLength = r.Get16();
        if (valueLength > kMaxField) {
            *error = "IPP value longer than 32767 bytes";
            return DecodeResult::kMalformed;
        }
        if (!r.Has(valueLength)) return DecodeResult::kTruncated;
        Value value{tag, r.Bytes(valueLength)};
        // Counts further values too, which the limit on attributes does not see; otherwise one
        // attribute could grow without bound.
        if (++values > kMaxValues) {
            *error = "IPP message with more than " + std::to_string(kMaxValues) + " values";
            return DecodeResult::kMalformed;
        }
        // The group must match as well: right after the tag of a different group there is no
        // attribute yet that the value could belong to.
        if (nameLength == 0) {
            // Another value of the attribute before it (also each member of a collection).
            if (m.attributes.empty() || m.attributes.back().group != group) {
                *error = "IPP additional value without an attribute";
                return DecodeResult::kMalformed;
            }
            m.attributes.back().values.push_back(value);
            continue;
        }
        if (m.attributes.size() >= kMaxAttributes) {
            *error = "IPP message with more than " + std::to_string(kMaxAttributes) + " attributes";
            return DecodeResult::kMalformed;
        }
        Attribute a;
        a.group = group;
        a.name = name;
        a.values.push_back(value);
        m.attributes.push_back(a);
    }
    *used = r.At();
    *message = m;
    return DecodeResult::kOk;
}

std::string StatusName(uint16_t status) {
    static const struct {
        uint16_t code;
        const char* name;
    } kNames[] = {
        {0x0000, "successful-ok"},
        {0x0001, "successful-ok-ignored-or-substituted-attributes"},
        {0x0002, "successful-ok-conflicting-attributes"},
        {0x0400, "client-error-bad-request"},
        {0x0401, "client-error-forbidden"},
        {0x0402, "client-error-not-authenticated"},
        {0x0403, "client-error-not-authorized"},
        {0x0404, "client-error-not-possible"},
        {0x0405, "client-error-timeout"},
        {0x0406, "client-error-not-found"},
        {0x0407, "client-error-gone"},
        {0x0408, "client-error-request-entity-too-large"},
        {0x0409, "client-error-request-value-too-long"},
        {0x040A, "client-error-document-format-not-supported"},
        {0x040B, "client-error-attributes-or-values-not-supported"},
        {0x040C, "client-error-uri-scheme-not-supported"},
        {0x040D, "client-error-charset-not-supported"},
        {0x040E, "client-error-conflicting-attributes"},
        {0x040F, "client-error-compression-not-supported"},
        {0x0410, "client-error-compression-error"},
        {0x0411, "client-error-document-format-error"},
        {0x0412, "client-error-document-access-error"},
        {0x0500, "server-error-internal-error"},
        {0x0501, "server-error-operation-not-supported"},
        {0x0502, "server-error-service-unavailable"},
        {0x0503, "server-error-version-not-supported"},
        {0x0504, "server-error-device-error"},
        {0x0505, "server-error-temporary-error"},
        {0x0506, "server-error-not-accepting-jobs"},
        {0x0507, "server-error-busy"},
        {0x0508, "server-error-job-canceled"},
        {0x0509, "server-error-multiple-document-jobs-not-supported"},
    };
    for (const auto& n : kNames)
        if (n.code == status) return n.name;
    // A code outside the table keeps its number: 0x0417 gives "status 0x0417".
    char text[32];
    snprintf(text, sizeof text, "status 0x%04X", (unsigned)status);
    return text;
}

bool RefusesTheJob(uint16_t status) {
    switch (status) {
    case 0x0408:  // client-error-request-entity-too-large
    case 0x040A:  // client-error-document-format-not-supported
    case 0x040B:  // client-error-attributes-or-values-not-supported
    case 0x040F:  // client-error-compression-not-supported
    case 0x0410:  // client-error-compression-error
    case 0x0411:  // client-error-document-format-error
    case 0x0418:  // client-error-document-password-error
    case 0x0419:  // client-error-document-permission-error
    case 0x041A:  // client-error-document-security-error
    case 0x041B:  // client-error-document-unprintable-error
        return true;
    default:
        return false;
    }
}

std::string JobStateName(int32_t state) {
    static const char* const kNames[] = {"pending", "pending-held", "processing", "processing-stopped",
                                         "canceled", "aborted", "completed"};
    // The names must stay in the order of the state numbers, which run without a gap from pending
    // (3) to completed (9): state 5 gives index 2, "processing". Any other number is shown as it
    // is.
    if (state >= kJobPending && state <= kJobCompleted) return kNames[state - kJobPending];
    return "job-state " + std::to_string(state);
}

std::string PrinterStateName(int32_t state) {
    static const char* const kNames[] = {"idle", "processing", "stopped"};
    // The same scheme with idle as 3: state 5 gives index 2, "stopped".
    if (state >= kPrinterIdle && state <= kPrinterStopped) return kNames[state - kPrinterIdle];
    return "printer-state " + std::to_string(state);
}

bool ParseUri(const std::string& uri, Address* address, std::string* error) {
    for (unsigned char c : uri)
        if (c <= 0x20 || c >= 0x7F) {
            *error = "the URI \"" + uri + "\" holds a space or a character outside printable ASCII";
            return false;
        }
    size_t colon = uri.find("://");
    std::string scheme = Lower(colon == std::string::npos ? std::string() : uri.substr(0, colon));
    Address a;
    if (scheme == "ipps") {
        a.tls = true;
    } else if (scheme != "ipp") {
        *error = "the URI \"" + uri + "\" is not ipp://host[:port]/path";
        return false;
    }
    size_t hostStart = colon + 3;
    size_t slash = uri.find('/', hostStart);
    std::string authority = uri.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    a.path = slash == std::string::npos ? std::string("/") : uri.substr(slash);
    if (authority.find('@') != std::string::npos) {
        *error = "the URI \"" + uri + "\" holds a user name; give the user with --user";
        return false;
    }
    if (!authority.empty() && authority[0] == '[') {
        *error = "the URI \"" + uri + "\" names an IPv6 address; give a host name or an IPv4 address";
        return false;
    }
    if (a.path.find('#') != std::string::npos) {
        *error = "the URI \"" + uri + "\" holds a fragment (#)";
        return false;
    }
    size_t portColon = authority.find(':');
    a.host = authority.substr(0, portColon);
    if (a.host.empty()) {
        *error = "the URI \"" + uri + "\" names no host";
        return false;
    }
    if (portColon != std::string::npos) {
        std::string digits = authority.substr(portColon + 1);
        unsigned port = 0;
        bool ok = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9') ok = false;
            else port = port * 10 + (unsigned)(c - '0');
        }
        if (!ok || port == 0 || port > 65535) {
            *error = "the URI \"" + uri + "\" has a port that is not a number from 1 to 65535";
            return false;
        }
        a.port = port;
    }
    *address = a;
    return true;
}

}  // namespace ipp
}  // namespace jobmanager
