// Which column names of the open file may hold text, so that the translation
// gives the program's text collation only where it changes a result, and which
// lead an index ordered by NOCASE, so that lookups by ASCII text can use it.

#include "columntype.h"
#include "dberror.h"
#include "querycache.h"
#include "sqlitehandle.h"

namespace db::detail {

namespace {

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

// The schema's version, or -1 when it cannot be read (the names are then read
// again next time).
int schemaVersionOrNone(Handle *handle)
{
    try {
        return schemaVersion(handle);
    } catch (const DbError &) {
        return -1;
    }
}

// Reads the names again when the schema changed since. A table or view that
// cannot be described (a view over a missing table) adds nothing.
void refreshTextColumns(Handle *handle)
{
    const int version = schemaVersionOrNone(handle);
    if (version == handle->textColumnsVersion && version >= 0)
        return;
    QStringList objects;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle->db,
                           "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            objects << columnText(stmt, 0);
    }
    sqlite3_finalize(stmt);
    QSet<QString> names, indexed;
    // The first column of each index whose order is NOCASE.
    stmt = nullptr;
    if (sqlite3_prepare_v2(handle->db,
                           "SELECT x.name FROM sqlite_schema AS s, pragma_index_list(s.name) AS l, "
                           "pragma_index_xinfo(l.name) AS x WHERE s.type = 'table' AND x.seqno = 0 "
                           "AND x.key = 1 AND x.name IS NOT NULL AND x.coll = 'NOCASE' COLLATE "
                           "NOCASE",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            indexed.insert(columnText(stmt, 0).toCaseFolded());
    }
    sqlite3_finalize(stmt);
    for (const QString &object : objects) {
        const QByteArray sql = ("PRAGMA table_info(" + jet::quoteIdentifier(object) + ")").toUtf8();
        stmt = nullptr;
        if (sqlite3_prepare_v2(handle->db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (mayHoldText(columnText(stmt, 2)))
                    names.insert(columnText(stmt, 1).toCaseFolded());
            }
        }
        sqlite3_finalize(stmt);
    }
    handle->textColumns = std::move(names);
    handle->nocaseIndexed = std::move(indexed);
    handle->textColumnsVersion = version;
}

} // namespace

jet::Translation translate(Handle *handle, const QString &jetSql)
{
    // The schema cannot change while one statement is translated: it is looked
    // at once, when the first name is asked about.
    bool refreshed = false;
    const auto refresh = [handle, &refreshed] {
        if (!refreshed) {
            refreshTextColumns(handle);
            refreshed = true;
        }
    };
    return jet::translate(
        jetSql,
        [handle, &refresh](const QString &name) {
            refresh();
            return handle->textColumnsVersion < 0 ||
                   handle->textColumns.contains(name.toCaseFolded());
        },
        [handle, &refresh](const QString &name) {
            refresh();
            return handle->nocaseIndexed.contains(name.toCaseFolded());
        });
}

} // namespace db::detail
