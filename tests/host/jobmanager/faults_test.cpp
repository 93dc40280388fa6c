// The job manager's injected faults: each falls where its plan says, takes the place of the
// normal answer (a restart instead lets the answer go back and then takes the window away),
// is reported once, and is drawn from the seed at the rates set.
#include <gtest/gtest.h>

#include "tests/manager_double/faults.h"
#include "tests/manager_double/scripted_job_manager.h"
#include "jobmanager/core/job_record.h"
#include "tests/host/win32/host_control.h"

#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace jobmanager;

// Drives a ScriptedJobManager through SendMessageA and keeps two kinds of evidence: the DWORD each
// message returns, and what the manager's callbacks leave in `reported` and `destroyed`. A test
// puts its plans in faults.scripted before the first message, and each job uses up the next plan.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        // The manager is handed a pointer to `faults`, which is declared before it and so is built
        // earlier and destroyed later. Keep that member order.
        manager.behaviour.faults = &faults;
        manager.faulted = [this](const FaultEvent& e) { reported.push_back(e); };
        manager.events.destroyed = [this] { destroyed = true; };
        ASSERT_TRUE(manager.Create(NULL));
        // This handle is copied once. After a restart it is stale, while manager.Window() gives
        // null, so a test sends nothing more through it once `destroyed` is set.
        window = manager.Window();
    }
    DWORD Command(WORD code, BYTE channel) {
        // The command sits in the low word and the channel in bits 16 to 23, so channel 3 adds
        // 0x00030000 to the code.
        return (DWORD)SendMessageA(window, WM_PORTCOMMAND, code | ((WPARAM)channel << 16), 0);
    }
    DWORD Packet(BYTE channel, BYTE kind, const void* data, DWORD size) {
        COPYDATASTRUCT cds = {PacketCheckWord(channel, kind), size, const_cast<void*>(data)};
        return (DWORD)SendMessageA(window, WM_COPYDATA, 0, (LPARAM)&cds);
    }
    DWORD Header(BYTE channel, const char* document = "Doc") {
        // Zero filling ends each copied name with its NUL and leaves the names not set here empty.
        std::vector<BYTE> h(sizeof(JobHeaderDATA), 0);
        const BYTE magic[4] = {0x3C, 0x3E, 0xBF, 0xA3};
        memcpy(h.data(), magic, 4);
        strcpy((char*)&h[offsetof(JobHeaderDATA, documentName)], document);
        strcpy((char*)&h[offsetof(JobHeaderDATA, portName)], "VOLAX1");
        return Packet(channel, PACKET_HEADER, h.data(), sizeof(JobHeaderDATA));
    }
    // One job as the monitor sends it, with `writes` data packets of 10 bytes: the answers.
    std::vector<DWORD> Job(int writes) {
        // The tests index this list: 0 is the channel, 1 BeginJob, 2 QueryWait and 3 the header.
        // Data packet i, counted from 0, has its count query at 4 + 2i and its acknowledgement at
        // 5 + 2i, so a[6] and a[7] belong to the second packet. EndJob and CloseChannel come last.
        std::vector<DWORD> answers;
        BYTE ch = (BYTE)Command(CMD_OPEN_CHANNEL, 0);
        answers.push_back(ch);
        answers.push_back(Command(CMD_BEGIN_JOB, ch));
        answers.push_back(Command(CMD_QUERY_WAIT, ch));
        answers.push_back(Header(ch));
        BYTE data[10] = {1, 2, 3};
        for (int i = 0; i < writes; ++i) {
            answers.push_back(Command(CMD_QUERY_RECEIVED, ch));
            answers.push_back(Packet(ch, PACKET_DATA, data, sizeof data));
        }
        answers.push_back(Command(CMD_END_JOB, ch));
        answers.push_back(Command(CMD_CLOSE_CHANNEL, ch));
        return answers;
    }
    // `at` counts from 1, and what it counts depends on the fault: packets including the header
    // for kWrongAck, QueryReceived commands for kWrongCount, messages of the job for kRestart.
    static FaultPlan Plan(Fault fault, unsigned at = 1) {
        FaultPlan p;
        p.fault = fault;
        p.at = at;
        return p;
    }

    FaultInjector faults{FaultRates()};
    ScriptedJobManager manager;
    HWND window = NULL;
    std::vector<FaultEvent> reported;
    bool destroyed = false;
};

