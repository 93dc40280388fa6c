// The reference job manager's own side of the channel: which packets it acknowledges, what it
// counts, numbers and hands on; where it sends each port's jobs; what it records of them.
#include <gtest/gtest.h>
#include "core/registry_layout.h"

#include "jobmanager/core/destinations.h"
#include "tests/manager_double/scripted_job_manager.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/sha256.h"
#include "tests/host/win32/host_control.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

using namespace jobmanager;

// Plays the monitor against a ScriptedJobManager with no fault injector attached, so each answer
// is the manager's normal one. Tests that need to see jobs handed on set manager.events after
// SetUp and before their first message.
class JobManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        ASSERT_TRUE(manager.Create(NULL));
    }
    DWORD Command(WORD code, BYTE channel) {
        // The window is asked for at each call, so there is no stored handle that could go stale.
        return (DWORD)SendMessageA(manager.Window(), WM_PORTCOMMAND, code | ((WPARAM)channel << 16), 0);
    }
    // Takes the check word as it is, unlike a helper that would compute it from channel and kind,
    // so that tests can send wrong ones.
    DWORD Packet(ULONG_PTR dwData, const void* data, DWORD size) {
        COPYDATASTRUCT cds = {dwData, size, const_cast<void*>(data)};
        return (DWORD)SendMessageA(manager.Window(), WM_COPYDATA, 0, (LPARAM)&cds);
    }
    static std::vector<BYTE> Header(const char* port, const char* printer, const char* document) {
        // The buffer starts as zeros, so every name has its NUL. A test may change the returned
        // copy, as the one for the magic does.
        std::vector<BYTE> h(sizeof(JobHeaderDATA), 0);
        const BYTE magic[4] = {0x3C, 0x3E, 0xBF, 0xA3};
        memcpy(h.data(), magic, 4);
        strcpy((char*)&h[offsetof(JobHeaderDATA, documentName)], document);
        strcpy((char*)&h[offsetof(JobHeaderDATA, printerName)], printer);
        strcpy((char*)&h[offsetof(JobHeaderDATA, portName)], port);
        return h;
    }
    // Opens a channel and begins a job with its header; returns the channel.
    BYTE BeginWithHeader(const char* port = "VOLAX1") {
        BYTE ch = (BYTE)Command(CMD_OPEN_CHANNEL, 0);
        // EXPECT is used here because the ASSERT macros return without a value and so cannot stand
        // in a function that returns one.
        EXPECT_NE(Command(CMD_BEGIN_JOB, ch), 0xFFFFFFFFu);
        std::vector<BYTE> h = Header(port, "Printer", "Doc");
        EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_HEADER), h.data(), sizeof(JobHeaderDATA)), PacketAcknowledgement(ch));
        return ch;
    }
    ScriptedJobManager manager;
};

TEST_F(JobManagerTest, AcknowledgesOnlyPacketsOfOpenChannelsWithTheirCheckWord) {
    BYTE ch = BeginWithHeader();
    ASSERT_EQ(ch, 1) << "channels are numbered from 1";
    BYTE data[10] = {1, 2, 3};
    // An acknowledgement repeats the channel number in all four bytes, which is why the channel
    // has to be known to be 1 before this constant can be used.
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_DATA), data, 10), 0x01010101u);
    struct Case {
        const char* what;
        ULONG_PTR dwData;
    };
    // The first two rows have a wrong check word. The other three are well formed and refused for
    // their content: no such channel, no such kind, and a header after the job already has one.
    const Case refused[] = {
        {"check word not the complement", PacketCheckWord(ch, PACKET_DATA) ^ 0x00010000},
        {"check word zero", 0},
        {"unknown channel", PacketCheckWord(7, PACKET_DATA)},
        {"unknown kind", PacketCheckWord(ch, 2)},
        {"second header", PacketCheckWord(ch, PACKET_HEADER)},
    };
    for (const Case& c : refused) {
        DWORD answer = Packet(c.dwData, data, 10);
        EXPECT_EQ(answer, PACKET_REFUSED) << c.what;
        // The sender recognises an acknowledgement by its equal bytes, so a refusal must differ in
        // the lowest two whatever the channel.
        EXPECT_NE(answer & 0xFF, (answer >> 8) & 0xFF) << "a refusal acknowledges no channel";
    }
    EXPECT_EQ(Command(CMD_QUERY_RECEIVED, ch), 10u) << "refused packets are not counted";
    // An empty data packet is valid: it is acknowledged and leaves the count at 10.
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_DATA), data, 0), 0x01010101u);
    EXPECT_EQ(Command(CMD_QUERY_RECEIVED, ch), 10u);
    // Only the flipped and the zero check word count here. The trace keeps the validity of the
    // word apart from the refusal itself.
    int badCheckWords = 0;
    for (const TraceEntry& e : manager.Trace()) badCheckWords += e.message == WM_COPYDATA && !e.checkWordValid;
    EXPECT_EQ(badCheckWords, 2) << "the trace tells which packets had a wrong check word";
}

