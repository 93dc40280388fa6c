// Jobs through the monitor's port entries to the reference job manager, in-process on the host
// layer.
#pragma once

#include "host_fixture.h"
#include "core/registry_layout.h"

#include "tests/manager_double/scripted_job_manager.h"
#include "transport/port_job.h"

#include <stdio.h>

#include <string>
#include <vector>

// Drives print jobs through the monitor's port entries in `table` and keeps what a scripted job
// manager received. SetUp leaves one port, VOLAX1, ready to open. A test calls manager.Create when
// it wants a window that answers, then goes through Open, Start and Write and ends with the
// table's own EndDocPort and ClosePort. Sent turns the trace into short lines, so a whole
// exchange, or the part after a mark, can be compared at once.
class JobTest : public HostTest {
public:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        // OpenPort looks the port up here, so Open() would fail without this key.
        host::RegistryCreateKey(PortsKey() + "\\VOLAX1");
    }

    static std::string PortsKey() { return std::string(kRoot) + "\\" PORTS_SUBKEY; }
    static constexpr const char* kExe = "C:\\Program Files\\Velmora\\runhaven.exe";

    void SetExePath(const std::string& path) { host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, path); }

    HANDLE Open(const char* name = "VOLAX1") {
        HANDLE h = NULL;
        EXPECT_TRUE(table.pfnOpenPort(const_cast<LPSTR>(name), &h)) << name;
        return h;
    }
    void Start(HANDLE h, const char* document = "Report", const char* printer = "Office Printer") {
        DOC_INFO_1 info = {const_cast<LPSTR>(document), NULL, NULL};
        ASSERT_TRUE(table.pfnStartDocPort(h, const_cast<LPSTR>(printer), 1, 1, (LPBYTE)&info));
    }
    BOOL Write(HANDLE h, const std::vector<BYTE>& data, DWORD* written = nullptr) {
        // Preset so that a count the entry never stores shows as 0xDEAD and not as a plausible 0.
        DWORD n = 0xDEAD;
        // data() of an empty vector may be null, so a zero-byte write passes the member buffer
        // instead.
        BOOL ok = table.pfnWritePort(h, data.empty() ? buffer : const_cast<BYTE*>(data.data()), (DWORD)data.size(), &n);
        if (written) *written = n;
        return ok;
    }
    static std::vector<BYTE> Bytes(size_t n, BYTE seed = 1) {
        std::vector<BYTE> v(n);
        // Wraps modulo 256; Bytes(3, 9) gives 9, 16, 23.
        for (size_t i = 0; i < n; ++i) v[i] = (BYTE)(seed + i * 7);
        return v;
    }

    // The trace as short lines: "C <wParam>" for a port command, "P <dwData> <cbData>" for a
    // packet, each with "= <answer>".
    std::vector<std::string> Sent(size_t from = 0) const {
        std::vector<std::string> out;
        const auto& trace = manager.Trace();
        for (size_t i = from; i < trace.size(); ++i) out.push_back(Line(trace[i]));
        return out;
    }
    static std::string Line(const jobmanager::TraceEntry& e) {
        char s[80];
        if (e.message == WM_PORTCOMMAND)
            snprintf(s, sizeof s, "C %08lX = %lX", (unsigned long)e.wParam, (unsigned long)e.answer);
        else
            snprintf(s, sizeof s, "P %08lX %lu = %lX", (unsigned long)e.dwData, (unsigned long)e.cbData,
                     (unsigned long)e.answer);
        return s;
    }

    jobmanager::ScriptedJobManager manager;
    BYTE buffer[1] = {0};
};
