// Module handles over a long run: however many times modules are loaded and freed, a handle is
// never null, never the module's own instance and never one still in use.
#include <gtest/gtest.h>

#include "tests/host/win32/host_control.h"

namespace {

TEST(ModuleHandlesTest, ManyLoadsNeverGiveNullOwnOrInUseHandles) {
    host::Reset();
    host::InstallModule("C:\\RH\\VOLAX.ENU", host::Resources());
    host::InstallModule("C:\\RH\\VOLAX.DEU", host::Resources());
    HMODULE kept = LoadLibraryA("C:\\RH\\VOLAX.DEU");
    ASSERT_NE(kept, nullptr);
    // More loads than a 32-bit handle space holds in steps of 64 KiB, so every handle is
    // handed out again at least once.
    for (int i = 0; i < 70000; ++i) {
        HMODULE module = LoadLibraryA("C:\\RH\\VOLAX.ENU");
        ASSERT_NE(module, nullptr) << i;
        ASSERT_NE(module, (HMODULE)host::OwnModuleHandle()) << i;
        ASSERT_NE(module, kept) << i;
        ASSERT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(host::LoadedModuleCount(), 1);
    EXPECT_TRUE(FreeLibrary(kept));
}

}  // namespace
