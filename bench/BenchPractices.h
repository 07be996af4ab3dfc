#pragma once

// The sample practices that the benchmarks run over: MWDEP of a given size with a given share of irregular
// deposits, each written by corvane-sample-data into a folder of its own under the practices folder.

#include <compare>
#include <filesystem>
#include <string>
#include <vector>

struct BenchPractice {
    long long rows;
    int irregularPercent;

    // The folder name under the practices folder, e.g. "1000000-1".
    std::string Name() const;
    // How the table names the practice, e.g. "10^6 rows, 1% irregular".
    std::string Label() const;
    // How the table names the report over it, e.g. "10^4 lines".
    std::string LinesLabel() const;
    double IrregularShare() const { return irregularPercent / 100.0; }

    auto operator<=>(const BenchPractice&) const = default;
};

// 10^4, 10^5 and 10^6 deposits, each with 1% and with 100% irregular.
const std::vector<BenchPractice>& BenchPractices();
// The report's: 10^2, 10^3 and 10^4 deposits, all irregular, so that the report has a line for each.
const std::vector<BenchPractice>& ReportPractices();
// Every practice that a case runs over, each once.
std::vector<BenchPractice> AllPractices();

void SetPracticesFolder(const std::filesystem::path& folder);
const std::filesystem::path& PracticesFolder();

// The practice's tables file as corvane-sample-data writes it for --deposits.
std::filesystem::path PracticeTablesFile(const BenchPractice& practice);

// A folder for scratch copies of tables files, created on first use.
std::filesystem::path ScratchFolder();
