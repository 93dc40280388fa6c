// The job manager's side of its pipe: a job as the monitor sends it reaches the job manager
// core whole, and every message that is short, too long, out of order, or whose count or
// digest disagrees fails the job with a reason and leaves nothing behind.
#include <gtest/gtest.h>

#include "jobmanager/core/job_names.h"
#include "jobmanager/core/pipe_session.h"
#include "tests/host/win32/host_control.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

using namespace jobmanager;

// Plays the monitor's end of the pipe in memory: helpers build raw messages byte by byte, and a
// session under test takes them one at a time without a real pipe. The session turns them into
// events on a JobManager, and the fixture's handlers write down what arrives there. Tests then
// compare three views of one run: the answers the session gave, the events the manager raised, and
// the channels still open. State queries go another way, through a reader set on the session, and
// their result is collected as reply messages instead of an answer.
typedef std::vector<BYTE> Bytes;

// Zeroing the whole struct first gives the unset fields and any padding fixed values, so the
// copied bytes are the same on each run. The version is a parameter so that a test can send one
// the session refuses.
Bytes BeginMessage(const char* document = "Minutes", DWORD version = JOB_PIPE_VERSION) {
    PipeJobBEGIN begin;
    memset(&begin, 0, sizeof begin);
    begin.kind = PIPE_JOB_BEGIN;
    begin.version = version;
    begin.header.magic = JOB_HEADER_MAGIC;
    strcpy(begin.header.documentName, document);
    strcpy(begin.header.printerName, "Office");
    strcpy(begin.header.portName, "VOLAX1");
    return Bytes((BYTE*)&begin, (BYTE*)&begin + sizeof begin);
}

// The kind fills the first 4 bytes and the text starts at offset 4, so PIPE_DATA_PREFIX has to be
// 4 for the message to hold exactly both. Empty text gives a message of the prefix alone, which is
// still valid data.
Bytes DataMessage(const std::string& bytes) {
    Bytes m(PIPE_DATA_PREFIX + bytes.size());
    DWORD kind = PIPE_JOB_DATA;
    memcpy(m.data(), &kind, 4);
    memcpy(m.data() + 4, bytes.data(), bytes.size());
    return m;
}

// The size and the digested text are separate parameters so that either can disagree with the data
// sent: EndMessage(3, "abd") after the data "abc" has the right count and the wrong digest. The
// 64-bit size is split in two halves; 14 becomes sizeLow 14 and sizeHigh 0.
Bytes EndMessage(unsigned long long size, const std::string& digested) {
    PipeJobEND end;
    memset(&end, 0, sizeof end);
    end.kind = PIPE_JOB_END;
    end.sizeLow = (DWORD)size;
    end.sizeHigh = (DWORD)(size >> 32);
    Sha256 sha;
    sha.Update(digested.data(), digested.size());
    sha.Finish(end.sha256);
    return Bytes((BYTE*)&end, (BYTE*)&end + sizeof end);
}

class PipeSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        // The value returned here decides whether the job is taken. It is read from takeHeader at
        // the time of the call, so a test may change it after SetUp but before it feeds the first
        // message.
        manager.events.started = [this](BYTE, const HeaderNames& names) {
            document = names.document;
            return takeHeader;
        };
        // Pieces are joined in the order they arrive, so the text compared at the end also proves
        // that none was lost, doubled or swapped.
        manager.events.data = [this](BYTE, const BYTE* data, DWORD size) {
            received.append((const char*)data, size);
            return true;
        };
        manager.events.ended = [this](BYTE, const HeaderNames&, unsigned long long size) { ended.push_back(size); };
        manager.events.dropped = [this](BYTE) { ++dropped; };
    }
    // Feeds the messages in turn; the answers that came back.
    std::vector<PipeANSWER> Feed(PipeSession& session, const std::vector<Bytes>& messages) {
        // Holds fewer entries than messages when some get no answer, so an index here is not the
        // index of a message. Feeding goes on after a failure; a session that is done simply adds
        // nothing more.
        std::vector<PipeANSWER> answers;
        for (const Bytes& m : messages) {
            PipeANSWER answer;
            // The answer starts uninitialized and may be read only when Take returns true.
            if (session.Take(m.data(), (DWORD)m.size(), &answer)) answers.push_back(answer);
        }
        return answers;
    }

    // The handlers capture the fixture, and sessions refer to this manager. Tests create their
    // sessions as locals, which are gone before the fixture's members are destroyed.
    JobManager manager;
    bool takeHeader = true;
    std::string document, received;
    // One size for each job that ended well; it stays empty when a job fails.
    std::vector<unsigned long long> ended;
    int dropped = 0;
};

