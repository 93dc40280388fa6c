// The monitor's front door: entry routine, InitializeMonitorEx and ReadMonitorValue.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include <string>

namespace {

class EntryTest : public HostTest {};

// The entry routine has already run for process attach by the time the test body starts, so the
// two checks here see the instance recorded then.
TEST_F(EntryTest, EntryRoutineRecordsInstanceOnProcessAttachOnly) {
    EXPECT_EQ(moduleState.ownInstance, ownInstance);
    EXPECT_EQ(ResourceModule(), ownInstance);

    // A thread notification while a resource module is held must not drop it.
    HINSTANCE loaded = (HINSTANCE)0x1230000;
    // The held state is set by hand rather than by a load. With it ResourceModule() gives
    // loadedModule instead of the monitor's own instance, so a dropped module would show.
    resourceState.loadedModule = loaded;
    resourceState.holders = 1;
    // The handle 0x999 differs from ownInstance, so a routine that recorded its argument for one
    // of these reasons would fail the last check.
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
        EXPECT_TRUE(DllEntryPoint((HINSTANCE)0x999, reason, NULL));
        EXPECT_EQ(ResourceModule(), loaded);
        EXPECT_EQ(moduleState.ownInstance, ownInstance);
    }
}

TEST_F(EntryTest, FillsElevenSlotsAndLeavesTwoNull) {
    // The pattern makes leftovers visible: the two null slots below pass only if
    // InitializeMonitorEx writes NULL into them itself.
    memset(&table, 0xAB, sizeof table);
    ASSERT_TRUE(InitializeMonitorEx(const_cast<LPSTR>(kRoot), &table));
    EXPECT_EQ(table.pfnEnumPorts, &MonitorEnumPorts);
    EXPECT_EQ(table.pfnOpenPort, &MonitorOpenPort);
    EXPECT_EQ(table.pfnOpenPortEx, nullptr);
    EXPECT_EQ(table.pfnStartDocPort, &MonitorStartDocPort);
    EXPECT_EQ(table.pfnWritePort, &MonitorWritePort);
    EXPECT_EQ(table.pfnReadPort, &MonitorReadPort);
    EXPECT_EQ(table.pfnEndDocPort, &MonitorEndDocPort);
    EXPECT_EQ(table.pfnClosePort, &MonitorClosePort);
    EXPECT_EQ(table.pfnAddPort, &MonitorAddPort);
    EXPECT_EQ(table.pfnConfigurePort, &MonitorConfigurePort);
    EXPECT_EQ(table.pfnDeletePort, &MonitorDeletePort);
    EXPECT_EQ(table.pfnGetPrinterDataFromPort, nullptr);
    EXPECT_EQ(table.pfnSetPortTimeOuts, &MonitorSetPortTimeOuts);
    EXPECT_STREQ(moduleState.registryRoot, kRoot);
    EXPECT_EQ(std::string(moduleState.portsKey), std::string(kRoot) + "\\" PORTS_SUBKEY);
}

// Initialisation reads one value, the trace switch, and touches nothing else.
TEST_F(EntryTest, InitialisationTouchesNothingElse) {
    host::CountAllocationsFrom();
    unsigned registryCalls = host::RegistryCallCount();
    InitMonitor();
    // One call is the failed open; with no key opened there is nothing to query or close.
    EXPECT_EQ(host::RegistryCallCount(), registryCalls + 1) << "the monitor's key, missing here, is looked for";
    host::RegistryCreateKey(kRoot);
    // Counted afresh after the key is made, so that the difference covers InitMonitor alone.
    registryCalls = host::RegistryCallCount();
    InitMonitor();
    EXPECT_EQ(host::RegistryCallCount(), registryCalls + 3) << "the key opened for reading, \"Trace\", closed";
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    EXPECT_EQ(host::AllocationCount(), 0u);
    EXPECT_TRUE(host::ModuleCalls().empty());
    EXPECT_EQ(host::WindowCount(), 0u);
    EXPECT_EQ(ResourceModule(), ownInstance);
}

