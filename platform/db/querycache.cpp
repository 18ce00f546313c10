/*
 * Works out what a prepared statement yields and whether its rows can be written back to one
 * table. describeCached() looks the answer up by the statement's columns and the tables read; on a
 * miss describe() collects the column metadata and findTableAndKey() asks tableKey() for the key.
 * Descriptions and keys live in the connection's QueryCache and are dropped when the schema
 * version passed in differs from the one they were stored under. The cache is also a LiveReader,
 * which lets it hold a read open for a batch and give it up before a write.
 */
#include "querycache.h"

#include "dberror.h"
#include "jetsql.h"
#include "sqltokens.h"

namespace db::detail {

namespace {

// Returns the name of the table's single INTEGER PRIMARY KEY column, or an empty string. The table
// name is lowercased for the lookup because SQLite ignores case in names.
QString tableKey(Handle *h, const QString &table, int version)
{
    QueryCache &cache = queryCache(h);
    if (cache.tablesVersion != version) {
        cache.tables.clear();
        cache.tablesVersion = version;
    }
    const QString name = table.toLower();
    if (const auto it = cache.tables.find(name); it != cache.tables.end())
        return it->second.keyName;
    const QByteArray sql =
        QStringLiteral("PRAGMA table_info(%1)").arg(jet::quoteIdentifier(table)).toUtf8();
    Statement info(prepare(h, sql.constData(), int(sql.size()), nullptr));
    QString keyName;
    int keys = 0;
    int rc;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        // table_info gives the column's name in 1, its declared type in 2 and its position in the
        // primary key in 5, where 0 means it is not part of the key.
        if (sqlite3_column_int(info, 5) > 0) {
            ++keys;
            keyName =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
            const QString type =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 2)));
            // Only the exact type INTEGER makes a key an alias of the rowid; INT does not. Setting
            // 99 rules the table out for good, since further key columns only raise the count and
            // it can never be 1 again.
            if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
                keys = 99;
        }
    }
    if (rc != SQLITE_DONE)
        raise(h, rc);
    if (keys != 1)
        keyName.clear();
    // An empty name is stored too, so a table without such a key is not looked up again under this
    // schema version.
    cache.tables[name] = {keyName};
    return keyName;
}

// A query that reads one table alone (straight or through views), with the
// table's rowid alias (its INTEGER PRIMARY KEY) among the columns, writes
// through to that table. A join, even one whose columns all come from one
// of its tables, may repeat a row: it is only read.
void findTableAndKey(Handle *h, Description &description, int version,
                     const QStringList &tablesRead)
{
    const auto &columns = description.columns;
    if (columns.empty() || tablesRead.size() != 1)
        return;
    const QString first = columns[0].table;
    if (first.compare(tablesRead.front(), Qt::CaseInsensitive) != 0)
        return;
    // A computed column has no table, so "SELECT ID, a + b FROM t" gets no key and is only read.
    for (const Column &c : columns) {
        if (c.table.isEmpty() || c.table.compare(first, Qt::CaseInsensitive) != 0)
            return;
    }
    const QString keyName = tableKey(h, first, version);
    if (keyName.isEmpty())
        return;
    for (int i = 0; i < int(columns.size()); ++i) {
        // Compares the column's origin, not its name in the result, so "SELECT ID AS k" still
        // finds the key ID.
        if (columns[size_t(i)].origin.compare(keyName, Qt::CaseInsensitive) == 0) {
            description.keyColumn = i;
            description.table = first;
            return;
        }
    }
}

std::shared_ptr<Description> describe(Handle *h, sqlite3_stmt *st, int version,
                                      const QStringList &tablesRead)
{
    auto description = std::make_shared<Description>();
    description->schemaVersion = version;
    const int n = sqlite3_column_count(st);
    description->columns.resize(size_t(n));
    for (int c = 0; c < n; ++c) {
        Column &col = description->columns[size_t(c)];
        // SQLite returns null for what a column lacks, such as the declared type of an expression;
        // that becomes an empty string.
        auto text = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
        col.name = text(sqlite3_column_name(st, c));
        col.declType = text(sqlite3_column_decltype(st, c));
        const QString database = text(sqlite3_column_database_name(st, c));
        // Columns from temporary or attached databases keep an empty table name, which makes
        // findTableAndKey() treat the query as read-only.
        if (database == QLatin1String("main")) {
            col.table = text(sqlite3_column_table_name(st, c));
            col.origin = text(sqlite3_column_origin_name(st, c));
        }
        describeType(col);
    }
    findTableAndKey(h, *description, version, tablesRead);
    return description;
}

} // namespace

QueryCache &queryCache(Handle *h)
{
    if (!h->queries) {
        h->queries = std::make_shared<QueryCache>();
        h->queries->owner = h;
    }
    return *h->queries;
}

