// The main window's show handler on the roads of a run, from the application's run over sample practices:
// what the user sees, what reaches the connection, and the window after a failing step.

#include "BoxShowWatch.h"
#include "RoadDriver.h"
#include "SampleTree.h"
#include "StartedForms.h"

#include <QFile>
#include <QtTest>

namespace {

// Choices in angle brackets stand for ways out of the chooser; roads() compares with both before
// it takes a choice as a practice name, so no practice picked there may bear either text.
const QString kExit = QStringLiteral("<Exit>");
const QString kCloseBox = QStringLiteral("<close box>");

// Practices of the test's own next to the sample ones: the cut-off date itself and the day before, once under
// a name and once under an empty name.
void AddBoundaryPractices(const SampleTree& tree)
{
    // Only the '1980-12-31' of the second row lies before 1981. A scan that took in the cut-off
    // date itself would count 2 instead of 1, and one that read the other date column would count
    // 0.
    const QStringList deposits = { QStringLiteral("(1, '1981-01-01', '1981-01-01', 'B1', '', 'On the day', 1)"),
        QStringLiteral("(2, '1980-12-31', '1995-05-05', 'B2', '', 'The day before', 2)") };
    tree.AddPractice(QStringLiteral("Boundary Practice"), QStringLiteral("c:\\MediData\\boundary"),
        QStringLiteral("Boundary"), deposits);
    // The path is that of the first practice in other letter case and with a closing backslash. No
    // deposits are passed, yet the row for the empty name expects 1, so both spellings have to
    // lead to the same data.
    tree.AddPractice(QString(), QStringLiteral("C:\\MediData\\Boundary\\"));
}

} // namespace

