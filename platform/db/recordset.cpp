#include "recordset.h"

#include "dberror.h"
#include "jetsql.h"
#include "keyliterals.h"
#include "rowstore.h"
#include "sqlitehandle.h"

#include "platform/base/format.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace db {

namespace {

enum class Hint { Natural, Currency, DateTime, Bool };
enum class Affinity { Text, Integer, Real, Currency, DateTime, Bool, Other };

struct Column
{
    QString name;
    QString declType;
    QString table;  // base table the column comes from, when it is a plain column
    QString origin; // its name in that table
    Hint hint = Hint::Natural;
    Affinity affinity = Affinity::Other;
    int maxLength = 0;        // text(N); 0 = no limit
    qint64 low = 0, high = 0; // integer range
};

void describeType(Column &c)
{
    const QString t = c.declType.toUpper();
    static const QRegularExpression lengthRe(QStringLiteral(R"(\((\d+)\))"));
    if (t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY"))) {
        c.hint = Hint::Currency;
        c.affinity = Affinity::Currency;
    } else if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
        c.hint = Hint::DateTime;
        c.affinity = Affinity::DateTime;
    } else if (t == QLatin1String("BIT") || t.contains(QLatin1String("BOOL")) ||
               t.contains(QLatin1String("YESNO"))) {
        c.hint = Hint::Bool;
        c.affinity = Affinity::Bool;
    } else if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("COUNTER")) ||
               t == QLatin1String("LONG")) {
        c.affinity = Affinity::Integer;
        if (t.contains(QLatin1String("SMALLINT")) || t.contains(QLatin1String("INT2")) ||
            t == QLatin1String("SHORT")) {
            c.low = -32768;
            c.high = 32767;
        } else if (t.contains(QLatin1String("BIGINT")) || t.contains(QLatin1String("INT8"))) {
            c.low = std::numeric_limits<qint64>::min();
            c.high = std::numeric_limits<qint64>::max();
        } else if (t.contains(QLatin1String("TINYINT"))) {
            c.low = 0;
            c.high = 255;
        } else {
            c.low = std::numeric_limits<qint32>::min();
            c.high = std::numeric_limits<qint32>::max();
        }
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
               t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("MEMO"))) {
        c.affinity = Affinity::Text;
        if (const auto m = lengthRe.match(t); m.hasMatch())
            c.maxLength = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
               t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMBER")) ||
               t.contains(QLatin1String("SINGLE")) || t.contains(QLatin1String("NUMERIC")) ||
               t.contains(QLatin1String("DECIMAL"))) {
        c.affinity = Affinity::Real;
    }
}

[[noreturn]] void noCurrentRow()
{
    throw DbError(err::NoCurrentRow, QStringLiteral("BOF o EOF è True oppure il record corrente è "
                                                    "stato eliminato. L'operazione richiesta "
                                                    "richiede un record corrente."));
}

[[noreturn]] void itemNotFound(const QString &name)
{
    throw DbError(err::ItemNotFound,
                  QStringLiteral("Impossibile trovare l'elemento nell'insieme corrispondente al "
                                 "nome o al numero richiesto: %1")
                      .arg(name));
}

[[noreturn]] void closedError()
{
    throw DbError(err::Closed, QStringLiteral("Operazione non consentita se l'oggetto è chiuso."));
}

// A value bound to a statement, already in the column's storage form.
struct Bound
{
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray text;
};

