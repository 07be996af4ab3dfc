#pragma once

// Small data folders for the data layer's tests: a tables file made from an SQL script, plain reads of a
// file through SQLite itself to compare with, and a form's worth of data components.

#include "platform/core/Exceptions.h"
#include "platform/data/AdsConnection.h"
#include "platform/data/AdsQuery.h"
#include "platform/data/SqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

inline SqliteDb openRaw(const QString& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, flags, nullptr);
    SqliteDb db(raw);
    if (opened != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.toStdString());
    return db;
}

inline void execRaw(sqlite3* db, const QString& script)
{
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Creates `folder` with a tables.sqlite made by `script`; returns the folder.
inline QString makeDataFolder(const QString& folder, const QString& script)
{
    QDir().mkpath(folder);
    const SqliteDb db = openRaw(folder + QStringLiteral("/tables.sqlite"));
    execRaw(db.get(), script);
    return folder;
}

struct RawTable {
    QStringList columns;
    QList<QStringList> rows;
};

// The result of `sql` over `file`, read by SQLite directly; each cell as text, NULL as "<NULL>".
inline RawTable readTable(const QString& file, const QString& sql)
{
    const SqliteDb db = openRaw(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    const SqliteStatement statement(raw);
    RawTable table;
    for (int column = 0; column < sqlite3_column_count(statement.get()); ++column)
        table.columns << QString::fromUtf8(sqlite3_column_name(statement.get(), column));
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
            row << (text ? QString::fromUtf8(text) : QStringLiteral("<NULL>"));
        }
        table.rows << row;
    }
    return table;
}

// A form's data components: one owner holding a connection and the queries bound to it by name.
struct Components {
    QObject owner;
    TAdsConnection* connection = new TAdsConnection(&owner);

    explicit Components(const QString& path = {}, const QString& connectionName = QStringLiteral("datapath"))
    {
        connection->setObjectName(connectionName);
        connection->SetConnectPath(path);
    }

    TAdsQuery* query(const QString& name, const QString& sql)
    {
        auto* query = new TAdsQuery(&owner);
        query->setObjectName(name);
        query->SetDatabaseName(connection->objectName());
        query->SetSQL(sql);
        return query;
    }
};

// The message of the Exception that `action` raises; a null string when it raises none.
template <typename Action> QString raisedMessage(Action&& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return QString::fromStdString(error.Message());
    }
    return {};
}
