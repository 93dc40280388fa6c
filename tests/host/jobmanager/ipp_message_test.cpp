// IPP messages: what the encoder writes byte for byte, what the decoder makes of answers as
// printers send them, and that no truncation or bad length makes it read past the bytes given.
#include <gtest/gtest.h>

#include "jobmanager/core/ipp_message.h"

#include <string.h>

#include <vector>

namespace {

using namespace jobmanager::ipp;

// Taking ints lets values above 127 stand in the braces, where a signed char would be a narrowing
// error; the cast keeps the low eight bits. Zero bytes are kept because each is pushed on its own.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back((char)b);
    return s;
}

DecodeResult DecodeString(const std::string& data, Message* m, size_t* used, std::string* error) {
    // A copy of exactly the given length, so that AddressSanitizer sees any read past it.
    std::vector<uint8_t> copy(data.begin(), data.end());
    // With no bytes the pointer is NULL and the size zero; the cut at 0 in the truncation test
    // comes this way.
    return Decode(copy.empty() ? NULL : copy.data(), copy.size(), m, used, error);
}

// After version 2.0 come the code 0x0002, the request number and the group tag 0x01. A value is
// then a tag, a two-byte name length, the name, a two-byte value length and the value: 0x47, then
// 18 for attributes-charset and 5 for utf-8. 0x03 ends the message.
TEST(IppEncode, PrintJobRequestIsLaidOutAsOnTheWire) {
    Message m;
    m.code = kPrintJob;
    // Four different bytes, so a wrong byte order would show; they go out as 1, 2, 3, 4, the
    // highest first.
    m.requestId = 0x01020304;
    m.Add(kOperationGroup, kCharset, "attributes-charset", "utf-8");
    m.Add(kOperationGroup, kKeyword, "requested-attributes", "job-state");
    // Joins the attribute added last, so it must directly follow requested-attributes. On the wire
    // such a value has a name length of zero, seen as 0x44, 0, 0 before the length of job-id.
    m.AddValue(kKeyword, "job-id");
    m.AddInteger(kJobGroup, kInteger, "copies", 2);
    std::string expected = Bytes({2, 0, 0, 2, 1, 2, 3, 4, 0x01, 0x47, 0, 18}) + "attributes-charset" + Bytes({0, 5}) +
                           "utf-8" + Bytes({0x44, 0, 20}) + "requested-attributes" + Bytes({0, 9}) + "job-state" +
                           Bytes({0x44, 0, 0, 0, 6}) + "job-id" + Bytes({0x02, 0x21, 0, 6}) + "copies" +
                           Bytes({0, 4, 0, 0, 0, 2, 0x03});
    EXPECT_EQ(Encode(m), expected);
}

TEST(IppEncode, AGroupThatComesAgainIsWrittenAgainInItsPlace) {
    // As the job groups of a list of jobs: job, job again after another group.
    Message m;
    m.Add(kOperationGroup, kCharset, "attributes-charset", "utf-8");
    m.AddInteger(kJobGroup, kInteger, "job-id", 1);
    m.Add(kOperationGroup, kName, "job-name", "a");
    m.AddInteger(kJobGroup, kInteger, "job-id", 2);
    std::string wire = Encode(m);
    // Byte 8 is the first after the eight-byte header of version, code and request number, so it
    // is the first group's tag.
    EXPECT_EQ(wire.substr(8, 1), Bytes({0x01}));
    Message back;
    size_t used = 0;
    std::string error;
    ASSERT_EQ(DecodeString(wire, &back, &used, &error), DecodeResult::kOk) << error;
    // The two job-id entries stay apart because a group that comes again is not merged with the
    // earlier one; merging would turn two jobs into one.
    ASSERT_EQ(back.attributes.size(), 4u);
    const uint8_t groups[] = {kOperationGroup, kJobGroup, kOperationGroup, kJobGroup};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.attributes[i].name, m.attributes[i].name) << i;
        EXPECT_EQ(back.attributes[i].group, groups[i]) << i;
    }
    EXPECT_EQ(Encode(back), wire);
}

