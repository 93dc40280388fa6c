// Whether a typed port name is already borne by a printer port or a job manager port.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "admin/port_names.h"
#include "fake_port_monitor.h"
#include "tests/host/win32/host_spooler.h"

#include <string>

namespace {

class PortNameExistsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        fake_monitor::Ports() = {"VOLAX1"};
        host::AddPrinterPort("LPT1:");
        host::AddPrinterPort("FILE:");
        host::LoadPortMonitor(fake_monitor::kMonitorName, fake_monitor::EnumPorts);
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_DEVICE "\\DevPort");
    }
    void TearDown() override {
        fake_monitor::Ports().clear();
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
        EXPECT_EQ(host::LiveGlobalBlocks(), 0u);
    }
    static constexpr BOOL kUntouched = 77;
};

TEST_F(PortNameExistsTest, AnswersForEveryKindOfName) {
    struct Case {
        const char* name;
        BOOL taken;
    } cases[] = {
        {"lpt1:", TRUE},    // a printer port, other case
        {"file:", TRUE},    // the spooler's list is not filtered here
        {"volax1", TRUE},   // this monitor's own port, listed by the spooler
        {"DEVPORT", TRUE},  // only a job manager port bears it
        {"VOLAX2", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BOOL taken = kUntouched;
        EXPECT_TRUE(PortNameExists(c.name, &taken));
        EXPECT_EQ(taken, c.taken);
    }
}

TEST_F(PortNameExistsTest, APrinterPortAnswersWithoutTheJobManagersLists) {
    host::UnloadPortMonitor(fake_monitor::kMonitorName);  // its EnumPorts would read the registry
    unsigned before = host::RegistryCallCount();
    BOOL taken = kUntouched;
    EXPECT_TRUE(PortNameExists("lpt1:", &taken));
    EXPECT_EQ(taken, TRUE);
    EXPECT_EQ(host::RegistryCallCount(), before);
    EXPECT_EQ(host::SpoolerCallCount(), 2u);
}

TEST_F(PortNameExistsTest, NoCheckLeavesTakenAlone) {
    BOOL taken = kUntouched;
    EXPECT_FALSE(PortNameExists("", &taken));
    EXPECT_EQ(host::SpoolerCallCount(), 0u);

    host::UnloadPortMonitor(fake_monitor::kMonitorName);  // the spooler allocates nothing then
    host::FailAllocation(1);
    SetLastError(0);
    EXPECT_FALSE(PortNameExists("VOLAX2", &taken));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);

    host::FailSpoolerCall(2, 1722);
    EXPECT_FALSE(PortNameExists("VOLAX2", &taken));
    EXPECT_EQ(GetLastError(), 1722u) << "the spooler's code is left for the caller";

    host::SetSpoolerMode(host::SpoolerMode::Fails, 1722);
    EXPECT_FALSE(PortNameExists("DevPort", &taken));
    EXPECT_EQ(taken, kUntouched);

    // A spooler that lists nothing still leaves the job manager's ports to check.
    host::SetSpoolerMode(host::SpoolerMode::ListsNothing);
    EXPECT_TRUE(PortNameExists("devport", &taken));
    EXPECT_EQ(taken, TRUE);
}

}  // namespace
