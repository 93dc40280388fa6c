// The pool's state over the job manager's pipe: the log of changes a client catches up from,
// and the messages that carry the state, which the client puts together again or refuses.
#include <gtest/gtest.h>

#include "jobmanager/core/job_names.h"
#include "jobmanager/core/pipe_state.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

using namespace jobmanager;

// Exercises both ends of a state answer without a pipe. StateLog numbers each change and gives
// back those after a given number, or says that they cannot be given; StateMessages cuts a state
// into messages of limited size, and StateAssembler rebuilds it from them in order. The refusal
// cases take correct messages and alter single bytes, so they depend on the layout of the message
// header.
JobRecord Record(unsigned number, JobState state = JobState::kQueued) {
    JobRecord r;
    r.file = JobName(number) + ".prn";
    r.state = state;
    r.tried = {"Office failed: refused"};
    return r;
}

// Keeps the order of the records, because the tests check the order as well as the files.
std::vector<std::string> Files(const PoolSTATE& state) {
    std::vector<std::string> files;
    for (const StateRECORD& r : state.records) files.push_back(r.record.file);
    return files;
}

TEST(StateLogTest, AClientGetsTheChangesItMissedOrIsToldToReadEverything) {
    // Run 5, keeping the last 4 changes. Each Put takes the next sequence number, and the fifth
    // pushes out the first.
    StateLog log(5, 4);
    log.Put(Record(1), 100);                     // 1
    log.Put(Record(2), 101);                     // 2
    log.Put(Record(1, JobState::kPrinting), 102);  // 3
    log.Put(Record(3), 103);                     // 4
    log.Put(Record(1, JobState::kDelivered), 104); // 5; the log keeps 2..5
    struct Case {
        const char* what;
        DWORD instance;
        unsigned long long since;
        bool changes;
        std::vector<std::string> files;
    };
    // A client can catch up only if the change right after the one it saw is still kept. Since 1
    // needs 2 to 5, which are jobs 2, 1, 3 and 1; job 1 is listed once, at its newest place,
    // giving 2, 3, 1. Since 0 needs change 1, which is gone.
    const Case cases[] = {
        {"saw nothing", 0, 0, false, {}},
        {"saw another run's state", 4, 2, false, {}},
        {"a sequence this run never gave", 5, 6, false, {}},
        {"behind what the log keeps", 5, 0, false, {}},
        {"the oldest change still kept is the next one", 5, 1, true, {"job-00002.prn", "job-00003.prn", "job-00001.prn"}},
        {"behind by two: job 1 once, in its newest copy", 5, 3, true, {"job-00003.prn", "job-00001.prn"}},
        {"up to date", 5, 5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoolSTATE state;
        EXPECT_EQ(log.Since(c.instance, c.since, &state), c.changes);
        // Instance and sequence are filled in even when the changes cannot be given.
        EXPECT_EQ(state.instance, 5u);
        EXPECT_EQ(state.sequence, 5u);
        if (c.changes) EXPECT_EQ(Files(state), c.files);
    }
    PoolSTATE state;
    ASSERT_TRUE(log.Since(5, 3, &state));
    EXPECT_EQ(state.records.back().record.state, JobState::kDelivered);
    EXPECT_EQ(state.records.back().changed, 104u);
    EXPECT_TRUE(state.records.back().record.tried.empty()) << "the attempts stay in the spool folder";
    StateLog empty(9);
    // The state still holds two records from the call above, so the empty list below shows that
    // Since clears what it is given.
    EXPECT_TRUE(empty.Since(9, 0, &state)) << "a run with no changes yet has nothing to catch up";
    EXPECT_TRUE(state.records.empty());
}

TEST(StateMessagesTest, TextsTooLongForAMessageAreCutNotLost) {
    PoolSTATE state;
    state.instance = 1;
    state.sequence = 3;
    JobRecord big = Record(4, JobState::kFailed);
    big.names.document = "Minutes";
    // Longer than a whole message of 2048 bytes, so this item can be sent only with its text cut.
    // The short fields beside it must come through whole.
    big.error = std::string(5000, 'e');
    state.records.push_back({big, 9});
    MemberSTATUS m;
    m.name = "Office";
    m.error = std::string(5000, 'x');
    state.members.push_back(m);
    state.records.push_back({Record(5), 10});
    std::vector<std::string> messages = StateMessages(state, 2048);
    StateAssembler assembler;
    std::string error;
    for (const std::string& text : messages) {
        EXPECT_LE(text.size(), 2048u);
        ASSERT_TRUE(assembler.Take((const BYTE*)text.data(), (DWORD)text.size(), &error)) << error;
    }
    ASSERT_TRUE(assembler.Complete());
    ASSERT_EQ(assembler.state.members.size(), 1u);
    EXPECT_EQ(assembler.state.members[0].name, "Office");
    ASSERT_EQ(Files(assembler.state), (std::vector<std::string>{"job-00004.prn", "job-00005.prn"}));
    EXPECT_EQ(assembler.state.records[0].record.names.document, "Minutes");
    EXPECT_EQ(assembler.state.records[0].record.state, JobState::kFailed);
}

TEST(StateAssemblerTest, AnAnswerThatDoesNotHoldTogetherIsRefused) {
    PoolSTATE state;
    state.instance = 2;
    state.sequence = 8;
    for (unsigned i = 1; i <= 40; ++i) state.records.push_back({Record(i), i});
    std::vector<std::string> parts = StateMessages(state, 1024);
    // At least three parts are needed so that the first is not the last and a second exists to
    // swap for a foreign one.
    ASSERT_GT(parts.size(), 2u);
    PoolSTATE other = state;
    // Differs from the first answer in its sequence alone, so that is all the assembler has to
    // tell the two apart.
    other.sequence = 9;
    std::string otherRun = StateMessages(other, 1024)[1];
    std::string cut = parts[0].substr(0, parts[0].size() - 1);
    std::string extra = parts[0] + "x";
    std::string badKind = parts[0];
    // The first item starts right after the header, and its first byte is its kind.
    badKind[sizeof(PipeStateHEADER)] = 9;
    std::string lying = parts[0];
    lying[12] = (char)(lying[12] + 1);  // one item more than there is
    std::string unknownFlag = parts[0];
    // Added with an or, so the flags already set stay as they were.
    unknownFlag[4] |= 0x10;
    // The job manager may send an answer where state is expected; its reason then has to reach the
    // caller as the error. Zeroing the struct keeps the text terminated.
    PipeANSWER refusal = {};
    refusal.kind = PIPE_ANSWER;
    refusal.code = ERROR_INVALID_DATA;
    strcpy(refusal.reason, "the state query has the wrong size or version");
    std::string refused((const char*)&refusal, sizeof refusal);
    struct Case {
        const char* what;
        std::vector<std::string> messages;  // the last one is refused
        const char* errorPart;
    };
    const Case cases[] = {
        {"a message cut short", {cut}, "ends inside an item"},
        {"bytes after the items", {extra}, "bytes after"},
        {"an item of an unknown kind", {badKind}, "unknown kind"},
        {"more items said than sent", {lying}, "ends inside"},
        {"an unknown flag", {unknownFlag}, "hold together"},
        {"a part of another answer", {parts[0], otherRun}, "hold together"},
        {"the job manager's refusal", {refused}, "wrong size or version"},
        {"no state at all", {std::string("RHAN")}, "no state"},
        {"a message after the last", {parts.begin(), parts.end()}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateAssembler assembler;
        std::string error;
        std::vector<std::string> messages = c.messages;
        // All parts are accepted first, and then the last is sent again to a complete assembler.
        if (std::string(c.what) == "a message after the last") messages.push_back(parts.back());
        // Everything before the last message must be accepted, otherwise the refusal would come
        // from the wrong one.
        for (size_t i = 0; i + 1 < messages.size(); ++i)
            ASSERT_TRUE(assembler.Take((const BYTE*)messages[i].data(), (DWORD)messages[i].size(), &error)) << error;
        EXPECT_FALSE(assembler.Take((const BYTE*)messages.back().data(), (DWORD)messages.back().size(), &error));
        // An empty part is found in any text, so for the last case only the check below says that
        // a reason was given.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
