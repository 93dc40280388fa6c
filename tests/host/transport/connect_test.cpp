// Reaching the job manager: found at once, started from "ExePath" and awaited, a start that
// fails at once, the time-out across a tick count wrap, odd channel answers, and a window that
// goes away mid-job.
#include "job_fixture.h"
#include "core/registry_layout.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// The job manager is looked for at the first write and not at StartDocPort, which is why the tests
// here arrange the window or the program beforehand and judge the outcome by what Write returns.
// With the window present, ExePath stays unread although it is set.
TEST_F(JobTest, FoundAtOnceReadsOnlyTheTimeOutAndStartsNothing) {
    ASSERT_TRUE(manager.Create(NULL));
    SetExePath(kExe);
    HANDLE h = Open();
    Start(h);
    // Counted after Open and Start, so that only the calls made by the write are compared.
    unsigned registryCalls = host::RegistryCallCount();
    EXPECT_TRUE(Write(h, Bytes(3)));
    EXPECT_EQ(host::RegistryCallCount(), registryCalls + 3) << "the monitor's key opened, ManagerTimeout, closed";
    EXPECT_TRUE(host::Launches().empty());
    EXPECT_EQ(host::SleepCalls(), 0u);
    table.pfnEndDocPort(h);
    table.pfnClosePort(h);
}

TEST_F(JobTest, StartsTheJobManagerAndWaitsForItsWindow) {
    SetExePath(kExe);
    std::string arguments = "(not started)";
    // The callback runs at the launch and only schedules the window, so the write has to wait on
    // the simulated clock until 2000 ms have passed.
    host::RegisterProgram(kExe, [&](const std::string& args) {
        arguments = args;
        host::At(2000, [&] { ASSERT_TRUE(manager.Create(NULL)); });
    });
    HANDLE h = Open();
    Start(h);
    DWORD written = 0;
    ASSERT_TRUE(Write(h, Bytes(40), &written));
    EXPECT_EQ(written, 40u);
    ASSERT_EQ(host::Launches().size(), 1u);
    const host::Launch& launch = host::Launches()[0];
    EXPECT_EQ(launch.commandLine, std::string("\"") + kExe + "\" -h");
    EXPECT_TRUE(launch.createProcess);
    EXPECT_EQ(launch.show, (UINT)SW_MINIMIZE);
    EXPECT_FALSE(launch.inheritHandles) << "the spooler's handles stay in the spooler";
    EXPECT_EQ(launch.creationFlags, (DWORD)DETACHED_PROCESS);
    // Standard handles of its own, none: nothing of the printing program (its console, the
    // pipe its output goes to) reaches a job manager that outlives it.
    EXPECT_TRUE(launch.stdHandlesGiven);
    EXPECT_EQ(launch.stdInput, (HANDLE)NULL);
    EXPECT_EQ(launch.stdOutput, (HANDLE)NULL);
    EXPECT_EQ(launch.stdError, (HANDLE)NULL);
    EXPECT_EQ(arguments, "-h");
    EXPECT_TRUE(host::ProcessRunning(host::LastProcessId()));
    EXPECT_EQ(host::OpenProcessHandles(), 0u) << "both handles of the started process are closed";
    // Looked for about every 10 ms until the window came, 2 s after the launch.
    EXPECT_EQ(host::SleptMilliseconds(), 2000u);
    // 2000 ms in steps of 10 ms make 200 sleeps.
    EXPECT_EQ(host::SleepCalls(), 200u);
    EXPECT_TRUE(host::MessageBoxes().empty());
    ASSERT_FALSE(manager.Trace().empty());
    EXPECT_EQ(Line(manager.Trace()[0]), "C 00000007 = 1") << "the channel is opened once the window is there";
    ASSERT_TRUE(table.pfnEndDocPort(h));
    ASSERT_EQ(manager.Jobs().size(), 1u);
    EXPECT_EQ(manager.Jobs()[0].size, 40u);
    table.pfnClosePort(h);
}

