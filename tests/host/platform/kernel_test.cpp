// The host kernel: global memory, heap, strings, clock, programs, modules and locale.
#include <gtest/gtest.h>

#include "tests/host/win32/host_control.h"

#include <string.h>

namespace {

// Drives the host layer's Win32 kernel calls and checks their results against what Windows gives,
// together with the records the host keeps beside them: live blocks, allocations, sleeps, launches
// and loaded modules. SetUp resets the host layer before each test, so counts start from zero and
// no fault or event carries over. Programs, modules, faults, language and version are set up
// through host:: calls, and the plain Win32 call made afterwards has to meet them.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { host::Reset(); }
};

TEST_F(KernelTest, GlobalBlocksBehindHandles) {
    HGLOBAL fixed = GlobalAlloc(GMEM_ZEROINIT, 100);
    ASSERT_NE(fixed, nullptr);
    unsigned char* p = (unsigned char*)GlobalLock(fixed);
    ASSERT_NE(p, nullptr);
    EXPECT_NE((void*)p, (void*)fixed) << "handles are not addresses, so a stale pointer is never a handle";
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    // A fixed block has no lock count: unlock gives TRUE and leaves the last error alone.
    SetLastError(77);
    EXPECT_TRUE(GlobalUnlock(fixed));
    EXPECT_EQ(GetLastError(), 77u);
    // A moveable block's last unlock gives FALSE and NO_ERROR.
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    ASSERT_NE(GlobalLock(moveable), nullptr);
    // Setting a nonzero value first shows that the 0 read below was written by the unlock itself.
    SetLastError(77);
    EXPECT_FALSE(GlobalUnlock(moveable));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(host::LiveGlobalBlocks(), 2u);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(host::LiveGlobalBlocks(), 0u);
    // Freed, invented and null handles lead to no block.
    for (HGLOBAL h : {fixed, (HGLOBAL)0x12345678, (HGLOBAL)NULL}) EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST_F(KernelTest, AllocationFaultsHitTheNthAllocation) {
    // Heap and global allocations are numbered in one sequence: a is the first, b the second and
    // so the one that fails, c the third.
    host::FailAllocation(2);
    void* a = HeapAlloc(GetProcessHeap(), 0, 4);
    HGLOBAL b = GlobalAlloc(GMEM_ZEROINIT, 4);
    void* c = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 4);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr) << "one fault only";
    // The failed request is counted as well, so the count is 3 while 2 blocks are live.
    EXPECT_EQ(host::AllocationCount(), 3u);
    EXPECT_EQ(host::LiveHeapBlocks(), 2u);
    HeapFree(GetProcessHeap(), 0, a);
    HeapFree(GetProcessHeap(), 0, c);
    EXPECT_EQ(host::LiveHeapBlocks(), 0u);
}

TEST_F(KernelTest, StringFunctions) {
    char b[5];
    // The size includes the NUL: of 5 bytes 4 are left for letters, so the copy is cut to "abcd"
    // and still terminated.
    lstrcpynA(b, "abcdefgh", 5);
    EXPECT_STREQ(b, "abcd");
    lstrcpynA(b, "ab", 5);
    EXPECT_STREQ(b, "ab");
    EXPECT_EQ(lstrlenA(NULL), 0);
    EXPECT_EQ(lstrcmpiA("lpt1:", "LPT1:"), 0);
    EXPECT_NE(lstrcmpA("lpt1:", "LPT1:"), 0);
    EXPECT_EQ(lstrcmpA("LPT1:", "LPT1:"), 0);
    // Ordering as Windows orders: linguistically, without case first.
    EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
    // By byte value 'a' (0x61) would come after 'B' (0x42), so a plain strcmp would fail here.
    EXPECT_LT(lstrcmpA("a", "B"), 0);
    char big[2000];
    std::string longName(1500, 'x');
    EXPECT_EQ(wsprintfA(big, "VOLAX%d", 12), 7);
    EXPECT_STREQ(big, "VOLAX12");
    // big has room for the 1500 letters, so the cut to 1023 and a NUL comes from wsprintfA and not
    // from the buffer.
    EXPECT_EQ(wsprintfA(big, "%s", longName.c_str()), 1023) << "wsprintfA stops at 1024 bytes";
}

