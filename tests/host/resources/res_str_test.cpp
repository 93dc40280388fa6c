// Finding, loading and releasing the language module, and strings taken from it.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <string>

namespace {

// Checks which language module gets loaded, and what strings come out of it, against a simulated
// host with its own registry, module list and heap. A test writes the ExePath value, installs fake
// modules under full paths, calls LoadResourceModule, then reads a string through ResSTR.
// ResourceModule equals ownInstance whenever no language module is held, so that comparison serves
// as the "nothing loaded" check. Each load that succeeds is paired with FreeResourceModule, and
// LoadedModuleCount shows that none stays behind.
class ResourceModuleTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
    }
    void SetExePath(const std::string& path) { host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, path); }
    static host::Resources Module(const std::string& description) {
        host::Resources r;
        host::AddString(r, IDS_PORT_DESCRIPTION, description);
        return r;
    }
    // The return value is copied out of s.text before s is destroyed, so the caller never holds a
    // pointer into the buffer.
    std::string Description() {
        ResSTR s(IDS_PORT_DESCRIPTION, RES_SHORT_TEXT);
        return s.text;
    }
    // Failed attempts are included, since the host records the call and not its success; calls
    // that free a module are filtered out.
    std::vector<std::string> LoadAttempts() {
        std::vector<std::string> paths;
        for (const host::ModuleCall& c : host::ModuleCalls())
            if (c.load) paths.push_back(c.path);
        return paths;
    }
};

TEST_F(ResourceModuleTest, LooksBesideTheExecutable) {
    struct Case {
        const char* exePath;
        const char* expectedFirstTry;
    } cases[] = {
        {"C:\\Program Files\\Velmora\\Runhaven\\runhaven.exe", "C:\\Program Files\\Velmora\\Runhaven\\VOLAX.ENU"},
        {"C:\\Velmora\\", "C:\\Velmora\\VOLAX.ENU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exePath);
        // Each case needs an empty call record, or LoadAttempts would also return the paths of the
        // case before. The reset wipes the monitor's set-up too, hence SetUp again.
        host::Reset();
        SetUp();
        SetExePath(c.exePath);
        host::InstallModule(c.expectedFirstTry, Module("from ENU"));
        LoadResourceModule();
        EXPECT_NE(ResourceModule(), ownInstance);
        EXPECT_EQ(Description(), "from ENU");
        EXPECT_EQ(LoadAttempts(), std::vector<std::string>{c.expectedFirstTry});
        FreeResourceModule();
        EXPECT_EQ(ResourceModule(), ownInstance);
        EXPECT_EQ(host::LoadedModuleCount(), 0);
    }
}

TEST_F(ResourceModuleTest, NothingLoadedWithoutABackslashOrExePath) {
    LoadResourceModule();  // no ExePath at all
    // A module of exactly this bare name is installed next, so a loader that tried the name
    // without a directory would find it and fail the test.
    SetExePath("runhaven.exe");
    host::InstallModule("VOLAX.ENU", Module("x"));
    LoadResourceModule();
    EXPECT_EQ(ResourceModule(), ownInstance);
    EXPECT_TRUE(host::ModuleCalls().empty());
    EXPECT_EQ(Description(), "") << "the monitor's own module holds no strings";
}

TEST_F(ResourceModuleTest, SystemLanguageFirstThenEnglish) {
    SetExePath("C:\\RH\\runhaven.exe");
    host::SetSystemLanguage("DEU");
    host::InstallModule("C:\\RH\\VOLAX.ENU", Module("english"));
    LoadResourceModule();
    EXPECT_EQ(Description(), "english");
    EXPECT_EQ(LoadAttempts(), (std::vector<std::string>{"C:\\RH\\VOLAX.DEU", "C:\\RH\\VOLAX.ENU"}));
    FreeResourceModule();

    // Both modules are now installed, so "deutsch" shows that the system language wins and not
    // merely that one file was there.
    host::InstallModule("C:\\RH\\VOLAX.DEU", Module("deutsch"));
    LoadResourceModule();
    EXPECT_EQ(Description(), "deutsch");
    FreeResourceModule();

    // Without a language the English module is still found.
    host::SetSystemLanguage("");
    LoadResourceModule();
    EXPECT_EQ(Description(), "english");
    FreeResourceModule();
    EXPECT_EQ(host::LoadedModuleCount(), 0);
}

TEST_F(ResourceModuleTest, FreeWithoutALoadDoesNothing) {
    FreeResourceModule();
    EXPECT_EQ(ResourceModule(), ownInstance);
    EXPECT_TRUE(host::ModuleCalls().empty()) << "the monitor's own module is never freed";
}

TEST_F(ResourceModuleTest, LongDirectoryNeverOverrunsThePath) {
    // 319 characters: the path itself fits its 320 bytes, a file name after it does not.
    std::string dir = "C:\\" + std::string(300, 'd') + "\\";
    // dir is 3 + 300 + 1 = 304 characters, so 15 more make 319, and the terminating zero fills
    // byte 320.
    std::string exe = dir + std::string(319 - dir.size(), 'e');
    ASSERT_EQ(exe.size(), 319u);
    SetExePath(exe);
    host::InstallModule(dir + "VOLAX.ENU", Module("x"));
    LoadResourceModule();
    // With the language name fitting (dir is 304 characters, 304 + 9 + 1 <= 320) it loads.
    EXPECT_EQ(Description(), "x");
    FreeResourceModule();

    // Here 316 + 9 + 1 = 326 bytes exceed 320, although the ExePath value itself is only 317
    // characters. The module is installed under the full name, so a missing file cannot be the
    // reason nothing loads.
    std::string deep = "C:\\" + std::string(312, 'd') + "\\";  // 316 characters
    SetExePath(deep + "r");
    host::InstallModule(deep + "VOLAX.ENU", Module("y"));
    LoadResourceModule();
    EXPECT_EQ(ResourceModule(), ownInstance) << "the file name does not fit: nothing is tried";
    EXPECT_EQ(host::LoadedModuleCount(), 0);
}

TEST_F(ResourceModuleTest, StringsAreCutToTheirBuffer) {
    SetExePath("C:\\RH\\runhaven.exe");
    host::Resources r;
    host::AddString(r, IDS_NO_DESTINATIONS, std::string(70, 'n'));
    host::InstallModule("C:\\RH\\VOLAX.ENU", r);
    LoadResourceModule();
    // Of the 70 characters 63 remain, because the size of 64 includes the terminating zero.
    ResSTR s(IDS_NO_DESTINATIONS, 64);
    EXPECT_EQ(std::string(s.text), std::string(63, 'n'));
    ResSTR missing(IDS_ADD_TITLE, 64);
    EXPECT_STREQ(missing.text, "");
    FreeResourceModule();
}

TEST_F(ResourceModuleTest, StringWithoutMemoryIsEmptyAndLeaksNothing) {
    size_t before = host::LiveHeapBlocks();
    {
        // The next allocation fails, which is the one for the string's buffer. The text must still
        // be a valid empty string: EXPECT_STREQ would not accept a null pointer.
        host::FailAllocation(1);
        ResSTR s(IDS_PORT_DESCRIPTION, 64);
        EXPECT_STREQ(s.text, "");
    }
    {
        ResSTR s(IDS_PORT_DESCRIPTION, 64);
        // One block is held while s lives, even though no language module is loaded and there is
        // no string to copy.
        EXPECT_EQ(host::LiveHeapBlocks(), before + 1);
    }
    EXPECT_EQ(host::LiveHeapBlocks(), before);
}

}  // namespace
