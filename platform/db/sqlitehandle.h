#pragma once

// Internal to the database layer: the open SQLite database behind a Connection.

#include "jetsql.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace db::detail {

struct QueryCache;

struct TextColumnNames
{
    // Folded names of the columns of tables and views that may hold text.
    QSet<QString> textColumns;
    // Folded names of the columns that lead an index ordered by NOCASE.
    QSet<QString> nocaseIndexed;
};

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
    int cachedInUse = 0;
    // The recordsets' queries, kept prepared with what they yield (see querycache.h).
    std::shared_ptr<QueryCache> queries;
    // Now() as read by the statement being run: once per statement, not per row.
    bool nowValid = false;
    QByteArray nowText;
    // The schema's column names the translation asks about, as of the schema
    // version read with them (-1: not read yet).
    std::shared_ptr<const TextColumnNames> textNames;
    int textColumnsVersion = -1;
    // Opened read-only: the file, its folder or its medium cannot be written.
    bool readOnly = false;
    // How long a statement waits for another program's lock.
    int busyTimeout = 5000;
    // The write-ahead log holds commits not yet in the database file.
    bool checkpointDue = false;
    // What the statement being prepared reads and writes is noted there (see
    // prepare()). The watch is set once: setting it expires every statement.
    void *accessSeen = nullptr;
    bool watchesAccess = false;

    Handle();
    ~Handle();
};

// Raises the DbError that matches SQLite's result code and message.
[[noreturn]] void raise(Handle *handle, int rc);
[[noreturn]] void raiseNotOpen();

// Prepares one Jet statement translated to SQLite; *tail gets what follows it.
sqlite3_stmt *prepare(Handle *handle, const char *sql, int length, const char **tail);

// What a statement reads and writes, as SQLite reports it while preparing it.
struct Access
{
    // The tables it reads (through views too), each named once as SQLite spells it.
    QStringList tablesRead;
    // It inserts or changes rows of a table (SQLite's own tables aside).
    bool writesRows = false;
};
sqlite3_stmt *prepare(Handle *handle, const char *sql, int length, const char **tail,
                      Access *access);
// Lets prepare() note what a statement reads and writes; set once per database,
// before its statements are kept, since setting it expires every statement.
void watchAccess(Handle *handle);

void registerFunctions(Handle *handle);

// A Jet statement in SQLite's dialect, with this file's text columns known to it.
jet::Translation translate(Handle *handle, const QString &jetSql);

// A statement from the handle's cache, prepared on first use.
sqlite3_stmt *prepareCached(Handle *handle, const QByteArray &sql);
// Empties the cache once it has grown too large; only when none of its
// statements is in use (a cached statement may be taken while another is).
void trimCache(Handle *handle);

// Resets a cached statement on every path, so that it holds no lock.
struct CachedStatement
{
    Handle *handle;
    sqlite3_stmt *stmt;
    CachedStatement(Handle *h, const QByteArray &sql)
        : handle(h)
        , stmt(prepareCached(h, sql))
    {
        ++handle->cachedInUse;
    }
    ~CachedStatement()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (--handle->cachedInUse == 0)
            trimCache(handle);
    }
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    operator sqlite3_stmt *() const { return stmt; }
};

// Finalizes a statement on every path.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    explicit Statement(sqlite3_stmt *s)
        : stmt(s)
    {}
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    operator sqlite3_stmt *() const { return stmt; }
};

} // namespace db::detail
