// Host tests of the NT face: the monitor started as an NT spooler starts it
// (InitializePrintMonitor2, local), and its names in UTF-16.
#pragma once

#include "host_fixture.h"

#include "ntface/nt_monitor.h"

#include <string>
#include <vector>

extern "C" LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor);

using Wide = std::vector<WCHAR>;

// The UTF-16 copy of `text` (each byte a Latin-1 character, as the host layer's code page has
// it) with its NUL.
inline Wide W(const std::string& text) {
    Wide w;
    for (unsigned char c : text) w.push_back(c);
    w.push_back(0);
    return w;
}

class NtMonitorTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        MONITORINIT init = {};
        init.cbSize = sizeof init;
        init.bLocal = TRUE;
        nt = InitializePrintMonitor2(&init, &monitor);
        ASSERT_NE(nt, nullptr);
    }

    LPMONITOR2 nt = nullptr;
    HANDLE monitor = NULL;
};
