// Every host test starts from a fresh host layer and a freshly loaded monitor module.
#pragma once

#include <gtest/gtest.h>
#include "core/registry_layout.h"

#include "monitor/monitor_table.h"
#include "tests/module_reset.h"
#include "tests/host/win32/host_control.h"

#include <string.h>

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        ResetModuleState();
        ownInstance = host::OwnModuleHandle();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
    }

    // Loads the monitor as the spooler does: entry routine, then InitializeMonitorEx.
    void InitMonitor(const char* root = kRoot) {
        memset(&table, 0, sizeof table);
        ASSERT_TRUE(InitializeMonitorEx(const_cast<LPSTR>(root), &table));
    }

    static constexpr const char* kRoot = MONITOR_KEY;
    HINSTANCE ownInstance = NULL;
    MONITOR table;
};
