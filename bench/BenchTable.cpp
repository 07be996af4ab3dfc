/*
 * Gathers benchmark runs into one figure set per case and judges them against the declared
 * targets. DeclareCase stores the specs in a static list, ReportRuns files the figures in figures_
 * under the benchmark's name less its "/ours" or "/floor" ending, and Finalize joins the two by
 * that name. A declared name must therefore match the registered one exactly. The verdict is
 * worked out in Finalize, so AllTargetsMet says nothing useful before it.
 */
#include "bench/BenchTable.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <utility>

namespace {

const char* const kOurs = "/ours";
const char* const kFloor = "/floor";

std::vector<std::pair<std::string, CaseSpec>>& declaredCases()
{
    static std::vector<std::pair<std::string, CaseSpec>> cases;
    return cases;
}

// Gives the first declaration of that name, or null for an unknown one. The pointer goes into the
// vector, so a later DeclareCase can invalidate it.
const CaseSpec* declaredSpec(const std::string& name)
{
    for (const auto& [caseName, spec] : declaredCases())
        if (caseName == name)
            return &spec;
    return nullptr;
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The length is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A time in the run's unit as milliseconds.
double milliseconds(const benchmark::BenchmarkReporter::Run& run)
{
    // The library gives this time per iteration, already scaled to time_unit, so 2500 with
    // kMicrosecond becomes 2.5.
    const double value = run.GetAdjustedRealTime();
    switch (run.time_unit) {
    case benchmark::kNanosecond:
        return value / 1e6;
    case benchmark::kMicrosecond:
        return value / 1e3;
    case benchmark::kMillisecond:
        return value;
    case benchmark::kSecond:
        return value * 1e3;
    }
    return value;
}

std::string formatted(double value, CaseUnit unit)
{
    std::ostringstream out;
    // Fewer decimals as the value grows: 0.5 gives "0.500", 2.5 gives "2.50" and 500 gives
    // "500.0".
    out << std::fixed << std::setprecision(value < 1 ? 3 : value < 10 ? 2 : 1) << value;
    switch (unit) {
    case CaseUnit::Milliseconds:
        out << " ms";
        break;
    case CaseUnit::MillisecondsPerPage:
        out << " ms/page";
        break;
    case CaseUnit::Mebibytes:
        out << " MiB";
        break;
    case CaseUnit::KibibytesPerPage:
        out << " KiB/page";
        break;
    }
    return out.str();
}

std::string ratioText(double ratio)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << ratio << "x";
    return out.str();
}

std::string targetText(const CaseSpec& spec)
{
    // A ratio target takes precedence over one on "ours", as it does in Finalize. With a base case
    // and 1.5 the text is "flat, <= 1.50x".
    if (spec.maxRatio)
        return (spec.baseCase.empty() ? "<= " : "flat, <= ") + ratioText(*spec.maxRatio);
    if (spec.maxOurs)
        return "<= " + formatted(*spec.maxOurs, spec.unit);
    return "-";
}

double fastestOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double slowestOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

void DeclareCase(const std::string& name, CaseSpec spec)
{
    declaredCases().emplace_back(name, std::move(spec));
}

std::string OursName(const std::string& caseName)
{
    return caseName + kOurs;
}

std::string FloorName(const std::string& caseName)
{
    return caseName + kFloor;
}

benchmark::internal::Benchmark* WithExtremes(benchmark::internal::Benchmark* bench)
{
    // The library calls both functions with the values of all repetitions. Its built-in
    // aggregates, such as the mean, still reach ReportRuns, which passes over them.
    return bench->ComputeStatistics(kFastest, fastestOf)
        ->ComputeStatistics(kSlowest, slowestOf)
        ->ReportAggregatesOnly(true);
}

bool TableReporter::ReportContext(const Context&)
{
    // Returning false here would make the library stop before running the benchmarks.
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // With repetitions the fastest and the slowest stand for the case; a single run stands for itself.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool fastest = single || (run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest);
        const bool slowest = single || (run.run_type == Run::RT_Aggregate && run.aggregate_name == kSlowest);
        // A failed run has to get past this test even when it is neither statistic, or its error
        // would be lost.
        if (!fastest && !slowest && !run.error_occurred)
            continue;
        // The function name leaves out what the library appends for repetitions, iterations or
        // manual time, so the side's ending really is at the end.
        const std::string name = run.run_name.function_name;
        const bool ours = endsWith(name, kOurs);
        const bool floor = endsWith(name, kFloor);
        const std::string caseName = name.substr(0,
            name.size()
                - (ours         ? std::strlen(kOurs)
                        : floor ? std::strlen(kFloor)
                                : 0));
        // Creates the entry if it is new, also for a failed run, so that Finalize has a row in
        // which to show the error.
        Figures& figures = figures_[caseName];
        if (run.error_occurred) {
            figures.error = run.error_message;
            GetErrorStream() << name << ": " << run.error_message << std::endl;
            continue;
        }
        const auto set = [&](Side& side, double value, CaseUnit unit) {
            (fastest ? side.fastest : side.slowest) = value;
            // A single run fills both fields, so the case has a figure whether its spec asks for
            // the fastest or the slowest.
            if (single)
                side.slowest = value;
            GetErrorStream() << name
                             << (single           ? ""
                                        : fastest ? " (fastest)"
                                                  : " (slowest)")
                             << ": " << formatted(value, unit) << std::endl;
        };
        const auto oursCounter = run.counters.find("ours");
        const auto floorCounter = run.counters.find("floor");
        // Both counters are in bytes and one run fills both sides; the run's time is not used.
        if (oursCounter != run.counters.end() && floorCounter != run.counters.end()) {
            set(figures.ours, oursCounter->second.value / (1024.0 * 1024.0), CaseUnit::Mebibytes);
            set(figures.floor, floorCounter->second.value / (1024.0 * 1024.0), CaseUnit::Mebibytes);
            continue;
        }
        if (const auto perPage = run.counters.find("bytesPerPage"); perPage != run.counters.end()) {
            set(figures.ours, perPage->second.value / 1024.0, CaseUnit::KibibytesPerPage);
            continue;
        }
        double value = milliseconds(run);
        CaseUnit unit = CaseUnit::Milliseconds;
        // The time covers the whole report: 50 ms over 5 pages is shown as 10.0 ms/page. The test
        // for more than zero keeps the division defined.
        if (const auto pages = run.counters.find("pages"); pages != run.counters.end() && pages->second.value > 0) {
            value /= pages->second.value;
            unit = CaseUnit::MillisecondsPerPage;
        }
        set(floor ? figures.floor : figures.ours, value, unit);
    }
}