TEST_F(EntryTest, RootLengthRule) {
    struct Case {
        size_t length;
        // 255 characters is the longest root accepted and 256 the first refused. The ports key
        // adds 6 characters, "\Ports", so a root of 249 gives a key of 255, 250 gives 256, and 255
        // gives 261. The ports key therefore needs more room than the root.
        bool accepted;
    } cases[] = {{1, true}, {249, true}, {250, true}, {255, true}, {256, false}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Without this a refused root would find the names left by the accepted case before it,
        // and the checks for empty strings would fail.
        ResetModuleState();
        std::string root(c.length, 'r');
        MONITOR before;
        memset(&before, 0x5A, sizeof before);
        MONITOR t = before;
        // A preset code shows that neither outcome touches the last error: a refused root is
        // reported by the return value alone.
        SetLastError(1234);
        BOOL ok = InitializeMonitorEx(const_cast<LPSTR>(root.c_str()), &t);
        EXPECT_EQ(ok, c.accepted ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), 1234u);
        if (c.accepted) {
            EXPECT_EQ(std::string(moduleState.registryRoot), root);
            // Even the longest root gives a whole ports key.
            EXPECT_EQ(std::string(moduleState.portsKey), root + "\\" PORTS_SUBKEY);
        } else {
            EXPECT_EQ(memcmp(&t, &before, sizeof t), 0) << "the table must stay as it was";
            EXPECT_EQ(moduleState.registryRoot[0], 0);
            EXPECT_EQ(moduleState.portsKey[0], 0);
        }
    }
}

TEST_F(EntryTest, OneCharacterRootGivesSevenCharacterPortsKey) {
    InitMonitor("R");
    EXPECT_STREQ(moduleState.portsKey, "R\\Ports");
    EXPECT_EQ(strlen(moduleState.portsKey), 7u);
}

TEST_F(EntryTest, ReadMonitorValueCopiesAnyTypeByteForByte) {
    InitMonitor();
    // Zero bytes at the start and in the middle would cut short a copy that treats the value as a
    // string. The value has 5 bytes, so buffer[5] is the first that must keep its fill.
    std::vector<unsigned char> data = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    host::RegistrySetValue(kRoot, "Blob", REG_BINARY, data);
    unsigned char buffer[8];
    memset(buffer, 0xEE, sizeof buffer);
    ASSERT_TRUE(ReadMonitorValue("Blob", buffer, sizeof buffer));
    EXPECT_EQ(memcmp(buffer, data.data(), data.size()), 0);
    EXPECT_EQ(buffer[5], 0xEE) << "nothing written past the value";
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

// Each step removes the previous cause of failure, so the order matters: first no key, then a key
// without the value, then a value of 9 bytes with its NUL for a buffer of 4. The final count shows
// that no failing path leaves a key open.
TEST_F(EntryTest, ReadMonitorValueFailures) {
    InitMonitor();
    unsigned char buffer[4];
    EXPECT_FALSE(ReadMonitorValue(MONITOR_VALUE_EXE_PATH, buffer, sizeof buffer)) << "monitor key missing";
    host::RegistryCreateKey(kRoot);
    EXPECT_FALSE(ReadMonitorValue(MONITOR_VALUE_EXE_PATH, buffer, sizeof buffer)) << "value missing";
    host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\x.exe");
    EXPECT_FALSE(ReadMonitorValue(MONITOR_VALUE_EXE_PATH, buffer, sizeof buffer)) << "value larger than the buffer";
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(EntryTest, ReadMonitorStringAlwaysTerminates) {
    InitMonitor();
    char buffer[8];
    // Seven characters and the NUL fill the buffer exactly.
    host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\a.ex");
    ASSERT_TRUE(ReadMonitorString(MONITOR_VALUE_EXE_PATH, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\a.ex");
    // Eight bytes without a NUL fit the buffer but are no string.
    host::RegistrySetValue(kRoot, MONITOR_VALUE_EXE_PATH, REG_BINARY, {'C', ':', '\\', 'a', '.', 'e', 'x', 'e'});
    // The buffer still holds the string from the first read, so the empty result below shows that
    // a refusal clears it.
    EXPECT_FALSE(ReadMonitorString(MONITOR_VALUE_EXE_PATH, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

}  // namespace