// The three data messages carry 5, 0 and 9 bytes, which add up to the 14 the end message states.
// The empty one in the middle must neither end the job nor count as an error.
TEST_F(PipeSessionTest, AWholeJobIsTakenAnsweredAtItsStartAndItsEndOnly) {
    PipeSession session(manager);
    std::vector<PipeANSWER> answers =
        Feed(session, {BeginMessage(), DataMessage("%!PS\n"), DataMessage(""), DataMessage("showpage\n"),
                       EndMessage(14, "%!PS\nshowpage\n")});
    ASSERT_EQ(answers.size(), 2u) << "one answer at the start, one at the end, none per write";
    EXPECT_EQ(answers[0].code, 0u);
    EXPECT_EQ(answers[1].code, 0u);
    EXPECT_TRUE(session.Done());
    EXPECT_EQ(document, "Minutes");
    EXPECT_EQ(received, "%!PS\nshowpage\n");
    EXPECT_EQ(ended, std::vector<unsigned long long>{14});
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(manager.OpenChannels(), 0u) << "the job's channel is closed at its end";
}

TEST_F(PipeSessionTest, BadMessagesFailTheJobWithAReasonAndLeaveNoJob) {
    Bytes shortBegin = BeginMessage();
    // One byte less than the struct is enough to be refused: the size has to match exactly.
    shortBegin.resize(shortBegin.size() - 1);
    Bytes shortEnd = EndMessage(3, "abc");
    shortEnd.resize(shortEnd.size() - 1);
    // Two bytes cannot hold the 4-byte kind, so the session has to refuse them before it looks at
    // what they say.
    Bytes stray = {0x52, 0x48};
    struct Case {
        const char* what;
        std::vector<Bytes> messages;  // after which the last answer is the failure
        DWORD code;
        const char* reasonPart;
    };
    // Each case breaks one rule only. Where the count is wrong the digest matches the data sent
    // ("ab" against a count of 3), and where the digest is wrong the count is right, so the code
    // and the reason show which check caught it.
    const Case cases[] = {
        {"a message shorter than its kind", {BeginMessage(), stray}, ERROR_INVALID_DATA, "too short"},
        {"a short job message", {shortBegin}, ERROR_INVALID_DATA, "wrong size"},
        {"another version", {BeginMessage("Minutes", 2)}, ERROR_INVALID_DATA, "version"},
        {"data before the job", {DataMessage("abc")}, ERROR_INVALID_DATA, "out of order"},
        {"a second job on the connection", {BeginMessage(), BeginMessage()}, ERROR_INVALID_DATA, "out of order"},
        {"a short end", {BeginMessage(), DataMessage("abc"), shortEnd}, ERROR_INVALID_DATA, "wrong size"},
        {"fewer bytes than the end says", {BeginMessage(), DataMessage("ab"), EndMessage(3, "ab")}, ERROR_INVALID_DATA,
         "received 2 bytes of the job, the monitor sent 3"},
        {"more bytes than the end says", {BeginMessage(), DataMessage("abcd"), EndMessage(3, "abcd")},
         ERROR_INVALID_DATA, "received 4 bytes"},
        {"a digest of other bytes", {BeginMessage(), DataMessage("abc"), EndMessage(3, "abd")}, ERROR_CRC, "digest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by all cases, so what an earlier one recorded has to be cleared.
        ended.clear();
        dropped = 0;
        {
            // The inner block ends the session before the checks below, so they see what remains
            // once the connection is gone.
            PipeSession session(manager);
            std::vector<PipeANSWER> answers = Feed(session, c.messages);
            ASSERT_FALSE(answers.empty());
            const PipeANSWER& last = answers.back();
            EXPECT_EQ(last.kind, PIPE_ANSWER);
            EXPECT_EQ(last.code, c.code);
            EXPECT_NE(std::string(last.reason).find(c.reasonPart), std::string::npos) << last.reason;
            EXPECT_TRUE(session.Done()) << "the connection ends after a failure";
            PipeANSWER after;
            // A well-formed message is used here, so it can only be turned away because the
            // session is already done.
            EXPECT_FALSE(session.Take(EndMessage(0, "").data(), sizeof(PipeJobEND), &after)) << "nothing more is taken";
        }
        EXPECT_TRUE(ended.empty()) << "no job was recorded";
        EXPECT_EQ(manager.OpenChannels(), 0u);
    }
}

// Covers the two ways a job stops without an end message: the session is told of a message too
// large to hand over, or that the other side is gone. Only the first produces an answer, since
// after a lost connection there is nobody to read it.
TEST_F(PipeSessionTest, AnOversizedMessageOrALostConnectionDropsTheJob) {
    {
        PipeSession session(manager);
        Feed(session, {BeginMessage(), DataMessage("abc")});
        PipeANSWER answer;
        session.TakeOversized(&answer);
        EXPECT_EQ(answer.code, (DWORD)ERROR_INVALID_DATA);
        EXPECT_NE(std::string(answer.reason).find("longer than 1048580 bytes"), std::string::npos) << answer.reason;
        EXPECT_TRUE(session.Done());
    }
    // Counted after the session is destroyed, so 1 also shows that destroying it does not drop the
    // same job again.
    EXPECT_EQ(dropped, 1);
    {
        PipeSession session(manager);
        Feed(session, {BeginMessage(), DataMessage("abc")});
        session.Lost();
    }
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(manager.OpenChannels(), 0u);
}

// With takeHeader false the started handler turns the job down. The data message that follows gets
// no answer of its own, hence one answer for two messages.
TEST_F(PipeSessionTest, AJobTheSpoolFolderCannotTakeIsRefusedAtItsStart) {
    takeHeader = false;
    PipeSession session(manager);
    std::vector<PipeANSWER> answers = Feed(session, {BeginMessage(), DataMessage("abc")});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, (DWORD)ERROR_CANNOT_MAKE);
    EXPECT_NE(std::string(answers[0].reason).find("spool folder"), std::string::npos);
    EXPECT_TRUE(session.Done());
    EXPECT_EQ(manager.OpenChannels(), 0u);
}

