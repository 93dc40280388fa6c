// The host layer over a long run, as a fuzzer makes one: hundreds of thousands of resets in one
// process must leave every call working as it did after the first.
#include <gtest/gtest.h>

#include "tests/host/win32/host_control.h"

namespace {

// Each reset used to leave the module handle counter where it was; after some 65000 loads the
// next handle wrapped round to 0, and LoadLibraryA "succeeded" with NULL.
TEST(LongRunTest, ModulesLoadAfterAnyNumberOfResets) {
    for (int run = 0; run < 70000; ++run) {
        host::Reset();
        host::InstallModule("C:\\Velmora\\VOLAX.ENU", host::Resources());
        HMODULE module = LoadLibraryA("C:\\Velmora\\VOLAX.ENU");
        ASSERT_NE(module, nullptr) << "run " << run;
        ASSERT_NE(module, host::OwnModuleHandle()) << "run " << run;
        ASSERT_TRUE(FreeLibrary(module));
    }
    host::Reset();
}

}  // namespace