void TableReporter::Finalize()
{
    // Picks a case's figures for "ours" and the floor by that case's own spec. Both are empty if
    // the case has not run, is not declared or had an error on either side, so one failed side
    // withholds the other's figure too.
    const auto chosen = [this](const std::string& name) -> std::pair<std::optional<double>, std::optional<double>> {
        const auto found = figures_.find(name);
        const CaseSpec* spec = declaredSpec(name);
        if (found == figures_.end() || !spec || !found->second.error.empty())
            return {};
        const Figures& figures = found->second;
        return spec->slowest ? std::pair { figures.ours.slowest, figures.floor.slowest }
                             : std::pair { figures.ours.fastest, figures.floor.fastest };
    };

    const std::vector<std::string> header = { "case", "ours", "floor", "ratio", "target", "met?" };
    std::vector<std::vector<std::string>> rows;
    for (const auto& [name, spec] : declaredCases()) {
        const auto found = figures_.find(name);
        // A case without any run, for instance one filtered out, gets no row and leaves allMet_ as
        // it was.
        if (found == figures_.end())
            continue;
        const std::string target = targetText(spec);
        const bool hasTarget = spec.maxRatio || spec.maxOurs;
        const auto [ours, floor] = chosen(name);
        // The ratio is taken against the floor, or against the base case's figure.
        const std::optional<double> base = spec.baseCase.empty() ? floor : chosen(spec.baseCase).first;
        // A case with only a target on its own figure, like the preview's first page, needs no
        // base and goes on without a ratio.
        const bool needsBase = spec.maxRatio || !spec.baseCase.empty() || floor;
        if (!ours || (needsBase && !base)) {
            const std::string& error = found->second.error;
            rows.push_back({ name, "-", "-", "-", target, error.empty() ? "not run" : error });
            // A case that ran but lacks a figure counts as a missed target if it has one. That
            // includes a case whose base case failed; it shows "not run", as the message belongs
            // to the other case.
            allMet_ = allMet_ && !hasTarget;
            continue;
        }
        const std::optional<double> ratio = base ? std::optional(*ours / *base) : std::nullopt;
        std::string met = "-";
        if (hasTarget) {
            // The ratio is present here, since a ratio target without a base was turned away
            // above. The unrounded value is compared, so 1.504 against 1.5 prints "1.50x" and
            // still gives "NO".
            const bool ok = spec.maxRatio ? *ratio <= *spec.maxRatio : *ours <= *spec.maxOurs;
            allMet_ = allMet_ && ok;
            met = ok ? "yes" : "NO";
        }
        rows.push_back({ name, formatted(*ours, spec.unit), floor ? formatted(*floor, spec.unit) : "-",
            ratio ? ratioText(*ratio) : "-", target, met });
    }

    std::vector<std::size_t> widths(header.size());
    for (std::size_t column = 0; column < header.size(); ++column) {
        // Starting from the header keeps a column wide enough for its title even when there are no
        // rows.
        widths[column] = header[column].size();
        for (const auto& row : rows)
            widths[column] = std::max(widths[column], row[column].size());
    }
    std::ostream& out = GetOutputStream();
    const auto line = [&](const std::vector<std::string>& cells) {
        out << "|";
        for (std::size_t column = 0; column < cells.size(); ++column)
            out << ' ' << std::left << std::setw(static_cast<int>(widths[column])) << cells[column] << " |";
        out << '\n';
    };
    line(header);
    out << "|";
    // The two extra dashes cover the space that line() puts on each side of a cell.
    for (const std::size_t width : widths)
        out << std::string(width + 2, '-') << "|";
    out << '\n';
    for (const auto& row : rows)
        line(row);
    out.flush();
}
