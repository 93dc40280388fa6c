// The host registry agrees with Windows on the results the monitor relies on.
#include <gtest/gtest.h>
#include "core/registry_layout.h"

#include "tests/host/win32/host_control.h"

#include <string.h>

namespace {

// Checks the host registry through the Win32 calls, with host:: helpers to prepare keys and to
// look at subkeys and open handles from outside. Paths given to the helpers lie under
// HKEY_LOCAL_MACHINE, where Open finds the same keys. Open reports a failure without ending the
// test, and the handle it returns is the caller's to close. Several tests end by counting open
// handles, so a call that fails must not leave one behind.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { host::Reset(); }
    HKEY Open(const char* path) {
        HKEY k = NULL;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS) << path;
        return k;
    }
};

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Mixed\\PortA", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
              ERROR_SUCCESS);
    RegCloseKey(k);
    HKEY again = Open("SOFTWARE\\mixed\\porta");
    RegCloseKey(again);
    // The key has since been opened under another spelling, and the one it was created with is
    // still listed.
    EXPECT_EQ(host::RegistrySubkeys("Software\\Mixed"), std::vector<std::string>{"PortA"});
    // 0 is neither of the two dispositions, so the value checked below must come from the call.
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\MIXED\\PORTA", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);
    EXPECT_EQ(host::RegistrySubkeys("Software\\Mixed").size(), 1u);
}

TEST_F(RegistryTest, ErrorCodesAsOnWindows) {
    HKEY k;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA((HKEY)0x1234, "x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
    host::RegistryCreateKey("Software\\Keys\\ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    k = Open("Software\\Keys");
    // Ten bytes are too few for the 26-letter name. Index 0 therefore gives ERROR_MORE_DATA, while
    // index 1, past the one subkey, gives ERROR_NO_MORE_ITEMS; a loop can tell a long name from
    // the end.
    char name[10];
    EXPECT_EQ(RegEnumKeyA(k, 0, name, sizeof name), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyA(k, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
    DWORD n = 5;
    FILETIME ft;
    EXPECT_EQ(RegEnumKeyExA(k, 0, name, &n, NULL, NULL, NULL, &ft), ERROR_MORE_DATA);
    EXPECT_EQ(RegQueryValueExA(k, "none", NULL, NULL, NULL, NULL), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(k, NULL, NULL, NULL, NULL, NULL), ERROR_FILE_NOT_FOUND) << "no default value";
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // A closed handle is no longer known, so the second close is refused and the count below still
    // comes out at 0.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(RegistryTest, EnumerationInCreationOrder) {
    // Sorted by name, "LPT1:" would come first and "VOLAX3" last, so the order expected below can
    // come only from creation.
    for (const char* n : {"VOLAX3", "VOLAX1", "LPT1:"}) host::RegistryCreateKey(std::string("P\\") + n);
    HKEY k = Open("P");
    std::vector<std::string> seen;
    char name[64];
    DWORD n = sizeof name;
    FILETIME ft;
    for (DWORD i = 0; RegEnumKeyA(k, i, name, sizeof name) == ERROR_SUCCESS; ++i) seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"VOLAX3", "VOLAX1", "LPT1:"}));
    // n goes in as the size of the buffer and comes back as the length of "LPT1:".
    ASSERT_EQ(RegEnumKeyExA(k, 2, name, &n, NULL, NULL, NULL, &ft), ERROR_SUCCESS);
    EXPECT_EQ(n, 5u) << "the length without its NUL";
    RegCloseKey(k);
}

TEST_F(RegistryTest, ValuesOfAnyTypeAndShortBuffers) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "V", &k), ERROR_SUCCESS);
    // Two strings of 5 characters, each with its NUL, and one more NUL to end the list: 6 + 6 + 1
    // = 13 bytes, the size expected below.
    const BYTE multi[] = {'L', 'P', 'T', '1', ':', 0, 'C', 'O', 'M', '2', ':', 0, 0};
    // With no name given, this sets the key's default value.
    ASSERT_EQ(RegSetValueExA(k, NULL, 0, REG_MULTI_SZ, multi, sizeof multi), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, DEST_VALUE_ADDRESS, 0, REG_DWORD, (const BYTE*)"\1\0\0\0", 4), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "", NULL, &type, NULL, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_MULTI_SZ);
    EXPECT_EQ(size, 13u);
    BYTE small[4];
    // size is both the room given and the size returned, so it is set again before each read;
    // after ERROR_MORE_DATA it holds the full 13 and not the 4 that were there.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(k, NULL, NULL, NULL, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    BYTE whole[16];
    size = sizeof whole;
    ASSERT_EQ(RegQueryValueExA(k, NULL, NULL, NULL, whole, &size), ERROR_SUCCESS);
    EXPECT_EQ(memcmp(whole, multi, 13), 0);
    // This finds the value set through DEST_VALUE_ADDRESS, so the two must name the same value
    // apart from case.
    EXPECT_EQ(RegQueryValueExA(k, "TCP/IP ADDRESS", NULL, NULL, NULL, NULL), ERROR_SUCCESS);
    DWORD maxData = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(k, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, &maxData, NULL, NULL),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u);
    // The longest data of the two values: 13 bytes against the 4 of the DWORD.
    EXPECT_EQ(maxData, 13u);
    RegCloseKey(k);
}

TEST_F(RegistryTest, DeleteRemovesTheWholeSubtreeAsOnWindows9x) {
    host::RegistryCreateKey("M\\Ports\\VOLAX1\\Deeper");
    // Opened before the delete, to have a handle whose key goes away underneath it. It must still
    // be closed afterwards.
    HKEY inner = Open("M\\Ports\\VOLAX1");
    HKEY ports = Open("M\\Ports");
    // VOLAX1 still has the subkey Deeper. Windows NT would refuse to delete it; here the subkey
    // goes with it.
    EXPECT_EQ(RegDeleteKeyA(ports, "volax1"), ERROR_SUCCESS);
    EXPECT_FALSE(host::RegistryKeyExists("M\\Ports\\VOLAX1"));
    EXPECT_EQ(RegDeleteKeyA(ports, "VOLAX1"), ERROR_FILE_NOT_FOUND);
    BYTE b = 1;
    EXPECT_EQ(RegSetValueExA(inner, "x", 0, REG_BINARY, &b, 1), ERROR_KEY_DELETED) << "a handle to a deleted key";
    RegCloseKey(inner);
    RegCloseKey(ports);
}

TEST_F(RegistryTest, BadPathsAreRefused) {
    HKEY k;
    // Three kinds of bad path: a backslash at the start, an empty part between two backslashes,
    // and a part of 256 characters where a key name may have 255.
    EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "\\Leading", &k), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "A\\\\B", &k), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, std::string(256, 'k').c_str(), &k), ERROR_BAD_PATHNAME);
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(RegistryTest, FaultsHitTheNamedCallInTurn) {
    host::RegistryCreateKey("F");
    // Counts calls of the named function from here on, so the second RegOpenKeyExA fails and the
    // third works again.
    host::FailRegistryCall("RegOpenKeyExA", 2, ERROR_ACCESS_DENIED);
    HKEY a, b, c;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "F", 0, KEY_READ, &a), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "F", &c), ERROR_SUCCESS) << "another function does not count";
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "F", 0, KEY_READ, &b), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "F", 0, KEY_READ, &b), ERROR_SUCCESS) << "one fault only";
    RegCloseKey(a);
    RegCloseKey(b);
    RegCloseKey(c);
}

}  // namespace
