// Runs one monitor entry under every fault it can meet: the n-th allocation failing, for every n
// that the call reaches, and then each of its registry calls failing in turn. A clean run first
// measures how many allocations and registry calls the call makes (and which registry function
// each call is). Every faulty run starts from a fresh module and situation, checks the result
// the entry gives for that fault, checks that nothing is left behind (heap and global blocks,
// open keys, loaded modules), and then checks that the module works normally: the call made
// again, without a fault, succeeds.
#pragma once

#include "host_fixture.h"

#include "tests/host/win32/host_registry_events.h"

#include <functional>
#include <string>
#include <vector>

struct Fault {
    enum Kind { None, Allocation, Registry } kind = None;
    unsigned n = 0;            // the n-th allocation, or the n-th registry call, of the call
    std::string function;      // Registry: the function of that call
    unsigned nthOfFunction = 0;  // Registry: which call of that function it was (1 = its first)

    bool Is(const char* name, unsigned nth) const { return kind == Registry && function == name && nthOfFunction == nth; }
    std::string Describe() const {
        if (kind == None) return "no fault";
        if (kind == Allocation) return "allocation " + std::to_string(n) + " fails";
        return "registry call " + std::to_string(n) + " (" + function + " #" + std::to_string(nthOfFunction) + ") fails";
    }
};

// One entry under test.
struct EntryRow {
    const char* name;
    // Builds the situation just before the call, on a fresh module.
    std::function<void()> arrange;
    // Makes the call, checks its result for `fault`, and releases what a successful call gave.
    std::function<void(const Fault& fault)> call;
    // The call once more, without a fault, as the module is left after the faulty one.
    std::function<void()> again;
    // The call makes no allocation and no registry call: no fault of these kinds can reach it.
    bool reachesNothing = false;
};

class FaultTest : public HostTest {
protected:
    struct Leftovers {
        size_t heapBlocks, globalBlocks, openKeys;
        int modules;
        bool operator==(const Leftovers& o) const {
            return heapBlocks == o.heapBlocks && globalBlocks == o.globalBlocks && openKeys == o.openKeys &&
                   modules == o.modules;
        }
    };
    static Leftovers Now() {
        return Leftovers{host::LiveHeapBlocks(), host::LiveGlobalBlocks(), host::OpenRegistryKeys(),
                         host::LoadedModuleCount()};
    }

    // A fresh host layer and module, before a row's arrange.
    virtual void Fresh() {
        host::Reset();
        ResetModuleState();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
    }

    // Records, in call order, the name of every registry function called from now on (up to
    // `limit` calls of each).
    static void TraceRegistryCalls(std::vector<std::string>* trace, unsigned limit) {
        static const char* const kFunctions[] = {"RegOpenKeyExA",   "RegCreateKeyExA",  "RegCreateKeyA",
                                                 "RegCloseKey",     "RegEnumKeyA",      "RegEnumKeyExA",
                                                 "RegQueryValueExA", "RegQueryInfoKeyA", "RegSetValueExA",
                                                 "RegDeleteKeyA"};
        for (const char* f : kFunctions)
            for (unsigned k = 1; k <= limit; ++k) host::AtRegistryCall(f, k, [trace, f] { trace->push_back(f); });
    }

    void Run(const EntryRow& row) {
        SCOPED_TRACE(row.name);
        // The clean run: what the call reaches.
        Fresh();
        row.arrange();
        std::vector<std::string> trace;
        TraceRegistryCalls(&trace, 256);
        const Leftovers before = Now();
        host::CountAllocationsFrom();
        const unsigned registryBefore = host::RegistryCallCount();
        row.call(Fault());
        const unsigned allocations = host::AllocationCount();
        const unsigned registryCalls = host::RegistryCallCount() - registryBefore;
        ASSERT_EQ(trace.size(), registryCalls) << "every registry function is traced";
        EXPECT_TRUE(Now() == before);
        if (row.reachesNothing) {
            EXPECT_EQ(allocations, 0u);
            EXPECT_EQ(registryCalls, 0u);
        } else {
            EXPECT_GT(allocations + registryCalls, 0u);
        }
        RecordProperty(std::string(row.name) + " allocations", (int)allocations);
        RecordProperty(std::string(row.name) + " registry calls", (int)registryCalls);

        for (unsigned n = 1; n <= allocations; ++n) {
            Fault fault;
            fault.kind = Fault::Allocation;
            fault.n = n;
            RunFaulty(row, fault, [n] { host::FailAllocation(n); });
        }
        for (unsigned n = 1; n <= registryCalls; ++n) {
            Fault fault;
            fault.kind = Fault::Registry;
            fault.n = n;
            fault.function = trace[n - 1];
            for (unsigned i = 0; i < n; ++i) fault.nthOfFunction += trace[i] == fault.function;
            RunFaulty(row, fault, [n] { host::FailRegistryCall("", n); });
        }
    }

private:
    void RunFaulty(const EntryRow& row, const Fault& fault, const std::function<void()>& arm) {
        SCOPED_TRACE(fault.Describe());
        Fresh();
        row.arrange();
        Leftovers expected = Now();
        host::CountAllocationsFrom();
        arm();
        row.call(fault);
        host::FailAllocation(0);
        host::FailRegistryCall("", 0);
        // A key whose RegCloseKey failed stays open in the layer: the monitor cannot close it
        // again, and on Windows such a close does not fail for a key it opened.
        if (fault.kind == Fault::Registry && fault.function == "RegCloseKey") ++expected.openKeys;
        EXPECT_TRUE(Now() == expected) << "left behind: heap " << host::LiveHeapBlocks() << ", global "
                                       << host::LiveGlobalBlocks() << ", keys " << host::OpenRegistryKeys()
                                       << ", modules " << host::LoadedModuleCount();
        row.again();
        EXPECT_TRUE(Now() == expected) << "after the call made again";
    }
};
