/*
 * Judges each benchmark's figure against a fixed limit and prints the verdicts as a table.
 * ReportRuns() turns incoming runs into rows, one per benchmark name, holding a figure or an error
 * and a pointer to the matching entry of budgets(). Finalize() judges and prints those rows and
 * counts the misses, so over_budget() stays 0 until it has run.
 */
#include "bench/budget_table.h"

#include <algorithm>
#include <cstdio>

namespace bench {

// Rows point into this list, so its entries must not move or change while a reporter lives. Within
// a group, an entry with an empty ending fits every name and must come after those with an ending.
const std::vector<Budget>& budgets() {
    // Measured on the development machine; the README states them beside the command.
    static const std::vector<Budget> all = {
        {"logical_frame", "", 0.1, true, "ms"},
        {"drawn_frame", "", 2.0, true, "ms"},
        {"level_load", "", 1.0, true, "ms"},
        {"playthrough", "game_x", 10000, false, "x real time"},
        {"cold_start", "", 150, true, "ms"},
        {"first_entry", "", 30, true, "ms", "@1920x1080"},
        {"first_entry", "", 10, true, "ms", "@800x480"},
        {"peak_memory", "MB", 150, true, "MB"},
    };
    return all;
}

namespace {

// "first_entry/level-4@800x480" gives the group "first_entry", fails the "@1920x1080" entry and
// takes the 10 ms one. A name without '/' is its own group; null means no budget applies.
const Budget* budget_of(const std::string& name) {
    std::string group = name.substr(0, name.find('/'));
    auto ends_with = [&](const std::string& e) {
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    for (const auto& b : budgets())
        if (b.group == group && ends_with(b.ending)) return &b;
    return nullptr;
}

// Limits are in ms, but a run reports in its own unit: 250 microseconds becomes 0.25.
double to_ms(double t, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond: return t / 1e6;
        case benchmark::kMicrosecond: return t / 1e3;
        case benchmark::kMillisecond: return t;
        case benchmark::kSecond: return t * 1e3;
    }
    return t;
}

}  // namespace

void BudgetReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
        // With repetitions, the median stands for the benchmark; other aggregates are left out.
        bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
        if (r.run_type == Run::RT_Aggregate && !median) continue;
        std::string name = r.run_name.str();
        Row row{name, 0, budget_of(name), {}};
        if (r.error_occurred) {
            row.error = r.error_message;
        } else if (row.budget && !row.budget->counter.empty()) {
            auto it = r.counters.find(row.budget->counter);
            // Without this error the figure would stay 0 and pass an at-most budget.
            if (it == r.counters.end())
                row.error = "no counter " + row.budget->counter;
            else
                row.figure = it->second.value;
        } else {
            row.figure = to_ms(r.GetAdjustedRealTime(), r.time_unit);
        }
        auto same = std::find_if(rows_.begin(), rows_.end(), [&](const Row& x) { return x.name == name; });
        if (same == rows_.end()) rows_.push_back(row);
        else if (median || !same->error.empty()) *same = row;  // the median replaces single repetitions
    }
}

void BudgetReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\n%-48s %14s %16s  %s\n", "figure", "measured", "budget", "");
    std::fprintf(out, "%s\n", std::string(90, '-').c_str());
    for (const auto& row : rows_) {
        if (!row.error.empty()) {
            std::fprintf(out, "%-48s %14s %16s  FAILED: %s\n", row.name.c_str(), "-", "-", row.error.c_str());
            // A failure counts as a miss even for a benchmark without a budget.
            ++over_;
            continue;
        }
        if (!row.budget) {
            std::fprintf(out, "%-48s %14.4g %16s\n", row.name.c_str(), row.figure, "(none)");
            continue;
        }
        const Budget& b = *row.budget;
        // The limit itself passes. The comparison uses the unrounded figure, so 0.10004 against
        // 0.1 is a miss although the table prints 0.1.
        bool ok = b.at_most ? row.figure <= b.limit : row.figure >= b.limit;
        if (!ok) ++over_;
        char limit[64];
        std::snprintf(limit, sizeof limit, "%s %g", b.at_most ? "<=" : ">=", b.limit);
        std::fprintf(out, "%-48s %14.4g %16s  %-12s %s\n", row.name.c_str(), row.figure, limit, b.unit.c_str(),
                     ok ? "ok" : "OVER BUDGET");
    }
    std::fprintf(out, "\n%d of %zu figures miss their budget\n", over_, rows_.size());
    std::fflush(out);
}

}  // namespace bench
