#pragma once

// Internal to the database layer: the queries a connection has run, kept
// prepared with what they yield.

#include "columnvalues.h"
#include "dberror.h"
#include "keyliterals.h"
#include "livereaders.h"
#include "sqlitehandle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace db::detail {

// What a query's statement yields, worked out once and kept with the statement:
// its columns and, for a query over one table with its key, that table.
struct Description
{
    int schemaVersion = -1;
    std::string shape; // what the statement yields, as columnsShape() gives it
    std::vector<Column> columns;
    QString table;
    int keyColumn = -1;
    // The statements that write through, made once: the row read again by its
    // key, and the insert of each set of assigned columns.
    mutable QByteArray reloadSql;
    mutable std::unordered_map<std::string, QByteArray> insertSql;
};

// The queries a connection has run, kept prepared with their description, so
// that opening the same SQL again costs neither a prepare nor a look at the
// table's definition; and the key of each table read so far. Everything here is
// worked out again once the schema has changed.
struct QueryCache : LiveReader
{
    static constexpr size_t MaxQueries = 256;
    static constexpr size_t MaxTranslations = 1024;
    static constexpr size_t MaxIdlePerQuery = 2;

    struct Entry
    {
        std::vector<sqlite3_stmt *> idle;
        std::shared_ptr<const Description> description;
        std::list<std::string>::iterator age;
        int sortsFirst = -1; // 1: a TOP query whose first row needs its whole result sorted
        // The tables the query reads, as of the schema its description was made for.
        QStringList tablesRead;
    };
    struct TableKey
    {
        QString keyName; // empty: no single INTEGER PRIMARY KEY
    };

    std::unordered_map<std::string, Entry> queries;
    std::list<std::string> order; // most recently used first
    std::unordered_map<QString, TableKey> tables;
    int tablesVersion = -1;
    // Descriptions by the columns a statement yields.
    static constexpr size_t MaxShapes = 512;
    std::unordered_map<std::string, std::shared_ptr<const Description>> shapes;
    int shapesVersion = -1;
    // The program's SQL and its translation, for the texts opened again and again.
    std::unordered_map<QString, LiftedQuery> translations;
    int translationsVersion = -1;
    // Holds one read of the file open for a ReadBatch.
    sqlite3_stmt *hold = nullptr;
    bool holding = false;
    const Handle *owner = nullptr;

    ~QueryCache()
    {
        letGo();
        sqlite3_finalize(hold);
        for (auto &[sql, entry] : queries) {
            for (sqlite3_stmt *stmt : entry.idle)
                sqlite3_finalize(stmt);
        }
    }

    Entry &entry(const std::string &sql)
    {
        auto it = queries.find(sql);
        if (it != queries.end()) {
            order.splice(order.begin(), order, it->second.age);
            return it->second;
        }
        if (queries.size() >= MaxQueries) {
            const auto oldest = queries.find(order.back());
            for (sqlite3_stmt *stmt : oldest->second.idle)
                sqlite3_finalize(stmt);
            queries.erase(oldest);
            order.pop_back();
        }
        order.push_front(sql);
        Entry &e = queries[sql];
        e.age = order.begin();
        return e;
    }

    // The translation depends on the schema (which columns hold text).
    // A key compared in the text is taken out as a parameter: the statement is
    // the same for every record.
    const LiftedQuery &translation(Handle *h, const QString &jetSql, int version)
    {
        if (translationsVersion != version) {
            translations.clear();
            translationsVersion = version;
        }
        if (const auto it = translations.find(jetSql); it != translations.end())
            return it->second;
        if (translations.size() >= MaxTranslations)
            translations.clear();
        // SQLite reads a statement only up to a NUL: what followed would be lost unseen.
        if (jetSql.contains(QChar(0)))
            throw DbError(err::Syntax, QStringLiteral("L'istruzione contiene un carattere NUL."));
        const QByteArray bytes = translate(h, jetSql).sql.toUtf8();
        return translations
            .emplace(jetSql,
                     liftKeyLiterals(std::string_view(bytes.constData(), size_t(bytes.size()))))
            .first->second;
    }

    // Takes one read of the file for the queries of a ReadBatch.
    void holdReads(Handle *h);
    void letGo() override;
    const Handle *database() const override { return owner; }

    // Hands a statement back once its recordset is done with it.
    void giveBack(const std::string &sql, sqlite3_stmt *stmt)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        const auto it = queries.find(sql);
        if (it == queries.end() || it->second.idle.size() >= MaxIdlePerQuery) {
            sqlite3_finalize(stmt);
            return;
        }
        it->second.idle.push_back(stmt);
    }
};

// The connection's cache, made at its first use.
QueryCache &queryCache(Handle *h);

// What a statement yields: the name, declared type and origin of each column.
std::string columnsShape(sqlite3_stmt *st);

int schemaVersion(Handle *h);

// The description of what a statement yields; tablesRead: the tables the
// query reads, as its prepare reported them.
std::shared_ptr<const Description> describeCached(Handle *h, sqlite3_stmt *st, int version,
                                                  const QStringList &tablesRead);

// Whether a query with a LIMIT (a TOP) sorts its whole result before the first
// row, as its program shows.
bool sortsBeforeFirstRow(Handle *h, const std::string &sql);

} // namespace db::detail
