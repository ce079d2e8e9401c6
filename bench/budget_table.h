#pragma once
// The budgets every benchmark is held to, and the table that shows each
// figure beside its budget after Google Benchmark's own output.
//
// A benchmark's group is the part of its name before the first '/'; the
// group picks the budget: a time per iteration (at most), or a counter
// (at least or at most). A budget may also ask for an ending of the name
// (a size, "@1920x1080"); the first that fits is taken.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct Budget {
    std::string group;    // "logical_frame", "level_load", ...
    std::string counter;  // "" for the real time per iteration, in ms
    double limit;
    bool at_most;         // false: the figure must reach the limit
    std::string unit;     // how the figure is printed
    std::string ending = "";  // "" for every benchmark of the group
};

const std::vector<Budget>& budgets();

// Prints Google Benchmark's console table as it runs, then the budget table.
class BudgetReporter : public benchmark::ConsoleReporter {
public:
    explicit BudgetReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    int over_budget() const { return over_; }

private:
    struct Row {
        std::string name;
        double figure;
        const Budget* budget;
        std::string error;
    };
    std::vector<Row> rows_;
    int over_ = 0;
};

}  // namespace bench