// Each test sets up the practices first, then the forms, then queues the driver's steps, and only
// then enters Run(). The checks follow once Run() has returned, while the forms still exist.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void roads_data()
    {
        QTest::addColumn<QStringList>("toolArguments");
        QTest::addColumn<QString>("choice"); // a practice name, kExit or kCloseBox
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("caption");
        // Besides being the expected text, this decides whether roads() queues a step at the main
        // window at all.
        QTest::addColumn<QString>("label2"); // empty: the window never comes up
        QTest::addColumn<QString>("connectPath");
        // Tells a run that ended before the query was opened from one whose scan ran and found
        // nothing.
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<bool>("onShare"); // the root data folder and the practices moved onto \\server\share

        const QStringList sample;
        const QString noWindow;
        const bool onDriveC = false;
        const bool onTheShare = true;
        QTest::newRow("Exit in the chooser")
            << sample << kExit << QStringList() << "Corvane" << noWindow << "" << false << onDriveC;
        QTest::newRow("the chooser's close box")
            << sample << kCloseBox << QStringList() << "Corvane" << noWindow << "" << false << onDriveC;
        QTest::newRow("a blank Data Path")
            << sample << "Blank Path Practice" << QStringList() << "Corvane" << noWindow << "" << false << onDriveC;
        // The window stays away here although the scan ran, so the caption and the connection path
        // are already set when the box appears.
        QTest::newRow("no irregular deposit")
            << sample << "clean Family Clinic" << QStringList { "No Problems found." }
            << "Corvane... clean Family Clinic" << noWindow << "c:\\medidata\\clean" << true << onDriveC;
        QTest::newRow("nine irregular deposits")
            << sample << "Tutor Practice" << QStringList() << "Corvane... Tutor Practice"
            << "There are 9 deposits with irregular dates."
            << "C:\\MediData\\TUTOR\\" << true << onDriveC;
        // The wording does not change with the count, hence "There are 1 deposits".
        QTest::newRow("1980-12-31 counts, 1981-01-01 does not")
            << sample << "Boundary Practice" << QStringList() << "Corvane... Boundary Practice"
            << "There are 1 deposits with irregular dates."
            << "c:\\MediData\\boundary" << true << onDriveC;
        // The empty choice is a real name to pick here, and the caption keeps the blank after its
        // dots.
        QTest::newRow("an empty practice name") << sample << "" << QStringList() << "Corvane... "
                                                << "There are 1 deposits with irregular dates."
                                                << "C:\\MediData\\Boundary\\" << true << onDriveC;
        // Half of 2000 deposits are irregular, which gives 1000, printed without a comma.
        QTest::newRow("a thousand, without separator")
            << QStringList { "--deposits", "2000", "--irregular-share", "0.5" } << "Bench Practice" << QStringList()
            << "Corvane... Bench Practice"
            << "There are 1000 deposits with irregular dates."
            << "C:\\MEDIDATA\\BENCH\\" << true << onDriveC;
        // Same practice and count as on drive C; only the front of the path differs, with
        // \\server\share in place of C:.
        QTest::newRow("nine irregular deposits on a network share")
            << sample << "Tutor Practice" << QStringList() << "Corvane... Tutor Practice"
            << "There are 9 deposits with irregular dates."
            << "\\\\server\\share\\MediData\\TUTOR\\" << true << onTheShare;
    }
    void roads()
    {
        QFETCH(QStringList, toolArguments);
        QFETCH(QString, choice);
        QFETCH(QStringList, boxes);
        QFETCH(QString, caption);
        QFETCH(QString, label2);
        QFETCH(QString, connectPath);
        QFETCH(bool, scanned);
        QFETCH(bool, onShare);
        SampleTree tree(toolArguments);
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        AddBoundaryPractices(tree);
        if (onShare)
            QVERIFY(tree.MoveRootToShare());

        StartedForms forms;
        bool scanOpened = false;
        // Remembers whether the query was ever opened. Its state after the run would not tell,
        // since it may have been closed again by then.
        connect(Form1->qryDep, &TDataSet::activeChanged, this, [&scanOpened](bool active) { scanOpened |= active; });
        RoadDriver driver;
        if (choice == kExit)
            driver.LeaveChooser();
        else if (choice == kCloseBox)
            driver.CloseChooser();
        else
            driver.PickPractice(choice);
        // One OK for each expected box; with an empty list no answer is queued.
        for (qsizetype i = 0; i < boxes.size(); ++i)
            driver.Answer(QStringLiteral("OK"));
        // Read while the window is up, just before Exit is pressed. On roads without a window it
        // stays null, which equals the empty label2, and no Exit is queued, so the run has to end
        // by itself.
        QString shownLabel2;
        if (!label2.isEmpty())
            driver.AtMainWindow([&shownLabel2] { shownLabel2 = Form1->Label2->text(); }).PressExit();
        // The steps must be under way before Run(), which does not return until the run is over.
        driver.Start();
        forms.app.Run();

        // Checked first, so that the driver's own message is reported rather than a mismatch that
        // merely follows from it.
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());
        QVERIFY(forms.app.Terminated());
        // The chooser came up before the main window, with the version (the test has none) and "&Exit".
        QVERIFY(!driver.mainWindowUnderChooser);
        QCOMPARE(driver.chooserLabel, QString());
        QCOMPARE(driver.chooserSecondButton, QStringLiteral("&Exit"));
        QCOMPARE(driver.BoxTexts(), boxes);
        for (const SeenBox& box : driver.Boxes) {
            QCOMPARE(box.caption, Application->Title());
            QVERIFY(!box.overMainWindow);
        }
        QCOMPARE(Form1->Caption(), caption);
        // Expected even after Exit in the chooser, whereas a failing chooser leaves "Label1": the
        // text is set once the chooser has returned.
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Version: "));
        QCOMPARE(shownLabel2, label2);
        QCOMPARE(Form1->datapath->ConnectPath(), connectPath);
        QCOMPARE(scanOpened, scanned);
    }

    // The main window's close box ends the run as Exit does.
    void closeBoxOfTheMainWindow()
    {
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        StartedForms forms;
        RoadDriver driver;
        BoxShowWatch boxes;
        // A filter on the application object sees the events of every widget, so the count does
        // not depend on the driver's own record of boxes. It is in place only for the length of
        // the run.
        qApp->installEventFilter(&boxes);
        driver.PickPractice(QStringLiteral("Tutor Practice")).CloseMainWindow();
        driver.Start();
        forms.app.Run();
        qApp->removeEventFilter(&boxes);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());
        QVERIFY(forms.app.Terminated());
        QCOMPARE(boxes.shown, 0);
    }

    // A failing step: its error box while the window is not yet up, then the window with the texts set so far
    // and both buttons usable.
    void failingStep_data()
    {
        QTest::addColumn<bool>("registry"); // false: no "Root Data Path"
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message"); // the start of the error box's text
        // Shows how far the handler got. "Label1" and "Label2" are the texts the labels hold until
        // it sets them, so a failing scan leaves just the last one untouched.
        QTest::addColumn<QStringList>("window"); // caption, Label1, Label2
        QTest::addColumn<QString>("connectPath");

        QTest::newRow("the chooser fails")
            << false << QString() << "Must specify connection string before getting a server connection."
            << QStringList { "Corvane", "Label1", "Label2" } << "";
        QTest::newRow("the scan fails") << true << "Moved Practice"
                                        << "" << QStringList { "Corvane... Moved Practice", "Version: ", "Label2" }
                                        << "C:\\MediData\\Moved\\";
    }
    void failingStep()
    {
        QFETCH(bool, registry);
        QFETCH(QString, choice);
        QFETCH(QString, message);
        QFETCH(QStringList, window);
        QFETCH(QString, connectPath);
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        // Has to happen before the run looks up the root folder. The removal fails if the file is
        // absent, so the check also proves that there was an entry to lose.
        if (!registry)
            QVERIFY(QFile::remove(tree.Prefix() + QStringLiteral("/user.reg")));

        StartedForms forms;
        RoadDriver driver;
        // Unlike in roads(), an empty choice means that no chooser step is queued, because the
        // chooser itself fails.
        if (!choice.isEmpty())
            driver.PickPractice(choice);
        SeenWindow shown;
        // The error box comes before the window, so it is answered first; the window's state is
        // then noted into `shown` while it is up, and Exit ends the run.
        driver.Answer(QStringLiteral("OK")).NoteMainWindow(shown).PressExit();
        driver.Start();
        forms.app.Run();

        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        // Must hold before front() is called, which is undefined on an empty list; a failed
        // comparison leaves the test here.
        QCOMPARE(driver.Boxes.size(), std::size_t(1));
        const SeenBox& error = driver.Boxes.front();
        QCOMPARE(error.caption, Application->Title());
        // The error has to name the practice's folder: "Moved Practice" is cut at the first blank
        // to "Moved", which also occurs in C:\MediData\Moved\.
        QVERIFY2(error.text.startsWith(message) && error.text.contains(choice.section(QLatin1Char(' '), 0, 0)),
            qPrintable(error.text));
        QVERIFY(!error.overMainWindow);
        QCOMPARE(shown.texts, window);
        QVERIFY(shown.cleanEnabled && shown.exitEnabled);
        // The path is set before the scan is tried, so it remains after the failure, while the
        // query is left closed.
        QCOMPARE(Form1->datapath->ConnectPath(), connectPath);
        QVERIFY(!Form1->qryDep->Active());
    }
};

QTEST_MAIN(TestStartUp)
#include "test_startup.moc"
