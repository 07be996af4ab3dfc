// The preview-and-wait, printing from the preview window, and the PDF output.

#include "ReportFixture.h"

#include "platform/app/Application.h"
#include "platform/report/QRPreview.h"
#include "platform/sysutils/DateUtils.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// 96ths of an inch on the page to PDF points.
constexpr double Pt(double sixteenths)
{
    // Both scales make one inch, so 48 units are half an inch and give 36 points.
    return sixteenths * 72.0 / 96.0;
}

// One word as the tool reports it. PDF coordinates here grow downwards, so a larger top means
// lower on the page.
struct Word {
    QString text;
    QRectF box; // points, from the page's top left corner
};

// The words of each page as pdftotext -bbox reads them; empty when the tool is missing.
std::vector<std::vector<Word>> PdfWords(const QString& pdf, QSizeF* pageSize = nullptr)
{
    // The -bbox option makes pdftotext write each word with its coordinates, and the final "-"
    // sends the result to standard output instead of a file.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    // waitForFinished is also false when the program could not be started, so a missing tool, a
    // run over 30 seconds and a failed run all end in an empty result.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    std::vector<std::vector<Word>> pages;
    // One pattern with two alternatives keeps pages and words in document order. Groups 1 and 2
    // hold a page's size, groups 3 to 7 a word's box and text, so a filled group 1 tells a page
    // from a word.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.emplace_back();
            // Each page overwrites the size, so the caller gets that of the last page.
            if (pageSize)
                *pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        QString text = m.captured(7);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
        // The tool writes a page tag ahead of that page's words, so there is a page to add to by
        // now.
        pages.back().push_back({ text, QRectF(topLeft, bottomRight) });
    }
    return pages;
}

// The box around consecutive words that spell `text` (words separated by blanks).
std::optional<QRectF> Find(const std::vector<Word>& words, const QString& text)
{
    // Words must match whole and in the tool's order. "Page #:2" becomes two parts, and the first
    // place where both follow each other wins.
    const QStringList parts = text.split(QLatin1Char(' '));
    // The bound is an addition because sizes are unsigned: subtracting the parts from a page with
    // fewer words would wrap around to a huge number.
    for (std::size_t i = 0; i + static_cast<std::size_t>(parts.size()) <= words.size(); ++i) {
        QRectF box;
        bool match = true;
        for (qsizetype k = 0; k < parts.size() && match; ++k) {
            const Word& word = words[i + static_cast<std::size_t>(k)];
            match = word.text == parts[k];
            // The box grows even for a word that does not match. That does not matter, as it is
            // returned only after a full match and each start position begins with a new one.
            box = box.isNull() ? word.box : box.united(word.box);
        }
        if (match)
            return box;
    }
    return std::nullopt;
}

// Tests ask this before reading a PDF. Without the tool PdfWords returns no pages, and the page
// count checks would fail instead of the test being skipped.
bool HavePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Calls `action` on the report's preview window once generation into it has finished.
void WhenGenerated(TQuickRep& report, std::function<void(TQRPreview*)> action)
{
    // Connect this before calling Preview(), which returns only after the window has been dealt
    // with. The report is the context object, so the connection ends with it.
    QObject::connect(&report, &TQuickRep::previewOpened, &report, [action](TQRPreview* window) {
        // The timer belongs to the window, so a window deleted early takes the polling with it and
        // the action is not called on a dead pointer.
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [poll, window, action] {
            if (window->Generating())
                return;
            // Stop before acting: an action that opens a dialog runs a nested event loop, in which
            // a running timer would call the action a second time.
            poll->stop();
            action(window);
        });
        poll->start(5);
    });
}

// Closes any window the test did not plan for after a while, so a wrong wait fails instead of hanging.
struct Watchdog {
    explicit Watchdog(int ms = 10000)
    {
        timer.setSingleShot(true);
        // The connection needs no context object, because it ends with the timer, which is a
        // member and cannot outlive the captured pointer.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            // A modal dialog runs its own event loop inside the preview's wait, so it has to go as
            // well before the test can continue.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<TQRPreview*>(window))
                    window->close();
        });
        // The timer needs a running event loop. Create the watchdog just before Preview() and
        // check `fired` right after it.
        timer.start(ms);
    }
    QTimer timer;
    bool fired = false;
};

} // namespace

