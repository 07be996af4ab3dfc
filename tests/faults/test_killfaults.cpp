// The process is killed while the repair's update of a 10^6-row practice runs.

#include "FaultFixtures.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

const qint64 kDeposits = 1000000;

} // namespace

class TestKillFaults : public QObject {
    Q_OBJECT
    SamplePractice bench_;
    QByteArray originalBytes_;
    DepositState original_;
    DepositState repaired_;
    // How long the update runs from the moment its journal appears to its end.
    qint64 writingMs_ = 0;
    int tornAndRestored_ = 0;

    // Starts the update alone in its own process and returns once its journal exists (false: it never did).
    static bool startUpdate(QProcess& process, const QString& folder)
    {
        startFaultRepair(process, { QStringLiteral("--update-only"), folder });
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(journalFile(folder))) {
            if (process.waitForFinished(1) || timer.hasExpired(60000))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(bench_.Write(QStringLiteral("Bench"),
            { QStringLiteral("--deposits"), QString::number(kDeposits), QStringLiteral("--irregular-share"),
                QStringLiteral("0.5") }));
        originalBytes_ = fileBytes(tablesFile(bench_.Folder()));
        original_ = depositState(tablesFile(bench_.Folder()));
        QCOMPARE(original_.rows, kDeposits);
        QCOMPARE(original_.irregular, kDeposits / 2);

        // The whole update once, uninterrupted: what "every irregular row changed" looks like, and how long it takes.
        const QString reference = bench_.FreshCopy();
        QProcess process;
        QVERIFY(startUpdate(process, reference));
        QElapsedTimer writing;
        writing.start();
        QVERIFY(process.waitForFinished(120000));
        writingMs_ = writing.elapsed();
        QCOMPARE(process.exitCode(), 0);
        repaired_ = depositState(tablesFile(reference));
        QCOMPARE(repaired_.rows, kDeposits);
        QCOMPARE(repaired_.irregular, qint64(0));
        qInfo("the update writes for about %lld ms", writingMs_);
    }

    void killedWhileUpdating_data()
    {
        QTest::addColumn<double>("share"); // of the time the update writes, before the kill
        QTest::newRow("as soon as its journal appears") << 0.0;
        QTest::newRow("a quarter of the way") << 0.25;
        QTest::newRow("half way") << 0.5;
        QTest::newRow("three quarters of the way") << 0.75;
        QTest::newRow("near its end") << 0.95;
    }
    void killedWhileUpdating()
    {
        QFETCH(double, share);
        const QString folder = bench_.FreshCopy();
        QVERIFY(!folder.isEmpty());
        const QString file = tablesFile(folder);

        QProcess process;
        QVERIFY2(startUpdate(process, folder), "the update ended before its journal was seen");
        QThread::msleep(static_cast<unsigned long>(share * static_cast<double>(writingMs_)));
        process.kill();
        QVERIFY(process.waitForFinished(30000));
        const bool killedMidway = process.exitStatus() == QProcess::CrashExit;
        // A file that differs from the original before anyone opens it again was cut off halfway through its
        // writes: the journal left beside it must bring it back.
        const bool torn = fileBytes(file) != originalBytes_;
        if (share == 0.0)
            QVERIFY2(killedMidway, "the kill came too late to cut the update off");

        // The practice opens through the data layer, which rolls a hot journal back.
        RepairForm form(folder);
        TAdsQuery* scan = form.scan;
        const QString error = raisedMessage([&] { scan->SetActive(true); });
        QVERIFY2(error.isNull(), qPrintable(error));
        const int scanned = scan->RecordCount();
        form.connection->SetIsConnected(false);

        QCOMPARE(integrityCheck(file), QStringLiteral("ok"));
        const DepositState after = depositState(file);
        QVERIFY2(after == original_ || after == repaired_, "some irregular rows were changed and others not");
        QCOMPARE(static_cast<qint64>(scanned), after.irregular);
        if (share == 0.0)
            QVERIFY(after == original_);
        if (torn && after == original_)
            ++tornAndRestored_;
        qInfo("killed %s; the file was %s; afterwards %s", killedMidway ? "while running" : "after its end",
            torn ? "changed" : "untouched", after == original_ ? "no row is changed" : "every irregular row is");
    }

    void cleanupTestCase()
    {
        // Some kill must have cut an update off after it had written to the file, or the test showed nothing
        // about a broken-off write.
        QVERIFY(tornAndRestored_ > 0);
    }
};

QTEST_GUILESS_MAIN(TestKillFaults)
#include "test_killfaults.moc"
