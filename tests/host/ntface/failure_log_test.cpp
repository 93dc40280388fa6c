// The NT face reports a job that could not reach the job manager where an administrator looks:
// an error event of the monitor's source in the Application log, and a dated line of
// monitor.log in the job manager's folder (its "SpoolFolder", else "spool" beside ExePath),
// when that folder exists. No message box.
#include "nt_fixture.h"

#include <string>
#include <vector>

namespace {

class NtFailureLogTest : public NtMonitorTest {
protected:
    void SetUp() override {
        NtMonitorTest::SetUp();
        if (HasFatalFailure()) return;
        host::RegistryCreateKey(MONITOR_KEY "\\" PORTS_SUBKEY "\\VOLAX1");
        host::RegistrySetString(MONITOR_KEY, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\missing.exe");
    }
    // One job of 10 bytes; the error code of its failed write.
    DWORD PrintFailing() {
        Wide port = W("VOLAX1"), printer = W("Office"), document = W("Minutes");
        HANDLE h = NULL;
        EXPECT_TRUE(nt->pfnOpenPort(monitor, port.data(), &h));
        DOC_INFO_1W info = {document.data(), NULL, NULL};
        EXPECT_TRUE(nt->pfnStartDocPort(h, printer.data(), 0, 1, (LPBYTE)&info));
        BYTE data[10] = {0};
        DWORD written = 0;
        EXPECT_FALSE(nt->pfnWritePort(h, data, sizeof data, &written));
        DWORD error = GetLastError();
        nt->pfnEndDocPort(h);
        nt->pfnClosePort(h);
        return error;
    }
};

// The NT face reaches the job manager's service, which this machine lacks.
const char kLine[] = MONITOR_NAME ": job \"Minutes\" on port VOLAX1 failed: the job manager's service "
                     "(VelmoraRunhaven) is not installed (error 1060)";

TEST_F(NtFailureLogTest, TheReasonGoesToTheEventLogAndTheJobManagersFolder) {
    struct Case {
        const char* situation;
        const char* spoolFolder;  // the setting; null: none
        const char* madeFolder;   // the folder that exists; null: none
        const char* logFile;      // where the line is written; null: nowhere
    };
    const Case cases[] = {
        {"the job manager's setting", "D:\\Jobs", "D:\\Jobs", "D:\\Jobs\\monitor.log"},
        {"the folder beside ExePath", NULL, "C:\\Velmora\\spool", "C:\\Velmora\\spool\\monitor.log"},
        {"a folder not made yet", "D:\\Jobs", NULL, NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        TearDown();
        SetUp();
        if (c.spoolFolder) host::RegistrySetString(MANAGER_SETTINGS_KEY, MANAGER_VALUE_SPOOL_FOLDER, c.spoolFolder);
        if (c.madeFolder) host::CreateFolder(c.madeFolder);
        EXPECT_EQ(PrintFailing(), (DWORD)ERROR_SERVICE_DOES_NOT_EXIST);
        EXPECT_TRUE(host::MessageBoxes().empty());
        ASSERT_EQ(host::EventLog().size(), 1u);
        const host::EventLogEntry& event = host::EventLog()[0];
        EXPECT_EQ(event.source, MONITOR_NAME);
        EXPECT_EQ(event.type, EVENTLOG_ERROR_TYPE);
        ASSERT_EQ(event.strings.size(), 1u);
        EXPECT_EQ(event.strings[0], kLine);
        std::string text;
        if (c.logFile) {
            ASSERT_TRUE(host::FileText(c.logFile, &text));
            // "YYYY-MM-DD hh:mm:ss " then the line.
            EXPECT_EQ(text.substr(20), std::string(kLine) + "\r\n");
            // A second failure appends.
            PrintFailing();
            ASSERT_TRUE(host::FileText(c.logFile, &text));
            EXPECT_EQ(text.size(), 2 * (20 + sizeof kLine + 1));
        }
        EXPECT_EQ(host::OpenFileHandles(), 0u);
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    }
}

}  // namespace
