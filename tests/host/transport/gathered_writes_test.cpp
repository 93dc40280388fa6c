// Writes gathered into packets (the NT face's rule; 64 KiB here unless a case says otherwise):
// the spooler's small writes reach the job manager as full packets and a last one at
// EndDocPort, with the check of the bytes received before each; a write that finds the packet
// empty and fills one goes whole; a failed packet fails the job at the spooler, at the write
// that sent it or at EndDocPort.
#include "job_fixture.h"

#include "core/face_rules.h"

namespace {

class GatheredWritesTest : public JobTest {
public:
    void SetUp() override {
        JobTest::SetUp();
        faceRules.packetSize = 64 * 1024;
        ASSERT_TRUE(manager.Create(NULL));
    }
    void TearDown() override {
        faceRules = FaceRULES();
        JobTest::TearDown();
    }
    // The sizes of the data packets the job manager received, in order.
    std::vector<DWORD> DataPackets() const {
        std::vector<DWORD> sizes;
        for (const auto& e : manager.Trace())
            if (e.message == WM_COPYDATA && (e.dwData & 0xFF) == PACKET_DATA) sizes.push_back(e.cbData);
        return sizes;
    }
};

// A packet larger than the first buffer (64 KiB): the buffer grows to the packet for a job that
// fills it, so packets stay whole; where memory is too short for that, the bytes gathered go as
// a smaller packet and the job still arrives whole.
TEST_F(GatheredWritesTest, WritesBecomeFullPacketsAndALastOneAtTheEnd) {
    const DWORD K = 1024;
    struct Case {
        const char* situation;
        std::vector<DWORD> writes;
        std::vector<DWORD> packets;
        DWORD packetSize;
        int growthFailsAt;  // the write whose growth of the buffer finds no memory; -1: none
    };
    const Case cases[] = {
        {"twenty writes of 4 KiB", std::vector<DWORD>(20, 4 * K), {64 * K, 16 * K}, 64 * K, -1},
        {"exactly one packet", std::vector<DWORD>(16, 4 * K), {64 * K}, 64 * K, -1},
        {"a few bytes", {10, 0, 5}, {15}, 64 * K, -1},
        {"nothing but empty writes", {0, 0}, {}, 64 * K, -1},
        {"a large write into an empty packet goes whole", {200 * K}, {200 * K}, 64 * K, -1},
        {"a large write after gathered bytes fills the packet first", {1000, 200 * K},
         {64 * K, 200 * K + 1000 - 64 * K}, 64 * K, -1},
        {"writes across a packet's end", {40 * K, 40 * K, 40 * K}, {64 * K, 56 * K}, 64 * K, -1},
        {"a packet beyond the first buffer", std::vector<DWORD>(100, 4 * K), {256 * K, 144 * K}, 256 * K, -1},
        {"no memory for the packet once", std::vector<DWORD>(100, 4 * K), {64 * K, 256 * K, 80 * K}, 256 * K, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        faceRules.packetSize = c.packetSize;
        manager.ClearTrace();
        size_t before = manager.Jobs().size();
        HANDLE h = Open();
        Start(h);
        std::vector<BYTE> all;
        BYTE seed = 1;
        for (size_t i = 0; i < c.writes.size(); ++i) {
            DWORD size = c.writes[i];
            std::vector<BYTE> piece = Bytes(size, seed++);
            DWORD written = 0xDEAD;
            // The growth is then the next allocation: the first buffer came with the first write.
            if ((int)i == c.growthFailsAt) host::FailAllocation(1);
            EXPECT_TRUE(Write(h, piece, &written));
            host::FailAllocation(0);
            EXPECT_EQ(written, size) << "a gathered write is taken whole";
            all.insert(all.end(), piece.begin(), piece.end());
        }
        EXPECT_TRUE(table.pfnEndDocPort(h));
        table.pfnClosePort(h);
        EXPECT_EQ(DataPackets(), c.packets);
        ASSERT_EQ(manager.Jobs().size(), before + 1);
        EXPECT_EQ(manager.Jobs().back().data, all) << "every byte, in order";
        // Each data packet was preceded by the check of the bytes the job manager holds.
        const auto& trace = manager.Trace();
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i].message == WM_COPYDATA && (trace[i].dwData & 0xFF) == PACKET_DATA) {
                ASSERT_GT(i, 0u);
                EXPECT_EQ(trace[i - 1].wParam & 0xFFFF, (WPARAM)CMD_QUERY_RECEIVED);
            }
    }
}

// A failed packet fails the job at the spooler where it was sent: at a write, or at EndDocPort
// for the last bytes; the job is aborted and never delivered.
TEST_F(GatheredWritesTest, AFailedPacketFailsTheJobAtTheSpooler) {
    struct Case {
        const char* situation;
        DWORD writes;              // of 4 KiB
        DWORD wrongAnswerAt;       // the n-th QueryReceived answers a wrong count (1 = first)
        int failingWrite;          // the write that fails (1 = first); 0: EndDocPort fails
    };
    const Case cases[] = {
        {"the first full packet", 20, 1, 16},
        {"the last bytes at EndDocPort", 20, 2, 0},
        {"a job smaller than a packet", 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        size_t before = manager.Jobs().size();
        manager.behaviour.queryReceivedAnswers.clear();
        // The answers up to the wrong one: the right counts, then one byte too many.
        for (DWORD n = 1; n < c.wrongAnswerAt; ++n) manager.behaviour.queryReceivedAnswers.push_back((n - 1) * 64 * 1024);
        manager.behaviour.queryReceivedAnswers.push_back((c.wrongAnswerAt - 1) * 64 * 1024 + 1);
        HANDLE h = Open();
        Start(h);
        int failedAt = -1;
        for (DWORD i = 1; i <= c.writes; ++i) {
            SetLastError(0);
            if (!Write(h, Bytes(4096, (BYTE)i))) {
                failedAt = (int)i;
                EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
                break;
            }
        }
        SetLastError(0);
        BOOL ended = table.pfnEndDocPort(h);
        if (c.failingWrite) {
            EXPECT_EQ(failedAt, c.failingWrite);
        } else {
            EXPECT_EQ(failedAt, -1);
            EXPECT_FALSE(ended);
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
        }
        table.pfnClosePort(h);
        EXPECT_EQ(manager.Jobs().size(), before) << "an aborted job is never delivered";
        EXPECT_EQ(manager.OpenChannels(), 0u);
    }
}

// A job left without EndDocPort, by ClosePort or by the next StartDocPort, sends nothing more.
TEST_F(GatheredWritesTest, GatheredBytesOfAnAbandonedJobAreDropped) {
    HANDLE h = Open();
    Start(h, "Abandoned");
    EXPECT_TRUE(Write(h, Bytes(3000)));
    Start(h, "Next");
    EXPECT_TRUE(Write(h, Bytes(100)));
    EXPECT_TRUE(table.pfnEndDocPort(h));
    table.pfnClosePort(h);
    EXPECT_EQ(DataPackets(), std::vector<DWORD>({100}));
    ASSERT_EQ(manager.Jobs().size(), 1u);
    EXPECT_EQ(manager.Jobs()[0].names.document, "Next");
    EXPECT_EQ(host::LiveHeapBlocks(), 0u) << "the packet's buffer is freed";
}

}  // namespace
