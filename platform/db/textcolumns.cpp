// Which column names of the open file may hold text, so that the translation
// gives the program's text collation only where it changes a result, and which
// lead an index ordered by NOCASE, so that lookups by ASCII text can use it.

#include "columntype.h"
#include "dberror.h"
#include "querycache.h"
#include "sqlitehandle.h"

#include <map>
#include <mutex>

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

// The names read for one schema, by the schema's whole text: every connection
// to a file reads the same (the program opens several on one file), and
// reading them takes describing every table and view.
struct NamesCache
{
    std::mutex lock;
    std::map<QByteArray, std::shared_ptr<const TextColumnNames>> bySchema;
};

NamesCache &namesCache()
{
    static NamesCache cache;
    return cache;
}

// Describes every table and view of the schema.
std::shared_ptr<const TextColumnNames> readNames(Handle *handle, const QStringList &objects)
{
    auto names = std::make_shared<TextColumnNames>();
    // The first column of each index whose order is NOCASE.
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle->db,
                           "SELECT x.name FROM sqlite_schema AS s, pragma_index_list(s.name) AS l, "
                           "pragma_index_xinfo(l.name) AS x WHERE s.type = 'table' AND x.seqno = 0 "
                           "AND x.key = 1 AND x.name IS NOT NULL AND x.coll = 'NOCASE' COLLATE "
                           "NOCASE",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names->nocaseIndexed.insert(columnText(stmt, 0).toCaseFolded());
    }
    sqlite3_finalize(stmt);
    for (const QString &object : objects) {
        const QByteArray sql = ("PRAGMA table_info(" + jet::quoteIdentifier(object) + ")").toUtf8();
        stmt = nullptr;
        if (sqlite3_prepare_v2(handle->db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (mayHoldText(columnText(stmt, 2)))
                    names->textColumns.insert(columnText(stmt, 1).toCaseFolded());
            }
        }
        sqlite3_finalize(stmt);
    }
    return names;
}

// Reads the names again when the schema changed since. A table or view that
// cannot be described (a view over a missing table) adds nothing. What the
// names are follows from the schema's text alone: a schema another connection
// has described already is not described again.
void refreshTextColumns(Handle *handle)
{
    const int version = schemaVersionOrNone(handle);
    if (version == handle->textColumnsVersion && version >= 0 && handle->textNames)
        return;
    QStringList objects;
    QByteArray schema;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle->db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 4; ++c) {
                // Each value with its length before it: no two schemas give one key.
                const int bytes = sqlite3_column_bytes(stmt, c);
                schema += QByteArray::number(bytes) + ':';
                schema.append(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), bytes);
            }
            const QString type = columnText(stmt, 0);
            if (type == QLatin1String("table") || type == QLatin1String("view"))
                objects << columnText(stmt, 1);
        }
    }
    sqlite3_finalize(stmt);
    NamesCache &cache = namesCache();
    std::shared_ptr<const TextColumnNames> names;
    {
        const std::lock_guard<std::mutex> hold(cache.lock);
        if (const auto found = cache.bySchema.find(schema); found != cache.bySchema.end())
            names = found->second;
    }
    if (!names) {
        names = readNames(handle, objects);
        const std::lock_guard<std::mutex> hold(cache.lock);
        // A few schemas at a time: a program works on one file, its tests on many.
        if (cache.bySchema.size() >= 16)
            cache.bySchema.clear();
        cache.bySchema.emplace(schema, names);
    }
    handle->textNames = std::move(names);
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
                   handle->textNames->textColumns.contains(name.toCaseFolded());
        },
        [handle, &refresh](const QString &name) {
            refresh();
            return handle->textNames->nocaseIndexed.contains(name.toCaseFolded());
        });
}

} // namespace db::detail