TEST_F(JobManagerTest, RefusesPacketsOutOfOrder) {
    BYTE ch = (BYTE)Command(CMD_OPEN_CHANNEL, 0);
    std::vector<BYTE> h = Header("VOLAX1", "P", "D");
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_HEADER), h.data(), sizeof(JobHeaderDATA)), PACKET_REFUSED) << "header before BeginJob";
    // BeginJob answers 0 when it succeeds and all ones when it does not, so zero is no failure
    // here.
    EXPECT_EQ(Command(CMD_BEGIN_JOB, ch), 0u);
    EXPECT_EQ(Command(CMD_BEGIN_JOB, ch), 0xFFFFFFFFu) << "one job per channel";
    EXPECT_EQ(Command(CMD_BEGIN_JOB, 99), 0xFFFFFFFFu) << "unknown channel";
    BYTE d[1] = {0};
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_DATA), d, 1), PACKET_REFUSED) << "data before the header";
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_HEADER), h.data(), 1279), PACKET_REFUSED) << "short header";
    // Damages the first magic byte only, with the size right, so the refusal can come from nothing
    // else.
    h[0] = 0;
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_HEADER), h.data(), sizeof(JobHeaderDATA)), PACKET_REFUSED) << "no magic";
    h = Header("VOLAX1", "P", "D");
    // None of the refusals before this ended the job. The same channel still takes a correct
    // header, so a sender may try again.
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_HEADER), h.data(), sizeof(JobHeaderDATA)), PacketAcknowledgement(ch));
}

TEST_F(JobManagerTest, HandsOnEndedJobsAndDropsAbortedOnes) {
    std::vector<std::string> events;
    // The result of `started` and `data` tells the manager whether the handler took the job or the
    // packet. `ended` and `dropped` return nothing, as there is nothing left to refuse.
    manager.events.started = [&](BYTE ch, const HeaderNames& n) {
        events.push_back("start " + std::to_string(ch) + " " + n.port);
        return true;
    };
    manager.events.data = [&](BYTE ch, const BYTE*, DWORD size) {
        events.push_back("data " + std::to_string(ch) + " " + std::to_string(size));
        return true;
    };
    manager.events.ended = [&](BYTE ch, const HeaderNames&, unsigned long long size) {
        events.push_back("end " + std::to_string(ch) + " " + std::to_string(size));
    };
    manager.events.dropped = [&](BYTE ch) { events.push_back("drop " + std::to_string(ch)); };

    // Three jobs are open at once, and each ends in its own way: a is finished, b aborted, and c
    // closed without EndJob.
    BYTE a = BeginWithHeader("VOLAX1");
    BYTE b = BeginWithHeader("VOLAX2");
    BYTE c = BeginWithHeader("VOLAX3");
    BYTE bytes[5] = {5, 4, 3, 2, 1};
    Packet(PacketCheckWord(a, PACKET_DATA), bytes, 5);
    Packet(PacketCheckWord(b, PACKET_DATA), bytes, 3);
    Command(CMD_ABORT_JOB, b);
    EXPECT_EQ(Packet(PacketCheckWord(b, PACKET_DATA), bytes, 3), PACKET_REFUSED) << "an aborted job takes no more data";
    Command(CMD_END_JOB, a);
    Command(CMD_CLOSE_CHANNEL, a);
    Command(CMD_CLOSE_CHANNEL, b);
    Command(CMD_CLOSE_CHANNEL, c);  // closed before EndJob
    // The drop of b is reported at the abort, and closing its channel afterwards does not report
    // it again. For c the close itself is the drop. Each started job gets exactly one end or one
    // drop.
    EXPECT_EQ(events, (std::vector<std::string>{"start 1 VOLAX1", "start 2 VOLAX2", "start 3 VOLAX3", "data 1 5",
                                                 "data 2 3", "drop 2", "end 1 5", "drop 3"}));
    // Only the finished job is kept, with the bytes it sent.
    ASSERT_EQ(manager.Jobs().size(), 1u);
    EXPECT_EQ(manager.Jobs()[0].data, std::vector<BYTE>(bytes, bytes + 5));
    EXPECT_EQ(manager.OpenChannels(), 0u);
    // Channels 1 to 3 are free again but are not given out at once, so a late message for a closed
    // job does not reach the new one.
    EXPECT_EQ(Command(CMD_OPEN_CHANNEL, 0), 4u) << "numbers go on in turn";
}

