// escape_bench: runs every benchmark, then prints each figure beside its
// budget. Exits 1 when a figure misses its budget or a benchmark fails.
#include <unistd.h>

#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/budget_table.h"
#include "bench/level_benches.h"
#include "platform/log.h"

int main(int argc, char** argv) {
    // Benchmarks load damaged-free data only; a log line here is noise in the table.
    platform::set_log_sink([](platform::LogLevel level, const std::string& m) {
        if (level == platform::LogLevel::error) std::fprintf(stderr, "log: %s\n", m.c_str());
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::register_level_benches();
    bench::BudgetReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                          : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.over_budget() ? 1 : 0;
}
