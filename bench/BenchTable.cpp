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

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A time in the run's unit as milliseconds.
double milliseconds(const benchmark::BenchmarkReporter::Run& run)
{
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
    out << std::fixed << std::setprecision(value < 10 ? 2 : 1) << value
        << (unit == CaseUnit::Milliseconds ? " ms" : " MiB");
    return out.str();
}

std::string ratioText(double ratio)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << ratio << "x";
    return out.str();
}

} // namespace

void DeclareCase(const std::string& name, CaseSpec spec)
{
    declaredCases().emplace_back(name, spec);
}

std::string OursName(const std::string& caseName)
{
    return caseName + kOurs;
}

std::string FloorName(const std::string& caseName)
{
    return caseName + kFloor;
}

bool TableReporter::ReportContext(const Context&)
{
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // With repetitions the fastest stands for the case; a single run stands for itself.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest;
        if (!single && !fastest && !run.error_occurred)
            continue;
        const std::string name = run.run_name.function_name;
        const bool ours = endsWith(name, kOurs);
        const bool floor = endsWith(name, kFloor);
        const std::string caseName = name.substr(0,
            name.size()
                - (ours         ? std::strlen(kOurs)
                        : floor ? std::strlen(kFloor)
                                : 0));
        if (run.error_occurred) {
            figures_[caseName].error = run.error_message;
            GetErrorStream() << name << ": " << run.error_message << std::endl;
            continue;
        }
        if (ours || floor) {
            (ours ? figures_[caseName].ours : figures_[caseName].floor) = milliseconds(run);
            GetErrorStream() << name << ": " << formatted(milliseconds(run), CaseUnit::Milliseconds) << std::endl;
        } else {
            const auto ours = run.counters.find("ours");
            const auto floor = run.counters.find("floor");
            if (ours == run.counters.end() || floor == run.counters.end())
                continue;
            figures_[name].ours = ours->second.value / (1024.0 * 1024.0);
            figures_[name].floor = floor->second.value / (1024.0 * 1024.0);
            GetErrorStream() << name << ": " << formatted(*figures_[name].ours, CaseUnit::Mebibytes) << std::endl;
        }
    }
}

void TableReporter::Finalize()
{
    const std::vector<std::string> header = { "case", "ours", "floor", "ratio ours/floor", "target", "met?" };
    std::vector<std::vector<std::string>> rows;
    for (const auto& [name, spec] : declaredCases()) {
        const auto found = figures_.find(name);
        if (found == figures_.end())
            continue;
        const Figures& figures = found->second;
        const std::string target = spec.maxRatio ? "<= " + ratioText(*spec.maxRatio) : "-";
        if (!figures.error.empty() || !figures.ours || !figures.floor) {
            rows.push_back({ name, "-", "-", "-", target, figures.error.empty() ? "not run" : figures.error });
            if (spec.maxRatio)
                allMet_ = false;
            continue;
        }
        const double ratio = *figures.ours / *figures.floor;
        std::string met = "-";
        if (spec.maxRatio) {
            const bool ok = ratio <= *spec.maxRatio;
            allMet_ = allMet_ && ok;
            met = ok ? "yes" : "NO";
        }
        rows.push_back({ name, formatted(*figures.ours, spec.unit), formatted(*figures.floor, spec.unit),
            ratioText(ratio), target, met });
    }

    std::vector<std::size_t> widths(header.size());
    for (std::size_t column = 0; column < header.size(); ++column) {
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
    for (const std::size_t width : widths)
        out << std::string(width + 2, '-') << "|";
    out << '\n';
    for (const auto& row : rows)
        line(row);
    out.flush();
}
