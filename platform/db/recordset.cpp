#include "recordset.h"

#include "dberror.h"
#include "jetsql.h"
#include "sqlitehandle.h"

#include "platform/base/format.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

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
    int maxLength = 0; // text(N); 0 = no limit
    qint64 low = 0, high = 0; // integer range
};

struct Cell
{
    quint8 type = SQLITE_NULL;
    union {
        qint64 i;
        double d;
        struct
        {
            quint32 offset;
            quint32 length;
        } s;
    };
    Cell() : i(0) {}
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
    } else if (t == QLatin1String("BIT") || t.contains(QLatin1String("BOOL"))
               || t.contains(QLatin1String("YESNO"))) {
        c.hint = Hint::Bool;
        c.affinity = Affinity::Bool;
    } else if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("COUNTER"))
               || t == QLatin1String("LONG")) {
        c.affinity = Affinity::Integer;
        if (t.contains(QLatin1String("SMALLINT")) || t.contains(QLatin1String("INT2"))
            || t == QLatin1String("SHORT")) {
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
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
               || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("MEMO"))) {
        c.affinity = Affinity::Text;
        if (const auto m = lengthRe.match(t); m.hasMatch())
            c.maxLength = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
               || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMBER"))
               || t.contains(QLatin1String("SINGLE")) || t.contains(QLatin1String("NUMERIC"))
               || t.contains(QLatin1String("DECIMAL"))) {
        c.affinity = Affinity::Real;
    }
}

[[noreturn]] void noCurrentRow()
{
    throw DbError(err::NoCurrentRow, QStringLiteral("Either BOF or EOF is True, or the current "
                                                    "record has been deleted. Requested operation "
                                                    "requires a current record."));
}

[[noreturn]] void itemNotFound(const QString &name)
{
    throw DbError(err::ItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal: %1")
                      .arg(name));
}

[[noreturn]] void closedError()
{
    throw DbError(err::Closed,
                  QStringLiteral("Operation is not allowed when the object is closed."));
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
                  QStringLiteral("The value is too large for the field %1.").arg(c.name));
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
                              QStringLiteral("The text is longer than the %1 characters that the "
                                             "field %2 holds.")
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
        throw DbError(err::TypeMismatch,
                      QStringLiteral("Type mismatch: the value cannot be stored in the field %1.")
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
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\[[^\]]+\]|[^\s=<>]+)\s*(<>|<=|>=|=|<|>|(?i:like))\s*(.*?)\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw DbError(err::InvalidCall,
                      QStringLiteral("The search criterion is not valid: %1").arg(text));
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
                          QStringLiteral("The search criterion is not valid: %1").arg(text));
        inner.replace(QLatin1String("''"), QLatin1String("'"));
        c.value = inner;
    } else if (raw.size() >= 2 && raw.startsWith(QLatin1Char('#')) && raw.endsWith(QLatin1Char('#'))) {
        const auto dt = qz::parseDateTime(raw.mid(1, raw.size() - 2), QLocale(QLocale::English,
                                                                                QLocale::UnitedStates));
        if (!dt)
            throw DbError(err::InvalidCall,
                          QStringLiteral("The search criterion is not valid: %1").arg(text));
        c.value = *dt;
    } else if (raw.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) {
        c.value = Value();
    } else {
        bool ok = false;
        const double d = raw.toDouble(&ok);
        if (!ok)
            throw DbError(err::InvalidCall,
                          QStringLiteral("The search criterion is not valid: %1").arg(text));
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
                                QRegularExpression::CaseInsensitiveOption
                                    | QRegularExpression::DotMatchesEverythingOption);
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

} // namespace

struct Recordset::Impl
{
    std::shared_ptr<detail::Handle> handle;
    bool open = false;
    std::vector<Column> columns;
    std::vector<Cell> cells;
    std::string arena;
    int rows = 0;
    int pos = 0;             // -1 before the first row, rows after the last
    bool onDeleted = false;  // the current row was deleted: pos already names the next one
    bool adding = false;
    int posBeforeAdd = 0;
    std::map<int, Value> edits;
    QString table;
    int keyColumn = -1;

    int ncols() const { return int(columns.size()); }

    void requireOpen() const
    {
        if (!open)
            closedError();
    }

