// The job manager's delivery logic on the host layer: channels taken back from abandoned jobs,
// destination lists read as the monitor reads them, what each destination name stands for, the
// LPR control file, and the retry pauses.
#include <gtest/gtest.h>
#include "core/registry_layout.h"

#include "jobmanager/core/pool.h"
#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/destinations.h"
#include "jobmanager/core/job_manager.h"
#include "jobmanager/core/lpr_job.h"
#include "tests/host/win32/host_control.h"

#include <stddef.h>
#include <string.h>

namespace {

using namespace jobmanager;

const char kMonitorRoot[] = MONITOR_KEY;

// Drives a real JobManager through its window messages, the way a sending port does, and collects
// in dropped the channels that the manager takes back.
class ChannelReclaimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before Create: the manager's window belongs to the host layer, and a
        // reset afterwards would take it away.
        host::Reset();
        ASSERT_TRUE(manager.Create(NULL));
        manager.events.dropped = [this](BYTE ch) { dropped.push_back(ch); };
    }
    // Packs the command into the low word of WPARAM and the channel into the byte above it, so
    // command c for channel 5 travels as c | 0x50000. The answer is the message result: the new
    // channel for CMD_OPEN_CHANNEL, and 0 as success for the other commands sent here.
    DWORD Command(WORD code, BYTE channel) {
        return (DWORD)SendMessageA(manager.Window(), WM_PORTCOMMAND, code | ((WPARAM)channel << 16), 0);
    }
    // The check word in dwData covers both channel and kind, so it must be built from the same
    // pair that the caller means. The caller compares the result with
    // PacketAcknowledgement(channel), which ties the answer to that one channel. SendMessageA
    // returns only after the packet is handled, so data may be a temporary.
    DWORD Packet(BYTE channel, BYTE kind, const void* data, DWORD size) {
        COPYDATASTRUCT cds = {PacketCheckWord(channel, kind), size, const_cast<void*>(data)};
        return (DWORD)SendMessageA(manager.Window(), WM_COPYDATA, 0, (LPARAM)&cds);
    }
    // A job that sends its header and one data packet, then is abandoned: no EndJob, no close.
    BYTE Abandon() {
        BYTE ch = (BYTE)Command(CMD_OPEN_CHANNEL, 0);
        EXPECT_NE(ch, 0);
        EXPECT_EQ(Command(CMD_BEGIN_JOB, ch), 0u);
        // The zero fill leaves each field that is not set below as zero or an empty text; only the
        // four leading bytes and the port name are given.
        std::vector<BYTE> h(sizeof(JobHeaderDATA), 0);
        const BYTE magic[4] = {0x3C, 0x3E, 0xBF, 0xA3};
        memcpy(h.data(), magic, 4);
        strcpy((char*)&h[offsetof(JobHeaderDATA, portName)], "VOLAX1");
        EXPECT_EQ(Packet(ch, PACKET_HEADER, h.data(), sizeof(JobHeaderDATA)), PacketAcknowledgement(ch));
        EXPECT_EQ(Packet(ch, PACKET_DATA, "abc", 3), PacketAcknowledgement(ch));
        Sleep(10);  // the layer's clock: each job is silent longer than the next
        return ch;
    }
    JobManager manager;
    std::vector<BYTE> dropped;
};