TEST_F(FaultTest, ARefusedJobTakesNoHeader) {
    faults.scripted = {Plan(Fault::kRefuseJob)};
    BYTE ch = (BYTE)Command(CMD_OPEN_CHANNEL, 0);
    EXPECT_EQ(Command(CMD_BEGIN_JOB, ch), 0xFFFFFFFFu);
    EXPECT_EQ(Header(ch), PACKET_REFUSED) << "the job was never begun";
    Command(CMD_CLOSE_CHANNEL, ch);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].fault, Fault::kRefuseJob);
    EXPECT_STREQ(reported[0].message, "BeginJob");
    EXPECT_EQ(reported[0].answer, 0xFFFFFFFFu);
    // `started` stays false because no header was accepted, and for the same reason the job list
    // below is empty.
    EXPECT_FALSE(reported[0].started);
    EXPECT_TRUE(manager.Jobs().empty());
}

TEST_F(FaultTest, AWrongAcknowledgementRefusesThatPacketAlone) {
    // The header is packet 1 and the first data packet is 2, so occasion 3 is the answer in a[7].
    faults.scripted = {Plan(Fault::kWrongAck, 3)};  // the second data packet
    std::vector<DWORD> a = Job(3);
    BYTE ch = (BYTE)a[0];
    EXPECT_EQ(a[3], PacketAcknowledgement(ch)) << "header";
    EXPECT_EQ(a[5], PacketAcknowledgement(ch));
    EXPECT_NE(a[7], PacketAcknowledgement(ch));
    EXPECT_EQ(a[8], 10u) << "the packet with the wrong answer was not taken";
    EXPECT_EQ(a[9], PacketAcknowledgement(ch)) << "one fault per job";
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].fault, Fault::kWrongAck);
    EXPECT_STREQ(reported[0].message, "data");
    // The count in the event is the one before the faulty packet: 10 bytes from the first, nothing
    // from the second.
    EXPECT_EQ(reported[0].received, 10u);
    EXPECT_EQ(reported[0].answer, a[7]);
    EXPECT_TRUE(reported[0].started);
    EXPECT_EQ(reported[0].names.document, "Doc");
}