void bind(sqlite3_stmt *stmt, int index, const Bound &b)
{
    switch (b.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(stmt, index, b.i);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(stmt, index, b.d);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(stmt, index, b.text.constData(), int(b.text.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(stmt, index);
    }
}

[[noreturn]] void tooLarge(const Column &c)
{
    throw DbError(err::DataOverflow,
                  QStringLiteral("Il valore è troppo grande per il campo %1.").arg(c.name));
}

// Converts a value to what the column stores, as Jet converts an assignment.
Bound toStorage(const Column &c, const Value &v)
{
    Bound b;
    if (v.isNull())
        return b;
    try {
        switch (c.affinity) {
        case Affinity::Integer: {
            if (v.kind() == Value::Kind::DateTime)
                throw DbError(err::TypeMismatch, QString());
            const double d = v.toDouble();
            const double r = std::nearbyint(d);
            if (!std::isfinite(r) || r < double(c.low) || r > double(c.high))
                tooLarge(c);
            b.type = SQLITE_INTEGER;
            b.i = v.kind() == Value::Kind::Int ? v.toInt64() : qint64(r);
            if (b.i < c.low || b.i > c.high)
                tooLarge(c);
            break;
        }
        case Affinity::Real: {
            if (v.kind() == Value::Kind::DateTime)
                throw DbError(err::TypeMismatch, QString());
            b.type = SQLITE_FLOAT;
            b.d = v.toDouble();
            break;
        }
        case Affinity::Currency: {
            if (v.kind() == Value::Kind::DateTime)
                throw DbError(err::TypeMismatch, QString());
            const qz::Currency amount = v.toCurrency();
            b.type = SQLITE_FLOAT;
            b.d = amount.toDouble();
            break;
        }
        case Affinity::Bool:
            b.type = SQLITE_INTEGER;
            b.i = v.toBool() ? 1 : 0;
            break;
        case Affinity::DateTime:
            b.type = SQLITE_TEXT;
            b.text = qz::toStorageText(v.toDateTime()).toUtf8();
            break;
        case Affinity::Text:
        case Affinity::Other: {
            const QString text = v.kind() == Value::Kind::DateTime
                                     ? qz::toStorageText(v.toDateTime())
                                     : v.toString();
            if (c.maxLength > 0 && text.size() > c.maxLength)
                throw DbError(err::DataOverflow,
                              QStringLiteral("Il testo è più lungo dei %1 caratteri che il "
                                             "campo %2 può contenere.")
                                  .arg(c.maxLength)
                                  .arg(c.name));
            b.type = SQLITE_TEXT;
            b.text = text.toUtf8();
            break;
        }
        }
    } catch (const DbError &e) {
        if (e.number() == err::Overflow)
            tooLarge(c);
        if (e.number() == err::DataOverflow)
            throw;
        throw DbError(
            err::TypeMismatch,
            QStringLiteral("Tipo non corrispondente: il valore non può essere salvato nel "
                           "campo %1.")
                .arg(c.name));
    }
    return b;
}

struct Criterion
{
    QString column;
    QString op;
    Value value;
};

// Column op value, where value is a quoted text ('' for a quote), a number or a #date#.
Criterion parseCriterion(const QString &text)
{
    // A value may hold a line break: it is looked for as it is.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\[[^\]]+\]|[^\s=<>]+)\s*(<>|<=|>=|=|<|>|(?i:like))\s*(.*?)\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw DbError(err::InvalidCall,
                      QStringLiteral("Il criterio di ricerca non è valido: %1").arg(text));
    Criterion c;
    c.column = m.captured(1);
    if (c.column.startsWith(QLatin1Char('[')))
        c.column = c.column.mid(1, c.column.size() - 2);
    c.op = m.captured(2).toUpper();
    const QString raw = m.captured(3);
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\''))) {
        QString inner = raw.mid(1, raw.size() - 2);
        // Every quote inside must be doubled.
        static const QRegularExpression lone(QStringLiteral("(?<!')'(?!')"));
        QString check = inner;
        check.replace(QLatin1String("''"), QString());
        if (check.contains(QLatin1Char('\'')))
            throw DbError(err::InvalidCall,
                          QStringLiteral("Il criterio di ricerca non è valido: %1").arg(text));
        inner.replace(QLatin1String("''"), QLatin1String("'"));
        c.value = inner;
    } else if (raw.size() >= 2 && raw.startsWith(QLatin1Char('#')) &&
               raw.endsWith(QLatin1Char('#'))) {
        const auto dt = qz::parseDateTime(raw.mid(1, raw.size() - 2),
                                          QLocale(QLocale::English, QLocale::UnitedStates));
        if (!dt)
            throw DbError(err::InvalidCall,
                          QStringLiteral("Il criterio di ricerca non è valido: %1").arg(text));
        c.value = *dt;
    } else if (raw.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) {
        c.value = Value();
    } else {
        bool ok = false;
        const double d = raw.toDouble(&ok);
        if (!ok)
            throw DbError(err::InvalidCall,
                          QStringLiteral("Il criterio di ricerca non è valido: %1").arg(text));
        c.value = d;
    }
    return c;
}

bool likeText(const QString &pattern, const QString &text)
{
    // % or * any run, _ or ? one character; without regard to case.
    QString rx;
    for (QChar ch : pattern) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (ch == QLatin1Char('_') || ch == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(ch));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

bool matches(const Value &field, const Criterion &c)
{
    if (c.value.isNull()) {
        if (c.op == QLatin1String("="))
            return field.isNull();
        if (c.op == QLatin1String("<>"))
            return !field.isNull();
        return false;
    }
    if (field.isNull())
        return false;
    if (c.op == QLatin1String("LIKE"))
        return likeText(c.value.toString(), field.toString());
    int cmp;
    if (field.isText() || c.value.isText()) {
        if (field.isNumeric() && c.value.isText()) {
            const auto n = qz::parseNumber(c.value.toString());
            if (!n)
                return false;
            const double f = field.toDouble();
            cmp = f < *n ? -1 : (f > *n ? 1 : 0);
        } else {
            cmp = field.toString().compare(c.value.toString(), Qt::CaseInsensitive);
        }
    } else if (field.kind() == Value::Kind::DateTime || c.value.kind() == Value::Kind::DateTime) {
        const QDateTime a = field.toDateTime(), b = c.value.toDateTime();
        cmp = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        const double a = field.toDouble(), b = c.value.toDouble();
        cmp = a < b ? -1 : (a > b ? 1 : 0);
    }
    if (c.op == QLatin1String("="))
        return cmp == 0;
    if (c.op == QLatin1String("<>"))
        return cmp != 0;
    if (c.op == QLatin1String("<"))
        return cmp < 0;
    if (c.op == QLatin1String(">"))
        return cmp > 0;
    if (c.op == QLatin1String("<="))
        return cmp <= 0;
    return cmp >= 0;
}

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

} // namespace

namespace detail {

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

} // namespace detail

namespace {

detail::QueryCache &queryCache(detail::Handle *h)
{
    if (!h->queries) {
        h->queries = std::make_shared<detail::QueryCache>();
        h->queries->owner = h;
    }
    return *h->queries;
}

// What a statement yields: the name, declared type and origin of each column.
std::string columnsShape(sqlite3_stmt *st)
{
    std::string shape;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        for (const char *part :
             {sqlite3_column_name(st, c), sqlite3_column_decltype(st, c),
              sqlite3_column_database_name(st, c), sqlite3_column_table_name(st, c),
              sqlite3_column_origin_name(st, c)}) {
            shape += part ? part : "";
            shape += '\x1f';
        }
        shape += '\x1e';
    }
    return shape;
}

