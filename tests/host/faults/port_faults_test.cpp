// OpenPort, StartDocPort and WritePort under every allocation and registry fault they can meet,
// with the reference job manager in-process. OpenPort fails as its design says (no record: FALSE
// with ERROR_NOT_ENOUGH_MEMORY; no key: FALSE without a code); WritePort's only registry calls
// read "ExePath" when it must start the job manager, and failing them is the job manager that
// is not installed: FALSE without a code and its message box. StartDocPort, and writes to a job
// manager that is running, make no allocation and no registry call at all.
#include "fault_runner.h"
#include "core/registry_layout.h"

#include "tests/manager_double/scripted_job_manager.h"
#include "transport/port_job.h"

#include <memory>

namespace {

const char kExe[] = "C:\\Velmora\\runhaven.exe";
const DWORD kUntouched = 4321;

class PortFaultTest : public FaultTest {
protected:
    void Fresh() override {
        manager.reset();  // its window goes with the layer
        FaultTest::Fresh();
        manager.reset(new jobmanager::ScriptedJobManager);
        host::RegistryCreateKey(std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1");
        handle = NULL;
    }
    void TearDown() override {
        if (handle) table.pfnClosePort(handle);
        manager.reset();
    }

    void RunningManager() { ASSERT_TRUE(manager->Create(NULL)); }
    // The job manager is not running: the monitor starts it from "ExePath". Its class stays
    // registered, so that FindWindowA sets no code and a result shows what the monitor sets.
    void StartableManager() {
        ASSERT_TRUE(manager->Create(NULL));
        manager->Vanish();
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, kExe);
        host::RegisterProgram(kExe, [this](const std::string&) { ASSERT_TRUE(manager->Create(NULL)); });
    }
    void OpenAndStart() {
        ASSERT_TRUE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &handle));
        StartDoc();
    }
    void StartDoc() {
        DOC_INFO_1 info = {const_cast<LPSTR>("Report"), NULL, NULL};
        ASSERT_TRUE(table.pfnStartDocPort(handle, const_cast<LPSTR>("Office Printer"), 1, 1, (LPBYTE)&info));
    }
    BOOL Write(DWORD* written, DWORD* error) {
        SetLastError(kUntouched);
        *written = 0xDEAD;
        BOOL ok = table.pfnWritePort(handle, data, sizeof data, written);
        *error = GetLastError();
        return ok;
    }
    // A whole job on the same handle, as the spooler sends the next one: it arrives byte for byte.
    void JobArrives() {
        StartDoc();
        DWORD written, error;
        ASSERT_TRUE(Write(&written, &error));
        EXPECT_EQ(written, sizeof data);
        ASSERT_TRUE(table.pfnEndDocPort(handle));
        ASSERT_FALSE(manager->Jobs().empty());
        EXPECT_EQ(manager->Jobs().back().data, std::vector<BYTE>(data, data + sizeof data));
    }

    std::unique_ptr<jobmanager::ScriptedJobManager> manager;
    HANDLE handle = NULL;
    BYTE data[300];

public:
    PortFaultTest() {
        for (size_t i = 0; i < sizeof data; ++i) data[i] = (BYTE)(i * 13 + 5);
    }
};

TEST_F(PortFaultTest, OpenPort) {
    // The clean call: RegOpenKeyExA and RegCloseKey of the port's key, then one GlobalAlloc.
    auto open = [this](const Fault& fault) {
        HANDLE h = (HANDLE)0x5A5A;
        SetLastError(kUntouched);
        BOOL ok = table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &h);
        DWORD error = GetLastError();
        if (fault.kind == Fault::Allocation) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, (DWORD)ERROR_NOT_ENOUGH_MEMORY);
            EXPECT_EQ(h, (HANDLE)0x5A5A);
        } else if (fault.Is("RegOpenKeyExA", 1)) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, (DWORD)ERROR_ACCESS_DENIED) << "the registry's code, not the caller's";
            EXPECT_STREQ(transportState.lastPortName, "");
            EXPECT_EQ(h, (HANDLE)0x5A5A);
        } else {
            EXPECT_TRUE(fault.kind == Fault::None || fault.Is("RegCloseKey", 1)) << "OpenPort makes no such call";
            ASSERT_TRUE(ok);
            PortJobDATA* job = FindPortJob(h);
            ASSERT_NE(job, nullptr);
            EXPECT_STREQ(job->header.portName, "VOLAX1");
            EXPECT_STREQ(transportState.lastPortName, "VOLAX1");
            EXPECT_TRUE(table.pfnClosePort(h));
        }
    };
    Run(EntryRow{"OpenPort", [] {}, open, [open] { open(Fault()); }});
}