TEST_F(PipeSessionTest, ControlIsForAdministratorsOnly) {
    std::vector<std::string> asked;
    // Logs the name in the command, so "pause Office" leaves "Office" in the list. The right is
    // checked before this handler is reached, so a refused command must leave no entry.
    manager.events.control = [&asked](const ControlCOMMAND& c) -> DWORD {
        asked.push_back(c.name);
        return CONTROL_ANSWER(CONTROL_DONE);
    };
    auto control = [](const char* text) {
        // The text is sent without a terminating zero; its length follows from the size of the
        // message.
        Bytes m(4 + strlen(text));
        DWORD kind = PIPE_CONTROL;
        memcpy(m.data(), &kind, 4);
        memcpy(m.data() + 4, text, strlen(text));
        return m;
    };
    PipeSession admin(manager, ControlRight::kAllowed);
    std::vector<PipeANSWER> answers = Feed(admin, {control("pause Office")});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, CONTROL_ANSWER(CONTROL_DONE));
    PipeSession user(manager, ControlRight::kRefused);
    answers = Feed(user, {control("pause Office")});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, CONTROL_ANSWER(CONTROL_REFUSED));
    EXPECT_STREQ(answers[0].reason, "administrators only");
    EXPECT_EQ(asked, std::vector<std::string>{"Office"}) << "the refused command reached nobody";
    PipeSession malformed(manager);
    answers = Feed(malformed, {control("pause")});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, CONTROL_ANSWER(CONTROL_BAD_COMMAND));
}

Bytes QueryMessage(DWORD instance, unsigned long long since) {
    std::string m = StateQueryMessage(instance, since);
    return Bytes(m.begin(), m.end());
}

