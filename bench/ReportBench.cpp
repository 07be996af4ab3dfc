// The report's cases: the report of the report form over the main window's open scan, generated into pages and
// into a PDF file for 10^2, 10^3 and 10^4 lines (per page, against the 10^2 case), the preview window's
// first page on screen for 10^4 lines, and what the preview holds and spends for each page of 10^5 lines.

#include "bench/ReportBench.h"

#include "bench/BenchPractices.h"
#include "bench/BenchTable.h"
#include "bench/ProcessStatus.h"

#include "platform/core/Exceptions.h"
#include "platform/report/QRPages.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QuickRep.h"
#include "repair/Unit1.h"
#include "repair/Unit2.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <malloc.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The report's lines on a page: the page header leaves room for 20 sub-detail bands.
constexpr long long kLinesPerPage = 20;

// How long a preview may take before the case gives up on it.
constexpr int kPreviewTimeoutMs = 10000;

// Points the main window's connection at the practice and opens its scan, as the command does before the
// preview; false (and the case skipped) when the scan does not give one line for each deposit.
bool openScan(benchmark::State& state, const BenchPractice& practice)
{
    const fs::path file = PracticeTablesFile(practice);
    if (!fs::is_regular_file(file)) {
        state.SkipWithError(("no practice file " + file.string() + "; scripts/bench writes it").c_str());
        return false;
    }
    try {
        Form1->qryDep->SetActive(false);
        Form1->datapath->SetIsConnected(false);
        Form1->datapath->SetConnectPath(QString::fromStdString(file.parent_path().string()));
        Form1->qryDep->SetActive(true);
    } catch (const Exception& error) {
        state.SkipWithError(error.Message().c_str());
        return false;
    }
    if (Form1->qryDep->RecordCount() != practice.rows) {
        state.SkipWithError("the scan does not give one line for each deposit");
        return false;
    }
    return true;
}

long long expectedPages(const BenchPractice& practice)
{
    return (practice.rows + kLinesPerPage - 1) / kLinesPerPage;
}

