// The repair command on the whole road of a run, from the entry point over the sample practices: the preview,
// the question, the update of MWDEP read back through SQLite, the end of the run during the preview, and the
// failures of the re-scan and of the update.

#include "BoxShowWatch.h"
#include "InProcessRun.h"
#include "SampleTree.h"

#include "platform/report/QRPages.h"

#include <QEvent>
#include <QFile>
#include <QtTest>

#include <set>

namespace {

// The Tutor practice's deposits dated before 1981-01-01 (see the sample data tool).
const std::set<QString> kTutorIrregular = { "3", "4", "5", "7", "8", "10", "11", "13", "14" };

// What a preview window showed: the entry number and the deposit date of every line.
struct Previewed {
    int pages = 0;
    QStringList entries;
    QStringList depositDates;
};

std::function<void(TQRPreview*)> NotePreview(Previewed& seen)
{
    return [&seen](TQRPreview* window) {
        seen.pages = window->PageCount();
        for (int number = 1; number <= window->PageCount(); ++number)
            for (const TQRElement& element : window->Page(number).elements) {
                if (element.item == QLatin1String("QRDBText5"))
                    seen.entries << element.text;
                else if (element.item == QLatin1String("QRLabel7"))
                    seen.depositDates << element.text;
            }
    };
}

int Column(const RawTable& table, const char* name)
{
    return static_cast<int>(table.columns.indexOf(QString::fromLatin1(name)));
}

// `before` with "Deposit Date" set to "Date Created" in the rows of `entries`, everything else as it was.
RawTable Repaired(RawTable before, const std::set<QString>& entries)
{
    const int entry = Column(before, "Entry Number");
    const int deposit = Column(before, "Deposit Date");
    const int created = Column(before, "Date Created");
    for (QStringList& row : before.rows)
        if (entries.count(row[entry]))
            row[deposit] = row[created];
    return before;
}

// Notes whether a button is enabled each time that changes, to the end of the run.
class EnabledWatch : public QObject {
public:
    bool enabled = false;
    int changes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            enabled = static_cast<QWidget*>(watched)->isEnabled();
            ++changes;
        }
        return false;
    }
};

const QString kQuestion = QStringLiteral("Continue with fix?");
const QString kCompleted = QStringLiteral("Process Completed.");
const QString kTitle = QStringLiteral("test_repairroad");

} // namespace

class TestRepairRoad : public QObject {
    Q_OBJECT
private slots:
    // Chooser, count, Clean, preview closed, the question answered, "Process Completed." closed, Exit.
    void wholeRoad_data()
    {
        QTest::addColumn<QString>("answer"); // a button of the question; empty: its close box
        QTest::addColumn<bool>("repairs");
        QTest::newRow("Yes repairs the previewed deposits") << "&Yes" << true;
        QTest::newRow("No changes nothing") << "&No" << false;
        QTest::newRow("the question's close box changes nothing") << "" << false;
    }
    void wholeRoad()
    {
        QFETCH(QString, answer);
        QFETCH(bool, repairs);
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        const QString tutor = tree.Tables(QStringLiteral("Tutor"));
        const RawTable before = ReadDeposits(tutor);
        const QByteArray bytesBefore = FileBytes(tutor);

        RoadDriver driver;
        QString countLine;
        Previewed previewed;
        SeenWindow after;
        driver.PickPractice(QStringLiteral("Tutor Practice"))
            .AtMainWindow([&] { countLine = Form1->Label2->text(); })
            .PressClean()
            .AtPreview(NotePreview(previewed))
            .Answer(answer)
            .Answer(QStringLiteral("OK"))
            .NoteMainWindow(after)
            .PressExit();

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());