TEST_F(ChannelReclaimTest, AbandonedJobsDoNotLockLaterOnesOut) {
    std::vector<BYTE> open;
    // A channel is a non-zero byte, so 255 is the most that can be open at once. This loop takes
    // them all, and none may be reclaimed while a free one is left.
    for (int i = 0; i < 255; ++i) open.push_back(Abandon());
    EXPECT_EQ(manager.OpenChannels(), 255u);
    EXPECT_TRUE(dropped.empty());

    // The 256th job and 300 after it each get a channel that works, through EndJob.
    for (int i = 0; i < 300; ++i) {
        // The first pass finds all 255 channels taken and forces a reclaim. Closing its channel
        // leaves 254 open, so each later pass finds a free one and the reclaim count stays at 1.
        BYTE ch = Abandon();
        EXPECT_EQ(Command(CMD_END_JOB, ch), 0u);
        EXPECT_EQ(Command(CMD_CLOSE_CHANNEL, ch), 0u);
    }
    // Only jobs that got CMD_END_JOB count: the 300 of this loop, not the 255 abandoned ones.
    EXPECT_EQ(manager.JobsEnded(), 300u);
    // An ASSERT rather than an EXPECT, because the next line reads dropped[0] and must not run on
    // an empty vector.
    ASSERT_GE(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], open[0]) << "the channel silent longest goes first";
    EXPECT_EQ(manager.ChannelsReclaimed(), 1u) << "a closed channel is free again: one reclaim was enough";
    EXPECT_LE(manager.OpenChannels(), 255u);
}