TEST_F(JobManagerTest, AHandlerThatFailsRefusesThePacket) {
    // Stands for a destination that cannot take a large packet: below 100 bytes it succeeds, from
    // 100 on it fails.
    manager.events.data = [](BYTE, const BYTE*, DWORD size) { return size < 100; };
    BYTE ch = BeginWithHeader();
    std::vector<BYTE> big(100, 1);
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_DATA), big.data(), 50), PacketAcknowledgement(ch));
    EXPECT_EQ(Packet(PacketCheckWord(ch, PACKET_DATA), big.data(), 100), PACKET_REFUSED);
    // The count stays at 50 and not 150, so a sender that asks learns how much was really taken.
    EXPECT_EQ(Command(CMD_QUERY_RECEIVED, ch), 50u);
}

TEST_F(JobManagerTest, ClosesOnWmClose) {
    bool destroyed = false;
    manager.events.destroyed = [&] { destroyed = true; };
    // The handle is taken first because manager.Window() is null once the window has been
    // destroyed.
    HWND w = manager.Window();
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.Window(), nullptr);
    EXPECT_EQ(FindWindowA(MANAGER_WINDOW_CLASS, NULL), nullptr);
}

TEST(JobHeaderTest, NamesEndAtTheirFieldsWithoutANul) {
    // Filling everything with 'x' leaves no NUL in any field, so a parser that searched for one
    // would run on into the next field or past the buffer.
    std::vector<BYTE> h(sizeof(JobHeaderDATA), 'x');
    const BYTE magic[4] = {0x3C, 0x3E, 0xBF, 0xA3};
    memcpy(h.data(), magic, 4);
    HeaderNames names;
    ASSERT_TRUE(ParseHeader(h.data(), sizeof(JobHeaderDATA), &names));
    // With no NUL to be found, each name is exactly as long as its field: 512, 512 and 128 bytes.
    EXPECT_EQ(names.document.size(), 512u);
    EXPECT_EQ(names.printer.size(), 512u);
    EXPECT_EQ(names.port.size(), 128u);
    EXPECT_FALSE(ParseHeader(h.data(), sizeof(JobHeaderDATA) - 1, &names));
    // A null pointer with a plausible size has to be turned down before the magic is read.
    EXPECT_FALSE(ParseHeader(NULL, sizeof(JobHeaderDATA), &names));
}

const char kMonitorRoot[] = MONITOR_KEY;

