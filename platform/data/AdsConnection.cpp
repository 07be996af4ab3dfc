/*
 * Opens and closes the SQLite file behind a data folder, and keeps track of the queries that hold
 * results from it. A connect resolves the folder, finds the tables file, opens it and checks it
 * before any member changes, so a failed connect leaves the object disconnected. Queries register
 * when they open. A disconnect closes them first and drops the handle afterwards.
 */
#include "platform/data/AdsConnection.h"

#include "platform/core/Exceptions.h"
#include "platform/data/AdsQuery.h"
#include "platform/data/WindowsPath.h"

#include <QFile>
#include <QFileInfo>

#include <system_error>

namespace {

[[noreturn]] void failToConnect(const QString& path, const QString& what)
{
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%1"
    // stays as it is.
    throw EADSDatabaseError(QStringLiteral("Cannot connect to '%1': %2").arg(path, what).toStdString());
}

// The single number that a pragma returns; -1 when it returns none.
qint64 pragmaValue(sqlite3* db, const char* pragma)
{
    sqlite3_stmt* raw = nullptr;
    // A failed prepare leaves raw null; the test below then yields -1 without stepping.
    sqlite3_prepare_v2(db, pragma, -1, &raw, nullptr);
    const SqliteStatement statement(raw);
    return statement && sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : -1;
}

} // namespace

TAdsConnection::TAdsConnection(QObject* owner)
    : QObject(owner)
{
}

TAdsConnection::~TAdsConnection()
{
    closeDatabase();
}

void TAdsConnection::SetIsConnected(bool connected)
{
    if (connected && !db_)
        openDatabase();
    else if (!connected && db_)
        closeDatabase();
}

void TAdsConnection::SetConnectPath(const QString& path)
{
    // Setting the same path again is accepted even while connected; only a real change is refused.
    if (path == connectPath_)
        return;
    if (IsConnected())
        throw EADSDatabaseError("The TAdsConnection.ConnectPath may not be changed when IsConnected is TRUE");
    connectPath_ = path;
}

void TAdsConnection::SetBusyTimeout(int milliseconds)
{
    busyTimeout_ = milliseconds;
    if (db_)
        sqlite3_busy_timeout(db_.get(), busyTimeout_);
}

void TAdsConnection::RegisterQuery(TAdsQuery* query)
{
    if (!queries_.contains(query))
        queries_.append(query);
}

void TAdsConnection::UnregisterQuery(TAdsQuery* query)
{
    queries_.removeAll(query);
}

void TAdsConnection::openDatabase()
{
    if (connectPath_.isEmpty())
        throw EADSDatabaseError("Must specify connection string before getting a server connection.");
    if (connectPath_.contains(QLatin1String(".ADD"), Qt::CaseInsensitive))
        failToConnect(connectPath_, QStringLiteral("data dictionaries (.ADD) are not supported; give the data folder"));

    const QString folder = ResolveWindowsFolder(connectPath_);
    // The lookup ignores case, so a file named TABLES.SQLITE is found on a case-sensitive file
    // system too.
    const QString entry = FindEntryIgnoringCase(folder, QString::fromLatin1(kTablesFileName));
    const QString file = folder + QLatin1Char('/') + entry;
    if (entry.isEmpty() || !QFileInfo(file).isFile())
        failToConnect(connectPath_, QStringLiteral("the folder '%1' holds no %2").arg(folder, kTablesFileName));

    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. NOMUTEX
    // means that two threads must not use the handle at the same time.
    const int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, flags, nullptr);
    // SQLite usually hands out a handle even when the open fails; it needs an owner before
    // anything throws.
    SqliteDb db(raw);
    if (opened != SQLITE_OK) {
        QString reason = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
        if (const int error = raw ? sqlite3_system_errno(raw) : 0)
            reason += QStringLiteral(": ") + QString::fromStdString(std::generic_category().message(error));
        failToConnect(connectPath_, QStringLiteral("cannot open '%1' (%2)").arg(file, reason));
    }

    sqlite3_busy_timeout(db.get(), busyTimeout_);
    // A double-quoted name that matches no column must be an error, not a string literal.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Reading the schema now makes a file that is no database fail at the connect.
    if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        failToConnect(connectPath_,
            QStringLiteral("cannot read '%1' (%2)").arg(file, QString::fromUtf8(sqlite3_errmsg(db.get()))));

    // SQLite reads a page that the file cuts short as if the rest were zeros, which would make up rows.
    const qint64 pageSize = pragmaValue(db.get(), "PRAGMA page_size");
    // With 4096-byte pages, 8192 bytes pass, while 10000 bytes leave a remainder of 1808 and are
    // refused. A page size of -1 (no answer) skips the check.
    const qint64 fileSize = QFileInfo(file).size();
    if (pageSize > 0 && fileSize % pageSize != 0)
        failToConnect(connectPath_,
            QStringLiteral("cannot read '%1' (file is cut short: %2 bytes are no whole number of %3-byte pages)")
                .arg(file)
                .arg(fileSize)
                .arg(pageSize));

    db_ = std::move(db);
    databaseFile_ = file;
    emit connectedChanged(true);
}

void TAdsConnection::closeDatabase() noexcept
{
    if (!db_)
        return;
    // Each Close() calls UnregisterQuery(), which changes queries_, so the loop runs over a copy.
    // The QPointer entries turn null for queries destroyed meanwhile.
    const QList<QPointer<TAdsQuery>> queries = queries_;
    for (const QPointer<TAdsQuery>& query : queries) {
        if (query)
            query->Close();
    }
    queries_.clear();
    db_.reset();
    databaseFile_.clear();
    emit connectedChanged(false);
}