// A start that cannot succeed ends the wait as soon as that shows, with the message box of its
// cause; only a job manager that runs on without a window is awaited for the full time.
TEST_F(JobTest, ALaunchThatFailsFailsAtOnce) {
    struct Case {
        const char* situation;
        std::function<void(JobTest&)> arrange;
        const char* messageBox;
        unsigned long long waited;  // milliseconds of the clock spent waiting
        size_t launches;
        DWORD error;                // why, as the last error
    };
    const Case cases[] = {
        {"ExePath names no program", [](JobTest& t) { t.SetExePath("C:\\nowhere\\runhaven.exe"); },
         "Can not load Velmora Runhaven!", 0, 1, ERROR_FILE_NOT_FOUND},
        {"ExePath is a REG_DWORD",
         [](JobTest&) { host::RegistrySetValue(kRoot, MONITOR_VALUE_EXE_PATH, REG_DWORD, {0x43, 0x3A, 0x5C, 0}); },
         "Velmora Runhaven not installed!", 0, 0, ERROR_FILE_NOT_FOUND},
        {"the job manager ends at once",
         [](JobTest& t) {
             // The process is over before the launch returns, yet 10 ms are expected: one sleep
             // passes before its end is noticed.
             t.SetExePath(kExe);
             host::RegisterProgram(kExe, [](const std::string&) { host::EndProcess(host::LastProcessId(), 2); });
         },
         "Can not load Velmora Runhaven!", 10, 1, ERROR_PROCESS_ABORTED},
        {"the job manager ends after 3 s without a window",
         [](JobTest& t) {
             t.SetExePath(kExe);
             host::RegisterProgram(kExe, [](const std::string&) {
                 // Taken now and captured by value, because the scheduled function runs 3000 ms
                 // later, when this callback has long returned.
                 DWORD id = host::LastProcessId();
                 host::At(3000, [id] { host::EndProcess(id, 1); });
             });
         },
         "Can not load Velmora Runhaven!", 3000, 1, ERROR_PROCESS_ABORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // The host reset also wipes what the fixture set up, so the module state, the attach call,
        // the monitor and the port's key are made again, in this order, before a port can be
        // opened.
        host::Reset();
        ResetModuleState();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
        host::RegistryCreateKey(PortsKey() + "\\VOLAX1");
        c.arrange(*this);
        HANDLE h = Open();
        Start(h);
        // A value no case expects, so a matching code afterwards must have been set by the write.
        // The 0xDEAD below does the same for the count, which has to be zeroed on failure.
        SetLastError(4321);
        DWORD written = 0xDEAD;
        EXPECT_FALSE(Write(h, Bytes(5), &written));
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(GetLastError(), c.error) << "beside the message box, the code says why";
        EXPECT_EQ(host::SleptMilliseconds(), c.waited);
        EXPECT_EQ(host::Launches().size(), c.launches);
        ASSERT_EQ(host::MessageBoxes().size(), 1u);
        EXPECT_EQ(host::MessageBoxes()[0].text, c.messageBox);
        EXPECT_EQ(host::OpenProcessHandles(), 0u);
        // The failure was already reported by the write, so ending the job still succeeds.
        EXPECT_TRUE(table.pfnEndDocPort(h));
        table.pfnClosePort(h);
    }
}

// A second start while another job manager is starting ends once it sees the other's window;
// the window it found is the one the job goes to.
TEST_F(JobTest, AStartThatEndsAfterAnotherMadeTheWindowFindsThatWindow) {
    SetExePath(kExe);
    host::RegisterProgram(kExe, [&](const std::string&) {
        DWORD id = host::LastProcessId();
        // The window appears and the process ends at the same instant, so the next look sees both.
        // The window has to count first: taking the ended process as a failure before looking for
        // it would lose the job and show a message box.
        host::At(500, [&, id] {
            ASSERT_TRUE(manager.Create(NULL));
            host::EndProcess(id, 0);
        });
    });
    HANDLE h = Open();
    Start(h);
    EXPECT_TRUE(Write(h, Bytes(5)));
    EXPECT_TRUE(host::MessageBoxes().empty());
    EXPECT_TRUE(table.pfnEndDocPort(h));
    EXPECT_EQ(manager.Jobs().size(), 1u);
    table.pfnClosePort(h);
}

TEST_F(JobTest, GivesUpAfterFiveMinutesAcrossATickCountWrap) {
    SetExePath(kExe);
    host::RegisterProgram(kExe, [](const std::string&) {});
    // The count wraps to 0 after 1001 ms. A wait of 300010 ms ends at tick 299009, and 299009
    // minus the start, modulo 2^32, is again 300010.
    host::SetTickCount(0xFFFFFFFFUL - 1000);
    HANDLE h = Open();
    Start(h);
    EXPECT_FALSE(Write(h, Bytes(5)));
    // More than 300000 ms, not 2^32 of them: the difference of two tick counts is unsigned.
    EXPECT_GT(host::SleptMilliseconds(), 300000u);
    // The limit is noticed only at the next look, so the wait may overshoot by one step of 10 ms.
    EXPECT_LE(host::SleptMilliseconds(), 300010u);
    EXPECT_LT(GetTickCount(), 300000u) << "the tick count wrapped during the wait";
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    EXPECT_EQ(host::MessageBoxes()[0].text, "Can not load Velmora Runhaven!");
    table.pfnClosePort(h);
}

TEST_F(JobTest, ExePathThatLeavesNoRoomForTheOptionIsRefused) {
    struct Case {
        size_t length;
        bool launched;
    };
    // The boundary lies between 316 and 317: 316 characters, the 3 of " -h" and a terminating zero
    // make 320, and one more makes 321. The longer lengths check that nothing past the boundary is
    // cut short and launched anyway.
    const Case cases[] = {{316, true}, {317, false}, {318, false}, {319, false}, {320, false}, {400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ExePath of " << c.length << " characters");
        host::Reset();
        ResetModuleState();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
        host::RegistryCreateKey(PortsKey() + "\\VOLAX1");
        // The drive prefix takes 3 characters and the file name with its backslash 6, which is the
        // 9 subtracted here.
        std::string path = "C:\\" + std::string(c.length - 9, 'p') + "\\r.exe";
        ASSERT_EQ(path.size(), c.length);
        SetExePath(path);
        HANDLE h = Open();
        Start(h);
        EXPECT_FALSE(Write(h, Bytes(5)));  // nothing ever creates the window
        // Asserted, not expected, because the command line of the first launch is read next. The
        // path of 316 is launched but names no registered program, so its message box differs from
        // that of a refused path.
        ASSERT_EQ(host::Launches().size(), c.launched ? 1u : 0u);
        if (c.launched) EXPECT_EQ(host::Launches()[0].commandLine, "\"" + path + "\" -h");
        ASSERT_EQ(host::MessageBoxes().size(), 1u);
        EXPECT_EQ(host::MessageBoxes()[0].text,
                  c.launched ? "Can not load Velmora Runhaven!" : "Velmora Runhaven not installed!");
        table.pfnClosePort(h);
    }
}

TEST_F(JobTest, ExePathThatIsEmptyOrHoldsAQuoteIsRefused) {
    // The path is put between quotes on the command line, so a quote inside it would end the
    // program name early and turn the rest into arguments. An empty path leaves nothing to start.
    for (const char* path : {"", "C:\\a.exe\" evil"}) {
        host::Reset();
        ResetModuleState();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
        host::RegistryCreateKey(PortsKey() + "\\VOLAX1");
        SetExePath(path);
        HANDLE h = Open();
        Start(h);
        EXPECT_FALSE(Write(h, Bytes(5)));
        EXPECT_TRUE(host::Launches().empty()) << path;
        ASSERT_EQ(host::MessageBoxes().size(), 1u);
        EXPECT_EQ(host::MessageBoxes()[0].text, "Velmora Runhaven not installed!");
        table.pfnClosePort(h);
    }
}

TEST_F(JobTest, ChannelIsTheLowByteOfTheOpenChannelAnswer) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {0x1234};
    HANDLE h = Open();
    Start(h);
    ASSERT_TRUE(Write(h, Bytes(2)));
    // Of 0x1234 only 0x34 is kept. It sits in the high word of each command, and in the second
    // byte of a packet's number, whose high word is the complement of the low one: 3400 gives
    // CBFF, 3401 gives CBFE. A packet counts as acknowledged when the answer repeats the channel
    // in all four bytes.
    EXPECT_EQ(Sent(), (Lines{"C 00000007 = 1234", "C 00340001 = 0", "C 00340006 = 0", "P CBFF3400 1280 = 34343434",
                              "C 00340003 = 0", "P CBFE3401 2 = 34343434"}));
    table.pfnEndDocPort(h);
    table.pfnClosePort(h);
}

TEST_F(JobTest, ChannelZeroTakesAZeroResultAsAcknowledgement) {
    ASSERT_TRUE(manager.Create(NULL));
    // The low byte of 0x100 is 0, so the channel is 0 although the answer as a whole is not.
    manager.behaviour.openChannelAnswers = {0x100};
    HANDLE h = Open();
    Start(h);
    DWORD written = 0;
    ASSERT_TRUE(Write(h, Bytes(6), &written));
    EXPECT_EQ(written, 6u);
    // The fourth message is the first packet. Channel 0 repeated in four bytes is 0, so this
    // answer is a valid acknowledgement.
    EXPECT_EQ(Line(manager.Trace()[3]), "P FFFF0000 1280 = 0");
    ASSERT_TRUE(table.pfnEndDocPort(h));
    EXPECT_EQ(manager.Jobs().size(), 1u);
    table.pfnClosePort(h);
}

TEST_F(JobTest, ChannelZeroDoesNotMistakeAVanishedWindowForAnAcknowledgement) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {0x100};
    HANDLE h = Open();
    Start(h);
    // An empty write still opens the channel while the window exists, and keeps the count of
    // received bytes at 0.
    ASSERT_TRUE(Write(h, {}));
    manager.Vanish();
    DWORD written = 0xDEAD;
    SetLastError(0);
    // Sends to a vanished window return 0, which here equals both the expected count and the
    // expected acknowledgement. The answers alone cannot tell the two apart; the window's absence
    // has to be detected separately.
    EXPECT_FALSE(Write(h, {}, &written)) << "QueryReceived agrees (0), but the packet reached nobody";
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
    table.pfnClosePort(h);
}

TEST_F(JobTest, WindowGoneMidJobFailsTheJob) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {5};
    HANDLE h = Open();
    Start(h);
    // The job manager goes away right after it acknowledged the first data packet.
    manager.behaviour.afterMessage = [&](const jobmanager::TraceEntry& e) {
        // The kind is tested because another packet goes out before the data; vanishing at that
        // one would already fail the first write.
        if (e.message == WM_COPYDATA && e.kind == PACKET_DATA) manager.Vanish();
    };
    // Succeeds, since the acknowledgement was given before the window went away.
    ASSERT_TRUE(Write(h, Bytes(8)));
    DWORD written = 0xDEAD;
    EXPECT_FALSE(Write(h, Bytes(8), &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED) << "set after the sends that failed with 1400";
    // The job stays failed: later writes are refused as well.
    EXPECT_FALSE(Write(h, Bytes(8)));
    // Succeeds because the writes already reported the failure, and the job list stays empty.
    EXPECT_TRUE(table.pfnEndDocPort(h));
    EXPECT_TRUE(manager.Jobs().empty());
    table.pfnClosePort(h);
}

}  // namespace