        QCOMPARE(countLine, QStringLiteral("There are 9 deposits with irregular dates."));
        QCOMPARE(previewed.pages, 1);
        QCOMPARE(std::set<QString>(previewed.entries.begin(), previewed.entries.end()), kTutorIrregular);
        QCOMPARE(driver.Boxes.size(), std::size_t(2));
        QCOMPARE(driver.Boxes[0].caption, QStringLiteral("Information"));
        QCOMPARE(driver.Boxes[0].text, kQuestion);
        QCOMPARE(driver.Boxes[0].buttons, (QStringList { "&Yes", "&No" }));
        QCOMPARE(driver.Boxes[1].caption, kTitle);
        QCOMPARE(driver.Boxes[1].text, kCompleted);
        // The command leaves the window as start-up left it, the count included.
        QCOMPARE(after.texts, (QStringList { "Corvane... Tutor Practice", "Version: 1.0.0.0", countLine }));
        QVERIFY(after.cleanEnabled);

        if (repairs) {
            const RawTable after = ReadDeposits(tutor);
            QCOMPARE(after.columns, before.columns);
            QCOMPARE(after.rows, Repaired(before, kTutorIrregular).rows);
            QVERIFY(after.rows != before.rows);
        } else {
            QVERIFY(FileBytes(tutor) == bytesBefore);
        }
    }

    // A second Clean after the update scans again: it previews what still matches and asks again.
    void secondClean_data()
    {
        QTest::addColumn<QStringList>("toolArguments");
        QTest::addColumn<QString>("practice");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("entriesLeft"); // the second preview's lines
        QTest::addColumn<QStringList>("datesLeft");

        QTest::newRow("nothing left: the line of an empty result")
            << QStringList { "--deposits", "50", "--irregular-share", "0.1" } << "Bench Practice"
            << "Bench" << QStringList { "" } << QStringList { "12/30/1899" };
        QTest::newRow("a Date Created before 1981 is found again")
            << QStringList() << "Tutor Practice"
            << "Tutor" << QStringList { "8" } << QStringList { "2/28/1979" };
    }
    void secondClean()
    {
        QFETCH(QStringList, toolArguments);
        QFETCH(QString, practice);
        QFETCH(QString, folder);
        QFETCH(QStringList, entriesLeft);
        QFETCH(QStringList, datesLeft);
        const SampleTree tree(toolArguments);
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        const QString tables = tree.Tables(folder);
        const RawTable before = ReadDeposits(tables);

        RoadDriver driver;
        Previewed first;
        Previewed second;
        RawTable afterFirstUpdate;
        driver.PickPractice(practice)
            .PressClean()
            .AtPreview(NotePreview(first))
            .Answer(QStringLiteral("&Yes"))
            .Answer(QStringLiteral("OK"))
            .PressClean()
            .AtPreview([&](TQRPreview* window) {
                NotePreview(second)(window);
                afterFirstUpdate = ReadDeposits(tables);
            })
            .Answer(QStringLiteral("&Yes"))
            .Answer(QStringLiteral("OK"))
            .PressExit();

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());
        QCOMPARE(driver.BoxTexts(), (QStringList { kQuestion, kCompleted, kQuestion, kCompleted }));
        QCOMPARE(afterFirstUpdate.rows,
            Repaired(before, std::set<QString>(first.entries.begin(), first.entries.end())).rows);
        QCOMPARE(second.entries, entriesLeft);
        QCOMPARE(second.depositDates, datesLeft);
        // The second update finds its rows already carrying their own creation date.
        QCOMPARE(ReadDeposits(tables).rows, afterFirstUpdate.rows);
    }

    // Ending the run while the preview is open: the wait ends, the question and the completion message close
    // at once without an answer, nothing is updated, and the run ends normally.
    // The keyboard's road: Enter on the focused "&Clean" runs the command, and once it is over the focus is back
    // on "&Clean", so that Enter runs it again instead of pressing "E&xit".
    void enterCleansAgain()
    {
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));

        RoadDriver driver;
        QStringList focused; // the main window's focus widget each time Enter is pressed
        const auto pressEnter = [&focused] {
            QWidget* focus = Form1->focusWidget();
            focused << (focus ? focus->objectName() : QString());
            if (focus)
                QTest::keyClick(focus, Qt::Key_Return);
        };
        driver.PickPractice(QStringLiteral("Tutor Practice"))
            .AtMainWindow(pressEnter)
            .AtPreview({})
            .Answer(QStringLiteral("&No"))
            .Answer(QStringLiteral("OK"))
            .AtMainWindow(pressEnter)
            .AtPreview({})
            .Answer(QStringLiteral("&Yes"))
            .Answer(QStringLiteral("OK"))
            .PressExit();

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());
        QCOMPARE(focused, (QStringList { "Button1", "Button1" }));
        QCOMPARE(driver.BoxTexts(), (QStringList { kQuestion, kCompleted, kQuestion, kCompleted }));
    }

    void endOfRunDuringPreview_data()
    {
        QTest::addColumn<bool>("closeBox"); // false: Exit
        QTest::newRow("Exit") << false;
        QTest::newRow("the main window's close box") << true;
    }
    void endOfRunDuringPreview()
    {
        QFETCH(bool, closeBox);
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        const QString tutor = tree.Tables(QStringLiteral("Tutor"));
        const QByteArray bytesBefore = FileBytes(tutor);

        RoadDriver driver;
        EnabledWatch clean;
        BoxShowWatch boxes;
        driver.PickPractice(QStringLiteral("Tutor Practice"))
            .PressClean()
            .AtPreview(
                [&clean, &boxes](TQRPreview*) {
                    Form1->Button1->installEventFilter(&clean);
                    qApp->installEventFilter(&boxes);
                },
                [closeBox](TQRPreview*) {
                    if (closeBox)
                        PressCloseBox(Form1);
                    else
                        Form1->Button2->click();
                });

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());
        QCOMPARE(boxes.shown, 0);
        QVERIFY(FileBytes(tutor) == bytesBefore);
        QCOMPARE(clean.changes, 1);
        QVERIFY(clean.enabled);
    }

    // After a failed start the connection has no path: Clean fails at once, with no preview and no
    // completion message, and stays usable.
    void rescanFailsAfterFailedStart()
    {
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        QVERIFY(QFile::remove(tree.Prefix() + QStringLiteral("/user.reg")));

        RoadDriver driver;
        SeenWindow after;
        driver.Answer(QStringLiteral("OK")).PressClean().Answer(QStringLiteral("OK")).NoteMainWindow(after).PressExit();

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        const QString noPath = QStringLiteral("Must specify connection string before getting a server connection.");
        QCOMPARE(driver.BoxTexts(), (QStringList { noPath, noPath }));
        QCOMPARE(driver.Boxes[1].caption, kTitle);
        QCOMPARE(after.texts, (QStringList { "Corvane", "Label1", "Label2" }));
        QVERIFY(after.cleanEnabled);
    }

    // Another program holds the practice's file locked past the busy timeout: the update's error instead of
    // "Process Completed.", Clean usable again, the table unchanged.
    void updateFails()
    {
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        const QString tutor = tree.Tables(QStringLiteral("Tutor"));
        const RawTable before = ReadDeposits(tutor);

        SqliteDb otherProgram;
        RoadDriver driver;
        SeenWindow after;
        driver.PickPractice(QStringLiteral("Tutor Practice"))
            .AtMainWindow([] { Form1->datapath->SetBusyTimeout(100); })
            .PressClean()
            .AtPreview([&](TQRPreview*) {
                otherProgram = openRaw(tutor);
                execRaw(otherProgram.get(), QStringLiteral("BEGIN EXCLUSIVE"));
            })
            .Answer(QStringLiteral("&Yes"))
            .Answer(QStringLiteral("OK"))
            .NoteMainWindow(after)
            .PressExit();

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QCOMPARE(driver.Boxes.size(), std::size_t(2));
        QCOMPARE(driver.Boxes[0].text, kQuestion);
        QCOMPARE(driver.Boxes[1].caption, kTitle);
        QVERIFY2(driver.Boxes[1].text.startsWith(QStringLiteral("updtDepDate: database is locked")),
            qPrintable(driver.Boxes[1].text));
        QVERIFY(after.cleanEnabled);
        otherProgram.reset();
        QCOMPARE(ReadDeposits(tutor).rows, before.rows);
    }
};

QTEST_APPLESS_MAIN(TestRepairRoad)
#include "test_repairroad.moc"