TEST_F(PortFaultTest, StartDocPort) {
    // A handle whose earlier job holds a channel: StartDocPort closes it, and fills the names.
    auto arrange = [this] {
        RunningManager();
        OpenAndStart();
        DWORD written, error;
        ASSERT_TRUE(Write(&written, &error));
    };
    auto start = [this](const Fault&) {
        size_t mark = manager->Trace().size();
        DOC_INFO_1 info = {const_cast<LPSTR>("Second"), NULL, NULL};
        ASSERT_TRUE(table.pfnStartDocPort(handle, const_cast<LPSTR>("Printer 2"), 2, 1, (LPBYTE)&info));
        ASSERT_EQ(manager->Trace().size(), mark + 1);
        EXPECT_EQ(manager->Trace().back().command, CMD_CLOSE_CHANNEL);
        PortJobDATA* job = FindPortJob(handle);
        ASSERT_NE(job, nullptr);
        EXPECT_STREQ(job->header.documentName, "Second");
        EXPECT_STREQ(job->header.printerName, "Printer 2");
        EXPECT_TRUE(job->firstWrite && !job->jobFailed && !job->managerWindow);
    };
    EntryRow row{"StartDocPort", arrange, start, [this] { JobArrives(); }};
    row.reachesNothing = true;
    Run(row);
}

TEST_F(PortFaultTest, FirstWriteToARunningJobManager) {
    // The clean call reads "ManagerTimeout" (absent here); a read that fails leaves the default.
    auto write = [this](const Fault&) {
        DWORD written, error;
        ASSERT_TRUE(Write(&written, &error));
        EXPECT_EQ(written, sizeof data);
    };
    Run(EntryRow{"WritePort, first write, job manager running", [this] { RunningManager(); OpenAndStart(); }, write,
                 [this] { JobArrives(); }});
}

TEST_F(PortFaultTest, FirstWriteThatStartsTheJobManager) {
    // The clean call reads "ManagerTimeout" and "ExePath" (RegOpenKeyExA, RegQueryValueExA,
    // RegCloseKey each), starts the job manager and sends the job; it allocates nothing. A
    // failed read of the time-out leaves the default.
    auto write = [this](const Fault& fault) {
        DWORD written, error;
        BOOL ok = Write(&written, &error);
        if (fault.Is("RegOpenKeyExA", 2) || fault.Is("RegQueryValueExA", 2)) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(written, 0u);
            EXPECT_EQ(error, (DWORD)ERROR_FILE_NOT_FOUND);
            ASSERT_EQ(host::MessageBoxes().size(), 1u);
            EXPECT_EQ(host::MessageBoxes()[0].text, "Velmora Runhaven not installed!");
            EXPECT_TRUE(host::Launches().empty());
            EXPECT_TRUE(manager->Trace().empty());
            // The job stays failed; EndDocPort then has nothing to send.
            EXPECT_FALSE(Write(&written, &error));
            EXPECT_TRUE(table.pfnEndDocPort(handle));
        } else {
            EXPECT_TRUE(fault.kind == Fault::None || fault.Is("RegOpenKeyExA", 1) || fault.Is("RegQueryValueExA", 1) ||
                        fault.Is("RegCloseKey", 1) || fault.Is("RegCloseKey", 2))
                << "WritePort makes no such call";
            ASSERT_TRUE(ok);
            EXPECT_EQ(written, sizeof data);
            EXPECT_EQ(host::Launches().size(), 1u);
            EXPECT_TRUE(host::MessageBoxes().empty());
        }
    };
    Run(EntryRow{"WritePort, first write, job manager started", [this] { StartableManager(); OpenAndStart(); }, write,
                 [this] { JobArrives(); }});
}

TEST_F(PortFaultTest, LaterWrite) {
    auto arrange = [this] {
        RunningManager();
        OpenAndStart();
        DWORD written, error;
        ASSERT_TRUE(Write(&written, &error));
    };
    auto write = [this](const Fault&) {
        DWORD written, error;
        ASSERT_TRUE(Write(&written, &error));
        EXPECT_EQ(written, sizeof data);
        PortJobDATA* job = FindPortJob(handle);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->bytesSent, 2 * sizeof data);
    };
    EntryRow row{"WritePort, later write", arrange, write, [this] { JobArrives(); }};
    row.reachesNothing = true;
    Run(row);
}

}  // namespace
