#pragma once

// The one table that a benchmark run prints. Most cases are measured twice in the same run: our layer
// ("<case>/ours") and the floor, the same work done with SQLite's C API directly ("<case>/floor"); the table
// gives the chosen repetition of each (the fastest unless the case says otherwise), their ratio and the
// case's target. A case whose figures are not times (memory) is one benchmark that sets the counters "ours"
// and "floor" itself. A case of one side only (the report's) is one benchmark without a suffix; its ratio is
// taken against another case, or it has a target on its own figure. A benchmark that sets the counter "pages"
// is shown per page; one that sets "bytesPerPage" gives that figure in KiB a page.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

enum class CaseUnit { Milliseconds, MillisecondsPerPage, Mebibytes, KibibytesPerPage };

struct CaseSpec {
    CaseUnit unit = CaseUnit::Milliseconds;
    // The target: the ratio at most this much; none where the case is measured for the record only.
    std::optional<double> maxRatio;
    // The case whose "ours" the ratio is taken against, in place of this case's floor.
    std::string baseCase;
    // A target on "ours" itself, in the case's unit, for a case without a ratio.
    std::optional<double> maxOurs;
    // The repetition that stands for the case: the fastest, or the slowest where every wait counts.
    bool slowest = false;
};

// The names of the statistics that the table takes from a case's repetitions.
inline const char* const kFastest = "fastest";
inline const char* const kSlowest = "slowest";

// Declares a case before its benchmarks are registered; the table lists the cases in this order.
void DeclareCase(const std::string& name, CaseSpec spec);

// The benchmark name of one side of a case: "<case>/ours" or "<case>/floor".
std::string OursName(const std::string& caseName);
std::string FloorName(const std::string& caseName);

// Adds both statistics to a benchmark that is repeated and keeps only them in the report.
benchmark::internal::Benchmark* WithExtremes(benchmark::internal::Benchmark* bench);

// Collects the runs, shows one line per finished benchmark on the error stream, and prints the table at the end.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // True when every case with a target has met it.
    bool AllTargetsMet() const { return allMet_; }

private:
    struct Side {
        std::optional<double> fastest;
        std::optional<double> slowest;
    };
    struct Figures {
        Side ours;
        Side floor;
        std::string error;
    };
    std::map<std::string, Figures> figures_;
    bool allMet_ = true;
};
