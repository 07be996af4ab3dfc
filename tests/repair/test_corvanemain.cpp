// The entry point itself, run in this process: the roads of a run end with exit code 0, and the executable's
// own version reaches the chooser and the main window.

#include "InProcessRun.h"
#include "SampleTree.h"

#include <QtTest>

class TestCorvaneMain : public QObject {
    Q_OBJECT
private slots:
    void exitCode_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Exit after the count") << "count, Exit";
        QTest::newRow("the main window's close box") << "count, close box";
        QTest::newRow("no practice chosen") << "Exit in the chooser";
        QTest::newRow("no irregular deposit") << "no problems";
        QTest::newRow("a failed show handler, then Exit") << "scan fails, Exit";
    }
    void exitCode()
    {
        QFETCH(QString, road);
        const SampleTree tree;
        QVERIFY2(tree.Ok(), qPrintable(tree.Error()));
        RoadDriver driver;
        QString version;
        const auto noteVersion = [&version] { version = Form1->Label1->text(); };
        if (road == QLatin1String("count, Exit"))
            driver.PickPractice(QStringLiteral("Tutor Practice")).AtMainWindow(noteVersion).PressExit();
        else if (road == QLatin1String("count, close box"))
            driver.PickPractice(QStringLiteral("Tutor Practice")).AtMainWindow(noteVersion).CloseMainWindow();
        else if (road == QLatin1String("Exit in the chooser"))
            driver.LeaveChooser();
        else if (road == QLatin1String("no problems"))
            driver.PickPractice(QStringLiteral("clean Family Clinic")).Answer(QStringLiteral("OK"));
        else
            driver.PickPractice(QStringLiteral("Moved Practice"))
                .Answer(QStringLiteral("OK"))
                .AtMainWindow(noteVersion)
                .PressExit();

        QCOMPARE(RunCorvane(driver), 0);
        QVERIFY2(driver.Failure().isEmpty(), qPrintable(driver.Failure()));
        QVERIFY(driver.Done());
        // The executable carries the program's version block.
        QCOMPARE(driver.chooserLabel, QStringLiteral("1.0.0.0"));
        if (!version.isNull())
            QCOMPARE(version, QStringLiteral("Version: 1.0.0.0"));
        // The plain boxes and the error box are captioned with the title made from the executable file name.
        for (const SeenBox& box : driver.Boxes)
            QCOMPARE(box.caption, QStringLiteral("test_corvanemain"));
    }

    // A windowing system that refuses the program is a failed start: exit code 1, not a crash.
    void exitCodeOfAFailedStart()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CORVANE_EXECUTABLE), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("Application Error"));
    }
};

QTEST_APPLESS_MAIN(TestCorvaneMain)
#include "test_corvanemain.moc"
