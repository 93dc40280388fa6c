// The host spooler's EnumPortsA: sizing and layout as the spooler gives them, the loaded
// monitor's own ports, and the failure modes tests rely on.
#include <gtest/gtest.h>

#include "fake_port_monitor.h"
#include "monitor/monitor_table.h"
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_spooler.h"

#include <string>
#include <vector>

namespace {

// Checks the host's EnumPortsA, which lists the printer ports a test adds and then the ports of
// each loaded monitor. Callers ask for the size with no buffer first and then call again with one;
// List does both and copies the result, for tests that care about contents and not layout. The
// function here plays a monitor that cannot list its ports. The fake monitor's port list is
// emptied before and after each test alongside the host reset, so no ports are left for the next
// one.
BOOL WINAPI FailingEnumPorts(LPSTR, DWORD, LPBYTE, DWORD, LPDWORD needed, LPDWORD returned) {
    *needed = 0;
    *returned = 0;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

class SpoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        fake_monitor::Ports().clear();
    }
    void TearDown() override { fake_monitor::Ports().clear(); }

    // Holds copies, because the pointers in the entries lead into the buffer that List frees when
    // it returns.
    struct Row {
        std::string port, monitor, description;  // "(null)" for a null pointer
        bool operator==(const Row& o) const {
            return port == o.port && monitor == o.monitor && description == o.description;
        }
    };
    static std::string Str(LPCSTR s) { return s ? s : "(null)"; }
    // Lists at level 2 through a buffer of exactly the size needed.
    std::vector<Row> List() {
        DWORD needed = 0, returned = 0;
        // Called for the size alone. The result is not checked, since it is FALSE when there are
        // ports and TRUE when there are none.
        EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
        // The extra byte keeps the vector from being empty when nothing is needed; the call below
        // is still told the exact size.
        std::vector<BYTE> buffer(needed + 1);
        EXPECT_TRUE(EnumPortsA(NULL, 2, buffer.data(), needed, &needed, &returned));
        std::vector<Row> rows;
        const PORT_INFO_2A* e = (const PORT_INFO_2A*)buffer.data();
        for (DWORD i = 0; i < returned; ++i)
            rows.push_back(Row{Str(e[i].pPortName), Str(e[i].pMonitorName), Str(e[i].pDescription)});
        return rows;
    }
};

