// corvane-bench --practices DIR [benchmark options]
// corvane-bench --list-practices
//
// Runs each case over our layers (and, for the data layer's, over the floor) and prints one table. The practices
// are the folders that corvane-sample-data writes under DIR, one per line of --list-practices ("NAME ROWS SHARE").
// The report's cases run on the offscreen platform unless QT_QPA_PLATFORM names another.

#include "bench/BenchPractices.h"
#include "bench/BenchTable.h"
#include "bench/ReportBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>
#include <iostream>
#include <vector>

void RegisterDataBenchmarks();

namespace {

QtMessageHandler defaultMessages = nullptr;

// The offscreen platform warns each time a preview window is maximised; the table has no use for that.
void withoutSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    defaultMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest = { argv[0] };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list-practices") == 0) {
            for (const BenchPractice& practice : AllPractices())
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

    // The report's cases need a QApplication: on the offscreen platform unless QT_QPA_PLATFORM names another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultMessages = qInstallMessageHandler(withoutSizeHintWarnings);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const ReportForms forms;

    RegisterDataBenchmarks();
    RegisterReportBenchmarks();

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
