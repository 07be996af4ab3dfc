// corvane-bench --practices DIR [benchmark options]
// corvane-bench --list-practices
//
// Runs each case over our layers and over the floor and prints one table. The practices are the folders that
// corvane-sample-data writes under DIR, one per line of --list-practices ("NAME ROWS SHARE").

#include "bench/BenchPractices.h"
#include "bench/BenchTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <vector>

void RegisterDataBenchmarks();

int main(int argc, char** argv)
{
    std::vector<char*> rest = { argv[0] };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list-practices") == 0) {
            for (const BenchPractice& practice : BenchPractices())
                std::cout << practice.Name() << ' ' << practice.rows << ' ' << practice.IrregularShare() << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--practices") == 0 && i + 1 < argc)
            SetPracticesFolder(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    if (PracticesFolder().empty()) {
        std::cerr << "usage: corvane-bench --practices DIR [benchmark options] | --list-practices\n";
        return 2;
    }

    RegisterDataBenchmarks();
    // The report layer's cases (pages and PDF for 10^2..10^4 lines, the first preview page) register here.

    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    TableReporter table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    std::cout << (table.AllTargetsMet() ? "Every target is met." : "Some target is missed.") << std::endl;
    return 0;
}
