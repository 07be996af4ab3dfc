/*
 * Releases SQLite connections and statements with their owning pointers; sqlite3_close_v2 keeps a
 * connection alive until its last statement is finalized, so either may go first.
 */
#pragma once

// Owning handles for SQLite connections and statements.

#include <sqlite3.h>

#include <memory>

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;
