// DeletePort: removes a port's key below the ports key, and nothing else.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "tests/host/win32/host_registry_events.h"

#include <string>
#include <vector>

namespace {

class DeletePortTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        ports = std::string(kRoot) + "\\" PORTS_SUBKEY;
        lstrcpyA(transportState.lastPortName, "VOLAX1");
        SetLastError(4321);
    }
    BOOL Delete(const char* port, const char* server = NULL) {
        return table.pfnDeletePort(const_cast<LPSTR>(server), NULL, const_cast<LPSTR>(port));
    }
    bool Exists(const std::string& below) { return host::RegistryKeyExists(ports + below); }

    std::string ports;
};

TEST_F(DeletePortTest, RemovesThePortKeyWithEverythingBelowIt) {
    host::RegistryCreateKey(ports + "\\VOLAX1\\Old\\Deeper");
    host::RegistrySetString(ports + "\\VOLAX1", "", "LPT1:");
    host::RegistryCreateKey(ports + "\\VOLAX2");
    host::RegistryCreateKey(ports + "\\VOLAX10");

    EXPECT_TRUE(Delete("volax1"));  // key names compare without case
    EXPECT_FALSE(Exists("\\VOLAX1"));
    EXPECT_EQ(host::RegistrySubkeys(ports), (std::vector<std::string>{"VOLAX2", "VOLAX10"}));
    EXPECT_STREQ(transportState.lastPortName, "");
    EXPECT_EQ(GetLastError(), 4321u) << "success sets no error";
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(DeletePortTest, AMissingPortIsDeletedAllTheSame) {
    host::RegistryCreateKey(ports + "\\VOLAX2");
    EXPECT_TRUE(Delete("VOLAX1"));
    EXPECT_TRUE(Exists("\\VOLAX2"));
    EXPECT_STREQ(transportState.lastPortName, "");
    EXPECT_EQ(GetLastError(), 4321u);

    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

// A port that stays is no port deleted: the registry's code tells why. What matters is the
// port key itself; a subkey that would not go is gone with it (this registry, like that of
// Windows 9x, deletes a key with its subkeys).
TEST_F(DeletePortTest, APortKeyThatCannotBeRemovedIsAFailure) {
    struct Case {
        unsigned failing;  // which RegDeleteKeyA fails: 1 the subkey's, 2 the port key's
        BOOL result;
    } cases[] = {{1, TRUE}, {2, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        host::RegistryCreateKey(ports + "\\VOLAX2\\inner");
        host::FailRegistryCall("RegDeleteKeyA", c.failing, ERROR_ACCESS_DENIED);
        SetLastError(4321);
        EXPECT_EQ(Delete("VOLAX2"), c.result);
        EXPECT_EQ(GetLastError(), c.result ? 4321u : (DWORD)ERROR_ACCESS_DENIED);
        EXPECT_EQ(Exists("\\VOLAX2"), !c.result);
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    }
}

TEST_F(DeletePortTest, PortsKeyThatCannotBeOpened) {
    // No ports key below an existing monitor key; no monitor key at all; a refused open.
    host::RegistryCreateKey(kRoot);
    EXPECT_FALSE(Delete("VOLAX1"));
    EXPECT_EQ(GetLastError(), 0x80040152u);
    EXPECT_STREQ(transportState.lastPortName, "") << "emptied before the ports key is opened";

    host::Reset();
    SetLastError(0);
    EXPECT_FALSE(Delete("VOLAX1"));
    EXPECT_EQ(GetLastError(), 0x80040152u);

    host::RegistryCreateKey(ports + "\\VOLAX1");
    host::FailRegistryCall("RegOpenKeyExA", 1);
    SetLastError(0);
    EXPECT_FALSE(Delete("VOLAX1"));
    EXPECT_EQ(GetLastError(), 0x80040152u);
    EXPECT_TRUE(Exists("\\VOLAX1"));
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(DeletePortTest, ServerNameIsRefusedBeforeAnythingElse) {
    host::RegistryCreateKey(ports + "\\VOLAX1");
    unsigned calls = host::RegistryCallCount();
    EXPECT_FALSE(Delete("VOLAX1", "\\\\printhost"));
    EXPECT_FALSE(Delete("VOLAX1", ""));  // any non-null server name, even an empty one
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED) << "only the local machine is served";
    EXPECT_EQ(host::RegistryCallCount(), calls);
    EXPECT_TRUE(Exists("\\VOLAX1"));
    EXPECT_STREQ(transportState.lastPortName, "VOLAX1");
}

TEST_F(DeletePortTest, NamesThatAreNotOneKeyAreRefused) {
    // Each of these would reach a key other than the port's own: the ports key itself, a key
    // below another port, or keys outside "Ports".
    host::RegistryCreateKey(ports + "\\VOLAX1\\Sub");
    host::RegistryCreateKey(ports + "\\VOLAX2");
    const char* names[] = {NULL, "", "\\", "VOLAX1\\Sub", "\\VOLAX2", "VOLAX2\\", "..\\..\\Ports"};
    for (const char* name : names) {
        SetLastError(0);
        EXPECT_FALSE(Delete(name)) << (name ? name : "(null)");
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME) << (name ? name : "(null)");
    }
    EXPECT_TRUE(Exists("\\VOLAX1\\Sub"));
    EXPECT_TRUE(Exists("\\VOLAX2"));
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

// An OpenPort that meets a DeletePort of its port must not leave the deleted port's name in the
// cache, whichever of its steps the delete falls between: otherwise every later OpenPort of
// that name would succeed without a key.
TEST_F(DeletePortTest, AnOpenPortInBetweenCachesNothingOfTheDeletedPort) {
    struct Case {
        const char* what;
        const char* function;  // the registry call before which the other thread steps in
        bool duringDelete;     // the OpenPort steps into the DeletePort, or the other way round
    } cases[] = {
        {"an OpenPort after the key's subkeys went, before the key", "RegDeleteKeyA", true},
        {"a DeletePort after the OpenPort found the key, before it cached the name", "RegCloseKey", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transportState.lastPortName[0] = 0;
        host::RegistryCreateKey(ports + "\\VOLAX1");
        HANDLE between = NULL;
        BOOL openedBetween = FALSE;
        if (c.duringDelete) {
            host::AtRegistryCall(c.function, 1, [&] {
                openedBetween = table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &between);
            });
            EXPECT_TRUE(Delete("VOLAX1")) ;
            EXPECT_TRUE(openedBetween) << "the key was still there" ;
        } else {
            host::AtRegistryCall(c.function, 1, [&] { EXPECT_TRUE(Delete("VOLAX1")); });
            openedBetween = table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &between);
            EXPECT_TRUE(openedBetween) << "it found the key before it went";
        }
        if (openedBetween) table.pfnClosePort(between);
        EXPECT_FALSE(Exists("\\VOLAX1"));
        EXPECT_STREQ(transportState.lastPortName, "");

        HANDLE later = NULL;
        SetLastError(4321);
        EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &later)) << "the port is gone";
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_UNKNOWN_PORT);
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    }
}

}  // namespace
