// AddPort's search for a free port name.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "admin/port_names.h"
#include "tests/host/win32/host_control.h"

#include <string>
#include <vector>

namespace {

// A list of PORT_INFO_2 entries of which only the names are set.
struct Names {
    explicit Names(std::vector<std::string> names) : text(std::move(names)) {
        for (std::string& n : text) entries.push_back(PORT_INFO_2A{&n[0], NULL, NULL, 0, 0});
    }
    std::vector<std::string> text;
    std::vector<PORT_INFO_2A> entries;
    int count() const { return (int)entries.size(); }
};

std::string Search(const Names& printers, const Names& manager, BOOL* found) {
    char name[PORT_NAME_SIZE];
    *found = FindFreePortName(printers.entries.data(), printers.count(), manager.entries.data(), manager.count(), name);
    return name;
}

class FreePortNameTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
    }
    void TearDown() override { EXPECT_EQ(host::OpenRegistryKeys(), 0u); }
    static void AddPortKey(const std::string& name) { host::RegistryCreateKey(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + name); }
};

TEST_F(FreePortNameTest, LowestNameNoListNorPortKeyBears) {
    struct Case {
        std::vector<std::string> printers, manager, keys;
        const char* expected;
    } cases[] = {
        {{}, {}, {}, "VOLAX1"},
        {{"VOLAX1", "VOLAX3", "LPT1:"}, {}, {}, "VOLAX2"},
        {{"volax1"}, {}, {}, "VOLAX2"},                       // any case, any monitor
        {{"LPT1:"}, {"VOLAX1"}, {}, "VOLAX2"},                // a job manager port
        {{"VOLAX1"}, {"Volax2", "VOLAX4"}, {}, "VOLAX3"},     // both lists count
        {{"VOLAX10"}, {"VOLAX1", "VOLAX100"}, {}, "VOLAX2"},  // whole names only
        // Near misses bear no candidate's name.
        {{"VOLAX01", "VOLAX1 ", "VOLAX", "XVOLAX1", "VOLAX1:", "VOLAX-1"}, {}, {}, "VOLAX1"},
        {{"VOLAX1024", "VOLAX10230", "VOLAX99999999999"}, {}, {}, "VOLAX1"},
        // This monitor's own ports, which a spooler other than Windows 9x's does not list.
        {{}, {}, {"volax1", "VOLAX2"}, "VOLAX3"},
        {{"VOLAX1"}, {"VOLAX2"}, {std::string(200, 'V'), "VOLAX3"}, "VOLAX4"},  // all three count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        host::Reset();
        HostTest::SetUp();
        InitMonitor();
        for (const std::string& key : c.keys) AddPortKey(key);
        BOOL found = FALSE;
        EXPECT_EQ(Search(Names(c.printers), Names(c.manager), &found), c.expected);
        EXPECT_TRUE(found);
    }
}

TEST_F(FreePortNameTest, AllOf1023TakenGivesNone) {
    std::vector<std::string> a, b;
    for (int n = 1; n <= 1023; ++n) (n % 2 ? a : b).push_back("VOLAX" + std::to_string(n));
    BOOL found = TRUE;
    EXPECT_EQ(Search(Names(a), Names(b), &found), "");
    EXPECT_FALSE(found) << "VOLAX1024 is never tried";
    b.pop_back();  // VOLAX1022 free again
    EXPECT_EQ(Search(Names(a), Names(b), &found), "VOLAX1022");
    AddPortKey("volax1022");
    EXPECT_EQ(Search(Names(a), Names(b), &found), "");
    EXPECT_FALSE(found) << "the last free name is a port key";
}

}  // namespace