TEST_F(SpoolerTest, SizesAndPacksAsTheSpooler) {
    // The string sizes below include the NUL: 6 for "LPT1:", 11 for "Local Port" and 13 for
    // "Printer port". With 20 for the entry itself that makes 50.
    host::AddPrinterPort("LPT1:", std::string("Local Port"), std::string("Printer port"));
    host::AddPrinterPort("X", std::nullopt, std::nullopt);
    // LPT1: 20 + 6 + 11 + 13; X: 20 + 2, nothing for its null strings.
    const DWORD expected = 50 + 22;

    // Values the call would not give, so the results checked below must have been written by it.
    DWORD needed = 7, returned = 7;
    SetLastError(0);
    EXPECT_FALSE(EnumPortsA(NULL, 2, NULL, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, expected);
    EXPECT_EQ(returned, 0u);

    // A fill the strings do not contain, so bytes the call writes can be told from those it
    // leaves.
    std::vector<BYTE> buffer(200, 0xEE);
    EXPECT_FALSE(EnumPortsA(NULL, 2, buffer.data(), expected - 1, &needed, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, expected);
    EXPECT_EQ(buffer[0], 0xEE) << "a short buffer is not written";

    // A larger buffer: entries at its start, strings at its very end, the bytes between as they were.
    SetLastError(4321);
    ASSERT_TRUE(EnumPortsA(NULL, 2, buffer.data(), 200, &needed, &returned));
    EXPECT_EQ(GetLastError(), 4321u) << "success leaves the last error alone";
    EXPECT_EQ(needed, expected);
    ASSERT_EQ(returned, 2u);
    const PORT_INFO_2A* e = (const PORT_INFO_2A*)buffer.data();
    // Strings are packed backwards from the end, port name first: in 200 bytes "LPT1:" starts at
    // 194, "Local Port" at 183 and "Printer port" at 170.
    LPBYTE end = buffer.data() + 200;
    EXPECT_EQ((LPBYTE)e[0].pPortName, end - 6);
    EXPECT_EQ((LPBYTE)e[0].pMonitorName, end - 6 - 11);
    EXPECT_EQ((LPBYTE)e[0].pDescription, end - 6 - 11 - 13);
    EXPECT_STREQ(e[0].pPortName, "LPT1:");
    EXPECT_STREQ(e[0].pMonitorName, "Local Port");
    EXPECT_STREQ(e[0].pDescription, "Printer port");
    EXPECT_EQ(e[0].fPortType, (DWORD)PORT_TYPE_WRITE);
    // The first entry's strings take 30 bytes and "X" takes 2 more, so it starts at 168.
    EXPECT_EQ((LPBYTE)e[1].pPortName, end - 30 - 2);
    EXPECT_EQ(e[1].pMonitorName, nullptr);
    EXPECT_EQ(e[1].pDescription, nullptr);
    // The two entries fill bytes 0 to 39 and the strings begin at 168. The limit gives the same
    // figure: 200 - 72 + 40 = 168.
    for (size_t i = 40; i < 200 - expected + 40; ++i) ASSERT_EQ(buffer[i], 0xEE) << "byte " << i;

    // Level 1: names only.
    ASSERT_TRUE(EnumPortsA(NULL, 1, buffer.data(), 200, &needed, &returned));
    // A level 1 entry is a single 4-byte pointer, so the sum is 10 bytes for LPT1: and 6 for X.
    EXPECT_EQ(needed, 4u + 6 + 4 + 2);
    EXPECT_STREQ(((PORT_INFO_1A*)buffer.data())[1].pName, "X");
}

TEST_F(SpoolerTest, RefusesOtherMachinesAndLevels) {
    host::AddPrinterPort("LPT1:");
    DWORD needed = 9, returned = 9;
    EXPECT_FALSE(EnumPortsA(const_cast<LPSTR>("\\\\other"), 2, NULL, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);
    EXPECT_EQ(needed, 0u);
    // The levels just below and just above 1 and 2, the ones SizesAndPacksAsTheSpooler uses.
    for (DWORD level : {0u, 3u}) {
        // Set again in each round, or the zeros of the first would hide a second call that writes
        // nothing.
        needed = returned = 9;
        EXPECT_FALSE(EnumPortsA(NULL, level, NULL, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_LEVEL);
        EXPECT_EQ(needed, 0u);
        EXPECT_EQ(returned, 0u);
    }
}

TEST_F(SpoolerTest, ListsTheLoadedMonitorsPortsAfterThePrinterPorts) {
    // Added by name alone, the port is listed with "Local Port" as both its monitor and its
    // description.
    host::AddPrinterPort("LPT1:");
    fake_monitor::Ports() = {"VOLAX1", "VOLAX2"};
    host::LoadPortMonitor(fake_monitor::kMonitorName, fake_monitor::EnumPorts);
    std::vector<Row> expected = {
        {"LPT1:", "Local Port", "Local Port"},
        {"VOLAX1", fake_monitor::kMonitorName, fake_monitor::kDescription},
        {"VOLAX2", fake_monitor::kMonitorName, fake_monitor::kDescription},
    };
    EXPECT_EQ(List(), expected);
    EXPECT_EQ(host::LiveHeapBlocks(), 0u) << "the layer's own buffer is released";

    // The spooler's allocations count: a failing one fails the call.
    DWORD needed = 0, returned = 0;
    // Even the sizing call allocates once a monitor is loaded, so it fails with
    // ERROR_NOT_ENOUGH_MEMORY here instead of the usual ERROR_INSUFFICIENT_BUFFER.
    host::FailAllocation(1);
    EXPECT_FALSE(EnumPortsA(NULL, 2, NULL, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);

    // A monitor whose EnumPorts fails (here the real table's entry while it is not built) adds
    // nothing; the others are still listed.
    host::UnloadPortMonitor(fake_monitor::kMonitorName);
    MONITOR table;
    ASSERT_TRUE(InitializeMonitorEx(const_cast<LPSTR>("Root"), &table));
    host::LoadPortMonitor("Broken", FailingEnumPorts);
    host::LoadPortMonitor("Table", table.pfnEnumPorts);
    // Loaded after the two that fail, so its ports are listed only if their failure does not end
    // the listing. The 3 are LPT1:, VOLAX1 and VOLAX2.
    host::LoadPortMonitor(fake_monitor::kMonitorName, fake_monitor::EnumPorts);
    EXPECT_EQ(List().size(), 3u);
}

TEST_F(SpoolerTest, ModesThatFailOrListNothing) {
    host::AddPrinterPort("LPT1:");
    DWORD needed = 5, returned = 5;
    // The second argument is the error the failing call leaves for GetLastError.
    host::SetSpoolerMode(host::SpoolerMode::Fails, 1722);
    EXPECT_FALSE(EnumPortsA(NULL, 2, NULL, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), 1722u);
    EXPECT_EQ(needed, 0u);

    host::SetSpoolerMode(host::SpoolerMode::ListsNothing);
    // Nothing to list needs 0 bytes, so the call succeeds even without a buffer.
    EXPECT_TRUE(EnumPortsA(NULL, 2, NULL, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);

    host::SetSpoolerMode(host::SpoolerMode::Lists);
    // Counted from here and not from the start of the test: two calls were made before, yet the
    // sizing call below is the first and the one with a buffer the second, which fails.
    host::FailSpoolerCall(2, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(EnumPortsA(NULL, 2, NULL, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER) << "the first call is not the one armed";
    std::vector<BYTE> buffer(needed);
    EXPECT_FALSE(EnumPortsA(NULL, 2, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // The size is taken from the vector, because needed was handed to the failed call as an output
    // and may have changed.
    EXPECT_TRUE(EnumPortsA(NULL, 2, buffer.data(), (DWORD)buffer.size(), &needed, &returned));
    EXPECT_EQ(returned, 1u);
    // Failed calls count too: one in each of the first two modes and three since.
    EXPECT_EQ(host::SpoolerCallCount(), 5u);
}

}  // namespace