std::string columnsShape(sqlite3_stmt *st)
{
    std::string shape;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        for (const char *part :
             {sqlite3_column_name(st, c), sqlite3_column_decltype(st, c),
              sqlite3_column_database_name(st, c), sqlite3_column_table_name(st, c),
              sqlite3_column_origin_name(st, c)}) {
            // The separator follows even an absent part, so the parts "ab", "" and "a", "b" give
            // different shapes.
            shape += part ? part : "";
            shape += '\x1f';
        }
        shape += '\x1e';
    }
    return shape;
}

// SQLite changes this number whenever the schema changes, so comparing it with a stored one tells
// whether cached descriptions and keys still hold.
int schemaVersion(Handle *h)
{
    CachedStatement stmt(h, QByteArrayLiteral("PRAGMA schema_version"));
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        raise(h, rc);
    return sqlite3_column_int(stmt, 0);
}

// Queries that differ only in their values (WHERE IDFattura = 12, = 13...)
// yield the same columns: the description is found by those.
std::shared_ptr<const Description> describeCached(Handle *h, sqlite3_stmt *st, int version,
                                                  const QStringList &tablesRead)
{
    QueryCache &cache = queryCache(h);
    // A full cache is emptied whole. Descriptions still in use survive, since their holders share
    // ownership.
    if (cache.shapesVersion != version || cache.shapes.size() >= QueryCache::MaxShapes) {
        cache.shapes.clear();
        cache.shapesVersion = version;
    }
    const std::string columns = columnsShape(st);
    // The tables read are part of the key because a join whose columns all come from one table has
    // the same columns as a query on that table alone, yet must not be writable.
    const std::string shape = columns + '\x1d' + tablesRead.join(QLatin1Char('\x1f')).toStdString();
    // The lookup inserts an empty entry. If describe() throws, that entry stays null and the next
    // call tries again.
    auto &known = cache.shapes[shape];
    if (!known) {
        auto description = describe(h, st, version, tablesRead);
        // Holds the columns alone, without the tables read, so it can be compared directly with
        // columnsShape() of a statement.
        description->shape = columns;
        known = std::move(description);
    }
    return known;
}

void QueryCache::holdReads(Handle *h)
{
    if (holding)
        return;
    if (!hold)
        hold = prepare(h, "SELECT 1 FROM sqlite_master", -1, nullptr);
    // A statement left on a row keeps its read transaction open, so later queries on this
    // connection see the same state of the file. With an empty schema there is no row: the
    // statement is reset and nothing is held.
    if (sqlite3_step(hold) != SQLITE_ROW) {
        sqlite3_reset(hold);
        return;
    }
    holding = true;
    // Registered so that a write or the return to the event loop can end the hold through letGo().
    LiveReaders::instance().add(this);
}

void QueryCache::letGo()
{
    if (!holding)
        return;
    // The reset ends the stepping but keeps the statement prepared for the next batch. Calling
    // letGo() with nothing held does nothing, so the destructor can call it unconditionally.
    sqlite3_reset(hold);
    holding = false;
    LiveReaders::instance().remove(this);
}

bool sortsBeforeFirstRow(Handle *h, const std::string &sqlText)
{
    // LIMIT as a word of the statement, in any case.
    bool limited = false;
    // Working on tokens keeps a LIMIT inside a string literal or a quoted name from counting.
    for (const sql::Token &t : sql::tokenize(sqlText, sql::Dialect::SQLite)) {
        if (t.type == sql::TokenType::Word && sql::sameWord(t.in(sqlText), "LIMIT")) {
            limited = true;
            break;
        }
    }
    if (!limited)
        return false;
    // EXPLAIN lists the instructions of the compiled query without running it, so the answer costs
    // no read of the table's rows.
    const QByteArray explain = QByteArrayLiteral("EXPLAIN ") + QByteArray::fromStdString(sqlText);
    sqlite3_stmt *program = nullptr;
    // A text that cannot be prepared counts as not sorting; no error is raised here.
    if (sqlite3_prepare_v2(h->db, explain.constData(), int(explain.size()), &program, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(program);
        return false;
    }
    bool sorts = false;
    while (!sorts && sqlite3_step(program) == SQLITE_ROW) {
        const char *opcode = reinterpret_cast<const char *>(sqlite3_column_text(program, 1));
        // For "SELECT * FROM t ORDER BY d LIMIT 5", an index on d can deliver the rows in order
        // and neither instruction appears; without one the rows go through a sorter and the result
        // is true.
        sorts = opcode && (qstrcmp(opcode, "Sort") == 0 || qstrcmp(opcode, "SorterSort") == 0);
    }
    sqlite3_finalize(program);
    return sorts;
}

} // namespace db::detail