int schemaVersion(detail::Handle *h)
{
    detail::CachedStatement stmt(h, QByteArrayLiteral("PRAGMA schema_version"));
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        detail::raise(h, rc);
    return sqlite3_column_int(stmt, 0);
}

} // namespace

struct Recordset::Impl : detail::LiveReader
{
    std::shared_ptr<detail::Handle> handle;
    bool open = false;
    std::shared_ptr<const Description> description;
    detail::RowStore store;
    int rows = 0;                // rows held: read from the query, then those added here
    int pos = 0;                 // -1 before the first row, rows after the last
    bool onDeleted = false;      // the current row was deleted: pos already names the next one
    bool deletedWasRead = false; // ... and it was a row read from the query
    bool adding = false;
    int posBeforeAdd = 0;
    std::map<int, Value> edits;

    // Reading the query. Rows are read as they are asked for; those read are
    // kept, for moving back. Until the last row has been read, the rows added
    // here (addedTail) stay after all those still to come.
    sqlite3_stmt *stmt = nullptr; // taken from the connection's cache; null once all is read
    std::string sql;              // the translated SQL, the statement's key in the cache
    bool complete = true;
    bool live = false; // stepping: the statement holds the file's read snapshot
    int addedTail = 0;
    // An updatable query whose statement had to let go (another write, another
    // read on the connection, the program idle) first reads the keys of the
    // rows still to come, in the read its open started; those rows are then read
    // one by one by their key, as they are at that moment (a row deleted since is
    // skipped). So its rows are the query's at the open, in that order.
    std::vector<qint64> keysToRead;
    size_t nextKey = 0;
    bool byKey = false;
    // The schema under which the query was last found to yield the columns of
    // its open.
    int shapeCheckedVersion = -1;
    // Kept from the first write through this recordset on, while its statement
    // steps: it may meet again a row it has given (changed here) or a row added
    // here, which it skips by the keys of the rows held.
    std::unordered_set<qint64> readKeys;
    bool trackingKeys = false;
    std::optional<DbError> pendingError; // a read that failed while letting the statement go

    ~Impl() { releaseStatement(); }

    const std::vector<Column> &columns() const { return description->columns; }
    int ncols() const { return description ? int(description->columns.size()) : 0; }
    int keyColumn() const { return description ? description->keyColumn : -1; }
    const QString &table() const { return description->table; }
    bool updatable() const { return keyColumn() >= 0; }
    int readRows() const { return rows - addedTail; }

    void requireOpen() const
    {
        if (!open)
            closedError();
    }