void reportPages(benchmark::State& state, const BenchPractice& practice)
{
    if (!openScan(state, practice))
        return;
    std::size_t pages = 0;
    for (auto _ : state) {
        const std::vector<TQRPage> made = GenerateQRPages(*Form2->QuickRep1);
        pages = made.size();
        benchmark::DoNotOptimize(made.data());
    }
    if (static_cast<long long>(pages) != expectedPages(practice)) {
        state.SkipWithError("the report does not have the pages its lines fill");
        return;
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void reportPdf(benchmark::State& state, const BenchPractice& practice)
{
    if (!openScan(state, practice))
        return;
    const fs::path pdf = ScratchFolder() / ("report-" + practice.Name() + ".pdf");
    const QString pdfName = QString::fromStdString(pdf.string());
    try {
        for (auto _ : state)
            Form2->QuickRep1->PrintToPdf(pdfName);
    } catch (const Exception& error) {
        state.SkipWithError(error.Message().c_str());
        return;
    }
    if (fs::file_size(pdf) == 0) {
        state.SkipWithError("the PDF file is empty");
        return;
    }
    fs::remove(pdf);
    state.counters["pages"] = static_cast<double>(expectedPages(practice));
}

// Watches one preview: once the window shows its first page and that page has been painted, notes the time
// and closes the window, so that the preview returns. Closes it after a while in any case.
class FirstPageWatch : public QObject {
public:
    explicit FirstPageWatch(TQuickRep& report)
    {
        connect(&report, &TQuickRep::previewOpened, this, [this](TQRPreview* window) {
            window_ = window;
            auto* scroll = window->findChild<QScrollArea*>();
            if (scroll && scroll->widget())
                scroll->widget()->installEventFilter(this);
            QTimer::singleShot(kPreviewTimeoutMs, window, [window] { window->close(); });
        });
    }

    void Start() { start_ = Clock::now(); }
    // From the call of Preview until the first page had been painted; nothing when it never was.
    std::optional<double> Seconds() const { return seconds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The page view paints the page it shows; the call queued here runs once that painting is done.
        if (event->type() == QEvent::Paint && window_ && window_->CurrentPage() == 1 && !painting_) {
            painting_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    seconds_ = std::chrono::duration<double>(Clock::now() - start_).count();
                    if (window_)
                        window_->close();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TQRPreview> window_;
    Clock::time_point start_;
    bool painting_ = false;
    std::optional<double> seconds_;
};

void previewFirstPage(benchmark::State& state, const BenchPractice& practice)
{
    if (!openScan(state, practice))
        return;
    for (auto _ : state) {
        std::optional<double> seconds;
        {
            FirstPageWatch watch(*Form2->QuickRep1);
            watch.Start();
            Form2->QuickRep1->Preview();
            seconds = watch.Seconds();
        }
        // The closed window goes at the next turn of the event loop; that is no part of the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!seconds) {
            state.SkipWithError("the preview window never painted its first page");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}

// What the preview window costs for each page it keeps: its resident memory once the last page is made, less
// what the process held before the preview, and the processor time from the call until then.
enum class PreviewFigure { Memory, ProcessorTime };

// Watches one preview until the report is complete in it, notes both figures and closes the window.
class CompletionWatch : public QObject {
public:
    explicit CompletionWatch(TQuickRep& report)
    {
        connect(&report, &TQuickRep::previewOpened, this, [this](TQRPreview* window) {
            // A timer costs nothing between its turns, so the generation runs as it does for a user.
            auto* poll = new QTimer(window);
            connect(poll, &QTimer::timeout, window, [this, window] {
                if (!window->Generating())
                    Complete(window);
            });
            poll->start(20);
            QTimer::singleShot(kCompletionTimeoutMs, window, [window] { window->close(); });
        });
    }

    void Start()
    {
        ::malloc_trim(0);
        residentBefore_ = StatusBytes("VmRSS");
        processorBefore_ = ProcessorSeconds();
    }

    bool Completed() const { return pages_ > 0; }
    int Pages() const { return pages_; }
    long long ResidentGrowth() const { return residentAfter_ - residentBefore_; }
    double ProcessorSecondsUsed() const { return processorAfter_ - processorBefore_; }

private:
    static constexpr int kCompletionTimeoutMs = 300000;

    void Complete(TQRPreview* window)
    {
        if (Completed())
            return;
        processorAfter_ = ProcessorSeconds();
        residentAfter_ = StatusBytes("VmRSS");
        pages_ = window->PageCount();
        window->close();
    }

    long long residentBefore_ = 0;
    long long residentAfter_ = 0;
    double processorBefore_ = 0;
    double processorAfter_ = 0;
    int pages_ = 0;
};

void previewPages(benchmark::State& state, const BenchPractice& practice, PreviewFigure figure)
{
    if (!openScan(state, practice))
        return;
    int pages = 0;
    long long growth = 0;
    for (auto _ : state) {
        CompletionWatch watch(*Form2->QuickRep1);
        watch.Start();
        Form2->QuickRep1->Preview();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!watch.Completed()) {
            state.SkipWithError("the preview window never completed the report");
            return;
        }
        pages = watch.Pages();
        growth = watch.ResidentGrowth();
        state.SetIterationTime(watch.ProcessorSecondsUsed());
    }
    if (pages != expectedPages(practice)) {
        state.SkipWithError("the preview does not have the pages the lines fill");
        return;
    }
    if (figure == PreviewFigure::Memory)
        state.counters["bytesPerPage"] = static_cast<double>(growth) / pages;
    else
        state.counters["pages"] = static_cast<double>(pages);
}

} // namespace

ReportForms::ReportForms()
    : application_(std::make_unique<TApplication>())
{
    application_->Initialize();
    application_->CreateForm(Form1);
    application_->CreateForm(Form2);
}

ReportForms::~ReportForms()
{
    application_.reset();
    Form1 = nullptr;
    Form2 = nullptr;
}

void RegisterReportBenchmarks()
{
    using Case = void (*)(benchmark::State&, const BenchPractice&);
    const auto registerPerPage = [](const std::string& what, Case function) {
        const std::string base = what + ", " + ReportPractices().front().LinesLabel();
        for (const BenchPractice& practice : ReportPractices()) {
            const std::string name = what + ", " + practice.LinesLabel();
            CaseSpec spec;
            spec.unit = CaseUnit::MillisecondsPerPage;
            spec.baseCase = base;
            if (name != base)
                spec.maxRatio = 1.5;
            DeclareCase(name, spec);
            WithExtremes(benchmark::RegisterBenchmark(name.c_str(), function, practice))
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5);
        }
    };
    registerPerPage("report into pages", reportPages);
    registerPerPage("report into a PDF file", reportPdf);

    // Every preview counts, so the slowest one stands for the case.
    const BenchPractice& largest = ReportPractices().back();
    const std::string preview = "preview's first page on screen, " + largest.LinesLabel();
    CaseSpec spec;
    spec.maxOurs = 500;
    spec.slowest = true;
    DeclareCase(preview, spec);
    WithExtremes(benchmark::RegisterBenchmark(preview.c_str(), previewFirstPage, largest))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(10);

    // A report whose every line is a deposit: 5,000 pages kept by the window.
    const BenchPractice pagesPractice = { 100000, 100 };
    const auto registerPreview = [&pagesPractice](const std::string& name, CaseSpec caseSpec, PreviewFigure figure) {
        DeclareCase(name, caseSpec);
        WithExtremes(benchmark::RegisterBenchmark(name.c_str(), previewPages, pagesPractice, figure))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3);
    };
    CaseSpec memory;
    memory.unit = CaseUnit::KibibytesPerPage;
    memory.maxOurs = 12;
    registerPreview("preview memory per page, " + pagesPractice.LinesLabel(), memory, PreviewFigure::Memory);
    CaseSpec processor;
    processor.unit = CaseUnit::MillisecondsPerPage;
    processor.maxOurs = 1.13; // what a page cost on the bench's machine while the window kept pages whole
    registerPreview(
        "preview processor time per page, " + pagesPractice.LinesLabel(), processor, PreviewFigure::ProcessorTime);
}
