#pragma once

// The one table that a benchmark run prints. Each case is measured twice in the same run: our layer
// ("<case>/ours") and the floor, the same work done with SQLite's C API directly ("<case>/floor"); the table
// gives the fastest repetition of each, their ratio and the case's target. A case whose figures are not times (memory)
// is one benchmark that sets the counters "ours" and "floor" itself.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

enum class CaseUnit { Milliseconds, Mebibytes };

struct CaseSpec {
    CaseUnit unit = CaseUnit::Milliseconds;
    // The target: ours / floor at most this much; none where the case is measured for the record only.
    std::optional<double> maxRatio;
};

// The name of the statistic that the table takes from a case's repetitions: the fastest one.
inline const char* const kFastest = "fastest";

// Declares a case before its benchmarks are registered; the table lists the cases in this order.
void DeclareCase(const std::string& name, CaseSpec spec);

// The benchmark name of one side of a case: "<case>/ours" or "<case>/floor".
std::string OursName(const std::string& caseName);
std::string FloorName(const std::string& caseName);

// Collects the runs, shows one line per finished benchmark on the error stream, and prints the table at the end.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // True when every case with a target has met it.
    bool AllTargetsMet() const { return allMet_; }

private:
    struct Figures {
        std::optional<double> ours;
        std::optional<double> floor;
        std::string error;
    };
    std::map<std::string, Figures> figures_;
    bool allMet_ = true;
};