// Writes the bytes as given to the unnamed value of the port's key, so that a test can also store
// lists with a missing terminator.
void SetList(const std::string& port, const std::vector<unsigned char>& multiSz) {
    host::RegistrySetValue(std::string(kMonitorRoot) + "\\" PORTS_SUBKEY "\\" + port, "", REG_MULTI_SZ, multiSz);
}
std::vector<unsigned char> MultiSz(const std::string& text) {
    // Copies by length and not up to a NUL, which keeps the separators between the names.
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(DestinationTest, EachPortsJobsGoRoundItsList) {
    host::Reset();
    SetList("VOLAX1", MultiSz(std::string("LPT1:\0FILE:\0\\\\srv\\q\0\0", 22)));
    SetList("VOLAX2", MultiSz(std::string("COM1:\0\0", 7)));
    // A REG_SZ of one name: the port dialog shows it ticked, so its jobs go there too.
    host::RegistrySetString(std::string(kMonitorRoot) + "\\" PORTS_SUBKEY "\\VOLAX3", "", "LPT1:");
    SetList("VOLAX4", MultiSz(std::string("LPT2:", 5)));  // no terminator at all
    // Puts a real list below VOLAX1, so that the lookup of "VOLAX1\\Inner" further down fails
    // because of its name and not because nothing is there.
    host::RegistryCreateKey(std::string(kMonitorRoot) + "\\" PORTS_SUBKEY "\\VOLAX1\\Inner");
    SetList("VOLAX1\\Inner", MultiSz(std::string("EVIL:\0\0", 7)));

    DestinationPicker picker(kMonitorRoot);
    std::vector<std::string> got;
    // Each port has its own place in its list, and case does not matter: "volax1" continues where
    // "VOLAX1" stopped. VOLAX1 gives LPT1:, FILE: and the share and then starts again, while
    // VOLAX2 has one entry and repeats it.
    for (const char* port : {"VOLAX1", "VOLAX2", "volax1", "VOLAX1", "VOLAX1", "VOLAX2"}) got.push_back(picker.Next(port));
    EXPECT_EQ(got, (std::vector<std::string>{"LPT1:", "COM1:", "FILE:", "\\\\srv\\q", "LPT1:", "COM1:"}));
    EXPECT_EQ(picker.Next("VOLAX3"), "LPT1:");
    EXPECT_EQ(picker.Next("VOLAX4"), "LPT2:");
    // A port without a key has no destination, which is an empty string and not an error.
    EXPECT_EQ(picker.Next("VOLAX9"), "");
    EXPECT_EQ(picker.Next("VOLAX1\\Inner"), "") << "a port name never reaches another key";
    EXPECT_EQ(picker.Next(""), "");
    // Every key opened by the lookups, including those that found nothing, has to be closed again.
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST(JobRecordTest, EveryTextStaysOnItsLine) {
    JobRecord r;
    r.file = "job-00001.prn";
    r.names.port = "VOLAX1";
    r.names.printer = "Office\\Printer";
    // Written as it is, this name would add a false size line to the record. Escaping the line end
    // keeps it inside its field.
    r.names.document = "evil\r\nsize=0";
    r.size = 1234;
    r.destination = "LPT1:";
    r.sha256 = "ab";
    EXPECT_EQ(FormatJobRecord(r),
              "file=job-00001.prn\r\nport=VOLAX1\r\nprinter=Office\\x5CPrinter\r\ndocument=evil\\x0D\\x0Asize=0\r\n"
              "size=1234\r\ndestination=LPT1:\r\nsha256=ab\r\n"
              "state=queued\r\ndelivered_to=\r\nattempts=0\r\nrounds=0\r\nerror=\r\n");
    JobRecord back;
    // Reading back works because the backslash is escaped too, as \\x5C. Otherwise a name that
    // really contained the text \\x0D could not be told from an escaped line end.
    ASSERT_TRUE(ParseJobRecord(FormatJobRecord(r), &back));
    EXPECT_EQ(back.names.document, r.names.document) << "a record reads back as it was written";
    EXPECT_EQ(back.names.printer, r.names.printer);
    EXPECT_EQ(back.size, 1234u);
    EXPECT_EQ(FormatLogLine(r), "job-00001.prn VOLAX1 -> LPT1: 1234 bytes \"evil\\x0D\\x0Asize=0\"\r\n");
    // An empty destination is spelled out in the log, so that the line does not just show a gap
    // after the arrow.
    r.destination = "";
    EXPECT_NE(FormatLogLine(r).find("(no destination)"), std::string::npos);
}

TEST(JobRecordTest, EachPrintersJobIdAndStateReadBackAndOnlyIppJobsCarryThem) {
    JobRecord r;
    r.file = "job-00002.prn";
    EXPECT_EQ(FormatJobRecord(r).find("remote"), std::string::npos);
    SetRemoteAt(&r, "CUPS\1\tA", 4294967295u, "processing (job-printing)\r\n");
    SetRemoteAt(&r, "Front Desk", 42, "pending");
    SetRemoteAt(&r, "front desk", 43, "processing");  // the same member, whatever the case
    SetRemoteAt(&r, "Gone", 0, "");                   // 0: no entry
    r.state = JobState::kUnconfirmed;
    JobRecord back;
    ASSERT_TRUE(ParseJobRecord(FormatJobRecord(r), &back));
    ASSERT_EQ(back.remotes.size(), 2u);
    EXPECT_EQ(back.remotes[0].member, "CUPS\1\tA");
    EXPECT_EQ(back.remotes[0].id, 4294967295u);
    EXPECT_EQ(back.remotes[0].state, "processing (job-printing)\r\n");
    ASSERT_NE(RemoteAt(back, "FRONT DESK"), nullptr);
    EXPECT_EQ(RemoteAt(back, "FRONT DESK")->id, 43u);
    EXPECT_EQ(back.state, JobState::kUnconfirmed);
    SetRemoteAt(&back, "Front Desk", 0, "");
    EXPECT_EQ(RemoteAt(back, "Front Desk"), nullptr) << "an id of 0 forgets the member's job";
    ASSERT_EQ(back.remotes.size(), 1u);

    // A record of an earlier version, with its one IPP job.
    ASSERT_TRUE(ParseJobRecord("file=job-00002.prn\r\nipp_job_at=IPP-A\r\nipp_job=42\r\nipp_state=held\r\n", &back));
    ASSERT_EQ(back.remotes.size(), 1u);
    EXPECT_EQ(back.remotes[0].member, "IPP-A");
    EXPECT_EQ(back.remotes[0].id, 42u);
    EXPECT_EQ(back.remotes[0].state, "held");
    r.deliveredTo = "CUPS1";
    r.attempts = 1;
    r.error = "still processing";
    EXPECT_EQ(FormatDeliveryLine(r), "job-00002.prn NOT CONFIRMED by CUPS1 after 1 attempt: still processing\r\n");
    r.state = JobState::kDelivered;
    EXPECT_EQ(FormatDeliveryLine(r), "job-00002.prn delivered to CUPS1 after 1 attempt\r\n");
}

TEST(Sha256Test, KnownDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The third input has 56 bytes. With the padding byte and the 8-byte length it no longer fits
    // one block of 64, so the padding needs a second block.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        Sha256 h;
        h.Update(c.input.data(), c.input.size());
        EXPECT_EQ(h.HexDigest(), c.digest) << c.input;
    }
    // A million 'a' in uneven pieces.
    Sha256 h;
    std::string a(1000000, 'a');
    size_t at = 0;
    // The piece sizes go 1, 4, 13, 40, 121, 364, 93 and so on. They stay between 1 and 1000, so
    // the loop always advances, and they cut the input at many different offsets within a 64-byte
    // block.
    for (size_t piece = 1; at < a.size(); piece = piece * 3 % 1000 + 1) {
        // The last piece is cut to what is left, so exactly a million bytes are hashed.
        size_t n = std::min(piece, a.size() - at);
        h.Update(a.data() + at, n);
        at += n;
    }
    EXPECT_EQ(h.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Where the processor has SHA instructions (the digest above then came from them), they give
// the portable code's state on the same blocks.
TEST(Sha256Test, InstructionsGiveThePortableState) {
    std::vector<uint8_t> blocks(64 * 300);
    uint32_t x = 12345;
    // Fills the blocks from a simple generator with a fixed start, so a failure can be repeated.
    // The top byte is used because the low bits of such a generator repeat quickly.
    for (uint8_t& b : blocks) b = (uint8_t)((x = x * 1103515245u + 12345u) >> 24);
    // SHA-256's standard starting state. Both versions get their own copy, since each updates its
    // state in place.
    const uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // One block alone, then runs of several, where the state left by one block has to be carried
    // correctly into the next.
    for (size_t count : {(size_t)1, (size_t)2, (size_t)7, (size_t)300}) {
        SCOPED_TRACE(count);
        uint32_t portable[8], instructions[8];
        memcpy(portable, initial, sizeof portable);
        memcpy(instructions, initial, sizeof instructions);
        jobmanager::Sha256PortableBlocks(portable, blocks.data(), count);
        // False means that the instructions are not available and `instructions` holds no result
        // to compare, so the test is skipped and not failed.
        if (!jobmanager::Sha256InstructionBlocks(instructions, blocks.data(), count))
            GTEST_SKIP() << "this processor has no SHA instructions";
        for (int i = 0; i < 8; ++i) EXPECT_EQ(instructions[i], portable[i]) << "word " << i;
    }
}

}  // namespace
