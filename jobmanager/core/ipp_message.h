// IPP messages (application/ipp, RFC 8010): the version, the operation or status code, the
// request id and the attribute groups, encoded to bytes and decoded from bytes that came over
// the network. The decoder trusts nothing it reads: every length is checked against what
// arrived, and the number of attributes and values is bounded.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace jobmanager {
namespace ipp {

// Delimiter tags: the start of each attribute group, and the end of the attributes.
enum GroupTag : uint8_t {
    kOperationGroup = 0x01,
    kJobGroup = 0x02,
    kEndOfAttributes = 0x03,
    kPrinterGroup = 0x04,
    kUnsupportedGroup = 0x05,
};

// Value tags (0x10 and above).
enum ValueTag : uint8_t {
    kUnsupportedValue = 0x10,
    kUnknownValue = 0x12,
    kNoValue = 0x13,
    kInteger = 0x21,
    kBoolean = 0x22,
    kEnum = 0x23,
    kOctetString = 0x30,
    kDateTime = 0x31,
    kResolution = 0x32,
    kRangeOfInteger = 0x33,
    kBeginCollection = 0x34,
    kTextWithLanguage = 0x35,
    kNameWithLanguage = 0x36,
    kEndCollection = 0x37,
    kText = 0x41,
    kName = 0x42,
    kKeyword = 0x44,
    kUri = 0x45,
    kUriScheme = 0x46,
    kCharset = 0x47,
    kNaturalLanguage = 0x48,
    kMimeMediaType = 0x49,
    kMemberAttrName = 0x4A,
};

// Operations this job manager sends.
enum Operation : uint16_t {
    kPrintJob = 0x0002,
    kCancelJob = 0x0008,
    kGetJobAttributes = 0x0009,
    kGetPrinterAttributes = 0x000B,
};

// Status codes worth naming; the class is the high byte (0x00 successful, 0x04 client error,
// 0x05 server error).
enum Status : uint16_t {
    kSuccessfulOk = 0x0000,
    kClientErrorNotFound = 0x0406,
    kServerErrorBusy = 0x0507,
    kServerErrorNotAcceptingJobs = 0x0506,
};

// job-state values.
enum PrinterJobState { kJobPending = 3, kJobHeld = 4, kJobProcessing = 5, kJobStopped = 6, kJobCanceled = 7,
                kJobAborted = 8, kJobCompleted = 9 };
// printer-state values.
enum PrinterState { kPrinterIdle = 3, kPrinterProcessing = 4, kPrinterStopped = 5 };

struct Value {
    uint8_t tag = kNoValue;
    std::string bytes;  // as on the wire
};

struct Attribute {
    uint8_t group = kOperationGroup;
    std::string name;
    std::vector<Value> values;  // at least one

    // The first value as a signed 32-bit integer or enum; false when it is not 4 bytes of one.
    bool Integer(int32_t* out) const;
    // The first value's bytes as text (for textWithLanguage and nameWithLanguage, the text
    // after the language).
    std::string Text() const;
    // Every value's text, joined with ", ".
    std::string Texts() const;
};

struct Message {
    uint8_t major = 2, minor = 0;
    uint16_t code = 0;  // operation in a request, status in a response
    uint32_t requestId = 1;
    std::vector<Attribute> attributes;  // in group order as encoded

    // The first attribute named `name` in `group` (any group when group is 0); NULL when none.
    const Attribute* Find(const std::string& name, uint8_t group = 0) const;
    // Adds an attribute of one value to `group`. Attributes are written in the order added,
    // a group tag before each one whose group differs from the one before.
    void Add(uint8_t group, uint8_t tag, const std::string& name, const std::string& bytes);
    void AddInteger(uint8_t group, uint8_t tag, const std::string& name, int32_t value);
    // Adds a value to the last attribute added (a multi-valued attribute).
    void AddValue(uint8_t tag, const std::string& bytes);
};

// The bytes of `message`, up to and including the end-of-attributes tag (a document follows).
// Names and values longer than 32767 bytes are cut there, as no encoding can carry more.
std::string Encode(const Message& message);

// Bounds of the decoder: more attributes or values than these make the message malformed.
const size_t kMaxAttributes = 4096;
const size_t kMaxValues = 16384;

enum class DecodeResult { kOk, kTruncated, kMalformed };

// Decodes a message from the first `size` bytes of `data`. kOk with `*used` the number of
// bytes up to and including the end-of-attributes tag; kTruncated when the data end before
// it; kMalformed (with the reason) when they can be no IPP message.
DecodeResult Decode(const uint8_t* data, size_t size, Message* message, size_t* used, std::string* error);

// "successful-ok", "server-error-busy", ... or "status 0xNNNN" for a code without a name here.
std::string StatusName(uint16_t status);
// Whether a refusal of Print-Job is about this job (its document's format, size, compression or
// attributes) rather than the printer: another printer may take it, and this one the next job.
bool RefusesTheJob(uint16_t status);
// "pending", "processing", "completed", ... or "job-state N".
std::string JobStateName(int32_t state);
// "idle", "processing", "stopped" or "printer-state N".
std::string PrinterStateName(int32_t state);

// What an ipp:// URI names. `path` begins with '/'.
struct Address {
    std::string host;
    unsigned port = 631;
    std::string path;
    bool tls = false;  // ipps://
};
// Parses "ipp://host[:port]/path" and "ipps://..." (scheme without case). false, with the
// reason, for anything else: another scheme, no host, a port outside 1 to 65535, user
// information, a fragment, spaces or control characters.
bool ParseUri(const std::string& uri, Address* address, std::string* error);

}  // namespace ipp
}  // namespace jobmanager