    int columnIndex(const QString &name) const
    {
        for (int i = 0; i < ncols(); ++i) {
            if (columns()[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    int requireColumn(const QString &name) const
    {
        const int i = columnIndex(name);
        if (i < 0)
            itemNotFound(name);
        return i;
    }

    // --- Reading rows as they are asked for ------------------------------------------

    void releaseStatement();
    void letGo() override;
    const detail::Handle *database() const override { return handle.get(); }
    void markLive();

    // Reads the next row of the query; false once there is none.
    bool readOne()
    {
        if (complete)
            return false;
        if (pendingError) {
            const DbError e = *pendingError;
            pendingError.reset();
            finish();
            throw e;
        }
        detail::Handle *h = handle.get();
        if (!h->db) {
            finish();
            detail::raiseNotOpen();
        }
        if (byKey)
            return readByKey();
        if (!live) {
            // A query run at its first read: it reads the file as it stands then.
            detail::beforeRead(h);
            requireSameColumns();
            h->functionError = 0;
            h->nowValid = false;
            markLive();
        }
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                finish();
                return false;
            }
            if (rc != SQLITE_ROW) {
                finish();
                detail::raise(h, rc);
            }
            if (trackingKeys) {
                const qint64 key = sqlite3_column_int64(stmt, keyColumn());
                if (!readKeys.insert(key).second)
                    continue;
            }
            appendRead(stmt);
            return true;
        }
    }

    // Reads the next row still to come by its key; false once there is none.
    bool readByKey()
    {
        detail::Handle *h = handle.get();
        while (nextKey < keysToRead.size()) {
            detail::beforeRead(h);
            requireSameColumns();
            detail::CachedStatement reload(h, reloadSql());
            sqlite3_bind_int64(reload, 1, keysToRead[nextKey++]);
            const int rc = sqlite3_step(reload);
            if (rc == SQLITE_ROW) {
                appendRead(reload);
                return true;
            }
            if (rc != SQLITE_DONE) {
                finish();
                detail::raise(h, rc);
            }
        }
        finish();
        return false;
    }

    // Raises when the query no longer yields the columns it had at the open
    // (its view or table defined again since): its rows are never shown under
    // names that are no longer theirs.
    void requireSameColumns()
    {
        detail::Handle *h = handle.get();
        const int version = schemaVersion(h);
        if (version == description->schemaVersion || version == shapeCheckedVersion)
            return;
        std::string now;
        try {
            // A statement that reads the file first takes in a schema another
            // connection changed; a prepare alone would use the one held.
            detail::CachedStatement look(h, QByteArrayLiteral("SELECT 1 FROM sqlite_master"));
            const int rc = sqlite3_step(look);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                detail::raise(h, rc);
            detail::Statement again(detail::prepare(h, sql.data(), int(sql.size()), nullptr));
            now = columnsShape(again);
        } catch (const DbError &) {
            finish();
            throw;
        }
        if (now != description->shape) {
            finish();
            throw DbError(err::NoSuchColumn,
                          QStringLiteral("The columns of the query have changed since it was "
                                         "opened: it must be opened again."));
        }
        shapeCheckedVersion = version;
    }

    // Stores the current row of a statement after the rows read so far, before any added here.
    void appendRead(sqlite3_stmt *from)
    {
        const int at = readRows();
        if (addedTail != 0) {
            if (pos >= at)
                ++pos;
            if (posBeforeAdd >= at)
                ++posBeforeAdd;
        }
        store.insert(at, from);
        ++rows;
    }

    void finish()
    {
        releaseStatement();
        complete = true;
        addedTail = 0;
        readKeys.clear();
        trackingKeys = false;
        keysToRead = {};
        nextKey = 0;
        byKey = false;
    }

    void readAll()
    {
        while (readOne()) {
        }
    }

    // Makes row `row` (0-based, in the order of the whole result) held, reading up to it.
    void readUpTo(int row)
    {
        while (!complete && row >= readRows())
            readOne();
    }

    // Positions in the rows added here while rows are still to be read only
    // become numbers once all is read.
    void settlePosition()
    {
        if (!complete && pos >= readRows())
            readAll();
    }

    // The current position, read up to when it is just past the rows read so far.
    void settleCurrent()
    {
        if (!complete && addedTail == 0 && pos >= rows)
            readUpTo(pos);
    }

    bool hasCurrent()
    {
        settleCurrent();
        return !onDeleted && pos >= 0 && pos < rows;
    }

    Value cellValue(int row, int col) const
    {
        const Column &column = columns()[size_t(col)];
        switch (store.type(row, col)) {
        case SQLITE_NULL:
            return Value();
        case SQLITE_INTEGER: {
            const qint64 i = store.integer(row, col);
            if (column.hint == Hint::Currency) {
                if (i > 922337203685477LL || i < -922337203685477LL)
                    return Value(double(i));
                return Value(qz::Currency::fromUnits(i));
            }
            if (column.hint == Hint::Bool)
                return Value(i != 0);
            return Value(i);
        }
        case SQLITE_FLOAT: {
            const double d = store.real(row, col);
            if (column.hint == Hint::Currency) {
                if (const auto c = qz::Currency::fromDouble(d))
                    return Value(*c);
            }
            return Value(d);
        }
        default: {
            int length = 0;
            const char *utf8 = store.text(row, col, &length);
            const QString text = QString::fromUtf8(utf8, length);
            // An expression (Max(Data), Now()) has no declared type: a text in the
            // stored date form is a date all the same.
            if (column.hint == Hint::DateTime ||
                (column.declType.isEmpty() && text.size() == 19 && text[4] == QLatin1Char('-') &&
                 text[13] == QLatin1Char(':'))) {
                if (const auto dt = qz::fromStorageText(text))
                    return Value(*dt);
            }
            return Value(text);
        }
        }
    }

    // --- Describing the query ---------------------------------------------------------

    // Queries that differ only in their values (WHERE IDFattura = 12, = 13...)
    // yield the same columns: the description is found by those.
    static std::shared_ptr<const Description>
    describeCached(detail::Handle *h, sqlite3_stmt *st, int version, const QStringList &tablesRead)
    {
        detail::QueryCache &cache = queryCache(h);
        if (cache.shapesVersion != version ||
            cache.shapes.size() >= detail::QueryCache::MaxShapes) {
            cache.shapes.clear();
            cache.shapesVersion = version;
        }
        const std::string columns = columnsShape(st);
        const std::string shape =
            columns + '\x1d' + tablesRead.join(QLatin1Char('\x1f')).toStdString();
        auto &known = cache.shapes[shape];
        if (!known) {
            auto description = describe(h, st, version, tablesRead);
            description->shape = columns;
            known = std::move(description);
        }
        return known;
    }

    static std::shared_ptr<Description> describe(detail::Handle *h, sqlite3_stmt *st, int version,
                                                 const QStringList &tablesRead)
    {
        auto description = std::make_shared<Description>();
        description->schemaVersion = version;
        const int n = sqlite3_column_count(st);
        description->columns.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            Column &col = description->columns[size_t(c)];
            auto text = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
            col.name = text(sqlite3_column_name(st, c));
            col.declType = text(sqlite3_column_decltype(st, c));
            const QString database = text(sqlite3_column_database_name(st, c));
            if (database == QLatin1String("main")) {
                col.table = text(sqlite3_column_table_name(st, c));
                col.origin = text(sqlite3_column_origin_name(st, c));
            }
            describeType(col);
        }
        findTableAndKey(h, *description, version, tablesRead);
        return description;
    }

    // A query that reads one table alone (straight or through views), with the
    // table's rowid alias (its INTEGER PRIMARY KEY) among the columns, writes
    // through to that table. A join, even one whose columns all come from one
    // of its tables, may repeat a row: it is only read.
    static void findTableAndKey(detail::Handle *h, Description &description, int version,
                                const QStringList &tablesRead)
    {
        const auto &columns = description.columns;
        if (columns.empty() || tablesRead.size() != 1)
            return;
        const QString first = columns[0].table;
        if (first.compare(tablesRead.front(), Qt::CaseInsensitive) != 0)
            return;
        for (const Column &c : columns) {
            if (c.table.isEmpty() || c.table.compare(first, Qt::CaseInsensitive) != 0)
                return;
        }
        const QString keyName = tableKey(h, first, version);
        if (keyName.isEmpty())
            return;
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[size_t(i)].origin.compare(keyName, Qt::CaseInsensitive) == 0) {
                description.keyColumn = i;
                description.table = first;
                return;
            }
        }
    }

    static QString tableKey(detail::Handle *h, const QString &table, int version)
    {
        detail::QueryCache &cache = queryCache(h);
        if (cache.tablesVersion != version) {
            cache.tables.clear();
            cache.tablesVersion = version;
        }
        const QString name = table.toLower();
        if (const auto it = cache.tables.find(name); it != cache.tables.end())
            return it->second.keyName;
        const QByteArray sql =
            QStringLiteral("PRAGMA table_info(%1)").arg(jet::quoteIdentifier(table)).toUtf8();
        detail::Statement info(detail::prepare(h, sql.constData(), int(sql.size()), nullptr));
        QString keyName;
        int keys = 0;
        int rc;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
            if (sqlite3_column_int(info, 5) > 0) {
                ++keys;
                keyName =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
                const QString type =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 2)));
                if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
                    keys = 99;
            }
        }
        if (rc != SQLITE_DONE)
            detail::raise(h, rc);
        if (keys != 1)
            keyName.clear();
        cache.tables[name] = {keyName};
        return keyName;
    }

    // --- Writing through ----------------------------------------------------------------

    void requireUpdatable() const
    {
        if (keyColumn() < 0)
            throw DbError(err::NotUpdatable,
                          QStringLiteral("Il recordset corrente non supporta l'aggiornamento."));
    }

    qint64 keyAt(int row) const { return store.integer(row, keyColumn()); }

    // The statement that reads one row of the table by its key, as the query yields it.
    const QByteArray &reloadSql() const
    {
        if (description->reloadSql.isEmpty()) {
            QStringList names;
            for (const Column &c : columns())
                names << jet::quoteIdentifier(c.origin);
            description->reloadSql =
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                    .arg(names.join(QLatin1String(", ")), jet::quoteIdentifier(table()))
                    .toUtf8();
        }
        return description->reloadSql;
    }

    // Reads the row with this key from the table again, into the cells of `row`.
    void reloadRow(int row, qint64 key)
    {
        detail::CachedStatement reload(handle.get(), reloadSql());
        sqlite3_bind_int64(reload, 1, key);
        const int rc = sqlite3_step(reload);
        if (rc == SQLITE_ROW)
            store.replace(row, reload);
        else if (rc != SQLITE_DONE)
            detail::raise(handle.get(), rc);
    }

    // From here on the statement may meet rows it has given already.
    void trackKeys()
    {
        if (trackingKeys || complete || byKey || !updatable())
            return;
        trackingKeys = true;
        for (int r = 0; r < rows; ++r)
            readKeys.insert(keyAt(r));
    }

    // Runs a write of this recordset. Its own statement, still stepping, may be
    // what keeps the write from starting (a read snapshot older than another
    // connection's commit, or a read lock another program waits on): it then lets
    // go and the write is tried again.
    int stepWrite(sqlite3_stmt *write)
    {
        int rc = sqlite3_step(write);
        if ((rc & 0xff) == SQLITE_BUSY && live) {
            sqlite3_reset(write);
            letGo();
            rc = sqlite3_step(write);
        }
        return rc;
    }

    void leaveRow()
    {
        // Moving off a row with pending changes writes them, as ADO does.
        if (adding || !edits.empty())
            update();
        onDeleted = false;
    }

    void update()
    {
        requireOpen();
        if (!adding && edits.empty())
            return;
        requireUpdatable();
        std::vector<Bound> values;
        QStringList names;
        std::string assigned; // the assigned columns, as the key of their insert
        for (const auto &[col, value] : edits) {
            if (!adding)
                names << jet::quoteIdentifier(columns()[size_t(col)].origin);
            assigned.append(reinterpret_cast<const char *>(&col), sizeof col);
            values.push_back(toStorage(columns()[size_t(col)], value));
        }
        detail::Handle *h = handle.get();
        if (adding) {
            QByteArray &text = description->insertSql[assigned];
            if (text.isEmpty()) {
                for (const auto &[col, value] : edits)
                    names << jet::quoteIdentifier(columns()[size_t(col)].origin);
                if (names.isEmpty()) {
                    text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                               .arg(jet::quoteIdentifier(table()))
                               .toUtf8();
                } else {
                    QStringList marks;
                    for (int i = 1; i <= names.size(); ++i)
                        marks << QStringLiteral("?%1").arg(i);
                    text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(jet::quoteIdentifier(table()), names.join(QLatin1String(", ")),
                                    marks.join(QLatin1String(", ")))
                               .toUtf8();
                }
            }
            detail::beforeWrite(this);
            trackKeys();
            detail::CachedStatement insert(h, text);
            for (size_t i = 0; i < values.size(); ++i)
                bind(insert, int(i) + 1, values[i]);
            const int rc = stepWrite(insert);
            if (rc != SQLITE_DONE)
                detail::raise(h, rc);
            const qint64 key = sqlite3_last_insert_rowid(h->db);
            // The new row goes after every row of the query, those still to be read included.
            store.insertNulls(store.size());
            ++rows;
            if (!complete) {
                ++addedTail;
                readKeys.insert(key);
            }
            pos = rows - 1;
            adding = false;
            edits.clear();
            reloadRow(pos, key);
            return;
        }
        if (!hasCurrent())
            noCurrentRow();
        const qint64 key = keyAt(pos);
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        const QByteArray bytes =
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                .arg(jet::quoteIdentifier(table()), sets.join(QLatin1String(", ")))
                .arg(names.size() + 1)
                .toUtf8();
        detail::beforeWrite(this);
        trackKeys();
        detail::CachedStatement change(h, bytes);
        for (size_t i = 0; i < values.size(); ++i)
            bind(change, int(i) + 1, values[i]);
        sqlite3_bind_int64(change, names.size() + 1, key);
        const int rc = stepWrite(change);
        if (rc != SQLITE_DONE)
            detail::raise(h, rc);
        if (sqlite3_changes(h->db) == 0)
            throw DbError(err::RowNotFound,
                          QStringLiteral("Impossibile trovare la riga da aggiornare. Alcuni valori "
                                         "potrebbero essere stati modificati dopo l'ultima "
                                         "lettura."));
        edits.clear();
        reloadRow(pos, key);
    }
};

