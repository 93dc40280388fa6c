// What runhaven's window and volaxctl list as the pool's destinations: every destination of
// every port's list, each once, with the pool's state of it or "not tried yet"; and the count of
// a delivery whose printer's close runhaven did not live to see.
#include <gtest/gtest.h>

#include "core/registry_layout.h"
#include "jobmanager/core/destination_states.h"
#include "jobmanager/core/job_record.h"
#include "tests/host/win32/host_control.h"

namespace {

using namespace jobmanager;

const char kMonitorRoot[] = MONITOR_KEY;

void SetList(const std::string& port, const std::string& multi) {
    host::RegistrySetValue(std::string(kMonitorRoot) + "\\" PORTS_SUBKEY "\\" + port, "", REG_MULTI_SZ,
                           std::vector<unsigned char>(multi.begin(), multi.end()));
}

std::vector<std::string> Words(const std::vector<DestinationSTATE>& states) {
    std::vector<std::string> out;
    for (const DestinationSTATE& d : states) out.push_back(d.status.name + ": " + DestinationStateWord(d));
    return out;
}

TEST(DestinationStatesTest, EveryDestinationOfEveryPortOnce) {
    host::Reset();
    SetList("VOLAX1", std::string("Front\0Back\0\0", 12));
    SetList("VOLAX2", std::string("Archive\0front\0\0", 15));  // Front in another case
    SetList("VOLAX3", std::string("\0", 1));                    // no destinations
    std::vector<PortLIST> lists = ReadPortLists(kMonitorRoot);
    ASSERT_EQ(lists.size(), 3u);

    MemberSTATUS front, gone, back;
    front.name = "Front";
    front.state = MemberState::kPrinting;
    front.job = "job-00007.prn";
    back.name = "Back";
    back.state = MemberState::kDown;
    back.paused = true;
    gone.name = "Old";  // no list names it now
    std::vector<DestinationSTATE> states = DestinationStates(lists, {gone, front, back});
    EXPECT_EQ(Words(states), (std::vector<std::string>{"Front: printing", "Back: down, paused",
                                                       "Archive: not tried yet", "Old: idle"}));
    EXPECT_EQ(states[0].ports, (std::vector<std::string>{"VOLAX1", "VOLAX2"}));
    EXPECT_EQ(states[0].status.job, "job-00007.prn");
    EXPECT_FALSE(states[2].tried);
    EXPECT_TRUE(states[3].ports.empty());

    // Before the pool's first state is written: every listed destination, none tried.
    EXPECT_EQ(Words(DestinationStates(lists, {})),
              (std::vector<std::string>{"Front: not tried yet", "Back: not tried yet", "Archive: not tried yet"}));
    host::Reset();
    EXPECT_TRUE(ReadPortLists(kMonitorRoot).empty()) << "no ports key";
}

TEST(DestinationStatesTest, ADeliveryNotFinishedIsCountedToItsMember) {
    std::vector<MemberSTATUS> members(1);
    members[0].name = "A";
    members[0].jobs = 3;
    members[0].bytes = 300;
    JobRecord r;
    r.file = "job-00004.prn";
    r.size = 100;
    r.state = JobState::kDelivered;
    r.deliveredTo = r.member = "A";
    EXPECT_TRUE(CountUnfinishedDelivery(&r, &members));
    EXPECT_EQ(members[0].jobs, 4u);
    EXPECT_EQ(members[0].bytes, 400u);
    EXPECT_TRUE(r.member.empty()) << "saved so, it is not counted again";
    EXPECT_FALSE(CountUnfinishedDelivery(&r, &members));
    EXPECT_EQ(members[0].jobs, 4u);

    // A member the saved state lacks (its state was never written) gets one.
    r.member = "B";
    EXPECT_TRUE(CountUnfinishedDelivery(&r, &members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].name, "B");
    EXPECT_EQ(members[1].jobs, 1u);

    // Others are left alone: a job being printed, one delivered and finished.
    for (JobState s : {JobState::kPrinting, JobState::kQueued, JobState::kFailed}) {
        JobRecord other = r;
        other.state = s;
        other.member = "A";
        EXPECT_FALSE(CountUnfinishedDelivery(&other, &members));
        EXPECT_EQ(other.member, "A");
    }
    EXPECT_EQ(members[0].jobs, 4u);
}

}  // namespace
