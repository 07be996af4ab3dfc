/*
 * Keeps the fixed lists of row counts and irregular shares that the benchmarks run over, and turns
 * an entry into its labels and paths. The folder is one static shared by the whole process, so
 * SetPracticesFolder has to run before PracticeTablesFile or ScratchFolder; until then their paths
 * are relative to the working directory.
 */
#include "bench/BenchPractices.h"

#include <algorithm>

namespace {

std::filesystem::path& practicesFolder()
{
    static std::filesystem::path folder;
    return folder;
}

std::string powerOfTen(long long value)
{
    // Divides out factors of ten and counts them: 1000 ends at 1 and gives "10^3", while 2500
    // stops at 25 and is printed as it is, like 0.
    int exponent = 0;
    long long rest = value;
    while (rest >= 10 && rest % 10 == 0) {
        rest /= 10;
        ++exponent;
    }
    return rest == 1 ? "10^" + std::to_string(exponent) : std::to_string(value);
}

} // namespace

std::string BenchPractice::Name() const
{
    return std::to_string(rows) + "-" + std::to_string(irregularPercent);
}

std::string BenchPractice::Label() const
{
    return powerOfTen(rows) + " rows, " + std::to_string(irregularPercent) + "% irregular";
}

std::string BenchPractice::LinesLabel() const
{
    return powerOfTen(rows) + " lines";
}

const std::vector<BenchPractice>& BenchPractices()
{
    static const std::vector<BenchPractice> practices = {
        { 10000, 1 },
        { 10000, 100 },
        { 100000, 1 },
        { 100000, 100 },
        { 1000000, 1 },
        { 1000000, 100 },
    };
    return practices;
}

const std::vector<BenchPractice>& ReportPractices()
{
    static const std::vector<BenchPractice> practices = {
        { 100, 100 },
        { 1000, 100 },
        { 10000, 100 },
    };
    return practices;
}

std::vector<BenchPractice> AllPractices()
{
    std::vector<BenchPractice> all = BenchPractices();
    all.insert(all.end(), ReportPractices().begin(), ReportPractices().end());
    // Both lists hold { 10000, 100 }. std::unique drops only neighbours, so the sort has to come
    // first; nine entries become eight.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void SetPracticesFolder(const std::filesystem::path& folder)
{
    // Resolved at once, so that a later change of working directory does not move it.
    practicesFolder() = std::filesystem::absolute(folder);
}

const std::filesystem::path& PracticesFolder()
{
    return practicesFolder();
}

std::filesystem::path PracticeTablesFile(const BenchPractice& practice)
{
    return PracticesFolder() / practice.Name() / "prefix" / "drive_c" / "MediData" / "Bench" / "tables.sqlite";
}

std::filesystem::path ScratchFolder()
{
    const std::filesystem::path folder = PracticesFolder() / "scratch";
    std::filesystem::create_directories(folder);
    return folder;
}
