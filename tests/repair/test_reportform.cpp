// The report form over the main window's real scan query: its bindings, the pages made from sample practices,
// the deposit date of each line, and one printed PDF read back with pdftotext.

#include "SampleTree.h"

#include "platform/app/Application.h"
#include "platform/report/QRPages.h"
#include "platform/sysutils/DateUtils.h"
#include "repair/Unit1.h"
#include "repair/Unit2.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

#include <optional>

namespace {

// The main window and the report form as start-up makes them (the chooser plays no part in the report).
struct ReportForms {
    ReportForms()
    {
        app.CreateForm(Form1);
        app.CreateForm(Form2);
    }
    ~ReportForms()
    {
        Form1 = nullptr;
        Form2 = nullptr;
    }

    // Runs the scan over the practice folder `dataPath` and generates the report from it.
    std::vector<TQRPage> Generate(const QString& dataPath)
    {
        Form1->datapath->SetConnectPath(dataPath);
        Form1->qryDep->SetActive(true);
        return GenerateQRPages(*Form2->QuickRep1);
    }

    TApplication app;
};

// The texts that `item` printed on a page, top to bottom.
QStringList Texts(const TQRPage& page, const QString& item)
{
    QStringList texts;
    for (const TQRElement& element : page.elements)
        if (element.item == item)
            texts << element.text;
    return texts;
}

// The text of `item` on the line (the same top) where `anchorItem` printed `anchorText`; null if none.
QString OnLineOf(
    const std::vector<TQRPage>& pages, const QString& anchorItem, const QString& anchorText, const QString& item)
{
    for (const TQRPage& page : pages)
        for (const TQRElement& anchor : page.elements)
            if (anchor.item == anchorItem && anchor.text == anchorText)
                for (const TQRElement& element : page.elements)
                    if (element.item == item && qFuzzyCompare(element.rect.top(), anchor.rect.top()))
                        return element.text;
    return {};
}

bool PrintsStoredCaption(const std::vector<TQRPage>& pages)
{
    for (const TQRPage& page : pages)
        for (const TQRElement& element : page.elements)
            if (element.text == QLatin1String("QRLabel7"))
                return true;
    return false;
}

const QStringList kLineItems = { QStringLiteral("QRDBText1"), QStringLiteral("QRDBText2"), QStringLiteral("QRDBText5"),
    QStringLiteral("QRLabel7"), QStringLiteral("QRDBText3"), QStringLiteral("QRDBText4") };

struct PdfWord {
    QString text;
    QRectF box; // points from the page's top left corner
};

// The words of each page of `pdf`, as pdftotext -bbox reads them.
std::vector<std::vector<PdfWord>> ReadPdfWords(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    std::vector<std::vector<PdfWord>> pages;
    QXmlStreamReader xml(tool.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.emplace_back();
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF topLeft(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
            const QPointF bottomRight(
                a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble());
            pages.back().push_back({ xml.readElementText(), QRectF(topLeft, bottomRight) });
        }
    }
    return pages;
}

// The box of the consecutive words that make `text`.
std::optional<QRectF> FindWords(const std::vector<PdfWord>& words, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    for (std::size_t first = 0; first + static_cast<std::size_t>(parts.size()) <= words.size(); ++first) {
        QRectF box;
        qsizetype k = 0;
        for (; k < parts.size() && words[first + static_cast<std::size_t>(k)].text == parts[k]; ++k)
            box |= words[first + static_cast<std::size_t>(k)].box;
        if (k == parts.size())
            return box;
    }
    return std::nullopt;
}

// 96ths of an inch to points.
constexpr double Pt(double units)
{
    return units * 0.75;
}

} // namespace

class TestReportForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SetClockForTesting([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)); });
    }
    void cleanup() { SetClockForTesting({}); }

    void boundToTheOneScanQuery()
    {
        ReportForms forms;
        TDataSet* const scan = Form1->qryDep;
        QCOMPARE(Form2->QuickRep1->DataSet.data(), scan);
        QCOMPARE(Form2->QRSubDetail1->DataSet.data(), scan);
        QCOMPARE(Form2->QRSubDetail1->Master.data(), Form2->QuickRep1);
        for (TQRDBText* item :
            { Form2->QRDBText1, Form2->QRDBText2, Form2->QRDBText3, Form2->QRDBText4, Form2->QRDBText5 })
            QCOMPARE(item->DataSet.data(), scan);
        // Creating the forms touches no data.
        QVERIFY(!Form1->datapath->IsConnected());
        QCOMPARE(Form1->datapath->ConnectPath(), QString());
        QVERIFY(!Form1->qryDep->Active());
        QVERIFY(!Form1->updtDepDate->Active());
    }

    // Every deposit gives one line under the header on pages of 20 lines.
    void pagesOfTheScan_data()
    {
        QTest::addColumn<int>("deposits");
        QTest::addColumn<QList<int>>("linesPerPage");
        QTest::newRow("no irregular deposit: one line") << 0 << QList<int> { 1 };
        QTest::newRow("one") << 1 << QList<int> { 1 };
        QTest::newRow("twenty fill a page") << 20 << QList<int> { 20 };
        QTest::newRow("the 21st starts page 2") << 21 << QList<int> { 20, 1 };
    }
    void pagesOfTheScan()
    {
        QFETCH(int, deposits);
        QFETCH(QList<int>, linesPerPage);
        const SampleTree tree({ QStringLiteral("--deposits"), QString::number(deposits),
            QStringLiteral("--irregular-share"), QStringLiteral("1") });
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        ReportForms forms;
        const std::vector<TQRPage> pages = forms.Generate(QStringLiteral("C:\\MediData\\Bench\\"));

        QCOMPARE(int(pages.size()), linesPerPage.size());
        for (const TQRPage& page : pages) {
            const int lines = linesPerPage[page.number - 1];
            QCOMPARE(page.elements.front().item, QStringLiteral("QRSysData1"));
            QCOMPARE(
                Texts(page, QStringLiteral("QRSysData2")), QStringList { "Page #:" + QString::number(page.number) });
            for (const QString& item : kLineItems)
                QCOMPARE(Texts(page, item).size(), lines);
            // Each line's deposit date belongs to the row of its chart number (P<row from 0>); the sample
            // practice gives its irregular deposits these dates in turn.
            static const QStringList dates = { "12/31/1980", "12/30/1899", "6/30/1975", "6/15/1980" };
            if (deposits == 0)
                continue;
            for (const QString& chart : Texts(page, QStringLiteral("QRDBText1"))) {
                const int row = chart.mid(1).toInt();
                QCOMPARE(
                    OnLineOf(pages, QStringLiteral("QRDBText1"), chart, QStringLiteral("QRLabel7")), dates[row % 4]);
                QCOMPARE(OnLineOf(pages, QStringLiteral("QRDBText1"), chart, QStringLiteral("QRDBText5")),
                    QString::number(row + 1));
            }
        }
        QVERIFY(!PrintsStoredCaption(pages));
    }

    void emptyResultPrintsOneLineOfDayZero()
    {
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        ReportForms forms;
        const std::vector<TQRPage> pages = forms.Generate(QStringLiteral("c:\\medidata\\clean"));
        QCOMPARE(pages.size(), std::size_t(1));
        QCOMPARE(Texts(pages[0], QStringLiteral("QRLabel7")), QStringList { "12/30/1899" });
        for (const QString& item : kLineItems)
            if (item != QLatin1String("QRLabel7"))
                QCOMPARE(Texts(pages[0], item), QStringList { QString() });
        QVERIFY(!PrintsStoredCaption(pages));
    }

    // The line of one deposit of the sample practice, found by its entry number.
    void lineOfADeposit_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("wholeTable"); // read every row instead of the scan's
        QTest::addColumn<QStringList>("line"); // in drawing order, as kLineItems

        QTest::newRow("1980-12-31") << "3" << false
                                    << QStringList { "AAA00003", "5/2/2003", "3", "12/31/1980", "42.10", "Aetna" };
        QTest::newRow("day zero itself") << "4" << false
                                         << QStringList { "MUL00001", "1/10/2004", "4", "12/30/1899", "15.00",
                                                "Müller, Jürgen" };
        QTest::newRow("empty text reads as day zero")
            << "5" << false << QStringList { "BBB00001", "2/11/2004", "5", "12/30/1899", "300.00", "Blue Cross" };
        QTest::newRow("NULL reads as day zero")
            << "6" << true << QStringList { "BBB00002", "3/1/2004", "6", "12/30/1899", "12.34", "Medicare" };
        QTest::newRow("0000-00-00 is no date")
            << "7" << false << QStringList { "CCC00001", "4/4/2004", "7", "Invalid Date", "55.55", "Núñez, José" };
        QTest::newRow("February 30 is no date")
            << "11" << false
            << QStringList { "EEE00001", "9/10/2006", "11", "Invalid Date", "20.00", "Ελληνική Ιατρική" };
        QTest::newRow("a time of day is left out")
            << "13" << false << QStringList { "GGG00001", "1/2/2007", "13", "12/31/1980", "1234.50", "Blue Cross" };
        QTest::newRow("NULL columns print nothing")
            << "14" << false << QStringList { "", "", "14", "6/1/1980", "5.00", "" };
    }
    void lineOfADeposit()
    {
        QFETCH(QString, entry);
        QFETCH(bool, wholeTable);
        QFETCH(QStringList, line);
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        ReportForms forms;
        if (wholeTable)
            Form1->qryDep->SetSQL(Form1->qryDep->SQL().section(QStringLiteral("Where"), 0, 0));
        const std::vector<TQRPage> pages = forms.Generate(QStringLiteral("C:\\MediData\\TUTOR\\"));
        QStringList printed;
        for (const QString& item : kLineItems)
            printed << OnLineOf(pages, QStringLiteral("QRDBText5"), entry, item);
        QCOMPARE(printed, line);
        QVERIFY(!PrintsStoredCaption(pages));
    }

    // Printing makes the pages again: the handler runs for every line once more and the header shows the time
    // of printing. The words stand where the layout puts them.
    void printedPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        ReportForms forms;
        const std::vector<TQRPage> shown = forms.Generate(QStringLiteral("C:\\MediData\\TUTOR\\"));
        QCOMPARE(Texts(shown[0], QStringLiteral("QRLabel7")).size(), 9);
        // What a line left behind must not reach the paper.
        Form2->QRLabel7->Caption = QStringLiteral("QRLabel7");
        SetClockForTesting([] { return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)); });
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("deposits.pdf"));
        Form2->QuickRep1->PrintToPdf(pdf);

        const std::vector<std::vector<PdfWord>> pages = ReadPdfWords(pdf);
        QCOMPARE(pages.size(), std::size_t(1));
        const std::vector<PdfWord>& words = pages[0];
        QVERIFY(!FindWords(words, QStringLiteral("QRLabel7")));
        QVERIFY(!FindWords(words, QStringLiteral("9:26:53 AM")));

        enum Anchor { Left, Right, Centre };
        struct Expected {
            const char* text;
            Anchor anchor;
            double x; // 96ths of an inch from the paper's left edge
            double top; // 96ths of an inch from the paper's top edge
        };
        const double band = 48; // the header at the top margin
        const double line = 48 + 121; // the first line under it
        const Expected expected[] = {
            { "3/14/2026 3:09:26 PM", Right, 48 + 708, band + 16 },
            { "Deposits With Irregular Dates", Centre, 48 + 360, band + 24 },
            { "Page #:1", Right, 48 + 710, band + 48 },
            { "Chart Number", Left, 48 + 8, band + 88 },
            { "Deposit Date", Left, 48 + 120, band + 88 },
            { "Date Created", Left, 48 + 208, band + 88 },
            { "Entry Number", Left, 48 + 304, band + 88 },
            { "Amount", Left, 48 + 408, band + 88 },
            { "Payor Name", Left, 48 + 480, band + 88 },
            { "AAA00003", Left, 48 + 8, line },
            { "12/31/1980", Left, 48 + 120, line },
            { "5/2/2003", Left, 48 + 208, line },
            { "42.10", Left, 48 + 408, line },
            { "Aetna", Left, 48 + 480, line },
            { "CCC00001", Left, 48 + 8, line + 3 * 40 },
            { "Invalid Date", Left, 48 + 120, line + 3 * 40 },
            { "6/1/1980", Left, 48 + 120, line + 8 * 40 },
        };
        for (const Expected& e : expected) {
            const std::optional<QRectF> box = FindWords(words, QString::fromUtf8(e.text));
            QVERIFY2(box, e.text);
            const double x = e.anchor == Left ? box->left() : e.anchor == Right ? box->right() : box->center().x();
            QVERIFY2(qAbs(x - Pt(e.x)) < 1.0, qPrintable(QStringLiteral("%1: x %2").arg(e.text).arg(x)));
            // The glyphs start a little below the item's top.
            QVERIFY2(box->top() > Pt(e.top) - 1.0 && box->top() < Pt(e.top) + 3.0,
                qPrintable(QStringLiteral("%1: top %2").arg(e.text).arg(box->top())));
        }
    }
};

QTEST_MAIN(TestReportForm)
#include "test_reportform.moc"