namespace {

// The readers whose statement is stepping. SQLite lets a connection write while
// its own statements read, but such a statement could then see rows it should
// not (or miss rows moved behind it), and in rollback-journal mode its read lock
// keeps every other connection from committing. So before any write, and
// whenever the program goes back to its event loop, each one lets its
// statement go: a read-only query reads the rest of its rows at once, an
// updatable one is read again from the start when more rows are asked for.
// Never destroyed: a recordset may outlive main() and end with the other statics.
std::vector<detail::LiveReader *> &liveReaders()
{
    static auto *live = new std::vector<detail::LiveReader *>;
    return *live;
}

int &readBatchDepth()
{
    static int depth = 0;
    return depth;
}

bool &releasePending()
{
    static bool pending = false;
    return pending;
}

void releaseAll(detail::LiveReader *except)
{
    const std::vector<detail::LiveReader *> live = liveReaders();
    for (detail::LiveReader *reader : live) {
        if (reader != except)
            reader->letGo();
    }
}

void releaseWhenIdle()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (releasePending() || !app || QThread::currentThread() != app->thread())
        return;
    releasePending() = true;
    QTimer::singleShot(0, app, [] {
        releasePending() = false;
        releaseAll(nullptr);
    });
}

void forget(detail::LiveReader *reader)
{
    auto &list = liveReaders();
    list.erase(std::remove(list.begin(), list.end(), reader), list.end());
}

} // namespace