// Preview() blocks, so each test hooks previewOpened first, acts on the window from timers that
// run during the call, and checks the results afterwards. Qt Test runs the slots in the order of
// their declaration, which the last test depends on.
class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    // One application object serves all tests, so a termination requested in one would still hold
    // in those after it.
    void initTestCase() { application_ = std::make_unique<TApplication>(); }
    void init()
    {
        SetClockForTesting([] { return QDateTime(QDate(2026, 12, 19), QTime(9, 30)); });
    }
    // Runs after each test, also a failed one, so a clock set inside a test does not reach the
    // next.
    void cleanup() { SetClockForTesting({}); }

    void previewReturnsOnceTheWindowIsClosed()
    {
        FakeDataSet data(kDepositColumns, DepositRows(45));
        DepositsReport report(&data);
        // A QPointer turns null when the window is deleted, which lets the test see both that it
        // still exists and that it goes away later.
        QPointer<TQRPreview> window;
        bool closedByUser = false;
        QObject::connect(report.QuickRep1.get(), &TQuickRep::previewOpened, [&window](TQRPreview* w) { window = w; });
        QList<int> pagesShown;
        QList<double> zooms;
        WhenGenerated(*report.QuickRep1, [&](TQRPreview* w) {
            pagesShown << w->CurrentPage();
            // With three pages the walk starts on 1, goes to 2, then to 3, stays on 3 at the end,
            // returns to 1 and stays there at the beginning.
            for (void (TQRPreview::*move)() : { &TQRPreview::NextPage, &TQRPreview::LastPage, &TQRPreview::NextPage,
                     &TQRPreview::FirstPage, &TQRPreview::PreviousPage }) {
                (w->*move)();
                pagesShown << w->CurrentPage();
            }
            w->ZoomIn();
            zooms << w->Zoom();
            // Far beyond the limit on purpose: the zoom is expected to stop at 4.0.
            w->SetZoom(100);
            zooms << w->Zoom();
            // The delay leaves a gap between the end of generation and the closing. A Preview()
            // that returned as soon as the pages were done would find closedByUser still false.
            QTimer::singleShot(20, w, [&closedByUser, w] {
                closedByUser = true;
                w->close();
            });
        });
        Watchdog watchdog;

        report.QuickRep1->Preview();

        QVERIFY(!watchdog.fired);
        QVERIFY(closedByUser);
        QVERIFY(window); // deleted at the next turn of the event loop
        QCOMPARE(window->windowTitle(), QStringLiteral("Print Preview"));
        QVERIFY(window->isMaximized());
        QVERIFY(!window->isModal());
        QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(window->PageCount(), 3);
        QCOMPARE(window->Page(3).elements.back().item, QStringLiteral("QRDBText4"));
        // One call for each of the 45 rows shows that the report was generated exactly once.
        QCOMPARE(report.beforePrintCalls, 45);
        QCOMPARE(pagesShown, (QList<int> { 1, 2, 3, 3, 1, 1 }));
        QVERIFY(zooms[0] > 1.0);
        QCOMPARE(zooms[1], 4.0);
        // The window must still exist when Preview() returns; this check runs the event loop until
        // the deferred deletion has taken place.
        QTRY_VERIFY(!window);
    }

    void closingDuringGenerationStopsIt()
    {
        // Enough rows that generation is still under way when the close request is handled.
        FakeDataSet data(kDepositColumns, DepositRows(2000));
        DepositsReport report(&data);
        // The zero timer puts the close off until generation next processes events, rather than
        // closing inside the signal itself.
        QObject::connect(report.QuickRep1.get(), &TQuickRep::previewOpened,
            [](TQRPreview* w) { QTimer::singleShot(0, w, &QWidget::close); });
        Watchdog watchdog;

        report.QuickRep1->Preview();

        QVERIFY(!watchdog.fired);
        // Fewer calls than rows show that generation was cut short and did not just finish unseen.
        QVERIFY(report.beforePrintCalls < 2000);
        QVERIFY(!report.QuickRep1->Generating());
    }

    void generationErrorLeavesTheWindowOpen()
    {
        FakeDataSet data(kDepositColumns, DepositRows(30));
        // A page takes 20 rows, so a failure from row 25 on falls into the second page, and the
        // window is expected to count only the first.
        data.failOnNextFromRow = 25;
        // Held by pointer so that the test can destroy the report while the window is still open.
        auto report = std::make_unique<DepositsReport>(&data);
        QPointer<TQRPreview> window;
        QObject::connect(report->QuickRep1.get(), &TQuickRep::previewOpened, [&window](TQRPreview* w) { window = w; });

        QVERIFY_THROWS_EXCEPTION(EDatabaseError, report->QuickRep1->Preview());

        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->PageCount(), 1);
        QVERIFY(!window->Generating());
        QVERIFY(window->PrintAction()->isEnabled());
        // Carries out any deletion already scheduled. If the error had marked the window for
        // deletion, the next check would find it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        // The window lives until it is closed, at the latest with its report.
        report.reset();
        QVERIFY(!window);
    }

    void printRequestDuringGenerationIsIgnored()
    {
        FakeDataSet data(kDepositColumns, DepositRows(300));
        DepositsReport report(&data);
        // Starts as true so that the test also fails when the callback below never runs.
        bool enabledWhileGenerating = true;
        bool dialogOpened = false;
        QObject::connect(report.QuickRep1.get(), &TQuickRep::previewOpened, [&](TQRPreview* w) {
            QTimer::singleShot(0, w, [&, w] {
                enabledWhileGenerating = w->PrintAction()->isEnabled();
                // Queued before the print requests, since a modal dialog would block them and only
                // a timer already waiting could notice and close it.
                QTimer::singleShot(0, [&dialogOpened] {
                    if (QWidget* modal = QApplication::activeModalWidget()) {
                        dialogOpened = true;
                        modal->close();
                    }
                });
                // Triggering a disabled action does nothing, so the direct call to Print() is
                // needed to test the refusal in the method itself.
                w->PrintAction()->trigger();
                w->Print();
            });
        });
        WhenGenerated(*report.QuickRep1, [](TQRPreview* w) { w->close(); });
        Watchdog watchdog;

        report.QuickRep1->Preview();

        QVERIFY(!watchdog.fired);
        QVERIFY(!enabledWhileGenerating);
        QVERIFY(!dialogOpened);
        // All 300 rows were handled once: the print requests neither stopped the generation nor
        // started another.
        QCOMPARE(report.beforePrintCalls, 300);
    }

    // Printing from the window generates the report again, straight onto the printer: every line's
    // handler runs again and the page headers show the time of printing.
    void printingFromTheWindowGeneratesAgain()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        FakeDataSet data(kDepositColumns, DepositRows(21));
        DepositsReport report(&data);
        bool dialogSeen = false;
        int callsBeforePrinting = 0;
        WhenGenerated(*report.QuickRep1, [&](TQRPreview* w) {
            callsBeforePrinting = report.beforePrintCalls;
            // The preview's pages were made with the clock on 12/19, so 12/20 in the PDF can only
            // come from a new generation. At exactly midnight the text is the date alone.
            SetClockForTesting([] { return QDateTime(QDate(2026, 12, 20), QTime(0, 0)); });
            w->Printer().setOutputFormat(QPrinter::PdfFormat);
            w->Printer().setOutputFileName(pdf);
            // Must be queued before the trigger, which blocks while the dialog is open. The cast
            // makes sure that only a print dialog is accepted.
            QTimer::singleShot(0, [&dialogSeen] {
                if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    dialogSeen = true;
                    dialog->accept();
                }
            });
            w->PrintAction()->trigger();
            w->close();
        });
        Watchdog watchdog;

        report.QuickRep1->Preview();

        QVERIFY(!watchdog.fired);
        QVERIFY(dialogSeen);
        QCOMPARE(callsBeforePrinting, 21);
        // 21 calls for the preview and 21 more for the printing.
        QCOMPARE(report.beforePrintCalls, 42);
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (!HavePdfTools())
            QSKIP("pdftotext is not installed");
        const auto pages = PdfWords(pdf);
        QCOMPARE(pages.size(), std::size_t(2));
        for (const auto& words : pages) {
            QVERIFY(Find(words, QStringLiteral("12/20/2026")));
            QVERIFY(!Find(words, QStringLiteral("12/19/2026")));
        }
    }

    // The PDF holds the texts at the places of the layout (1 inch = 96 units = 72 points), also when
    // the printer works at another resolution than 96 dpi.
    void pdfTextsAtTheirPlaces_data()
    {
        // A resolution of 0 selects PrintToPdf; other values are set on a QPrinter made by the
        // test.
        QTest::addColumn<int>("resolution");
        QTest::newRow("written by PrintToPdf") << 0;
        QTest::newRow("a PDF printer at 1200 dpi") << 1200;
    }
    void pdfTextsAtTheirPlaces()
    {
        QFETCH(int, resolution);
        if (!HavePdfTools())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        SetClockForTesting([] { return QDateTime(QDate(2026, 12, 19), QTime(13, 5, 9)); });
        FakeDataSet data(kDepositColumns, DepositRows(21));
        DepositsReport report(&data);

        if (resolution == 0) {
            report.QuickRep1->PrintToPdf(pdf);
        } else {
            QPrinter printer;
            report.QuickRep1->SetUpPrinter(printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // Set after SetUpPrinter, so that the resolution under test is the one in force when
            // printing starts.
            printer.setResolution(resolution);
            report.QuickRep1->Print(printer);
        }

        QSizeF pageSize;
        const auto pages = PdfWords(pdf, &pageSize);
        QCOMPARE(pages.size(), std::size_t(2));
        // 612 by 792 points are 8.5 by 11 inches, the Letter size.
        QCOMPARE(pageSize, QSizeF(612, 792));
        const double tolerance = 1.0;
        // A text that is not found gives an empty box at the origin, which then fails the position
        // check, and the warning names the text.
        const auto at = [&](std::size_t page, const QString& text) {
            const std::optional<QRectF> box = Find(pages[page], text);
            if (!box)
                qWarning() << "not found:" << text;
            return box.value_or(QRectF());
        };
        const QRectF date = at(0, QStringLiteral("12/19/2026 1:05:09 PM"));
        // The 48 units added to each position are the half inch page margin. The right edge is at
        // 756 units, which are 567 points.
        QVERIFY2(qAbs(date.right() - Pt(48 + 708)) < tolerance, qPrintable(QString::number(date.right())));
        const QRectF number = at(1, QStringLiteral("Page #:2"));
        QVERIFY2(qAbs(number.right() - Pt(48 + 710)) < tolerance, qPrintable(QString::number(number.right())));
        const QRectF title = at(0, QStringLiteral("Deposits With Irregular Dates"));
        // 408 units are 306 points, the middle of the 612 point page.
        QVERIFY2(qAbs(title.center().x() - Pt(48 + 360)) < tolerance, qPrintable(QString::number(title.center().x())));
        const QRectF heading = at(0, QStringLiteral("Chart Number"));
        QVERIFY2(qAbs(heading.left() - Pt(48 + 8)) < tolerance, qPrintable(QString::number(heading.left())));
        const QRectF amount = at(0, QStringLiteral("Amount"));
        QVERIFY2(qAbs(amount.left() - Pt(48 + 408)) < tolerance, qPrintable(QString::number(amount.left())));
        // Rows: the first under the header, the 20th 19 lines further down, the 21st at the top of page 2.
        for (const auto& [page, text, top] : { std::tuple { std::size_t(0), "CHART1", 48 + 121 },
                 std::tuple { std::size_t(0), "CHART20", 48 + 121 + 19 * 40 },
                 std::tuple { std::size_t(1), "CHART21", 48 + 121 } }) {
            const QRectF box = at(page, QString::fromLatin1(text));
            QVERIFY2(qAbs(box.left() - Pt(48 + 8)) < tolerance, text);
            // The glyphs' box starts a little below the item's top.
            QVERIFY2(
                box.top() >= Pt(top) - tolerance && box.top() < Pt(top) + 3, qPrintable(QString::number(box.top())));
        }
        // Only the left side is bounded: the text may start anywhere right of 528 units, 396
        // points, less the tolerance.
        QVERIFY(at(0, QStringLiteral("Payor 20")).left() > Pt(48 + 480) - tolerance);
    }

    void pdfErrors()
    {
        FakeDataSet data(kDepositColumns, DepositRows(30));
        DepositsReport report(&data);
        QVERIFY_THROWS_EXCEPTION(Exception, report.QuickRep1->PrintToPdf(QStringLiteral("/nonexistent/dir/r.pdf")));

        // A dataset error while printing leaves no half-written file.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("broken.pdf"));
        // Set only after the first attempt, so that the dataset has no part in the failure caused
        // by the path.
        data.failOnNextFromRow = 25;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, report.QuickRep1->PrintToPdf(pdf));
        QVERIFY(!QFile::exists(pdf));
    }

    // Runs last: the end of the run cannot be taken back.
    void terminationEndsTheWait()
    {
        FakeDataSet data(kDepositColumns, DepositRows(45));
        DepositsReport report(&data);
        QPointer<TQRPreview> window;
        // Nothing closes the window here, so only the termination or the watchdog can end the
        // wait.
        WhenGenerated(*report.QuickRep1, [&window](TQRPreview* w) {
            window = w;
            Application->Terminate();
        });
        Watchdog watchdog;

        report.QuickRep1->Preview();

        QVERIFY(!watchdog.fired);
        QVERIFY(Application->Terminated());
        // The wait ended with the window still open, so it was not a close that ended it.
        QVERIFY(window && !window->Closed());

        // Once terminating, a preview returns without waiting.
        report.QuickRep1->Preview();
        QVERIFY(!watchdog.fired);
    }

private:
    std::unique_ptr<TApplication> application_;
};

// The windows and dialogs need a QApplication, which this main function creates before the slots
// run.
QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