TEST(IppDecode, ReadsAPrintJobAnswer) {
    // successful-ok, request 7; job-id 42, job-state pending with two reasons, a
    // textWithLanguage status message, and a document after the end tag.
    std::string text = Bytes({0, 5}) + "en-us" + Bytes({0, 2}) + "ok";
    // The status message carries lengths inside its length: 2 + 5 for en-us and 2 + 2 for ok make
    // the 11 bytes counted outside.
    std::string wire = Bytes({2, 0, 0, 0, 0, 0, 0, 7, 0x01, 0x35, 0, 14}) + "status-message" +
                       Bytes({0, (int)text.size()}) + text + Bytes({0x02, 0x21, 0, 6}) + "job-id" +
                       Bytes({0, 4, 0, 0, 0, 42, 0x23, 0, 9}) + "job-state" + Bytes({0, 4, 0, 0, 0, 3, 0x44, 0, 17}) +
                       "job-state-reasons" + Bytes({0, 4}) + "none" + Bytes({0x44, 0, 0, 0, 13}) + "job-incoming" +
                       "!" + Bytes({0x03}) + "DOCUMENT";
    Message m;
    size_t used = 0;
    std::string error;
    ASSERT_EQ(DecodeString(wire, &m, &used, &error), DecodeResult::kOk) << error;
    // The eight bytes of DOCUMENT are left out of used, which tells a caller where the data after
    // the end tag starts.
    EXPECT_EQ(used, wire.size() - 8);
    EXPECT_EQ(m.code, kSuccessfulOk);
    EXPECT_EQ(m.requestId, 7u);
    int32_t id = 0, state = 0;
    ASSERT_NE(m.Find("job-id", kJobGroup), nullptr);
    EXPECT_EQ(m.Find("job-id", kOperationGroup), nullptr);
    EXPECT_TRUE(m.Find("job-id")->Integer(&id));
    EXPECT_EQ(id, 42);
    EXPECT_TRUE(m.Find("job-state")->Integer(&state));
    EXPECT_EQ(state, kJobPending);
    // Text gives the words without their language en-us, and Texts joins several values with a
    // comma and a space.
    EXPECT_EQ(m.Find("status-message")->Text(), "ok");
    EXPECT_EQ(m.Find("job-state-reasons")->Texts(), "none, job-incoming!");
    // A keyword is no integer.
    EXPECT_FALSE(m.Find("job-state-reasons")->Integer(&id));
}

TEST(IppDecode, CollectionsAndOutOfBandValuesPassThrough) {
    // media-col { media-size-name "a4" } then printer-state 3; an unknown attribute's
    // out-of-band "unknown" value with no bytes.
    std::string wire = Bytes({2, 0, 0, 0, 0, 0, 0, 1, 0x04, 0x34, 0, 9}) + "media-col" + Bytes({0, 0, 0x4A, 0, 0, 0, 15}) +
                       "media-size-name" + Bytes({0x44, 0, 0, 0, 2}) + "a4" + Bytes({0x37, 0, 0, 0, 0, 0x23, 0, 13}) +
                       "printer-state" + Bytes({0, 4, 0, 0, 0, 3, 0x12, 0, 1}) + "x" + Bytes({0, 0, 0x03});
    Message m;
    size_t used = 0;
    std::string error;
    ASSERT_EQ(DecodeString(wire, &m, &used, &error), DecodeResult::kOk) << error;
    int32_t state = 0;
    ASSERT_NE(m.Find("printer-state", kPrinterGroup), nullptr);
    EXPECT_TRUE(m.Find("printer-state")->Integer(&state));
    EXPECT_EQ(state, kPrinterIdle);
    // The start tag, the member name, a4 and the end tag count as four values: the three after the
    // start have no attribute name of their own and so join media-col.
    EXPECT_EQ(m.Find("media-col")->values.size(), 4u);
    EXPECT_EQ(m.Find("x")->values[0].tag, kUnknownValue);
}