// Stores the bytes exactly as given under the port's key. The type and the terminating NULs are
// the caller's choice, which lets a case store a list that is cut short or has an unusual type.
void SetList(const std::string& port, DWORD type, const std::string& bytes) {
    host::RegistrySetValue(std::string(kMonitorRoot) + "\\" PORTS_SUBKEY "\\" + port, "", type,
                           std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

TEST(DestinationListTest, ReadAsTheMonitorsStoreReadsIt) {
    struct Case {
        const char* what;
        DWORD type;
        // Built with an explicit length, since a plain literal would end at its first NUL:
        // "RAW1\0LPR1\0\0" is 4 + 1 + 4 + 1 + 1 = 11 bytes.
        std::string stored;
        std::vector<std::string> list;
    };
    std::string many;
    // The NUL is appended as a one-character string, because adding the literal "\0" would add
    // nothing and run the names together.
    for (int i = 0; i < 300; ++i) many += "P" + std::to_string(i) + std::string(1, '\0');
    // The two long-name rows stand on either side of the size limit. A name of 5118 characters and
    // two NULs make 5120 bytes and are read; one character more makes 5121, and then the whole
    // list is empty, the short name A before it included.
    const Case cases[] = {
        {"a list", REG_MULTI_SZ, std::string("RAW1\0LPR1\0\0", 11), {"RAW1", "LPR1"}},
        {"REG_SZ holding one name", REG_SZ, std::string("LPT1:\0", 6), {"LPT1:"}},
        {"REG_BINARY is split the same", REG_BINARY, std::string("A\0B\0\0", 5), {"A", "B"}},
        {"no final NUL", REG_MULTI_SZ, std::string("LPT2:", 5), {"LPT2:"}},
        // A "name" no list can hold is no list: it names no destination, and neither do the
        // names beside it.
        {"bytes without a NUL, longer than a list holds", REG_BINARY, std::string(65536, 'B'), {}},
        {"one name longer than a list holds", REG_MULTI_SZ,
         std::string("A\0", 2) + std::string(5119, 'N') + std::string("\0\0", 2), {}},
        {"the longest name a list holds", REG_MULTI_SZ, std::string(5118, 'N') + std::string("\0\0", 2),
         {std::string(5118, 'N')}},
        {"empty list", REG_MULTI_SZ, std::string("\0", 1), {}},
        {"a name twice", REG_MULTI_SZ, std::string("A\0A\0\0", 5), {"A", "A"}},
        {"an empty first name is skipped, the names after it count", REG_MULTI_SZ, std::string("\0B\0\0", 4), {"B"}},
    };
    for (const Case& c : cases) {
        host::Reset();
        SetList("VOLAX1", c.type, c.stored);
        EXPECT_EQ(ReadDestinationList(kMonitorRoot, "VOLAX1"), c.list) << c.what;
    }
    host::Reset();
    // The 300 names take only 1391 bytes with the final NUL, far below the size limit, so it is
    // the limit of 256 names that cuts this list, after P255.
    SetList("VOLAX1", REG_MULTI_SZ, many + std::string(1, '\0'));
    std::vector<std::string> list = ReadDestinationList(kMonitorRoot, "VOLAX1");
    ASSERT_EQ(list.size(), 256u) << "the first 256 names, as the dialog shows them";
    EXPECT_EQ(list.back(), "P255");
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

// The order is a rotation of the list, not a move to the front: from LPR1 at index 1 it runs 1, 2
// and then wraps to 0, so each destination still gets its turn once.
TEST(DestinationListTest, AFailingDestinationHandsTheJobToTheNext) {
    std::vector<std::string> list = {"RAW1", "LPR1", "LPT1:"};
    EXPECT_EQ(DeliveryOrder(list, "LPR1"), (std::vector<std::string>{"LPR1", "LPT1:", "RAW1"}));
    EXPECT_EQ(DeliveryOrder(list, "RAW1"), list);
    EXPECT_EQ(DeliveryOrder(list, "GONE"), list) << "a destination taken off the list: from the start";
    EXPECT_TRUE(DeliveryOrder({}, "RAW1").empty());
}

TEST(DestinationKindTest, EachCategoryWithItsValuesAndDefaults) {
    host::Reset();
    std::string base = std::string(kManagerKey) + "\\";
    host::RegistrySetString(base + CATEGORY_RAW "\\RAW1", DEST_VALUE_ADDRESS, "192.0.2.7");
    host::RegistrySetString(base + CATEGORY_RAW "\\RAW2", DEST_VALUE_ADDRESS, "printer.example");
    // The port number is accepted as a REG_DWORD, as here, and as text, as for LPR2 below.
    DWORD port = 9101;
    host::RegistrySetValue(base + CATEGORY_RAW "\\RAW2", DEST_VALUE_PORT, REG_DWORD,
                           std::vector<unsigned char>((unsigned char*)&port, (unsigned char*)&port + 4));
    host::RegistryCreateKey(base + CATEGORY_RAW "\\NOADDR");
    host::RegistrySetString(base + CATEGORY_RAW "\\BADPORT", DEST_VALUE_ADDRESS, "h");
    // 70000 does not fit a 16-bit port number. The case expects port 0 with a problem text, not
    // the default 9100 and not a truncated number.
    host::RegistrySetString(base + CATEGORY_RAW "\\BADPORT", DEST_VALUE_PORT, "70000");
    host::RegistrySetString(base + CATEGORY_LPR "\\LPR1", DEST_VALUE_ADDRESS, "10.0.0.1");
    host::RegistrySetString(base + CATEGORY_LPR "\\LPR2", DEST_VALUE_ADDRESS, "10.0.0.2");
    host::RegistrySetString(base + CATEGORY_LPR "\\LPR2", DEST_VALUE_PORT, "1515");
    host::RegistrySetString(base + CATEGORY_LPR "\\LPR2", DEST_VALUE_QUEUE, "office");
    host::RegistrySetString(base + CATEGORY_IPP "\\IPP1", DEST_VALUE_URI, "ipp://192.0.2.9:8631/ipp/print");
    host::RegistrySetString(base + CATEGORY_IPP "\\IPP1", DEST_VALUE_USER, "anna");
    host::RegistrySetString(base + CATEGORY_IPP "\\IPP2", DEST_VALUE_URI, "ipp://cups.example/printers/office");
    host::RegistrySetString(base + CATEGORY_IPP "\\IPPS", DEST_VALUE_URI, "ipps://cups.example/printers/office");
    host::RegistrySetString(base + CATEGORY_IPP "\\IPPBAD", DEST_VALUE_URI, "http://cups.example/");
    host::RegistryCreateKey(base + CATEGORY_IPP "\\NOURI");
    // The same name in an earlier category wins, as the dialog lists them.
    host::RegistrySetString(base + CATEGORY_IPP "\\LPR1", DEST_VALUE_URI, "ipp://other/");
    // Without a device value the destination's own name is the device, so DEV1 resolves to "DEV1",
    // while DEV2 takes its stored path.
    host::RegistryCreateKey(base + CATEGORY_DEVICE "\\DEV1");
    host::RegistrySetString(base + CATEGORY_DEVICE "\\DEV2", DEST_VALUE_DEVICE, "\\\\server\\printer");
    host::RegistryCreateKey(base + CATEGORY_USER "\\Archive");
    host::RegistryCreateKey(base + CATEGORY_EXTEND "\\EXT1");

    struct Case {
        const char* name;
        DestinationKind kind;
        const char* address;
        unsigned port;
        const char* queue;
        const char* device;
        // Whether a problem text is expected. The kind is set even then, so a destination with a
        // faulty setup is still recognised and does not pass for a printer port.
        bool problem;
    };
    // Names are matched without regard to case, as raw2 shows. A name found in no category falls
    // through to kPrinterPort; so does one with backslashes, which must not be followed as a
    // registry path to RAW1.
    const Case cases[] = {
        {"RAW1", DestinationKind::kRaw, "192.0.2.7", 9100, "", "", false},
        {"raw2", DestinationKind::kRaw, "printer.example", 9101, "", "", false},
        {"NOADDR", DestinationKind::kRaw, "", 9100, "", "", true},
        {"BADPORT", DestinationKind::kRaw, "h", 0, "", "", true},
        {"LPR1", DestinationKind::kLpr, "10.0.0.1", 515, "lp", "", false},
        {"LPR2", DestinationKind::kLpr, "10.0.0.2", 1515, "office", "", false},
        {"IPP1", DestinationKind::kIpp, "192.0.2.9", 8631, "", "", false},
        {"IPP2", DestinationKind::kIpp, "cups.example", 631, "", "", false},
        {"IPPS", DestinationKind::kIpp, "", 0, "", "", true},
        {"IPPBAD", DestinationKind::kIpp, "", 0, "", "", true},
        {"NOURI", DestinationKind::kIpp, "", 0, "", "", true},
        {"DEV1", DestinationKind::kDevice, "", 0, "", "DEV1", false},
        {"DEV2", DestinationKind::kDevice, "", 0, "", "\\\\server\\printer", false},
        {"Archive", DestinationKind::kUser, "", 0, "", "", false},
        {"EXT1", DestinationKind::kExtend, "", 0, "", "", false},
        {"LPT1:", DestinationKind::kPrinterPort, "", 0, "", "", false},
        {"LPR1\\..\\RAW1", DestinationKind::kPrinterPort, "", 0, "", "", false},
    };
    for (const Case& c : cases) {
        DestinationDATA d = ResolveDestination(c.name);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.address, c.address) << c.name;
        EXPECT_EQ(d.port, c.port) << c.name;
        EXPECT_EQ(d.queue, c.queue) << c.name;
        EXPECT_EQ(d.device, c.device) << c.name;
        EXPECT_EQ(!d.problem.empty(), c.problem) << c.name << ": " << d.problem;
    }
    DestinationDATA ipp = ResolveDestination("IPP1");
    EXPECT_EQ(ipp.path, "/ipp/print");
    EXPECT_EQ(ipp.user, "anna");
    EXPECT_EQ(ipp.uri, "ipp://192.0.2.9:8631/ipp/print");
    EXPECT_EQ(ResolveDestination("IPP2").user, "");
    EXPECT_NE(ResolveDestination("IPPS").problem.find("TLS"), std::string::npos);
    EXPECT_NE(ResolveDestination("NOURI").problem.find("URI"), std::string::npos);
    // Each lookup must close the keys it opened, also when it ended with a problem or found no
    // category.
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

// The list is split at commas, blanks around an entry are ignored, and each entry is compared as a
// whole. A substring search would wrongly find VOLAX1 in VOLAX10.
TEST(DestinationKindTest, PrinterPortListsMatchWholeNamesInAnyCase) {
    struct Case {
        const char* ports;
        const char* port;
        bool has;
    };
    const Case cases[] = {
        {"VOLAX1", "VOLAX1", true},
        {"volax1", "VOLAX1", true},
        {"LPT1:,VOLAX1", "VOLAX1", true},      // a pool of ports, as NT lists it
        {"LPT1:, VOLAX1 ,COM1:", "VOLAX1", true},
        {"VOLAX10", "VOLAX1", false},          // a longer name is another port
        {"XVOLAX1", "VOLAX1", false},
        {"VOLAX1", "VOLAX10", false},
        {"LPT1:,,", "VOLAX1", false},
        {"", "VOLAX1", false},
        {NULL, "VOLAX1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortListHas(c.ports, c.port), c.has) << (c.ports ? c.ports : "(null)") << " / " << c.port;
}

// The control file is read line by line, so a line break inside a value would begin a new entry.
// The values here carry such breaks, and the expected text shows them removed, with "anna\nHevil"
// becoming the single entry PannaHevil.
TEST(LprJobTest, ControlFileCarriesSafeNamesOnly) {
    LprJobDATA job;
    job.host = "WIN98-PC_Office";
    job.user = "anna\nHevil";
    job.jobName = std::string("Report \x01\r\nldfA666evil ") + "\xE9t\xE9";
    job.fileName = std::string(200, 'x');
    // Only the last three digits go into the file names: 1042 gives 042. The host part loses its
    // underscore there, as it does in the H line.
    job.number = 1042;
    EXPECT_EQ(LprControlFileName(job), "cfA042WIN98-PCOffice");
    EXPECT_EQ(LprDataFileName(job), "dfA042WIN98-PCOffice");
    std::string cf = LprControlFile(job);
    // Text fields drop control characters but turn each byte outside ASCII into a question mark,
    // so the job name ends in "?t?". The file name of 200 characters is cut to 131.
    EXPECT_EQ(cf, "HWIN98-PCOffice\nPannaHevil\nJReport ldfA666evil ?t?\nN" + std::string(131, 'x') +
                      "\nldfA042WIN98-PCOffice\nUdfA042WIN98-PCOffice\n");
    EXPECT_EQ(LprReceiveJob("lp"), "\x02lp\n");
    EXPECT_EQ(LprReceiveControlFile(cf.size(), job), "\x02" + std::to_string(cf.size()) + " cfA042WIN98-PCOffice\n");
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows,
    // and would swallow the size.
    EXPECT_EQ(LprReceiveDataFile(104857600ull, job), "\x03" "104857600 dfA042WIN98-PCOffice\n");
    // In a host name such bytes are dropped, not replaced, so nothing remains and the fallback
    // name is used.
    job.host = "\xFF\xFE";
    job.user = "";
    EXPECT_EQ(LprControlFile(job).substr(0, 18), "Hlocalhost\nPnobody") << "nothing left: a name that works";
    EXPECT_EQ(LprSafeText(std::string(40, 'u'), 31).size(), 31u);
    // A queue name is refused rather than cleaned, since a changed name would address a different
    // queue. Blanks, control characters and bytes outside ASCII make it invalid.
    EXPECT_TRUE(LprQueueValid("lp"));
    for (const char* bad : {"", "two words", "q\n\x02other", "caf\xE9"}) EXPECT_FALSE(LprQueueValid(bad)) << bad;
}

TEST(DeliveryQueueTest, PausesGrowToTheirCeiling) {
    RetrySETTINGS retry;
    retry.firstPause = 1000;
    retry.maxPause = 5000;
    // Rounds 0 and 1 both give the first pause, and each later round doubles it: 2000, 4000, then
    // 8000, which is held at the ceiling of 5000.
    const DWORD want[] = {1000, 1000, 2000, 4000, 5000, 5000};
    for (unsigned r = 0; r < 6; ++r) EXPECT_EQ(PauseAfterRounds(retry, r), want[r]) << r;
    retry.maxPause = 0xFFFFFFFFu;
    // Doubling 1000 for 100 rounds goes far beyond 32 bits. The result must stop at the ceiling,
    // even the largest DWORD, and not wrap round to a short pause.
    EXPECT_EQ(PauseAfterRounds(retry, 100), 0xFFFFFFFFu) << "no overflow";
}

}  // namespace
