// Generation of the report's pages (what is drawn where) and the painting of a page.

#include "ReportFixture.h"

#include "platform/sysutils/DateUtils.h"

#include <QImage>
#include <QtTest>

namespace {

constexpr double kMargin = 48; // half an inch
constexpr double kHeader = 121; // page header height
constexpr double kLine = 40; // sub-detail height
// The page is 1056 high, so nothing may print below 1008.
constexpr double kBottom = 1056 - 48;

int LinesOn(const TQRPage& page)
{
    // Each printed line has one QRDBText1, and it counts even when its text is blank.
    return static_cast<int>(ElementsOf(page, QStringLiteral("QRDBText1")).size());
}

const TQRElement& Only(const TQRPage& page, const char* item)
{
    const auto found = ElementsOf(page, QString::fromUtf8(item));
    // Ends the whole test program rather than one test: QCOMPARE and QVERIFY return without a
    // value, which a function returning a reference cannot do.
    if (found.size() != 1)
        qFatal("%s printed %d times", item, static_cast<int>(found.size()));
    // Refers into the page, which must outlive the use. A temporary page will do if the element is
    // read within the same expression.
    return *found.front();
}

bool Inked(const QImage& image, const QRect& area)
{
    // QRect's bottom and right are its last pixels, so both loops include them. The threshold of
    // 160 leaves out the faint grey at the edges of letters. An empty area counts as not inked.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The page header prints the clock, so a fixed time keeps its text and width the same on
        // every run. Tests of the time itself install another clock over this one.
        SetClockForTesting([] { return QDateTime(QDate(2026, 12, 19), QTime(13, 5, 9)); });
    }
    void cleanup() { SetClockForTesting({}); }

