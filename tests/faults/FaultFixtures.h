#pragma once

// Practice files for the fault tests: written by corvane-sample-data, read back by SQLite directly, and the
// repair's data-layer steps run in a process of their own (corvane-fault-repair).

#include "RepairSteps.h"

#include "tests/data/DataFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Runs corvane-sample-data into `dir` with `arguments`; returns the Wine prefix it wrote, or "" on failure.
inline QString writeSampleTree(const QString& dir, const QStringList& arguments = {})
{
    QProcess tool;
    tool.start(QStringLiteral(CORVANE_SAMPLE_DATA_TOOL), QStringList { dir } + arguments);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The folder of a practice in a sample tree: "Tutor", "Clean" or "Bench".
inline QString practiceFolder(const QString& prefix, const QString& practice)
{
    return prefix + QStringLiteral("/drive_c/MediData/") + practice;
}

inline QString tablesFile(const QString& folder)
{
    return folder + QStringLiteral("/tables.sqlite");
}

inline QString journalFile(const QString& folder)
{
    return tablesFile(folder) + QStringLiteral("-journal");
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of a practice's tables file in a new folder; returns the folder, or "" on failure.
inline QString copyPractice(const QString& fromFolder, const QString& toFolder)
{
    QDir().mkpath(toFolder);
    QFile::remove(tablesFile(toFolder));
    QFile::remove(journalFile(toFolder));
    return QFile::copy(tablesFile(fromFolder), tablesFile(toFolder)) ? toFolder : QString();
}

// What the update may have done to MWDEP: its rows in entry order, digested, and how many are irregular.
struct DepositState {
    QByteArray digest;
    qint64 rows = 0;
    qint64 irregular = 0;

    bool operator==(const DepositState&) const = default;
};

inline DepositState depositState(const QString& file)
{
    const SqliteDb db = openRaw(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT \"Deposit Date\" < '1981-01-01', * FROM MWDEP ORDER BY \"Entry Number\"",
            -1, &raw, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    const SqliteStatement statement(raw);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    DepositState state;
    int stepped;
    while ((stepped = sqlite3_step(raw)) == SQLITE_ROW) {
        ++state.rows;
        state.irregular += sqlite3_column_int(raw, 0);
        for (int column = 1; column < sqlite3_column_count(raw); ++column) {
            const char type = static_cast<char>(sqlite3_column_type(raw, column));
            hash.addData(QByteArrayView(&type, 1));
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(raw, column));
            const int size = sqlite3_column_bytes(raw, column);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(QByteArrayView(bytes, size));
        }
    }
    if (stepped != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    state.digest = hash.result();
    return state;
}

// The result of SQLite's own check of the whole file: "ok" when it is sound.
inline QString integrityCheck(const QString& file)
{
    QStringList lines;
    for (const QStringList& row : readTable(file, QStringLiteral("PRAGMA integrity_check")).rows)
        lines << row.value(0);
    return lines.join(QLatin1Char('\n'));
}

// Starts corvane-fault-repair with `arguments` (the practice folder last).
inline void startFaultRepair(QProcess& process, const QStringList& arguments)
{
    process.setProgram(QStringLiteral(CORVANE_FAULT_REPAIR_TOOL));
    process.setArguments(arguments);
    process.start();
}

// Runs corvane-fault-repair to its end and reads its outcome; a failed step is named in the outcome, a failure
// of the tool itself comes back as the failed step "tool".
inline RepairOutcome runFaultRepair(const QStringList& arguments)
{
    QProcess process;
    startFaultRepair(process, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        RepairOutcome failed;
        failed.failedStep = QStringLiteral("tool");
        failed.message = QString::fromLocal8Bit(process.readAllStandardError());
        return failed;
    }
    return RepairOutcome::FromJson(QJsonDocument::fromJson(process.readAllStandardOutput()).object());
}

// A sample tree written once into a temporary folder, and fresh copies of one of its practices beside it.
class SamplePractice {
public:
    // Writes the tree with the tool's `arguments` and takes `practice` ("Tutor", "Clean", "Bench") from it.
    bool Write(const QString& practice, const QStringList& arguments = {})
    {
        if (!temp_.isValid())
            return false;
        prefix_ = writeSampleTree(temp_.filePath(QStringLiteral("sample")), arguments);
        folder_ = prefix_.isEmpty() ? QString() : practiceFolder(prefix_, practice);
        return !folder_.isEmpty();
    }

    // The temporary folder that holds the tree and the copies.
    QString Root() const { return temp_.path(); }
    QString Prefix() const { return prefix_; }
    // The practice as written.
    QString Folder() const { return folder_; }
    // A copy of the practice in a folder of its own; "" on failure.
    QString FreshCopy() { return copyPractice(folder_, temp_.filePath(QStringLiteral("copy%1").arg(++copies_))); }

private:
    QTemporaryDir temp_;
    QString prefix_;
    QString folder_;
    int copies_ = 0;
};