namespace detail {

void beforeWrite(LiveReader *writer)
{
    releaseAll(writer);
}

void beforeRead(const Handle *handle)
{
    if (readBatchDepth() > 0)
        return;
    const std::vector<detail::LiveReader *> live = liveReaders();
    for (detail::LiveReader *reader : live) {
        if (reader->database() == handle)
            reader->letGo();
    }
}

void QueryCache::holdReads(Handle *h)
{
    if (holding)
        return;
    if (!hold)
        hold = prepare(h, "SELECT 1 FROM sqlite_master", -1, nullptr);
    if (sqlite3_step(hold) != SQLITE_ROW) {
        sqlite3_reset(hold);
        return;
    }
    holding = true;
    liveReaders().push_back(this);
    releaseWhenIdle();
}

void QueryCache::letGo()
{
    if (!holding)
        return;
    sqlite3_reset(hold);
    holding = false;
    forget(this);
}

} // namespace detail

ReadBatch::ReadBatch()
{
    ++readBatchDepth();
}

ReadBatch::~ReadBatch()
{
    if (--readBatchDepth() > 0)
        return;
    const std::vector<detail::LiveReader *> live = liveReaders();
    for (detail::LiveReader *reader : live) {
        if (auto *cache = dynamic_cast<detail::QueryCache *>(reader))
            cache->letGo();
    }
}

void Recordset::Impl::markLive()
{
    live = true;
    liveReaders().push_back(this);
    releaseWhenIdle();
}

void Recordset::Impl::letGo()
{
    if (!live)
        return;
    if (!handle->db) {
        finish();
        return;
    }
    if (!updatable()) {
        try {
            readAll();
        } catch (const DbError &e) {
            // Raised to this recordset's own caller, at its next read.
            pendingError = e;
            complete = false;
        }
        return;
    }
    // Still in the read the open started: the keys of the rows to come, as they were then.
    const int key = keyColumn();
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const qint64 k = sqlite3_column_int64(stmt, key);
            if (!trackingKeys || readKeys.insert(k).second)
                keysToRead.push_back(k);
            continue;
        }
        if (rc != SQLITE_DONE) {
            // Raised to this recordset's own caller, at its next read.
            try {
                detail::raise(handle.get(), rc);
            } catch (const DbError &e) {
                pendingError = e;
            }
        }
        break;
    }
    releaseStatement();
    readKeys.clear();
    trackingKeys = false;
    byKey = true;
}

void Recordset::Impl::releaseStatement()
{
    if (live) {
        live = false;
        forget(this);
    }
    // After closeAllConnections the statement is already finalized with its database.
    if (stmt && handle->db)
        queryCache(handle.get()).giveBack(sql, stmt);
    stmt = nullptr;
}

