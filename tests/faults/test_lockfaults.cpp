// Another program holds a lock on the practice file when the repair's update runs.

#include "FaultFixtures.h"

#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Another program's connection: in a thread of its own it runs `begin` on the file, keeps the lock that this
// takes, and lets go (rolling back) after `hold` or when told to.
class LockHolder {
public:
    LockHolder(const QString& file, const QString& begin, std::chrono::milliseconds hold)
        : thread_([this, file, begin, hold] { run(file, begin, hold); })
    {
    }
    ~LockHolder()
    {
        Release();
        thread_.join();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // True once the lock is held; false when it could not be taken.
    bool WaitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_.has_value(); });
        return *held_;
    }
    void Release()
    {
        const std::lock_guard lock(mutex_);
        releaseNow_ = true;
        changed_.notify_all();
    }
    // When the lock was let go; empty while it is held.
    std::optional<Clock::time_point> ReleasedAt()
    {
        const std::lock_guard lock(mutex_);
        return releasedAt_;
    }

private:
    void run(const QString& file, const QString& begin, std::chrono::milliseconds hold)
    {
        try {
            const SqliteDb db = openRaw(file, SQLITE_OPEN_READWRITE);
            execRaw(db.get(), begin);
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, hold, [this] { return releaseNow_; });
            execRaw(db.get(), QStringLiteral("ROLLBACK"));
            releasedAt_ = Clock::now();
        } catch (const std::exception&) {
            const std::lock_guard lock(mutex_);
            held_ = held_.value_or(false);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<bool> held_;
    bool releaseNow_ = false;
    std::optional<Clock::time_point> releasedAt_;
    std::thread thread_;
};

const char* const kWriteLock = "BEGIN IMMEDIATE";
const char* const kExclusiveLock = "BEGIN EXCLUSIVE";
// A reader in an open transaction keeps its shared lock, which the update's commit must wait for.
const char* const kReadLock = "BEGIN; SELECT count(*) FROM MWDEP";

} // namespace

class TestLockFaults : public QObject {
    Q_OBJECT
    SamplePractice tutor_;
    DepositState repaired_;

private slots:
    void initTestCase()
    {
        QVERIFY(tutor_.Write(QStringLiteral("Tutor")));
        // What the update makes of the practice when nothing stands in its way.
        const QString reference = tutor_.FreshCopy();
        QCOMPARE(RunRepairSteps(reference, RepairSteps::UpdateOnly).failedStep, QString());
        repaired_ = depositState(tablesFile(reference));
        QVERIFY(repaired_ != depositState(tablesFile(tutor_.Folder())));
    }

    void updateMeetsALock_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("succeeds");

        QTest::newRow("a write transaction let go within the wait") << kWriteLock << 300 << 20000 << true;
        QTest::newRow("an exclusive lock let go within the wait") << kExclusiveLock << 300 << 20000 << true;
        QTest::newRow("a reader's transaction let go within the wait") << kReadLock << 300 << 20000 << true;
        QTest::newRow("a write transaction that outlives the wait") << kWriteLock << 60000 << 250 << false;
        QTest::newRow("an exclusive lock that outlives the wait") << kExclusiveLock << 60000 << 250 << false;
        QTest::newRow("a reader's transaction that outlives the wait") << kReadLock << 60000 << 250 << false;
    }
    void updateMeetsALock()
    {
        QFETCH(QString, lock);
        QFETCH(int, holdMs);
        QFETCH(int, waitMs);
        QFETCH(bool, succeeds);
        const QString folder = tutor_.FreshCopy();
        QVERIFY(!folder.isEmpty());
        const QString file = tablesFile(folder);
        const QByteArray before = fileBytes(file);

        // As the repair command runs: the scan is open and shown before the update is asked for.
        RepairForm form(folder);
        form.connection->SetBusyTimeout(waitMs);
        form.scan->SetActive(true);
        const int irregular = form.scan->RecordCount();
        QVERIFY(irregular > 0);

        LockHolder holder(file, lock, std::chrono::milliseconds(holdMs));
        QVERIFY(holder.WaitUntilHeld());
        const QString error = raisedMessage([&] { form.update->ExecSQL(); });
        const Clock::time_point finished = Clock::now();

        if (succeeds) {
            QVERIFY2(error.isNull(), qPrintable(error));
            // It waited: the update could only end after the other program had let go.
            const std::optional<Clock::time_point> released = holder.ReleasedAt();
            QVERIFY(released && *released <= finished);
            QCOMPARE(form.update->RowsAffected(), irregular);
            QVERIFY(depositState(file) == repaired_);
            return;
        }
        QCOMPARE(error,
            QStringLiteral("updtDepDate: database is locked: another program holds a lock on '%1' (waited %2 ms)")
                .arg(file)
                .arg(waitMs));
        QVERIFY(!holder.ReleasedAt());
        QCOMPARE(fileBytes(file), before);
        QVERIFY(!QFile::exists(journalFile(folder)));
        // Nothing is left to finish once the lock is gone, and the update can be given again.
        holder.Release();
        QTRY_VERIFY(holder.ReleasedAt());
        QCOMPARE(fileBytes(file), before);
        form.update->ExecSQL();
        QCOMPARE(form.update->RowsAffected(), irregular);
        QVERIFY(depositState(file) == repaired_);
    }
};

QTEST_GUILESS_MAIN(TestLockFaults)
#include "test_lockfaults.moc"
