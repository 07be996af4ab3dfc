// Practice files that cannot be written, that are no database, or that are cut short or damaged.

#include "FaultFixtures.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The count comes back as text, so callers compare it with QString::number of a record count. The
// bound is strict: a deposit dated 1981-01-01 is not counted.
QString sqlCount(const QString& file)
{
    return readTable(file, QStringLiteral("SELECT count(*) FROM MWDEP WHERE \"Deposit Date\" < '1981-01-01'"))
        .rows.value(0)
        .value(0);
}

// Takes the message by value because replace() edits in place. A <size> placeholder passes through
// untouched; damagedFile fills that one itself.
QString filledIn(QString message, const QString& folder, const QString& file)
{
    return message.replace(QLatin1String("<folder>"), folder).replace(QLatin1String("<file>"), file);
}

int chmodPath(const QString& path, int mode)
{
    // The modes passed in are octal literals, so the leading 0 in 0444 or 0755 matters.
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops the old tail when the new content is shorter, which the cut rows depend on. A
    // short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// One practice is written once in bench_, and each data row damages or locks down its own fresh
// copy, so no row sees what an earlier one did.
class TestFileFaults : public QObject {
    Q_OBJECT
    SamplePractice bench_;

private slots:
    void initTestCase()
    {
        // A practice of some hundred pages, so that a cut or a damaged page falls among its deposits.
        QVERIFY(bench_.Write(QStringLiteral("Bench"),
            { QStringLiteral("--deposits"), QStringLiteral("5000"), QStringLiteral("--irregular-share"),
                QStringLiteral("0.1") }));
        // The zero-page row overwrites the page at index 40, so the file has to be well beyond
        // that length.
        QVERIFY(fileBytes(tablesFile(bench_.Folder())).size() > 100 * 4096);
    }

    void damagedFile_data()
    {
        // Written as kind:argument. The argument is a byte count, "half" or a page index counted
        // from 0; "text" has none.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("failedStep");
        QTest::addColumn<QString>("message"); // <folder> and <file> stand for the practice's
        const QString malformed
            = QStringLiteral("Cannot connect to '<folder>': cannot read '<file>' (database disk image is malformed)");

        QTest::newRow("a text file in the database's place")
            << "text"
            << "connect"
            << "Cannot connect to '<folder>': cannot read '<file>' (file is not a database)";
        // An SQLite header takes 100 bytes, so 50 leaves it incomplete.
        QTest::newRow("cut inside the file header") << "cut:50"
                                                    << "connect" << malformed;
        QTest::newRow("cut after the first page") << "cut:4096"
                                                  << "connect" << malformed;
        QTest::newRow("cut in half") << "cut:half"
                                     << "connect" << malformed;
        QTest::newRow("cut a few bytes short")
            << "cut:-100"
            << "connect"
            << "Cannot connect to '<folder>': cannot read '<file>' (file is cut short: <size> bytes are no whole "
               "number of 4096-byte pages)";
        // SQLite takes an empty file for an empty database, so connecting succeeds and the scan is
        // the first step to fail, on the missing table.
        QTest::newRow("cut to nothing") << "cut:0"
                                        << "scan"
                                        << "qryDep: no such table: MWDEP";
        // Zeros bytes 163840 to 167935 and leaves the length alone. Connecting therefore finds
        // nothing wrong, and the damage shows only when the scan reads that page.
        QTest::newRow("a page among the deposits overwritten with zeros")
            << "zero-page:40"
            << "scan"
            << "qryDep: database disk image is malformed: the file '<file>' is damaged";
    }
    void damagedFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, failedStep);
        QFETCH(QString, message);
        const QString folder = bench_.FreshCopy();
        QVERIFY(!folder.isEmpty());
        const QString file = tablesFile(folder);
        QByteArray bytes = fileBytes(file);
        const QString kind = damage.section(QLatin1Char(':'), 0, 0);
        const QString at = damage.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("text")) {
            bytes = QByteArray("Entry Number,Deposit Date,Date Created\r\n1,1980-12-31,2003-05-02\r\n").repeated(100);
        } else if (kind == QLatin1String("cut")) {
            // A negative argument counts back from the end: -100 on a file of 409600 bytes leaves
            // 409500, which is no multiple of 4096. Zero and positive arguments are the size to
            // keep.
            const qsizetype size = at == QLatin1String("half") ? bytes.size() / 2
                : at.toLongLong() < 0                          ? bytes.size() + at.toLongLong()
                                                               : at.toLongLong();
            bytes.truncate(size);
        } else {
            // Replaces 4096 bytes with as many zeros, so later pages keep their offsets.
            bytes.replace(at.toInt() * 4096, 4096, QByteArray(4096, '\0'));
        }
        QVERIFY(writeBytes(file, bytes));
        // Filled in after the damage, since <size> is the length of the file as the repair finds
        // it.
        message = filledIn(message, folder, file).replace(QLatin1String("<size>"), QString::number(bytes.size()));

        const RepairOutcome outcome = RunRepairSteps(folder);
        QCOMPARE(outcome.failedStep, failedStep);
        QCOMPARE(outcome.message, message);
        // A failed repair must leave even a damaged file byte for byte as it was.
        QCOMPARE(fileBytes(file), bytes);

        // Given without the scan before it, the update fails as well and changes nothing either.
        const RepairOutcome update = RunRepairSteps(folder, RepairSteps::UpdateOnly);
        QVERIFY(!update.failedStep.isEmpty());
        // Connecting comes before either step, so its message is the same with or without the
        // scan. For the other rows only the fact of a failure is checked, as the update may word
        // it differently.
        if (failedStep == QLatin1String("connect"))
            QCOMPARE(update.message, message);
        QCOMPARE(fileBytes(file), bytes);
        QVERIFY(!QFile::exists(journalFile(folder)));
    }

    // Root may write any file, so the steps run in a process that has become the user nobody when the test
    // runs as root; a practice that its user may not write is what an office meets on a shared folder.
    void practiceThatMayNotBeWritten_data()
    {
        QTest::addColumn<int>("filePermissions");
        QTest::addColumn<int>("folderPermissions");
        QTest::addColumn<QString>("failedStep");
        QTest::addColumn<QString>("message"); // <folder> and <file> stand for the practice's

        QTest::newRow("a read-only file") << 0444 << 0755 << "update"
                                          << "updtDepDate: attempt to write a readonly database: this user may not "
                                             "write '<file>'";
        // SQLite creates the rollback journal beside the database, so write permission on the file
        // alone is not enough for an update.
        QTest::newRow("a writable file in a read-only folder")
            << 0666 << 0555 << "update"
            << "updtDepDate: attempt to write a readonly database: this user may not create files in '<folder>', "
               "where a change keeps its journal";
        QTest::newRow("a file that may not even be read")
            << 0000 << 0755 << "connect"
            << "Cannot connect to '<folder>': cannot open '<file>' (unable to open database file: Permission denied)";
    }
    void practiceThatMayNotBeWritten()
    {
        QFETCH(int, filePermissions);
        QFETCH(int, folderPermissions);
        QFETCH(QString, failedStep);
        QFETCH(QString, message);
        const QString folder = bench_.FreshCopy();
        QVERIFY(!folder.isEmpty());
        const QString file = tablesFile(folder);
        // Content and count are read while the file still has its normal permissions; the 0000 row
        // would otherwise shut out a test that runs without root.
        const QByteArray before = fileBytes(file);
        const QString irregular = sqlCount(file);
        const bool asRoot = ::geteuid() == 0;
        // The user nobody must reach the folder.
        if (asRoot)
            QCOMPARE(chmodPath(bench_.Root(), 0755), 0);

        QCOMPARE(chmodPath(file, filePermissions), 0);
        QCOMPARE(chmodPath(folder, folderPermissions), 0);
        // Only root can switch to another user, so the flag is passed only then. Any other user is
        // already bound by the modes set above.
        const RepairOutcome outcome
            = runFaultRepair((asRoot ? QStringList { QStringLiteral("--as-nobody") } : QStringList()) << folder);
        // Permissions are restored before the outcome is compared, because a failing QCOMPARE
        // returns at once and would leave the copy locked down. The file comparison below also
        // needs read access again.
        QCOMPARE(chmodPath(folder, 0755), 0);
        QCOMPARE(chmodPath(file, 0644), 0);

        QCOMPARE(outcome.failedStep, failedStep);
        QCOMPARE(outcome.message, filledIn(message, folder, file));
        // Failing at the update means the scan had finished, so its row count must match the count
        // taken beforehand. A failed connection has no scan to compare.
        if (failedStep == QLatin1String("update"))
            QCOMPARE(QString::number(outcome.scanRows), irregular);
        QCOMPARE(fileBytes(file), before);
        QVERIFY(!QFile::exists(journalFile(folder)));
    }

    // The connection's own ReadOnly setting: the scan reads, the update is refused at once, and says why.
    void readOnlyConnection()
    {
        const QString folder = bench_.FreshCopy();
        QVERIFY(!folder.isEmpty());
        const QString file = tablesFile(folder);
        const QByteArray before = fileBytes(file);
        RepairForm form(folder);
        // The file and folder keep their normal permissions here, so the refusal can come only
        // from this setting.
        form.connection->SetReadOnly(true);
        form.scan->SetActive(true);
        QCOMPARE(QString::number(form.scan->RecordCount()), sqlCount(file));
        // The expected text blames the connection, where the permission rows above blame the
        // user's rights on the file or folder.
        QCOMPARE(raisedMessage([&] { form.update->ExecSQL(); }),
            QStringLiteral("updtDepDate: attempt to write a readonly database: the connection to '%1' is read-only")
                .arg(file));
        QCOMPARE(fileBytes(file), before);
    }
};

QTEST_GUILESS_MAIN(TestFileFaults)
#include "test_filefaults.moc"