TEST_F(FaultTest, AWrongCountFallsOnItsQuery) {
    faults.scripted = {Plan(Fault::kWrongCount, 2)};
    std::vector<DWORD> a = Job(3);
    // The three true counts would be 0, 10 and 20. Only the second answer is false, and the 20
    // that follows shows that the packets themselves were taken and the real count was left alone.
    EXPECT_EQ(a[4], 0u);
    EXPECT_NE(a[6], 10u);
    EXPECT_EQ(a[8], 20u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_STREQ(reported[0].message, "QueryReceived");
    EXPECT_EQ(reported[0].answer, a[6]);
}

TEST_F(FaultTest, ARestartAnswersItsMessageThenTakesTheWindowAway) {
    // Message 5 of the job: OpenChannel, BeginJob, QueryWait, header, QueryReceived.
    faults.scripted = {Plan(Fault::kRestart, 5)};
    BYTE ch = (BYTE)Command(CMD_OPEN_CHANNEL, 0);
    Command(CMD_BEGIN_JOB, ch);
    Command(CMD_QUERY_WAIT, ch);
    EXPECT_EQ(Header(ch), PacketAcknowledgement(ch));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(Command(CMD_QUERY_RECEIVED, ch), 0u) << "the answer still goes back";
    // The window goes before SendMessageA returns to the sender, so the flag can be checked
    // without waiting.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.Window(), nullptr);
    EXPECT_EQ(FindWindowA(MANAGER_WINDOW_CLASS, NULL), nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_STREQ(reported[0].message, "QueryReceived");
    EXPECT_EQ(reported[0].answer, 0u);
}

TEST_F(FaultTest, ARestartOnOpenChannelStillGivesTheChannel) {
    faults.scripted = {Plan(Fault::kRestart, 1)};
    // Channel numbers start at 1, so this is the normal answer and not a fault value.
    EXPECT_EQ(Command(CMD_OPEN_CHANNEL, 0), 1u);
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_STREQ(reported[0].message, "OpenChannel");
}

TEST_F(FaultTest, FaultsBeyondTheJobEitherFallBetweenJobsOrNotAtAll) {
    // One plan for each of the three jobs. A Job(2) sends 3 packets, 2 count queries and 10
    // messages in all, so occasion 50 never comes. The first two plans lapse without a report,
    // while the restart falls on the job's last message, CloseChannel.
    faults.scripted = {Plan(Fault::kWrongAck, 50), Plan(Fault::kWrongCount, 50), Plan(Fault::kRestart, 50)};
    Job(2);
    Job(2);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(manager.Jobs().size(), 2u) << "both jobs went through";
    Job(2);
    EXPECT_EQ(manager.Jobs().size(), 3u) << "EndJob came before the restart";
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_STREQ(reported[0].message, "CloseChannel");
    EXPECT_TRUE(destroyed);
}

TEST(FaultInjectorTest, DrawsEachFaultAtItsRateFromTheSeed) {
    FaultRates rates;
    rates.seed = 1234;
    // Rates are in thousandths of the jobs: 50 gives about 500 of the 10000 plans drawn below.
    rates.refuseJob = 50;
    rates.wrongAck = 100;
    rates.wrongCount = 150;
    rates.restart = 0;
    FaultInjector a(rates), b(rates);
    std::map<Fault, int> counts;
    std::map<unsigned, int> occasions;
    bool same = true;
    for (int i = 0; i < 10000; ++i) {
        FaultPlan p = a.PlanJob(), q = b.PlanJob();
        same = same && p.fault == q.fault && p.at == q.at && p.abrupt == q.abrupt;
        ++counts[p.fault];
        EXPECT_GE(p.at, 1u);
        EXPECT_LE(p.at, 1024u);
        // The ranges are 1 to 8, 9 to 128 and 129 to 1024. An even draw over 1024 would put only
        // about 78 of 10000 plans in the first, so asking for more than 1000 in each requires a
        // draw that favours early occasions.
        ++occasions[p.at <= 8 ? 0 : p.at <= 128 ? 1 : 2];
    }
    EXPECT_TRUE(same) << "the same seed gives the same plans";
    EXPECT_NEAR(counts[Fault::kRefuseJob], 500, 100);
    EXPECT_NEAR(counts[Fault::kWrongAck], 1000, 150);
    EXPECT_NEAR(counts[Fault::kWrongCount], 1500, 200);
    EXPECT_EQ(counts[Fault::kRestart], 0);
    for (int range = 0; range < 3; ++range) EXPECT_GT(occasions[range], 1000) << "early and late occasions " << range;

    rates.seed = FaultInjector::NextSeed(rates.seed);
    EXPECT_NE(rates.seed, 1234u);
    FaultInjector c(rates);
    // The values follow the field order: seed, refuseJob, wrongAck, wrongCount, restart. `d`
    // therefore repeats the old seed at the rates that `c` has with the next one.
    FaultInjector d(FaultRates{1234, 50, 100, 150, 0});
    int differ = 0;
    for (int i = 0; i < 100; ++i) differ += c.Next() != d.Next();
    EXPECT_GT(differ, 90) << "the next start draws other faults";
}

TEST(FaultInjectorTest, WrongAnswersAreNeverRight) {
    FaultInjector f(FaultRates{7, 0, 0, 0, 0});
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would not end.
    for (int channel = 0; channel < 256; ++channel)
        for (int i = 0; i < 20; ++i) ASSERT_NE(f.WrongAck((BYTE)channel), PacketAcknowledgement((BYTE)channel)) << channel;
    // The values include both ends of the DWORD range, where adding to or subtracting from the
    // true count wraps round.
    for (DWORD received : {0u, 1u, 1280u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        for (int i = 0; i < 20; ++i) ASSERT_NE(f.WrongCount(received), received) << received;
}

TEST(FaultRecordTest, RecordsAndLogLinesNameTheFault) {
    JobRecord r;
    r.file = "job-00001.prn";
    r.sha256 = "ab";
    EXPECT_EQ(FormatJobRecord(r).find("fault="), std::string::npos) << "no line while faults are off";
    r.fault = "none";
    std::string text = FormatJobRecord(r);
    EXPECT_NE(text.find("\r\nfault=none\r\n"), std::string::npos);

    FaultEvent e;
    e.channel = 3;
    e.fault = Fault::kRestart;
    e.message = "data";
    e.received = 4096;
    e.abrupt = true;
    e.started = true;
    e.names.document = "a \"b\"\r\n";
    // CR and LF are escaped so that the entry stays on one line, while the quotes inside the name
    // are written as they are. The answer was never set and prints as zero.
    EXPECT_EQ(FormatFaultLine(e, "job-00002.prn"),
              "fault=restart message=data channel=3 received=4096 answer=0x00000000 exit=abrupt job=job-00002.prn "
              "document=\"a \"b\"\\x0D\\x0A\"\r\n");
    // Only three more fields change, yet the line loses more: `abrupt` is still true but exit=
    // belongs to restarts, and the document name is still set but is left out because `started` is
    // false. An empty file name prints as a dash.
    e.fault = Fault::kRefuseJob;
    e.message = "BeginJob";
    e.answer = 0xFFFFFFFF;
    e.started = false;
    EXPECT_EQ(FormatFaultLine(e, ""),
              "fault=refuse-job message=BeginJob channel=3 received=4096 answer=0xFFFFFFFF job=- document=\"\"\r\n");
}

}  // namespace
