// The host benchmarks' main: runs Google Benchmark as usual, then pairs every row's system
// benchmark with its bare one and prints the table (time of the system's code, time of the bare
// work, ratio). With repetitions the median of each is taken, so both come from the same run.
// Own option: --rows=FILE writes the rows there instead, one a line: label, system ns, bare ns,
// separated by tabs (scripts/bench reads it and prints the table with the Wine rows).
#include "bench_rows.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>

std::vector<BenchROW>& BenchRows() {
    static std::vector<BenchROW> rows;
    return rows;
}

void RegisterRow(int order, const std::string& label, const std::string& systemName, BenchFn system,
                 const std::string& bareName, BenchFn bare) {
    bool bareKnown = false;
    for (const BenchROW& row : BenchRows()) bareKnown = bareKnown || row.bare == bareName;
    benchmark::RegisterBenchmark(systemName.c_str(), system)->Unit(benchmark::kMicrosecond);
    if (!bareKnown) benchmark::RegisterBenchmark(bareName.c_str(), bare)->Unit(benchmark::kMicrosecond);
    BenchRows().push_back(BenchROW{order, label, systemName, bareName});
}

namespace {

// The console output, and the time per iteration of every benchmark in nanoseconds: the median
// when there are repetitions, else the single run.
class RatioREPORTER : public benchmark::ConsoleReporter {
public:
    explicit RatioREPORTER(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                failed[name] = true;
                continue;
            }
            double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") median[name] = ns;
            } else {
                single[name] = ns;
            }
        }
    }

    // False when the benchmark failed or did not run.
    bool Time(const std::string& name, double* ns) const {
        if (failed.count(name)) return false;
        auto m = median.find(name);
        if (m != median.end()) {
            *ns = m->second;
            return true;
        }
        auto s = single.find(name);
        if (s == single.end()) return false;
        *ns = s->second;
        return true;
    }

private:
    std::map<std::string, double> median, single;
    std::map<std::string, bool> failed;
};

// Three significant figures at most, in the largest unit that keeps the value at 1 or more.
std::string Duration(double ns) {
    static const struct {
        double size;
        const char* name;
    } kUnits[] = {{1e9, "s"}, {1e6, "ms"}, {1e3, "us"}, {1, "ns"}};
    for (const auto& unit : kUnits) {
        if (ns < unit.size && unit.size > 1) continue;
        double value = ns / unit.size;
        char text[32];
        snprintf(text, sizeof text, "%.*f %s", value < 10 ? 2 : value < 100 ? 1 : 0, value, unit.name);
        return text;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    const char* rowsFile = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--rows=", 7) == 0) rowsFile = argv[i] + 7;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioREPORTER reporter(isatty(1) ? benchmark::ConsoleReporter::OO_Defaults
                                     : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    FILE* rows = rowsFile ? fopen(rowsFile, "w") : nullptr;
    if (rowsFile && !rows) {
        fprintf(stderr, "bench: cannot write %s\n", rowsFile);
        return 1;
    }
    std::vector<BenchROW> table = BenchRows();
    std::stable_sort(table.begin(), table.end(),
                     [](const BenchROW& a, const BenchROW& b) { return a.order < b.order; });
    int status = 0;
    if (!rows) printf("\n%-52s %12s %12s %8s\n", "benchmark", "system", "bare", "ratio");
    for (const BenchROW& row : table) {
        double system = 0, bare = 0;
        bool haveSystem = reporter.Time(row.system, &system), haveBare = reporter.Time(row.bare, &bare);
        if (!haveSystem && !haveBare) continue;  // filtered out
        if (!haveSystem || !haveBare || bare <= 0) {
            fprintf(stderr, "bench: no figure for \"%s\" (%s failed or did not run)\n", row.label.c_str(),
                    haveSystem ? row.bare.c_str() : row.system.c_str());
            status = 1;
            continue;
        }
        if (rows) fprintf(rows, "%s\t%.1f\t%.1f\n", row.label.c_str(), system, bare);
        else printf("%-52s %12s %12s %8.2f\n", row.label.c_str(), Duration(system).c_str(), Duration(bare).c_str(),
                    system / bare);
    }
    if (rows) fclose(rows);
    return status;
}
