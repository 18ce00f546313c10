#pragma once

// Internal to the database layer: the open SQLite database behind a Connection.

#include <QString>

#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace db::detail {

struct Handle
{
    sqlite3 *db = nullptr;
    QString path;
    // Set by the registered functions before they fail, so that the error
    // reaches the caller with the function's own number (6 Overflow, 13, 5...).
    int functionError = 0;
    // Statements the recordsets run again and again (insert, reload, update of a
    // row), kept prepared; they hold no lock between uses, being reset after each.
    std::unordered_map<std::string, sqlite3_stmt *> cache;

    ~Handle();
};

// Raises the DbError that matches SQLite's result code and message.
[[noreturn]] void raise(Handle *handle, int rc);
[[noreturn]] void raiseNotOpen();

// Prepares one Jet statement translated to SQLite; *tail gets what follows it.
sqlite3_stmt *prepare(Handle *handle, const char *sql, int length, const char **tail);

void registerFunctions(Handle *handle);

// A statement from the handle's cache, prepared on first use.
sqlite3_stmt *prepareCached(Handle *handle, const QByteArray &sql);

// Resets a cached statement on every path, so that it holds no lock.
struct CachedStatement
{
    sqlite3_stmt *stmt;
    CachedStatement(Handle *handle, const QByteArray &sql) : stmt(prepareCached(handle, sql)) {}
    ~CachedStatement()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    operator sqlite3_stmt *() const { return stmt; }
};

// Finalizes a statement on every path.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    explicit Statement(sqlite3_stmt *s) : stmt(s) {}
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    operator sqlite3_stmt *() const { return stmt; }
};

} // namespace db::detail
