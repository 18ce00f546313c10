/*
 * Carries values between the program and SQLite in both directions. On the way in, toStorage()
 * checks a value against its column and yields a Bound, which bind() hands to a statement; on the
 * way out, storedValue() rebuilds a value from a fetched cell. Both go by the column's affinity,
 * so describeType() has to fill the column from its declared type first. Conversion failures leave
 * toStorage() as errors that name the field.
 */
#include "columnvalues.h"

#include "dberror.h"

#include "platform/base/format.h"

#include <cmath>

namespace db::detail {

// Needs declType already set. An empty one gives Other with no length limit; the 0 to 0 range left
// there does no harm, since only Integer columns consult it.
void describeType(Column &c)
{
    const ColumnType type = classifyType(c.declType);
    c.affinity = type.affinity;
    c.maxLength = type.maxLength;
    c.low = type.low;
    c.high = type.high;
}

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
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the Bound may be gone before the
        // statement runs.
        sqlite3_bind_text(stmt, index, b.text.constData(), int(b.text.size()), SQLITE_TRANSIENT);
        break;
    default:
        // SQL NULL is also what a Bound left at its defaults binds.
        sqlite3_bind_null(stmt, index);
    }
}

namespace {

[[noreturn]] void tooLarge(const Column &c)
{
    throw DbError(err::DataOverflow,
                  QStringLiteral("Il valore è troppo grande per il campo %1.").arg(c.name));
}

} // namespace

Bound toStorage(const Column &c, const Value &v)
{
    Bound b;
    // Null is stored as NULL whatever the column's type; a NOT NULL rule is left to the database.
    if (v.isNull())
        return b;
    try {
        switch (c.affinity) {
        case Affinity::Integer: {
            // The text is empty because the handler below replaces it with a message naming the
            // field.
            if (v.kind() == Value::Kind::DateTime)
                throw DbError(err::TypeMismatch, QString());
            const double d = v.toDouble();
            // In the default rounding mode halves go to the even neighbour: 2.5 is stored as 2 and
            // 3.5 as 4.
            const double r = std::nearbyint(d);
            if (!std::isfinite(r) || r < double(c.low) || r > double(c.high))
                tooLarge(c);
            b.type = SQLITE_INTEGER;
            // An integer value is taken directly, because a double is exact only up to 2^53:
            // 9007199254740993 would come back as 9007199254740992. The exact value is then held
            // against the range again.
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
            // Going through Currency first means that the stored double is that of a Currency
            // amount, not the raw number given.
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
            // Dates kept in a text column use the storage form, independent of the user's regional
            // format.
            const QString text = v.kind() == Value::Kind::DateTime
                                     ? qz::toStorageText(v.toDateTime())
                                     : v.toString();
            // QString::size() counts UTF-16 units, the same measure that ColumnSizeGuard applies
            // to SQL statements.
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
        // An overflow during conversion is reported as a value too large for the field.
        // DataOverflow errors raised above already carry their message and pass through; any other
        // database error becomes a type mismatch.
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

Value storedValue(const RowStore &store, int row, int col, const Column &column)
{
    switch (store.type(row, col)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER: {
        const qint64 i = store.integer(row, col);
        if (column.affinity == Affinity::Currency) {
            // Whole numbers beyond these bounds are returned as a double instead of a Currency.
            if (i > 922337203685477LL || i < -922337203685477LL)
                return Value(double(i));
            return Value(qz::Currency::fromUnits(i));
        }
        if (column.affinity == Affinity::Bool)
            return Value(i != 0);
        return Value(i);
    }
    case SQLITE_FLOAT: {
        const double d = store.real(row, col);
        if (column.affinity == Affinity::Currency) {
            // When no Currency can be made of the number, the plain double is returned below, so
            // the cell still reads.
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
        if (column.affinity == Affinity::DateTime ||
            (column.declType.isEmpty() && text.size() == 19 && text[4] == QLatin1Char('-') &&
             text[13] == QLatin1Char(':'))) {
            // For "2004-03-05 09:07:00", 19 characters long, the dash is at index 4 and the colon
            // at 13. A text that does not parse is returned unchanged as text, even from a date
            // column.
            if (const auto dt = qz::fromStorageText(text))
                return Value(*dt);
        }
        return Value(text);
    }
    }
}

} // namespace db::detail