    void pagination_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<QList<int>>("linesPerPage");
        QTest::newRow("no rows give one page with a single line") << 0 << true << QList<int> { 1 };
        QTest::newRow("one row") << 1 << true << QList<int> { 1 };
        QTest::newRow("twenty rows fill the first page") << 20 << true << QList<int> { 20 };
        // Twenty lines end at 48 + 121 + 20 * 40 = 969. One more would end at 1009, a single unit
        // below the limit of 1008, so it moves to the next page.
        QTest::newRow("a twenty-first row starts page two") << 21 << true << QList<int> { 20, 1 };
        QTest::newRow("forty-one rows make three pages") << 41 << true << QList<int> { 20, 20, 1 };
        QTest::newRow("no rows and no printing when empty give no page") << 0 << false << QList<int> {};
    }
    void pagination()
    {
        QFETCH(int, rows);
        QFETCH(bool, printIfEmpty);
        QFETCH(QList<int>, linesPerPage);
        FakeDataSet data(kDepositColumns, DepositRows(rows));
        DepositsReport report(&data);
        // The report and its sub-detail each have this setting, and both are given the same value
        // here.
        report.QuickRep1->PrintIfEmpty = printIfEmpty;
        report.QRSubDetail1->PrintIfEmpty = printIfEmpty;

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(static_cast<int>(pages.size()), linesPerPage.size());
        // Runs on across the pages, so a row lost or repeated at a page break shows up as a wrong
        // chart number.
        int row = 0;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const TQRPage& page = pages[p];
            QCOMPARE(page.number, static_cast<int>(p) + 1);
            QCOMPARE(page.size, QSizeF(816, 1056));
            QCOMPARE(LinesOn(page), linesPerPage[static_cast<qsizetype>(p)]);
            // The header at the top margin, the lines directly under it and under each other.
            QCOMPARE(Only(page, "QRLabel2").rect.top(), kMargin + 88);
            const auto lines = ElementsOf(page, QStringLiteral("QRDBText1"));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                QCOMPARE(lines[i]->rect.top(), kMargin + kHeader + kLine * static_cast<double>(i));
                QVERIFY(lines[i]->rect.top() + kLine <= kBottom);
                // The single line of an empty result has no chart number to compare.
                if (rows > 0)
                    QCOMPARE(lines[i]->text, QStringLiteral("CHART%1").arg(++row));
            }
        }
        // Skipped for an empty result, where the handler may run once although there are no rows.
        if (rows > 0) {
            QCOMPARE(row, rows);
            QCOMPARE(report.beforePrintCalls, rows);
        }
    }

    void secondPageBeginsWithTheHeader()
    {
        FakeDataSet data(kDepositColumns, DepositRows(21));
        DepositsReport report(&data);

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(pages.size(), std::size_t(2));
        const TQRPage& second = pages[1];
        // The order in which DepositsReport creates the header's items, not their order from left
        // to right.
        const QStringList header = { "QRSysData1", "QRLabel1", "QRLabel2", "QRLabel4", "QRSysData2", "QRShape1",
            "QRLabel3", "QRLabel5", "QRLabel6", "QRLabel8" };
        // Makes the indexing below valid, and asks for at least one element after the header.
        QVERIFY(second.elements.size() > static_cast<std::size_t>(header.size()));
        for (qsizetype i = 0; i < header.size(); ++i)
            QCOMPARE(second.elements[static_cast<std::size_t>(i)].item, header[i]);
        // The item's Text stands directly before the number, with no space added.
        QCOMPARE(Only(pages[0], "QRSysData2").text, QStringLiteral("Page #:1"));
        QCOMPARE(Only(second, "QRSysData2").text, QStringLiteral("Page #:2"));
        QCOMPARE(Only(second, "QRDBText1").text, QStringLiteral("CHART21"));
        QCOMPARE(Only(second, "QRDBText1").rect.top(), kMargin + kHeader);
    }

    // The handler runs on the row being printed and before the band's items read their values.
    void eachLineShowsWhatItsHandlerWrote()
    {
        FakeDataSet data(kDepositColumns, DepositRows(3));
        DepositsReport report(&data);

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(report.rowsAtBeforePrint, (std::vector<int> { 1, 2, 3 }));
        QCOMPARE(report.senders, (std::vector<TQRCustomBand*>(3, report.QRSubDetail1)));
        const auto labels = ElementsOf(pages[0], QStringLiteral("QRLabel7"));
        const auto charts = ElementsOf(pages[0], QStringLiteral("QRDBText1"));
        QCOMPARE(labels.size(), std::size_t(3));
        // The label gets the chart number from the handler and the other item reads it from the
        // dataset, so equal texts show that both used the same row.
        for (std::size_t i = 0; i < labels.size(); ++i)
            QCOMPARE(labels[i]->text, charts[i]->text);
        // The caption set at design time must not appear, as it would if an item were read before
        // the handler ran.
        for (const TQRElement& element : pages[0].elements)
            QVERIFY(element.text != QStringLiteral("QRLabel7"));
        // The handler writes to the item itself, so the last row's text stays in it after
        // generation.
        QCOMPARE(report.QRLabel7->Caption, QStringLiteral("CHART3"));
        QVERIFY(data.Eof());
    }

    // A handler that changes an item's font changes how the item prints from then on.
    void eachLinePrintsInTheFontItsHandlerSet()
    {
        FakeDataSet data(kDepositColumns, DepositRows(4));
        DepositsReport report(&data);
        report.onBeforePrint = [&report, &data](bool&) {
            // Rows 1 to 4 get 9, 10, 11 and 12 points, with rows 2 and 4 bold.
            report.QRLabel7->Font.setPointSizeF(8 + data.RecNo());
            report.QRLabel7->Font.setBold(data.RecNo() % 2 == 0);
        };

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        const auto labels = ElementsOf(pages[0], QStringLiteral("QRLabel7"));
        QCOMPARE(labels.size(), std::size_t(4));
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            QCOMPARE(labels[i]->font.pointSizeF(), 8.0 + row);
            QCOMPARE(labels[i]->font.bold(), row % 2 == 0);
            // The handler does not ask for this; printed fonts are expected to carry it all the
            // same.
            QCOMPARE(labels[i]->font.hintingPreference(), QFont::PreferNoHinting);
        }
        // The texts are equally long, CHART4 and CHART1, so the wider box comes from the larger,
        // bold font.
        QVERIFY(labels[3]->rect.width() > labels[0]->rect.width());
        // The change must stay with the one item and not reach its neighbours on the band.
        for (const TQRElement* chart : ElementsOf(pages[0], QStringLiteral("QRDBText1")))
            QCOMPARE(chart->font.pointSizeF(), 10.0);
    }

    void handlerCanLeaveALineOut()
    {
        FakeDataSet data(kDepositColumns, DepositRows(25));
        DepositsReport report(&data);
        // Leaves out rows 5, 10, 15, 20 and 25. The other 20 just fill one page, so a line left
        // out must take no height; if it did, a second page would be needed.
        report.onBeforePrint = [&data](bool& printBand) { printBand = data.RecNo() % 5 != 0; };

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(pages.size(), std::size_t(1));
        QCOMPARE(LinesOn(pages[0]), 20);
        QCOMPARE(ElementsOf(pages[0], QStringLiteral("QRDBText1")).back()->text, QStringLiteral("CHART24"));
    }

    void emptyResultPrintsOneLineWithoutARow()
    {
        FakeDataSet data(kDepositColumns, {});
        DepositsReport report(&data);

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(report.beforePrintCalls, 1);
        // RecNo() is 0 at the end of the dataset, so this one call was made without a current row.
        QCOMPARE(report.rowsAtBeforePrint, std::vector<int> { 0 });
        QCOMPARE(Only(pages[0], "QRLabel7").text, QStringLiteral("no row"));
        // Reading a FakeField at the end raises, yet the items must come out blank instead of
        // ending the generation.
        for (const char* item : { "QRDBText1", "QRDBText2", "QRDBText3", "QRDBText4", "QRDBText5" })
            QCOMPARE(Only(pages[0], item).text, QString());
    }

    void unreadableValuesPrintNothing_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("blankColumn"); // -1: the column is missing
        QTest::addColumn<bool>("raises");
        QTest::addColumn<QString>("blankItem");
        // The number is a position in kDepositColumns and the last value names the item that
        // prints that column: 5 is the payor name, shown by QRDBText4.
        QTest::newRow("NULL payor name") << kDepositColumns << 5 << false << "QRDBText4";
        QTest::newRow("NULL date created") << kDepositColumns << 2 << false << "QRDBText2";
        QTest::newRow("payment amount that cannot be read") << kDepositColumns << 6 << true << "QRDBText3";
        QStringList withoutEntry = kDepositColumns;
        withoutEntry.removeAll(QStringLiteral("Entry Number"));
        QTest::newRow("no column Entry Number") << withoutEntry << -1 << false << "QRDBText5";
    }
    void unreadableValuesPrintNothing()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, blankColumn);
        QFETCH(bool, raises);
        QFETCH(QString, blankItem);
        FakeRow row = { "1/1/1900", "17", "3/4/1995", "AB001", "INS", "Jane Payor", "12.50" };
        if (blankColumn >= 0)
            row[static_cast<std::size_t>(blankColumn)] = raises ? FakeCell::Raising() : FakeCell::Null();
        else
            row.erase(row.begin() + 1);
        FakeDataSet data(columns, { row });
        DepositsReport report(&data);

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(Only(pages[0], blankItem.toUtf8().constData()).text, QString());
        const QMap<QString, QString> printed = { { "QRDBText1", "AB001" }, { "QRDBText2", "3/4/1995" },
            { "QRDBText3", "12.50" }, { "QRDBText4", "Jane Payor" }, { "QRDBText5", "17" } };
        // One unreadable value must blank its own item alone; the other four still print theirs.
        for (auto it = printed.begin(); it != printed.end(); ++it)
            if (it.key() != blankItem)
                QCOMPARE(Only(pages[0], it.key().toUtf8().constData()).text, it.value());
    }

    void dateAndTimeOfThePageHeader_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("exactly midnight shows the date alone")
            << QDateTime(QDate(2026, 12, 19), QTime(0, 0)) << "12/19/2026";
        QTest::newRow("any other time follows the date")
            << QDateTime(QDate(2026, 12, 19), QTime(0, 0, 1)) << "12/19/2026 12:00:01 AM";
    }
    void dateAndTimeOfThePageHeader()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        // Captured by value because the clock stays installed until cleanup(), when this
        // function's variables are gone.
        SetClockForTesting([when] { return when; });
        FakeDataSet data(kDepositColumns, DepositRows(1));
        DepositsReport report(&data);

        // The page is a temporary, but it lives until the comparison is done.
        QCOMPARE(Only(GenerateQRPages(*report.QuickRep1)[0], "QRSysData1").text, text);
    }

    // Every page header reads the clock when it prints.
    void eachPageHeaderTakesItsOwnTime()
    {
        int calls = 0;
        // Each reading moves the time on by a minute. Three pages reading it once each get 9:00,
        // 9:01 and 9:02; a second reading in any of the first two headers would push page three
        // past 9:02.
        SetClockForTesting([&calls] { return QDateTime(QDate(2026, 12, 19), QTime(9, 0)).addSecs(60 * calls++); });
        FakeDataSet data(kDepositColumns, DepositRows(41));
        DepositsReport report(&data);

        const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);

        QCOMPARE(Only(pages[0], "QRSysData1").text, QStringLiteral("12/19/2026 9:00:00 AM"));
        QCOMPARE(Only(pages[2], "QRSysData1").text, QStringLiteral("12/19/2026 9:02:00 AM"));
    }

    // Whatever the width of the text, a left-aligned item keeps its left edge, a right-aligned one
    // its right edge, and the title stays centred on the band; the box takes the text's width.
    void alignedEdges_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("edge");
        // The edges come from the bounds in DepositsReport: 640 + 68 = 708 here, and 619 + 91 =
        // 710 for the page number.
        QTest::newRow("date and time: right edge at 708") << "QRSysData1"
                                                          << ""
                                                          << "Printed on " << int(Qt::AlignRight) << kMargin + 708;
        QTest::newRow("page number: right edge at 710")
            << "QRSysData2"
            << "#"
            << "Page number of this report: " << int(Qt::AlignRight) << kMargin + 710;
        // The centre is that of the band, (816 - 2 * 48) / 2 = 360, and not that of the stored
        // box, which would be 248 + 223 / 2 = 359.5.
        QTest::newRow("title: centred on the band at 360")
            << "QRLabel1"
            << "Dates"
            << "Deposits With Irregular Dates And Much More" << int(Qt::AlignHCenter) << kMargin + 360;
        QTest::newRow("heading: left edge at 8") << "QRLabel2"
                                                 << "C"
                                                 << "Chart Number Of The Patient" << int(Qt::AlignLeft) << kMargin + 8;
    }
    void alignedEdges()
    {
        QFETCH(QString, item);
        QFETCH(QString, shortText);
        QFETCH(QString, longText);
        QFETCH(int, alignment);
        QFETCH(double, edge);
        FakeDataSet data(kDepositColumns, DepositRows(1));
        DepositsReport report(&data);
        // Finds the item by its object name among all descendants of the report, since the items
        // hang below the bands.
        QObject* object = report.QuickRep1->findChild<QObject*>(item);
        QVERIFY(object);

        QList<double> widths;
        for (const QString& text : { shortText, longText }) {
            // For the date and page number, Text is a prefix to the value, so even an empty one
            // leaves something printed. Labels take the whole text as their caption.
            if (auto* sys = qobject_cast<TQRSysData*>(object))
                sys->Text = text;
            else
                qobject_cast<TQRLabel*>(object)->Caption = text;
            const std::vector<TQRPage> pages = GenerateQRPages(*report.QuickRep1);
            const TQRElement& element = Only(pages[0], item.toUtf8().constData());
            const QRectF box = element.rect;
            const double at = alignment == Qt::AlignRight ? box.right()
                : alignment == Qt::AlignLeft              ? box.left()
                                                          : box.center().x();
            // A small tolerance, because the edge is worked out from the measured width of the
            // text in floating point.
            QVERIFY2(qAbs(at - edge) < 1e-9, qPrintable(QStringLiteral("%1 for \"%2\"").arg(at).arg(element.text)));
            QCOMPARE(int(element.alignment), alignment);
            widths << box.width();
        }
        // The box has to grow with its text; with a box of fixed size the edges above would match
        // without proving anything.
        QVERIFY(widths[1] > widths[0] + 20);
    }

    // Without AutoSize the box keeps its stored size and a long text wraps and is cut inside it.
    void fixedBoxCutsItsText()
    {
        FakeDataSet data(kDepositColumns, DepositRows(1));
        DepositsReport report(&data);
        report.QRLabel1->AutoSize = false;
        // Left on, it would centre the box on the band instead of keeping its stored left edge.
        report.QRLabel1->AlignToBand = false;
        report.QRLabel1->Caption = QStringLiteral("Deposits With Irregular Dates That Go On And On And On And On");

        const TQRPage page = GenerateQRPages(*report.QuickRep1)[0];
        const TQRElement& title = Only(page, "QRLabel1");

        QCOMPARE(title.rect, QRectF(kMargin + 248, kMargin + 24, 223, 20));
        const QImage image = RenderQRPage(page);
        QVERIFY(Inked(image, title.rect.toAlignedRect()));
        // Both strips start a pixel beyond the box, so a pixel that the box covers partly does not
        // count. The lower one ends well above the headings, which begin at 48 + 88 = 136.
        QVERIFY(!Inked(image, QRect(qCeil(title.rect.right()) + 1, qFloor(title.rect.top()), 100, 20)));
        QVERIFY(!Inked(image, QRect(qFloor(title.rect.left()), qCeil(title.rect.bottom()) + 1, 223, 10)));
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("printed");
        QTest::newRow("line feeds are dropped") << "Jane\nPayor"
                                                << "JanePayor";
        QTest::newRow("a carriage return ends the text") << "Jane\rPayor"
                                                         << "Jane";
        QTest::newRow("CR LF ends it too") << "Jane\r\nPayor"
                                           << "Jane";
        // The line feed goes and the text stops at the first carriage return, so A and B join up
        // while C and D are lost.
        QTest::newRow("only the first carriage return counts") << "A\nB\rC\rD"
                                                               << "AB";
        QTest::newRow("a leading carriage return leaves nothing") << "\rPayor"
                                                                  << "";
    }
    void lineBreaks()
    {
        QFETCH(QString, value);
        QFETCH(QString, printed);
        FakeRow row = DepositRow(1);
        // The same value goes through a field and through a caption, as both kinds of item must
        // treat line breaks alike.
        row[5] = FakeCell(value);
        FakeDataSet data(kDepositColumns, { row });
        DepositsReport report(&data);
        report.QRLabel1->Caption = value;

        const TQRPage page = GenerateQRPages(*report.QuickRep1)[0];

        QCOMPARE(Only(page, "QRDBText4").text, printed);
        QCOMPARE(Only(page, "QRLabel1").text, printed);
        // The box keeps the height of a single line.
        QCOMPARE(Only(page, "QRDBText4").rect.height(), 17.0);
    }

    void datasetErrorEndsGeneration()
    {
        FakeDataSet data(kDepositColumns, DepositRows(30));
        // The first page needs rows 1 to 20 only, so the failure on leaving row 25 falls within
        // the second page.
        data.failOnNextFromRow = 25;
        DepositsReport report(&data);
        {
            TQRGenerator generator(*report.QuickRep1);
            QVERIFY(report.QuickRep1->Generating());
            const std::optional<TQRPage> first = generator.NextPage();
            QVERIFY(first);
            QCOMPARE(LinesOn(*first), 20);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, generator.NextPage());
        }
        QVERIFY(!report.QuickRep1->Generating());
    }

    // Each text item is opaque, drawn in stored order: a long chart number that runs into the
    // deposit date's box is covered there by it.
    void laterItemCoversEarlierOne()
    {
        FakeRow row = DepositRow(1);
        row[3] = FakeCell("WWWWWWWWWWWWWWWWWWWWWWWW");
        FakeDataSet data(kDepositColumns, { row });
        DepositsReport report(&data);
        // Runs after the fixture's own handler and replaces the chart number it wrote. The dots
        // give a narrow box, so the long text reaches out beyond its right edge.
        report.onBeforePrint = [&report](bool&) { report.QRLabel7->Caption = QStringLiteral("...."); };
        TQRPage page = GenerateQRPages(*report.QuickRep1)[0];

        const auto index = [&page](const char* item) {
            // The position in page.elements is the drawing order, which is why it is compared
            // below.
            return std::find_if(page.elements.begin(), page.elements.end(), [item](const TQRElement& e) {
                return e.item == QLatin1String(item);
            }) - page.elements.begin();
        };
        const TQRElement chart = page.elements[static_cast<std::size_t>(index("QRDBText1"))];
        const TQRElement date = page.elements[static_cast<std::size_t>(index("QRLabel7"))];
        QVERIFY(index("QRDBText1") < index("QRLabel7"));
        QVERIFY(chart.rect.right() > date.rect.right());
        QCOMPARE(date.background, QColor(Qt::white));

        // Inside the later box only its own text shows; the earlier text shows left of it and right of it.
        TQRPage dateAlone;
        // A page with the later item alone, in the same size, shows what its box looks like with
        // nothing underneath.
        dateAlone.size = page.size;
        dateAlone.elements = { date };
        const QImage both = RenderQRPage(page);
        const QImage alone = RenderQRPage(dateAlone);
        // Leaves out the outermost pixels, which a box with fractional edges covers only in part,
        // so that the earlier text may show through there.
        const QRect inside = date.rect.toAlignedRect().adjusted(1, 1, -1, -1);
        QCOMPARE(both.copy(inside), alone.copy(inside));
        const QRect beside(qCeil(date.rect.right()) + 1, inside.top(), 10, inside.height());
        // Ink in this strip on the full page but not on the other one can only come from the rest
        // of the page, here the long chart number.
        QVERIFY(Inked(both, beside));
        QVERIFY(!Inked(alone, beside));
    }

    // The rule: one thin line at half the box's height across the whole box, 721 long.
    void ruleUnderTheHeadings()
    {
        FakeDataSet data(kDepositColumns, DepositRows(1));
        DepositsReport report(&data);
        const QImage image = RenderQRPage(GenerateQRPages(*report.QuickRep1)[0]);

        // The box starts at 104 and is 9 high, so its middle lies at 48 + 104 + 4.5 = 156.5. Rows
        // 156 and 157 are both searched, as the line may fall on either.
        const int y = qFloor(kMargin + 104 + 4.5);
        // Both ends and the middle: the box runs from 48 to 769, so 767 is just inside its right
        // end and the strip from 771 on has to be blank.
        for (int x : { int(kMargin), int(kMargin) + 360, int(kMargin) + 719 })
            QVERIFY2(Inked(image, QRect(x, y, 1, 2)), qPrintable(QString::number(x)));
        QVERIFY(!Inked(image, QRect(int(kMargin) + 723, y - 1, 20, 4)));
        // The blank rows 152 to 154 above and 159 to 161 below show that the line is thin and that
        // the box is not filled.
        QVERIFY(!Inked(image, QRect(int(kMargin) + 200, y - 4, 400, 3)));
        QVERIFY(!Inked(image, QRect(int(kMargin) + 200, y + 3, 400, 3)));
    }
};

QTEST_MAIN(TestReportPages)
#include "test_reportpages.moc"