TEST_F(KernelTest, ClockEventsAndWrap) {
    // The count starts 16 ms short of the 32-bit limit, so it passes 0 during the first Sleep.
    host::SetTickCount(0xFFFFFFF0u);
    bool fired = false;
    DWORD firedAt = 0;
    // The time is counted from this call: Sleep(1990) leaves the event 10 ms away and Sleep(10)
    // reaches it. The tick count it sees is 2000 - 16 = 1984.
    host::At(2000, [&] {
        fired = true;
        firedAt = GetTickCount();
    });
    Sleep(1990);
    EXPECT_FALSE(fired);
    Sleep(10);
    EXPECT_TRUE(fired);
    EXPECT_EQ(firedAt, 0xFFFFFFF0u + 2000u) << "the tick count wraps";
    EXPECT_EQ(host::SleepCalls(), 2u);
    EXPECT_EQ(host::SleptMilliseconds(), 2000u);
}

TEST_F(KernelTest, WinExecRunsRegisteredStandIns) {
    std::string got;
    host::RegisterProgram("C:\\Program Files\\Runhaven\\runhaven.exe", [&](const std::string& args) { got = args; });
    EXPECT_GT(WinExec("c:\\program files\\runhaven\\RUNHAVEN.EXE -h", SW_MINIMIZE), 31u);
    EXPECT_EQ(got, "-h");
    // The path must end where the registered one does: with a "2" after it, it is another program,
    // although it begins the same.
    EXPECT_EQ(WinExec("C:\\Program Files\\Runhaven\\runhaven.exe2 -h", SW_MINIMIZE), (UINT)ERROR_FILE_NOT_FOUND);
    // The launch that found no program is recorded too.
    ASSERT_EQ(host::Launches().size(), 2u);
    EXPECT_EQ(host::Launches()[0].show, (UINT)SW_MINIMIZE);
}

TEST_F(KernelTest, ModulesAndStrings) {
    host::Resources r;
    host::AddString(r, 400, "Velmora port");
    host::AddString(r, 411, std::string(70, 's'));
    host::InstallModule("C:\\RH\\VOLAX.ENU", r);
    EXPECT_EQ(LoadLibraryA("C:\\RH\\VOLAX.DEU"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    HMODULE m = LoadLibraryA("c:\\rh\\volax.enu");
    ASSERT_NE(m, nullptr);
    char text[64];
    EXPECT_EQ(LoadStringA(m, 400, text, sizeof text), 12);
    EXPECT_STREQ(text, "Velmora port");
    EXPECT_EQ(LoadStringA(m, 411, text, sizeof text), 63) << "cut to size - 1";
    // The buffer still holds the 63 letters of the load before, so the empty string below shows
    // that a missing id clears it.
    EXPECT_EQ(LoadStringA(m, 401, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadStringA(host::OwnModuleHandle(), 400, text, sizeof text), 0) << "the monitor has no strings";
    EXPECT_EQ(host::LoadedModuleCount(), 1);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(host::LoadedModuleCount(), 0);
    EXPECT_FALSE(FreeLibrary(host::OwnModuleHandle()));
}

TEST_F(KernelTest, LocaleAndVersion) {
    char lang[16];
    // The result counts the NUL, 3 letters and 1, which is why a size of 3 is refused below.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, lang, sizeof lang), 4);
    EXPECT_STREQ(lang, "ENU");
    host::SetSystemLanguage("DEU");
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, lang, sizeof lang);
    EXPECT_STREQ(lang, "DEU");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, lang, 3), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetVersion() & 0xFF, 4u) << "Windows 95 by default";
    host::SetVersion(0x0A280105);
    EXPECT_EQ(GetVersion(), 0x0A280105u);
}

}  // namespace