    int columnIndex(const QString &name) const
    {
        for (int i = 0; i < ncols(); ++i) {
            if (columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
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

    bool hasCurrent() const { return !onDeleted && pos >= 0 && pos < rows; }

    Value cellValue(int row, int col) const
    {
        const Cell &cell = cells[size_t(row) * size_t(ncols()) + size_t(col)];
        const Column &column = columns[size_t(col)];
        switch (cell.type) {
        case SQLITE_NULL:
            return Value();
        case SQLITE_INTEGER:
            if (column.hint == Hint::Currency) {
                if (cell.i > 922337203685477LL || cell.i < -922337203685477LL)
                    return Value(double(cell.i));
                return Value(qz::Currency::fromUnits(cell.i));
            }
            if (column.hint == Hint::Bool)
                return Value(cell.i != 0);
            return Value(cell.i);
        case SQLITE_FLOAT:
            if (column.hint == Hint::Currency) {
                if (const auto c = qz::Currency::fromDouble(cell.d))
                    return Value(*c);
            }
            return Value(cell.d);
        default: {
            const QString text = QString::fromUtf8(arena.data() + cell.s.offset, cell.s.length);
            // An expression (Max(Data), Now()) has no declared type: a text in the
            // stored date form is a date all the same.
            if (column.hint == Hint::DateTime
                || (column.declType.isEmpty() && text.size() == 19 && text[4] == QLatin1Char('-')
                    && text[13] == QLatin1Char(':'))) {
                if (const auto dt = qz::fromStorageText(text))
                    return Value(*dt);
            }
            return Value(text);
        }
        }
    }

    void storeRow(sqlite3_stmt *stmt, Cell *out)
    {
        for (int c = 0; c < ncols(); ++c) {
            Cell &cell = out[c];
            cell.type = quint8(sqlite3_column_type(stmt, c));
            switch (cell.type) {
            case SQLITE_INTEGER:
                cell.i = sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                cell.d = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_NULL:
                break;
            default: {
                cell.type = SQLITE_TEXT;
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                const int length = sqlite3_column_bytes(stmt, c);
                cell.s.offset = quint32(arena.size());
                cell.s.length = quint32(length);
                arena.append(text ? text : "", size_t(length));
            }
            }
        }
    }

    void findTableAndKey()
    {
        table.clear();
        keyColumn = -1;
        if (columns.empty())
            return;
        const QString first = columns[0].table;
        for (const Column &c : columns) {
            if (c.table.isEmpty() || c.table.compare(first, Qt::CaseInsensitive) != 0)
                return;
        }
        // The table's rowid alias: its INTEGER PRIMARY KEY.
        const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)")
                                   .arg(jet::quoteIdentifier(first))
                                   .toUtf8();
        detail::Statement stmt(detail::prepare(handle.get(), sql.constData(), int(sql.size()),
                                               nullptr));
        QString keyName;
        int keys = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (sqlite3_column_int(stmt, 5) > 0) {
                ++keys;
                keyName = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
                const QString type = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
                if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
                    keys = 99;
            }
        }
        if (keys != 1)
            return;
        for (int i = 0; i < ncols(); ++i) {
            if (columns[size_t(i)].origin.compare(keyName, Qt::CaseInsensitive) == 0) {
                keyColumn = i;
                table = first;
                return;
            }
        }
    }

    void requireUpdatable() const
    {
        if (keyColumn < 0)
            throw DbError(err::NotUpdatable,
                          QStringLiteral("Current Recordset does not support updating."));
    }

    // Reads the row with this key from the table again, into the cells of `row`.
    void reloadRow(int row, qint64 key)
    {
        QStringList names;
        for (const Column &c : columns)
            names << jet::quoteIdentifier(c.origin);
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                   .arg(names.join(QLatin1String(", ")), jet::quoteIdentifier(table))
                                   .toUtf8();
        detail::CachedStatement stmt(handle.get(), sql);
        sqlite3_bind_int64(stmt, 1, key);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            storeRow(stmt, &cells[size_t(row) * size_t(ncols())]);
        else if (rc != SQLITE_DONE)
            detail::raise(handle.get(), rc);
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
        for (const auto &[col, value] : edits) {
            names << jet::quoteIdentifier(columns[size_t(col)].origin);
            values.push_back(toStorage(columns[size_t(col)], value));
        }
        detail::Handle *h = handle.get();
        if (adding) {
            QString sql;
            if (names.isEmpty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(jet::quoteIdentifier(table));
            } else {
                QStringList marks;
                for (int i = 1; i <= names.size(); ++i)
                    marks << QStringLiteral("?%1").arg(i);
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(jet::quoteIdentifier(table), names.join(QLatin1String(", ")),
                               marks.join(QLatin1String(", ")));
            }
            detail::CachedStatement stmt(h, sql.toUtf8());
            for (size_t i = 0; i < values.size(); ++i)
                bind(stmt, int(i) + 1, values[i]);
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE)
                detail::raise(h, rc);
            const qint64 key = sqlite3_last_insert_rowid(h->db);
            cells.resize(cells.size() + size_t(ncols()));
            ++rows;
            pos = rows - 1;
            adding = false;
            edits.clear();
            reloadRow(pos, key);
            return;
        }
        if (!hasCurrent())
            noCurrentRow();
        const qint64 key = cells[size_t(pos) * size_t(ncols()) + size_t(keyColumn)].i;
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        const QByteArray bytes = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                     .arg(jet::quoteIdentifier(table), sets.join(QLatin1String(", ")))
                                     .arg(names.size() + 1)
                                     .toUtf8();
        detail::CachedStatement stmt(h, bytes);
        for (size_t i = 0; i < values.size(); ++i)
            bind(stmt, int(i) + 1, values[i]);
        sqlite3_bind_int64(stmt, names.size() + 1, key);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE)
            detail::raise(h, rc);
        if (sqlite3_changes(h->db) == 0)
            throw DbError(err::RowNotFound,
                          QStringLiteral("Row cannot be located for updating. Some values may have "
                                         "been changed since it was last read."));
        edits.clear();
        reloadRow(pos, key);
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

void Recordset::open(const QString &sql, const Connection &connection, int, int, int)
{
    close();
    auto handle = connection.handle();
    if (!handle)
        detail::raiseNotOpen();
    auto fresh = std::make_unique<Impl>();
    fresh->handle = handle;
    const QByteArray bytes = jet::translate(sql).sql.toUtf8();
    detail::Statement stmt(detail::prepare(handle.get(), bytes.constData(), int(bytes.size()), nullptr));
    if (!stmt.stmt)
        throw DbError(err::Syntax, QStringLiteral("The query is empty."));
    // The first step comes before the columns are described: a schema changed by
    // another connection since the statement was prepared is only seen then.
    int rc = sqlite3_step(stmt);
    const int ncols = sqlite3_column_count(stmt);
    fresh->columns.resize(size_t(ncols));
    for (int c = 0; c < ncols; ++c) {
        Column &col = fresh->columns[size_t(c)];
        auto text = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
        col.name = text(sqlite3_column_name(stmt, c));
        col.declType = text(sqlite3_column_decltype(stmt, c));
        const QString database = text(sqlite3_column_database_name(stmt, c));
        if (database == QLatin1String("main")) {
            col.table = text(sqlite3_column_table_name(stmt, c));
            col.origin = text(sqlite3_column_origin_name(stmt, c));
        }
        describeType(col);
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        fresh->cells.resize(fresh->cells.size() + size_t(ncols));
        fresh->storeRow(stmt, &fresh->cells[fresh->cells.size() - size_t(ncols)]);
        ++fresh->rows;
    }
    if (rc != SQLITE_DONE)
        detail::raise(handle.get(), rc);
    fresh->findTableAndKey();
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
    return d->pos >= d->rows;
}

bool Recordset::bof() const
{
    d->requireOpen();
    if (d->adding || d->onDeleted)
        return false;
    return d->pos < 0 || d->rows == 0;
}

int Recordset::recordCount() const
{
    d->requireOpen();
    return d->rows;
}

int Recordset::absolutePosition() const
{
    d->requireOpen();
    if (d->adding)
        return -1;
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
    if (d->rows == 0)
        noCurrentRow();
    d->pos = 0;
}

void Recordset::moveLast()
{
    d->requireOpen();
    d->leaveRow();
    if (d->rows == 0)
        noCurrentRow();
    d->pos = d->rows - 1;
}

void Recordset::moveNext()
{
    d->requireOpen();
    const bool wasDeleted = d->onDeleted;
    if (!wasDeleted && d->pos >= d->rows && !d->adding)
        noCurrentRow();
    d->leaveRow();
    if (!wasDeleted)
        ++d->pos;
}

void Recordset::movePrevious()
{
    d->requireOpen();
    if (!d->onDeleted && d->pos < 0 && !d->adding)
        noCurrentRow();
    d->leaveRow();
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
    (void) toStorage(d->columns[size_t(col)], value);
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
    const int n = d->ncols();
    const qint64 key = d->cells[size_t(d->pos) * size_t(n) + size_t(d->keyColumn)].i;
    const QByteArray sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                               .arg(jet::quoteIdentifier(d->table))
                               .toUtf8();
    detail::Statement stmt(detail::prepare(d->handle.get(), sql.constData(), int(sql.size()), nullptr));
    sqlite3_bind_int64(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        detail::raise(d->handle.get(), rc);
    d->edits.clear();
    auto first = d->cells.begin() + qsizetype(d->pos) * n;
    d->cells.erase(first, first + n);
    --d->rows;
    d->onDeleted = true;
}

void Recordset::find(const QString &criterion, int skipRecords, bool forward)
{
    d->requireOpen();
    const Criterion c = parseCriterion(criterion);
    const int col = d->requireColumn(c.column);
    d->leaveRow();
    int row = d->pos;
    if (row < 0)
        row = 0;
    row += forward ? skipRecords : -skipRecords;
    for (; row >= 0 && row < d->rows; row += forward ? 1 : -1) {
        if (matches(d->cellValue(row, col), c)) {
            d->pos = row;
            return;
        }
    }
    d->pos = forward ? d->rows : -1;
}

bool Recordset::isUpdatable() const
{
    return d->keyColumn >= 0;
}

int Recordset::fieldCount() const
{
    return d->ncols();
}

QString Recordset::fieldName(int column) const
{
    if (column < 0 || column >= d->ncols())
        return QString();
    return d->columns[size_t(column)].name;
}

int Recordset::fieldIndex(const QString &name) const
{
    return d->columnIndex(name);
}

Value Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= d->rows || column < 0 || column >= d->ncols())
        return Value();
    return d->cellValue(row, column);
}

int Recordset::currentRow() const
{
    return d->hasCurrent() ? d->pos : -1;
}

void Recordset::moveTo(int row)
{
    d->requireOpen();
    d->leaveRow();
    d->pos = qBound(-1, row, d->rows);
}

} // namespace db