// A reader that logs what it was asked and answers with a fixed pool: two members, and as many
// records as `records` says, each with a long document name, so that the answer spans messages.
struct FakeState {
    // Set these two before the query is taken; the reader looks at them when it is called.
    size_t records = 0;
    bool fails = false;
    DWORD askedInstance = 0;
    unsigned long long askedSince = 0;
    int calls = 0;
    // The reader keeps a pointer to this object, so the FakeState has to outlive any session that
    // was given it.
    StateReader Reader() {
        return [this](DWORD instance, unsigned long long since, PoolSTATE* state, std::string* why) {
            // Counted before the failure check, so a read that fails still counts as one call and
            // 0 means the reader was never reached.
            ++calls;
            askedInstance = instance;
            askedSince = since;
            if (fails) {
                *why = "the spool folder cannot be read";
                return false;
            }
            state->instance = 7;
            state->sequence = 99;
            state->whole = since == 0;
            MemberSTATUS a, b;
            a.name = "Office";
            a.paused = true;
            b.name = "LPT1:";
            b.state = MemberState::kDown;
            b.error = "no paper";
            state->members = {a, b};
            // Each record differs by its index, so a lost or swapped one shows: the last of 200
            // has i = 199, a document name ending in "199" and the change value 1199.
            for (size_t i = 0; i < records; ++i) {
                StateRECORD r;
                r.record.file = JobName((unsigned)i + 1) + ".prn";
                r.record.names.document = std::string(900, 'd') + std::to_string(i);
                r.record.size = i;
                r.changed = 1000 + i;
                state->records.push_back(r);
            }
            return true;
        };
    }
};

TEST_F(PipeSessionTest, AStateQueryIsAnsweredWithTheWholeStateInAsManyMessagesAsItTakes) {
    FakeState fake;
    fake.records = 200;  // about 190 KB of records: several messages
    // Readers are not administrators: the query is for everyone the pipe admits.
    PipeSession session(manager, ControlRight::kRefused);
    session.SetStateReader(fake.Reader());
    PipeANSWER answer;
    Bytes query = QueryMessage(7, 42);
    // False does not mean failure here. The answer struct is left unread, and the state is fetched
    // with TakeReplies instead.
    EXPECT_FALSE(session.Take(query.data(), (DWORD)query.size(), &answer)) << "the answer is the state's messages";
    EXPECT_EQ(fake.askedInstance, 7u);
    EXPECT_EQ(fake.askedSince, 42u);
    EXPECT_TRUE(session.Done()) << "one query a connection";
    std::vector<std::string> replies = session.TakeReplies();
    ASSERT_GT(replies.size(), 1u);
    StateAssembler assembler;
    std::string error;
    for (const std::string& m : replies) {
        EXPECT_LE(m.size(), PIPE_STATE_MAX);
        EXPECT_FALSE(assembler.Complete()) << "only the last message ends the answer";
        // The parts have to be given in the order they were sent; the assembler adds each to its
        // state and is complete only after the last.
        ASSERT_TRUE(assembler.Take((const BYTE*)m.data(), (DWORD)m.size(), &error)) << error;
    }
    EXPECT_TRUE(assembler.Complete());
    EXPECT_EQ(assembler.state.instance, 7u);
    EXPECT_EQ(assembler.state.sequence, 99u);
    ASSERT_EQ(assembler.state.members.size(), 2u);
    EXPECT_TRUE(assembler.state.members[0].paused);
    EXPECT_EQ(assembler.state.members[1].error, "no paper");
    ASSERT_EQ(assembler.state.records.size(), 200u);
    EXPECT_EQ(assembler.state.records[199].record.names.document, std::string(900, 'd') + "199");
    EXPECT_EQ(assembler.state.records[199].changed, 1199u);
    EXPECT_EQ(manager.OpenChannels(), 0u) << "a query opens no channel";
}

