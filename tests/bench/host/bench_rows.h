// The rows of the benchmark table: each row times one piece of the monitor's code ("system")
// against the bare calls that the same work cannot avoid on the same layer ("bare"). Both are
// ordinary Google Benchmark benchmarks, named "<system>" and "<bare>"; bench_main.cpp pairs
// them after the run and prints the ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

struct BenchROW {
    int order;           // place in the table, top first
    std::string label;   // what the row measures, for the table
    std::string system;  // benchmark name of the monitor's code
    std::string bare;    // benchmark name of the bare work
};

std::vector<BenchROW>& BenchRows();

typedef void (*BenchFn)(benchmark::State&);

// Registers a row; a bare benchmark that several rows share is registered once.
void RegisterRow(int order, const std::string& label, const std::string& systemName, BenchFn system,
                 const std::string& bareName, BenchFn bare);

// Registers rows from a file's static initialisers: static BenchRowREGISTRAR r(order, ...);
struct BenchRowREGISTRAR {
    BenchRowREGISTRAR(int order, const char* label, const char* systemName, BenchFn system, const char* bareName,
                      BenchFn bare) {
        RegisterRow(order, label, systemName, system, bareName, bare);
    }
};

// Stops the benchmark with an error when a check of the set-up or of a result fails: a figure
// of code that did not do its work would mean nothing.
#define BENCH_CHECK(state, condition)                                  \
    do {                                                               \
        if (!(condition)) {                                            \
            (state).SkipWithError("check failed: " #condition);        \
            return;                                                    \
        }                                                              \
    } while (0)
