// EnumPorts under every allocation and registry fault it can meet, at both levels, into a buffer
// of exactly the size that the clean answer needs. Its design has no failure for these: a ports
// key that cannot be opened means no ports; an enumeration that fails (other than for a name
// too long) ends the list at its index; a description that cannot be loaded is empty (and
// loaded again by the next call). The answer always stays inside the caller's buffer.
#include "fault_runner.h"
#include "core/registry_layout.h"

#include "monitor/enum_ports.h"
#include "resources/resource_ids.h"

#include <stdlib.h>

namespace {

const char kDescription[] = "Fanweave port";
const int kPorts = 3;

class EnumPortsFaultTest : public FaultTest {
protected:
    void Arrange() {
        for (int i = 1; i <= kPorts; ++i) host::RegistryCreateKey(PortsKey() + "\\VOLAX" + std::to_string(i));
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
        host::Resources r;
        host::AddString(r, IDS_PORT_DESCRIPTION, kDescription);
        host::InstallModule("C:\\RH\\VOLAX.ENU", r);
    }
    static std::string PortsKey() { return std::string(kRoot) + "\\" PORTS_SUBKEY; }

    // Bytes that `ports` entries need with `description`.
    static DWORD Needed(DWORD level, int ports, const std::string& description) {
        DWORD entry = level == 1 ? 4 + 7 : 20 + 7 + (DWORD)strlen(MONITOR_NAME) + 1 + (DWORD)description.size() + 1;
        return entry * (DWORD)ports;
    }

    struct Expected {
        DWORD needed;
        DWORD returned;
        std::string description;
    };
    // What the design gives for each fault. The clean call makes, in order: RegOpenKeyExA of the
    // ports key; RegOpenKeyExA, RegQueryValueExA and RegCloseKey for "ExePath" (the language
    // module's folder); RegEnumKeyA four times (the fourth finds no more); RegCloseKey. Its
    // allocations are the module's load, which the load of VOLAX.ENU as the fallback makes good,
    // and the block that keeps the names, without which a second enumeration writes the answer.
    static Expected For(DWORD level, const Fault& fault) {
        Expected full{Needed(level, kPorts, kDescription), kPorts, kDescription};
        if (fault.kind != Fault::Registry) return full;
        if (fault.Is("RegOpenKeyExA", 1)) return Expected{0, 0, ""};
        if (fault.Is("RegOpenKeyExA", 2) || fault.Is("RegQueryValueExA", 1))
            return Expected{Needed(level, kPorts, ""), kPorts, ""};
        if (fault.function == "RegEnumKeyA") {
            unsigned j = fault.nthOfFunction;
            if (j <= kPorts + 1) return Expected{Needed(level, (int)j - 1, kDescription), j - 1, kDescription};
            ADD_FAILURE() << "one enumeration of " << kPorts << " ports makes " << kPorts + 1 << " calls";
        }
        if (fault.function == "RegCloseKey") return full;
        ADD_FAILURE() << "EnumPorts makes no such call: " << fault.Describe();
        return full;
    }

    // Calls EnumPorts into a buffer of exactly the clean size and checks the answer.
    void Call(DWORD level, const Fault& fault) {
        const DWORD size = Needed(level, kPorts, kDescription);
        unsigned char* buffer = (unsigned char*)malloc(size);
        DWORD needed = 77, returned = 77;
        BOOL ok = table.pfnEnumPorts(NULL, level, buffer, size, &needed, &returned);
        Expected e = For(level, fault);
        EXPECT_TRUE(ok);
        EXPECT_EQ(needed, e.needed);
        ASSERT_EQ(returned, e.returned);
        for (DWORD i = 0; i < returned; ++i) {
            std::vector<LPCSTR> texts;
            if (level == 1) {
                texts = {((PORT_INFO_1A*)buffer)[i].pName};
            } else {
                const PORT_INFO_2A& p = ((PORT_INFO_2A*)buffer)[i];
                texts = {p.pPortName, p.pMonitorName, p.pDescription};
                EXPECT_STREQ(p.pMonitorName, MONITOR_NAME);
                EXPECT_EQ(std::string(p.pDescription), e.description);
            }
            for (LPCSTR t : texts) {
                ASSERT_TRUE((const unsigned char*)t >= buffer + returned * (level == 1 ? 4 : 20) &&
                            (const unsigned char*)t + strlen(t) < buffer + size)
                    << "inside the buffer, after the entries";
            }
            EXPECT_EQ(std::string(texts[0]), "VOLAX" + std::to_string(i + 1));
        }
        free(buffer);
    }

    EntryRow Row(DWORD level, const char* name) {
        return EntryRow{name, [this] { Arrange(); }, [this, level](const Fault& f) { Call(level, f); },
                        [this, level] { Call(level, Fault()); }};
    }
};

TEST_F(EnumPortsFaultTest, LevelOne) {
    Run(Row(1, "EnumPorts level 1"));
}

TEST_F(EnumPortsFaultTest, LevelTwo) {
    Run(Row(2, "EnumPorts level 2"));
}

}  // namespace