TEST(IppDecode, EveryTruncationOfAValidMessageIsTruncatedNotMalformed) {
    Message m;
    m.code = kSuccessfulOk;
    m.Add(kOperationGroup, kCharset, "attributes-charset", "utf-8");
    m.Add(kOperationGroup, kNaturalLanguage, "attributes-natural-language", "en");
    m.AddInteger(kJobGroup, kInteger, "job-id", 9);
    m.Add(kJobGroup, kKeyword, "job-state-reasons", "none");
    m.AddValue(kKeyword, "job-printing");
    std::string wire = Encode(m);
    // The cuts run from nothing to one byte short, where just the end tag 0x03 is missing.
    // Truncated means that more bytes may complete the message, so a part of a good one must not
    // be given up as malformed.
    for (size_t n = 0; n < wire.size(); ++n) {
        Message out;
        size_t used = 0;
        std::string error;
        EXPECT_EQ(DecodeString(wire.substr(0, n), &out, &used, &error), DecodeResult::kTruncated) << "cut at " << n;
    }
    Message out;
    size_t used = 0;
    std::string error;
    EXPECT_EQ(DecodeString(wire, &out, &used, &error), DecodeResult::kOk);
    EXPECT_EQ(used, wire.size());
}

TEST(IppDecode, MalformedMessagesSayWhy) {
    // A good header, so a row that starts with it fails for what comes after.
    const std::string head = Bytes({2, 0, 0, 0, 0, 0, 0, 1});
    // The two rows with the sign bit carry all the bytes they announce, 32768 and 65535, so they
    // are refused for the length itself and not as truncated. A group tag also ends the attribute
    // before it: a nameless value after 0x02 may not join the one named a in the group before.
    struct Case {
        const char* what;
        std::string wire;
        const char* reason;
    } cases[] = {
        {"version 9", Bytes({9, 0, 0, 0, 0, 0, 0, 1, 3}), "version"},
        {"version 0", Bytes({0, 0, 0, 0, 0, 0, 0, 1, 3}), "version"},
        {"value before a group", head + Bytes({0x21, 0, 1}) + "a" + Bytes({0, 0, 3}), "before any attribute group"},
        {"reserved group tag", head + Bytes({0x00, 3}), "reserved"},
        {"additional value first", head + Bytes({0x01, 0x21, 0, 0, 0, 0, 3}), "additional value"},
        {"additional value in a new group", head + Bytes({0x01, 0x21, 0, 1}) + "a" + Bytes({0, 0, 0x02, 0x21, 0, 0, 0, 0, 3}),
         "additional value"},
        {"name length with the sign bit", head + Bytes({0x01, 0x21, 0x80, 0}) + std::string(0x8000, 'a') + Bytes({0, 0, 3}),
         "name longer"},
        {"value length with the sign bit", head + Bytes({0x01, 0x21, 0, 1}) + "a" + Bytes({0xFF, 0xFF}) + std::string(0xFFFF, 'v') + Bytes({3}),
         "value longer"},
    };
    for (const Case& c : cases) {
        Message m;
        size_t used = 0;
        std::string error;
        EXPECT_EQ(DecodeString(c.wire, &m, &used, &error), DecodeResult::kMalformed) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(IppDecode, TooManyAttributesOrValuesIsMalformed) {
    std::string many = Bytes({2, 0, 0, 0, 0, 0, 0, 1, 0x01});
    // i runs up to kMaxAttributes itself, which makes one attribute too many.
    for (size_t i = 0; i <= kMaxAttributes; ++i) many += Bytes({0x21, 0, 1}) + "a" + Bytes({0, 0});
    many += Bytes({3});
    std::string values = Bytes({2, 0, 0, 0, 0, 0, 0, 1, 0x01, 0x21, 0, 1}) + "a" + Bytes({0, 0});
    // The value that came with the name counts too, so kMaxValues more make one too many.
    for (size_t i = 0; i < kMaxValues; ++i) values += Bytes({0x21, 0, 0, 0, 0});
    values += Bytes({3});
    for (const std::string* wire : {&many, &values}) {
        Message m;
        size_t used = 0;
        std::string error;
        EXPECT_EQ(DecodeString(*wire, &m, &used, &error), DecodeResult::kMalformed);
        EXPECT_NE(error.find("more than"), std::string::npos) << error;
    }
}

TEST(IppNames, StatusAndStatesByName) {
    EXPECT_EQ(StatusName(kServerErrorBusy), "server-error-busy");
    EXPECT_EQ(StatusName(0x0406), "client-error-not-found");
    // A code without a name is shown as four hex digits. For the states below, 2 and 10 lie just
    // outside the named job states 3 to 9, as 6 does after the printer states 3 to 5.
    EXPECT_EQ(StatusName(0x0777), "status 0x0777");
    EXPECT_EQ(JobStateName(kJobCompleted), "completed");
    EXPECT_EQ(JobStateName(kJobAborted), "aborted");
    EXPECT_EQ(JobStateName(kJobPending), "pending");
    EXPECT_EQ(JobStateName(2), "job-state 2");
    EXPECT_EQ(JobStateName(10), "job-state 10");
    EXPECT_EQ(PrinterStateName(kPrinterStopped), "stopped");
    EXPECT_EQ(PrinterStateName(6), "printer-state 6");
}

TEST(IppUri, ParsesWhatAUserTypes) {
    // Rows that fail check reason and leave the address columns unused. Port 631 and path / are
    // filled in when absent, yet a colon with nothing after it is refused rather than given 631.
    // Port 65535 passes, 0 and 65536 do not.
    struct Case {
        const char* uri;
        bool ok;
        const char* host;
        unsigned port;
        const char* path;
        bool tls;
        const char* reason;
    } cases[] = {
        {"ipp://printer.local/ipp/print", true, "printer.local", 631, "/ipp/print", false, ""},
        {"IPP://127.0.0.1:8631/printers/office", true, "127.0.0.1", 8631, "/printers/office", false, ""},
        {"ipps://host:443/ipp", true, "host", 443, "/ipp", true, ""},
        {"ipp://host", true, "host", 631, "/", false, ""},
        {"ipp://host:65535/", true, "host", 65535, "/", false, ""},
        {"http://host/ipp", false, "", 0, "", false, "is not ipp://"},
        {"host/ipp", false, "", 0, "", false, "is not ipp://"},
        {"ipp:///ipp", false, "", 0, "", false, "no host"},
        {"ipp://host:0/x", false, "", 0, "", false, "port"},
        {"ipp://host:65536/x", false, "", 0, "", false, "port"},
        {"ipp://host:12a/x", false, "", 0, "", false, "port"},
        {"ipp://host:/x", false, "", 0, "", false, "port"},
        {"ipp://user@host/x", false, "", 0, "", false, "user name"},
        {"ipp://[::1]:631/x", false, "", 0, "", false, "IPv6"},
        {"ipp://host/a#b", false, "", 0, "", false, "fragment"},
        {"ipp://host/a b", false, "", 0, "", false, "space"},
        {"ipp://host/\x01", false, "", 0, "", false, "space"},
    };
    for (const Case& c : cases) {
        Address a;
        std::string error;
        EXPECT_EQ(ParseUri(c.uri, &a, &error), c.ok) << c.uri << ": " << error;
        if (c.ok) {
            EXPECT_EQ(a.host, c.host) << c.uri;
            EXPECT_EQ(a.port, c.port) << c.uri;
            EXPECT_EQ(a.path, c.path) << c.uri;
            EXPECT_EQ(a.tls, c.tls) << c.uri;
        } else {
            // Looking for the row's own words makes sure that the refusal comes from the check the
            // row is about and not from another.
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.uri << ": " << error;
        }
    }
}

}  // namespace

// Refusals of this job (another printer may take it) against failures of the printer.
TEST(IppStatus, RefusalsOfTheJobAreToldFromFailuresOfThePrinter) {
    // The code's class does not settle it: 0x0400, 0x0401 and 0x0406 are client errors like
    // 0x040A, yet they would meet any job sent to this printer. Counting them as refusals would
    // blame the job for what lies with the request or the printer.
    struct Case {
        uint16_t status;
        bool job;
    } cases[] = {
        {0x040A, true},   // document-format-not-supported
        {0x040B, true},   // attributes-or-values-not-supported: an unrecognised document
        {0x0411, true},   // document-format-error
        {0x0408, true},   // request-entity-too-large
        {0x041B, true},   // document-unprintable-error
        {0x0400, false},  // bad-request: our request, any job
        {0x0401, false},  // forbidden
        {0x0406, false},  // not-found: the printer's path
        {0x0506, false},  // not-accepting-jobs
        {0x0507, false},  // busy
        {0x0500, false},
        {0x0000, false},
    };
    // std::hex makes a failing status read as it does in the table. 0x0000, a success, must not
    // count as a refusal either.
    for (const Case& c : cases) EXPECT_EQ(jobmanager::ipp::RefusesTheJob(c.status), c.job) << std::hex << c.status;
}