namespace {

// Whether a query with a LIMIT (a TOP) sorts its whole result before the first
// row, as its program shows.
bool sortsBeforeFirstRow(detail::Handle *h, const std::string &sql)
{
    // LIMIT as a word, in any case.
    bool limited = false;
    const auto word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (size_t i = 0; !limited && i + 5 <= sql.size(); ++i) {
        limited = qstrnicmp(sql.data() + i, "limit", 5) == 0 && (i == 0 || !word(sql[i - 1])) &&
                  (i + 5 == sql.size() || !word(sql[i + 5]));
    }
    if (!limited)
        return false;
    const QByteArray explain = QByteArrayLiteral("EXPLAIN ") + QByteArray::fromStdString(sql);
    sqlite3_stmt *program = nullptr;
    if (sqlite3_prepare_v2(h->db, explain.constData(), int(explain.size()), &program, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(program);
        return false;
    }
    bool sorts = false;
    while (!sorts && sqlite3_step(program) == SQLITE_ROW) {
        const char *opcode = reinterpret_cast<const char *>(sqlite3_column_text(program, 1));
        sorts = opcode && (qstrcmp(opcode, "Sort") == 0 || qstrcmp(opcode, "SorterSort") == 0);
    }
    sqlite3_finalize(program);
    return sorts;
}

} // namespace

Recordset::Recordset()
    : d(std::make_unique<Impl>())
{}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

void Recordset::open(const QString &sql, const Connection &connection, int, int, int)
{
    close();
    auto handle = connection.handle();
    if (!handle)
        detail::raiseNotOpen();
    detail::Handle *h = handle.get();
    // The open reads the file as it stands, not in the read of a recordset still stepping.
    detail::beforeRead(h);
    auto fresh = std::make_unique<Impl>();
    fresh->handle = handle;
    detail::QueryCache &cache = queryCache(h);
    const detail::LiftedQuery &query = cache.translation(h, sql, schemaVersion(h));
    fresh->sql = query.sql;
    const std::vector<qint64> keys = query.values;
    const auto bindKeys = [&keys](sqlite3_stmt *stmt) {
        for (size_t i = 0; i < keys.size(); ++i)
            sqlite3_bind_int64(stmt, int(i + 1), keys[i]);
    };
    if (readBatchDepth() > 0)
        cache.holdReads(h);
    detail::QueryCache::Entry &entry = cache.entry(fresh->sql);
    // What the statement reads, when it is prepared here; a kept statement may
    // have been prepared for another schema.
    std::optional<detail::Access> access;
    if (!entry.idle.empty()) {
        fresh->stmt = entry.idle.back();
        entry.idle.pop_back();
    } else {
        const char *tail = nullptr;
        access.emplace();
        fresh->stmt =
            detail::prepare(h, fresh->sql.data(), int(fresh->sql.size()), &tail, &*access);
        if (!fresh->stmt)
            throw DbError(err::Syntax, QStringLiteral("La query è vuota."));
    }
    // The tables read, as of the schema the statement runs under (SQLite
    // prepares a statement again by itself when the schema has changed).
    const auto tablesRead = [&]() -> QStringList {
        if (access && sqlite3_stmt_status(fresh->stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == 0)
            return access->tablesRead;
        detail::Access again;
        detail::Statement check(
            detail::prepare(h, fresh->sql.data(), int(fresh->sql.size()), nullptr, &again));
        return again.tablesRead;
    };
    bindKeys(fresh->stmt);
    std::shared_ptr<const Description> known = entry.description;
    if (entry.sortsFirst < 0)
        entry.sortsFirst = sortsBeforeFirstRow(h, fresh->sql) ? 1 : 0;
    if (entry.sortsFirst == 1) {
        // A TOP query over a sorted result, as the probes that ask whether a view
        // has a column: it is run when a row or the end is first asked for, so that
        // opening it costs the same whatever the size of the tables (and an error
        // of its rows comes with that first read).
        const int version = schemaVersion(h);
        if (!known || known->schemaVersion != version) {
            // Prepared again, so that a table or column gone since is an error of the open.
            sqlite3_finalize(fresh->stmt);
            fresh->stmt = nullptr;
            access.emplace();
            fresh->stmt =
                detail::prepare(h, fresh->sql.data(), int(fresh->sql.size()), nullptr, &*access);
            bindKeys(fresh->stmt);
            known = Impl::describeCached(h, fresh->stmt, version, access->tablesRead);
            entry.description = known;
        }
        fresh->description = known;
        fresh->store.setColumns(fresh->ncols());
        fresh->complete = false;
        fresh->open = true;
        fresh->pos = 0;
        d = std::move(fresh);
        return;
    }
    // The first step comes before the columns are described: a schema changed by
    // another connection since the statement was prepared is only seen then.
    h->functionError = 0;
    h->nowValid = false;
    const int rc = sqlite3_step(fresh->stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_finalize(fresh->stmt);
        fresh->stmt = nullptr;
        detail::raise(h, rc);
    }
    const int version = schemaVersion(h);
    if (!known || known->schemaVersion != version) {
        known = Impl::describeCached(h, fresh->stmt, version, tablesRead());
        cache.entry(fresh->sql).description = known;
    }
    fresh->description = known;
    fresh->store.setColumns(fresh->ncols());
    fresh->complete = false;
    if (rc == SQLITE_ROW) {
        fresh->appendRead(fresh->stmt);
        fresh->markLive();
    } else {
        fresh->finish();
    }
    fresh->open = true;
    fresh->pos = 0;
    d = std::move(fresh);
}

void Recordset::close()
{
    d = std::make_unique<Impl>();
}

bool Recordset::isOpen() const
{
    return d->open;
}

bool Recordset::eof() const
{
    d->requireOpen();
    if (d->adding || d->onDeleted)
        return false;
    d->settleCurrent();
    return d->pos >= d->rows;
}

bool Recordset::bof() const
{
    d->requireOpen();
    if (d->adding || d->onDeleted)
        return false;
    if (d->rows == 0)
        d->readUpTo(0);
    return d->pos < 0 || d->rows == 0;
}

int Recordset::recordCount() const
{
    d->requireOpen();
    d->readAll();
    return d->rows;
}

int Recordset::absolutePosition() const
{
    d->requireOpen();
    if (d->adding)
        return -1;
    d->settlePosition();
    d->settleCurrent();
    if (d->pos >= d->rows)
        return -3;
    if (d->pos < 0)
        return -2;
    return d->pos + 1;
}

void Recordset::moveFirst()
{
    d->requireOpen();
    d->leaveRow();
    d->readUpTo(0);
    if (d->rows == 0)
        noCurrentRow();
    d->pos = 0;
}

void Recordset::moveLast()
{
    d->requireOpen();
    d->leaveRow();
    d->readAll();
    if (d->rows == 0)
        noCurrentRow();
    d->pos = d->rows - 1;
}

void Recordset::moveNext()
{
    d->requireOpen();
    const bool wasDeleted = d->onDeleted;
    if (!wasDeleted && !d->adding) {
        d->settleCurrent();
        if (d->pos >= d->rows)
            noCurrentRow();
    }
    // From a row of the query the next one may still be to read; from a row
    // added here the next is the following added one.
    const bool fromRead = wasDeleted ? d->deletedWasRead : !d->adding && d->pos < d->readRows();
    d->leaveRow();
    const int next = wasDeleted ? d->pos : d->pos + 1;
    if (fromRead) {
        // Read while standing on the row before, so that the row read becomes the next.
        d->pos = next - 1;
        d->readUpTo(next);
    }
    d->pos = next;
}

void Recordset::movePrevious()
{
    d->requireOpen();
    if (!d->onDeleted && d->pos < 0 && !d->adding)
        noCurrentRow();
    d->leaveRow();
    d->settlePosition();
    --d->pos;
}

Value Recordset::field(const QString &name) const
{
    d->requireOpen();
    const int col = d->requireColumn(name);
    if (const auto it = d->edits.find(col); it != d->edits.end())
        return it->second;
    if (d->adding)
        return Value();
    if (!d->hasCurrent())
        noCurrentRow();
    return d->cellValue(d->pos, col);
}

void Recordset::setField(const QString &name, const Value &value)
{
    d->requireOpen();
    const int col = d->requireColumn(name);
    d->requireUpdatable();
    if (!d->adding && !d->hasCurrent())
        noCurrentRow();
    // Converted now, so that a value the column cannot take is refused at once.
    (void)toStorage(d->columns()[size_t(col)], value);
    d->edits[col] = value;
}

void Recordset::addNew()
{
    d->requireOpen();
    d->requireUpdatable();
    if (d->adding || !d->edits.empty())
        d->update();
    d->posBeforeAdd = d->pos;
    d->onDeleted = false;
    d->adding = true;
    d->edits.clear();
}

void Recordset::update()
{
    d->update();
}

void Recordset::cancelUpdate()
{
    d->requireOpen();
    if (d->adding)
        d->pos = d->posBeforeAdd;
    d->adding = false;
    d->edits.clear();
}

void Recordset::deleteCurrent()
{
    d->requireOpen();
    d->requireUpdatable();
    if (d->adding) {
        cancelUpdate();
        return;
    }
    if (!d->hasCurrent())
        noCurrentRow();
    const qint64 key = d->keyAt(d->pos);
    detail::Handle *h = d->handle.get();
    const QByteArray sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                               .arg(jet::quoteIdentifier(d->table()))
                               .toUtf8();
    detail::beforeWrite(d.get());
    d->trackKeys();
    detail::CachedStatement stmt(h, sql);
    sqlite3_bind_int64(stmt, 1, key);
    const int rc = d->stepWrite(stmt);
    if (rc != SQLITE_DONE)
        detail::raise(h, rc);
    d->edits.clear();
    d->deletedWasRead = d->pos < d->readRows();
    if (!d->deletedWasRead)
        --d->addedTail;
    d->store.erase(d->pos);
    --d->rows;
    d->onDeleted = true;
}

void Recordset::find(const QString &criterion, int skipRecords, bool forward)
{
    d->requireOpen();
    const Criterion c = parseCriterion(criterion);
    const int col = d->requireColumn(c.column);
    d->leaveRow();
    d->settlePosition();
    int row = d->pos;
    if (row < 0)
        row = 0;
    row += forward ? skipRecords : -skipRecords;
    for (;; row += forward ? 1 : -1) {
        if (forward)
            d->readUpTo(row);
        if (row < 0 || row >= d->rows)
            break;
        if (matches(d->cellValue(row, col), c)) {
            d->pos = row;
            return;
        }
    }
    d->pos = forward ? d->rows : -1;
}

bool Recordset::isUpdatable() const
{
    return d->keyColumn() >= 0;
}

int Recordset::fieldCount() const
{
    return d->ncols();
}

QString Recordset::fieldName(int column) const
{
    if (column < 0 || column >= d->ncols())
        return QString();
    return d->columns()[size_t(column)].name;
}

int Recordset::fieldIndex(const QString &name) const
{
    return d->columnIndex(name);
}

int Recordset::definedSize(const QString &name) const
{
    const int column = d->columnIndex(name);
    return column < 0 ? 0 : d->columns()[size_t(column)].maxLength;
}

Value Recordset::valueAt(int row, int column) const
{
    if (!d->open || row < 0 || column < 0 || column >= d->ncols())
        return Value();
    d->readUpTo(row);
    if (row >= d->rows)
        return Value();
    return d->cellValue(row, column);
}

int Recordset::currentRow() const
{
    if (!d->open)
        return -1;
    d->settlePosition();
    return d->hasCurrent() ? d->pos : -1;
}

void Recordset::moveTo(int row)
{
    d->requireOpen();
    d->leaveRow();
    d->settlePosition();
    d->readUpTo(row);
    d->pos = qBound(-1, row, d->rows);
}

} // namespace db
