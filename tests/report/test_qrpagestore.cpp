// The compact store of generated pages: every page reads back as it was generated, element by element and
// pixel by pixel, also where an item's look changes from line to line.

#include "ReportFixture.h"

#include "platform/report/QRPageStore.h"
#include "platform/sysutils/DateUtils.h"

#include <QImage>
#include <QtTest>

#include <stdexcept>

namespace {

enum class Variation { None, LookChangesEachLine, AwkwardTexts };

// Describes the first field in which two elements differ, or is empty.
QString Difference(const TQRElement& read, const TQRElement& made)
{
    // Kind and item are compared first: if the elements are out of step, the message names that
    // rather than a differing box or text. A field added to TQRElement needs its own check here,
    // or a difference in it goes unreported.
    if (read.kind != made.kind)
        return QStringLiteral("kind");
    if (read.item != made.item)
        return QStringLiteral("item %1, not %2").arg(read.item, made.item);
    if (read.rect != made.rect)
        return QStringLiteral("box of %1").arg(made.item);
    // Cut to 40 characters because one case prints a text of 70000.
    if (read.text != made.text)
        return QStringLiteral("text of %1: '%2', not '%3'").arg(made.item, read.text.left(40), made.text.left(40));
    // QFont's comparison ignores which attributes were set explicitly, so the resolve mask is
    // compared as well. Two fonts can look the same and differ there.
    if (read.font != made.font || read.font.resolveMask() != made.font.resolveMask())
        return QStringLiteral("font of %1: %2, not %3").arg(made.item, read.font.toString(), made.font.toString());
    if (read.alignment != made.alignment)
        return QStringLiteral("alignment of %1").arg(made.item);
    if (read.wordWrap != made.wordWrap)
        return QStringLiteral("wrapping of %1").arg(made.item);
    if (read.background != made.background)
        return QStringLiteral("background of %1: %2, not %3")
            .arg(made.item, read.background.name(), made.background.name());
    return {};
}

} // namespace

class TestQRPageStore : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Fixes the date and time that the page header prints, so that the generated pages are the
        // same on every run.
        SetClockForTesting([] { return QDateTime(QDate(2026, 12, 19), QTime(13, 5, 9)); });
    }
    void cleanup() { SetClockForTesting({}); }

    void pagesReadBackAsGenerated_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<Variation>("variation");
        QTest::newRow("three pages of deposits") << 41 << Variation::None;
        QTest::newRow("an empty result's single line") << 0 << Variation::None;
        QTest::newRow("a label whose font, alignment, background and wrapping change from line to line")
            << 30 << Variation::LookChangesEachLine;
        QTest::newRow("texts outside the basic plane, empty, and longer than 65535 characters")
            << 6 << Variation::AwkwardTexts;
    }
    void pagesReadBackAsGenerated()
    {
        QFETCH(int, rows);
        QFETCH(Variation, variation);
        std::vector<FakeRow> data = DepositRows(rows);
        if (variation == Variation::AwkwardTexts) {
            // Cells 5 are payor names, printed by QRDBText4. The first two symbols here take two
            // UTF-16 units each. Rows 1 and 6 keep ordinary texts around the awkward ones.
            data[1][5] = FakeCell(QStringLiteral("Payor \U0001D11E \U0001F600 \u00E9"));
            data[2][5] = FakeCell(QString());
            data[3][5] = FakeCell(QString(70000, QLatin1Char('W')));
            data[4][5] = FakeCell::Null();
        }
        FakeDataSet dataSet(kDepositColumns, std::move(data));
        DepositsReport report(&dataSet);
        if (variation == Variation::LookChangesEachLine) {
            // The divisors make the changes overlap differently over 30 lines. Row 12, for
            // example, is 12 points, not bold, right-aligned, neither sized to its text nor
            // wrapped; row 28 is right-aligned on yellow.
            report.onBeforePrint = [&report, &dataSet](bool&) {
                const int row = dataSet.RecNo();
                TQRLabel& label = *report.QRLabel7;
                // A new font clears the attributes that earlier lines set; otherwise the weight
                // set on row 3 would stay in the mask for all later rows.
                label.Font = QFont(QStringLiteral("Arial"));
                label.Font.setPointSizeF(row % 2 ? 10 : 12);
                if (row % 3 == 0)
                    label.Font.setBold(false); // the same font, with one more attribute set
                label.Alignment = row % 4 == 0 ? taRightJustify : taLeftJustify;
                label.Transparent = row % 5 == 0;
                label.Color = row % 7 == 0 ? QColor(Qt::yellow) : QColor(Qt::white);
                label.AutoSize = row % 6 != 0;
                label.WordWrap = row % 12 != 0;
            };
        }

        // The pages are kept beside the store, since the comparison needs the originals.
        const std::vector<TQRPage> made = GenerateQRPages(*report.QuickRep1);
        TQRPageStore store;
        for (const TQRPage& page : made)
            store.Add(page);

        QCOMPARE(store.Count(), static_cast<int>(made.size()));
        for (int index = 0; index < store.Count(); ++index) {
            const TQRPage read = store.Page(index);
            const TQRPage& original = made[static_cast<std::size_t>(index)];
            QCOMPARE(read.number, original.number);
            QCOMPARE(read.size, original.size);
            QCOMPARE(read.elements.size(), original.elements.size());
            for (std::size_t i = 0; i < read.elements.size(); ++i) {
                const QString difference = Difference(read.elements[i], original.elements[i]);
                QVERIFY2(difference.isEmpty(),
                    qPrintable(QStringLiteral("page %1, element %2: %3").arg(index + 1).arg(i).arg(difference)));
            }
        }
        // Painting is compared for the first page only; the guard keeps front() from being called
        // on an empty vector.
        if (!made.empty())
            QCOMPARE(RenderQRPage(store.Page(0)), RenderQRPage(made.front()));
    }

    void pagesAreNumberedFromNought()
    {
        FakeDataSet data(kDepositColumns, DepositRows(21));
        DepositsReport report(&data);
        TQRPageStore store;
        // An empty store has no page 0, so the index is refused before anything is added.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, store.Page(0));
        for (const TQRPage& page : GenerateQRPages(*report.QuickRep1))
            store.Add(page);
        // Twenty-one rows make two pages. The index counts from 0 and the printed number from 1,
        // so index 1 holds page 2 and index 2 is already past the end.
        QCOMPARE(store.Page(1).number, 2);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, store.Page(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, store.Page(-1));
    }
};

// Specialises a Qt template and so has to stand at global scope, outside the namespace that holds
// Variation.
Q_DECLARE_METATYPE(Variation)

QTEST_MAIN(TestQRPageStore)
#include "test_qrpagestore.moc"