TEST_F(PipeSessionTest, ABadOrUnanswerableStateQueryGetsAnErrorAndNoState) {
    Bytes shortQuery = QueryMessage(0, 0);
    shortQuery.pop_back();
    Bytes longQuery = QueryMessage(0, 0);
    longQuery.push_back(0);
    Bytes otherVersion = QueryMessage(0, 0);
    // The version follows the 4-byte kind, and this sets its low byte.
    otherVersion[4] = 2;
    Bytes reservedSet = QueryMessage(0, 0);
    reservedSet[12] = 1;
    Bytes huge(PIPE_MESSAGE_MAX, 0);
    // Starts with a valid query, so its size is the only thing wrong with it.
    memcpy(huge.data(), QueryMessage(0, 0).data(), sizeof(PipeStateQUERY));
    struct Case {
        const char* what;
        Bytes message;
        // Whether the session gets a reader at all, and whether that reader then fails. Both are
        // needed to tell a missing reader from a broken one, which have different codes.
        bool reader, fails;
        DWORD code;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"a short query", shortQuery, true, false, ERROR_INVALID_DATA, "wrong size"},
        {"a long query", longQuery, true, false, ERROR_INVALID_DATA, "wrong size"},
        {"a query of the largest size", huge, true, false, ERROR_INVALID_DATA, "wrong size"},
        {"another version", otherVersion, true, false, ERROR_INVALID_DATA, "version"},
        {"a reserved word set", reservedSet, true, false, ERROR_INVALID_DATA, "wrong size or version"},
        {"no state to read", QueryMessage(0, 0), false, false, ERROR_NOT_SUPPORTED, "no state query"},
        {"a state that cannot be read", QueryMessage(0, 0), true, true, ERROR_READ_FAULT, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeState fake;
        fake.fails = c.fails;
        PipeSession session(manager);
        if (c.reader) session.SetStateReader(fake.Reader());
        PipeANSWER answer;
        // Here Take returns true, unlike for a good query: an error travels in the ordinary answer
        // and no state messages are queued.
        ASSERT_TRUE(session.Take(c.message.data(), (DWORD)c.message.size(), &answer));
        EXPECT_EQ(answer.code, c.code);
        EXPECT_NE(std::string(answer.reason).find(c.reasonPart), std::string::npos) << answer.reason;
        EXPECT_TRUE(session.TakeReplies().empty());
        EXPECT_TRUE(session.Done());
        EXPECT_EQ(fake.calls, c.fails ? 1 : 0) << "a malformed query reads nothing";
    }
    // In the middle of a job a query is out of order: the job fails, nothing is read.
    FakeState fake;
    PipeSession session(manager);
    session.SetStateReader(fake.Reader());
    // The first answer accepts the job and the second fails it. The cases above opened no job, so
    // the single drop counted below belongs to this one.
    std::vector<PipeANSWER> answers = Feed(session, {BeginMessage(), QueryMessage(0, 0)});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].code, (DWORD)ERROR_INVALID_DATA);
    EXPECT_EQ(fake.calls, 0);
    EXPECT_EQ(dropped, 1);
}

}  // namespace

namespace {

// Where the job manager's own taker keeps the digest (the spool writer does), the end is
// checked against it: the data it took, not what the session saw.
TEST_F(PipeSessionTest, TheEndIsCheckedAgainstTheDigestOfWhatTheJobManagerTook) {
    std::string taken;
    manager.events.data = [&taken](BYTE, const BYTE* data, DWORD size) {
        // A taker that spoils the bytes it keeps (a fault of the disk, say).
        for (DWORD i = 0; i < size; ++i) taken += (char)(data[i] ^ (i == 1 ? 0x20 : 0));
        return true;
    };
    // Computed from what was kept, at the moment it is asked for, so it follows any change made to
    // the data handler.
    manager.events.digest = [&taken](BYTE, uint8_t digest[32]) {
        Sha256 sha;
        sha.Update(taken.data(), taken.size());
        sha.Finish(digest);
        return true;
    };
    {
        PipeSession session(manager);
        std::vector<PipeANSWER> answers = Feed(session, {BeginMessage(), DataMessage("abc"), EndMessage(3, "abc")});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[1].code, (DWORD)ERROR_CRC);
        EXPECT_TRUE(ended.empty());
    }
    // The digest covers everything in this string. Without clearing it, the second job would be
    // checked against "aBcabc" and fail although its own bytes are right.
    taken.clear();
    // Only the data handler is replaced; the digest handler stays, so the same check now passes on
    // bytes kept as they came.
    manager.events.data = [&taken](BYTE, const BYTE* data, DWORD size) {
        taken.append((const char*)data, size);
        return true;
    };
    PipeSession session(manager);
    std::vector<PipeANSWER> answers = Feed(session, {BeginMessage(), DataMessage("abc"), EndMessage(3, "abc")});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].code, 0u);
    EXPECT_EQ(ended, std::vector<unsigned long long>{3});
}

}  // namespace
