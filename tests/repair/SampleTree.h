#pragma once

// A sample Medisoft tree written by corvane-sample-data into a temporary folder, with WINEPREFIX pointing at
// its prefix while the object lives; practices of a test's own can be added to it, and its root data folder
// can be moved onto a network share.

#include "tests/data/DataFixtures.h"
#include "tests/registry/WinePrefix.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class SampleTree {
public:
    // Runs the tool with `arguments` after the folder (e.g. --deposits N).
    explicit SampleTree(const QStringList& arguments = {})
        : previousPrefix_(qgetenv("WINEPREFIX"))
    {
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_SAMPLE_DATA_TOOL), QStringList { dir_.path() } + arguments);
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            error_ = QString::fromLocal8Bit(tool.readAllStandardError()) + tool.errorString();
            return;
        }
        prefix_ = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        root_ = prefix_ + QStringLiteral("/drive_c/MediData");
        qputenv("WINEPREFIX", QFile::encodeName(prefix_));
    }

    ~SampleTree()
    {
        if (previousPrefix_.isNull())
            qunsetenv("WINEPREFIX");
        else
            qputenv("WINEPREFIX", previousPrefix_);
    }

    SampleTree(const SampleTree&) = delete;
    SampleTree& operator=(const SampleTree&) = delete;

    bool Ok() const { return !prefix_.isEmpty(); }
    QString Error() const { return error_; }
    QString Prefix() const { return prefix_; }

    // The root data folder, C:\MediData, or \\server\share\MediData once moved there.
    QString Root() const { return root_; }
    // The tables file of a practice folder under the root data folder ("Tutor", "Clean", "Bench").
    QString Tables(const QString& folder) const
    {
        return Root() + QLatin1Char('/') + folder + QLatin1Char('/') + QLatin1String(TAdsConnection::kTablesFileName);
    }

    // Adds the practice `name` to MWDBLIST with `dataPath` as stored, and, when `deposits` is given, creates
    // the folder `folder` under the root data folder with an MWDEP made of the sample tool's columns and
    // these rows of VALUES text, e.g. "(1, '1980-12-31', '1995-03-04', 'AAA00001', 'BC01', 'Blue Cross', 10.5)"
    // for ("Entry Number", "Deposit Date", "Date Created", "Chart Number", "Insurance Code", "Payor Name",
    // "Payment Amount").
    void AddPractice(const QString& name, const QString& dataPath, const QString& folder = {},
        const QStringList& deposits = {}) const
    {
        const SqliteDb list = openRaw(Root() + QStringLiteral("/tables.sqlite"), SQLITE_OPEN_READWRITE);
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(
            list.get(), "INSERT INTO MWDBLIST (\"Dataset Name\", \"Data Path\") VALUES (?, ?)", -1, &raw, nullptr);
        const SqliteStatement insert(raw);
        const QByteArray nameText = name.toUtf8();
        const QByteArray pathText = dataPath.toUtf8();
        sqlite3_bind_text(insert.get(), 1, nameText.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, pathText.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(list.get()));
        if (folder.isEmpty())
            return;

        QString script = QStringLiteral(R"(CREATE TABLE MWDEP (
  "Entry Number" INTEGER PRIMARY KEY, "Deposit Date" DATE, "Payor Name" VARCHAR(40), "Payor Type" VARCHAR(12),
  "Payment Method" VARCHAR(12), "Check Number" VARCHAR(15), "Payment Amount" MONEY, "Insurance Code" VARCHAR(5),
  "Chart Number" VARCHAR(8), "Description" VARCHAR(40), "Date Created" DATE, "Date Modified" TIMESTAMP);
)");
        for (const QString& values : deposits)
            script += QStringLiteral("INSERT INTO MWDEP (\"Entry Number\", \"Deposit Date\", \"Date Created\", "
                                     "\"Chart Number\", \"Insurance Code\", \"Payor Name\", \"Payment Amount\") "
                                     "VALUES %1;\n")
                          .arg(values);
        makeDataFolder(Root() + QLatin1Char('/') + folder, script);
    }

    // Moves the root data folder onto the share \\server\share, mounted at DIR/mnt/medidata and mapped by the
    // link dosdevices/unc/server/share: "Root Data Path" becomes \\server\share\MediData, written as Wine
    // writes it, and each practice's "Data Path" on drive C: becomes the same path on the share
    // (C:\MediData\TUTOR\ becomes \\server\share\MediData\TUTOR\). False when a step fails.
    bool MoveRootToShare()
    {
        const QString mount = dir_.filePath(QStringLiteral("mnt/medidata"));
        const QString server = prefix_ + QStringLiteral("/dosdevices/unc/server");
        if (!QDir().mkpath(mount) || !QDir().mkpath(server)
            || !QDir().rename(root_, mount + QStringLiteral("/MediData"))
            || !QFile::link(mount, server + QStringLiteral("/share")))
            return false;
        root_ = mount + QStringLiteral("/MediData");
        const QString onShare
            = QStringLiteral(R"(UPDATE MWDBLIST SET "Data Path" = '\\server\share' || substr("Data Path", 3)
                                WHERE "Data Path" LIKE 'C:%')");
        execRaw(openRaw(root_ + QStringLiteral("/tables.sqlite"), SQLITE_OPEN_READWRITE).get(), onShare);
        QFile userReg(prefix_ + QStringLiteral("/user.reg"));
        const QByteArray bytes = MedisoftUserReg(R"("Root Data Path"="\\\\server\\share\\MediData")");
        return userReg.open(QIODevice::WriteOnly | QIODevice::Truncate) && userReg.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir dir_;
    QByteArray previousPrefix_;
    QString prefix_;
    QString root_;
    QString error_;
};

// MWDEP of a tables file, every column, by "Entry Number"; NULL as "<NULL>".
inline RawTable ReadDeposits(const QString& tables)
{
    return readTable(tables, QStringLiteral("SELECT * FROM MWDEP ORDER BY \"Entry Number\""));
}

inline QByteArray FileBytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
