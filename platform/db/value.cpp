#include "value.h"

#include "dberror.h"
#include "platform/base/format.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

// Being [[noreturn]], this can end a switch case without a break, as the conversions below rely
// on.
[[noreturn]] void nullError()
{
    throw DbError(err::InvalidUseOfNull, QStringLiteral("Uso non valido di Null"));
}

[[noreturn]] void mismatch()
{
    throw DbError(err::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
}

[[noreturn]] void overflow()
{
    throw DbError(err::Overflow, QStringLiteral("Overflow"));
}

double textToDouble(const QString &text)
{
    const auto v = qz::parseNumber(text);
    if (!v)
        mismatch();
    return *v;
}

qint64 roundedInteger(double v, double low, double high)
{
    // NaN would pass both comparisons below, and casting it to an integer is undefined, so it is
    // stopped first.
    if (!std::isfinite(v))
        overflow();
    // Rounding comes before the range check: for a 16-bit result 32767.4 becomes 32767 and is
    // accepted, while 32767.5 becomes 32768 and overflows. 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v); // halves to even
    if (r < low || r > high)
        overflow();
    return qint64(r);
}

} // namespace

Value::Value(const QDateTime &v)
{
    if (v.isValid())
        m_data = v;
}

Value::Value(const QDate &v)
{
    // A date alone is held as a date-time at midnight, which toString() later uses to leave the
    // time out.
    if (v.isValid())
        m_data = qz::naiveDateTime(v, QTime(0, 0));
}

bool Value::isNumeric() const
{
    const Kind k = kind();
    return k == Kind::Int || k == Kind::Double || k == Kind::Currency || k == Kind::Bool;
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Null:
        nullError();
    case Kind::Bool:
        return std::get<bool>(m_data) ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case Kind::Int:
        return QString::number(std::get<qint64>(m_data));
    case Kind::Double:
        return qz::plainNumber(std::get<double>(m_data));
    case Kind::Currency:
        return qz::plainCurrency(std::get<qz::Currency>(m_data));
    case Kind::DateTime: {
        const QDateTime &dt = std::get<QDateTime>(m_data);
        // Tested before midnight, so a value on the zero date shows as a time even at 00:00:00.
        if (dt.date() == qz::zeroDate())
            return qz::formatDate(dt, QStringLiteral("hh:nn:ss"));
        if (dt.time() == QTime(0, 0))
            return qz::formatDate(dt, QStringLiteral("dd/mm/yyyy"));
        return qz::formatDate(dt, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    case Kind::Text:
        return std::get<QString>(m_data);
    }
    return QString();
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null:
        nullError();
    case Kind::Bool:
        // True is -1, as in Basic, so it also comes out as -1 from the integer conversions.
        return std::get<bool>(m_data) ? -1.0 : 0.0;
    case Kind::Int:
        return double(std::get<qint64>(m_data));
    case Kind::Double:
        return std::get<double>(m_data);
    case Kind::Currency:
        return std::get<qz::Currency>(m_data).toDouble();
    case Kind::DateTime: {
        const QDateTime &dt = std::get<QDateTime>(m_data);
        // 18:00 on the day after the zero date gives 1.75. Before the zero date the time is still
        // added: 06:00 on the day before gives -1 + 0.25 = -0.75.
        return double(qz::zeroDate().daysTo(dt.date())) +
               dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case Kind::Text:
        return textToDouble(std::get<QString>(m_data));
    }
    return 0.0;
}

qint16 Value::toInt16() const
{
    if (kind() == Kind::Int) {
        const qint64 v = std::get<qint64>(m_data);
        if (v < -32768 || v > 32767)
            overflow();
        return qint16(v);
    }
    return qint16(roundedInteger(toDouble(), -32768.0, 32767.0));
}

qint32 Value::toInt32() const
{
    if (kind() == Kind::Int) {
        const qint64 v = std::get<qint64>(m_data);
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            overflow();
        return qint32(v);
    }
    return qint32(roundedInteger(toDouble(), -2147483648.0, 2147483647.0));
}

qint64 Value::toInt64() const
{
    if (kind() == Kind::Int)
        return std::get<qint64>(m_data);
    // The bounds lie a little inside the qint64 range, whose upper limit a double cannot hold
    // exactly, so the cast cannot overflow.
    return roundedInteger(toDouble(), -9.2e18, 9.2e18);
}

qz::Currency Value::toCurrency() const
{
    switch (kind()) {
    case Kind::Null:
        nullError();
    case Kind::Currency:
        return std::get<qz::Currency>(m_data);
    case Kind::Int: {
        const qint64 v = std::get<qint64>(m_data);
        if (v > 922337203685477LL || v < -922337203685477LL)
            overflow();
        return qz::Currency::fromUnits(v);
    }
    default: {
        const auto c = qz::Currency::fromDouble(toDouble());
        if (!c)
            overflow();
        return *c;
    }
    }
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::Null:
        nullError();
    case Kind::DateTime:
        return std::get<QDateTime>(m_data);
    case Kind::Text: {
        const auto dt = qz::parseDateTime(std::get<QString>(m_data));
        if (!dt)
            mismatch();
        return *dt;
    }
    default: {
        // A number of days since the zero date, as Basic's dates are.
        const double days = toDouble();
        // Limits the count before the cast and the date arithmetic below.
        if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
            overflow();
        const double whole = std::floor(days);
        // A fraction just under a whole day may round to 86400000 ms; addMSecs() then carries it
        // into the next day.
        const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
        return qz::naiveDateTime(qz::zeroDate().addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
    }
    }
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Null:
        nullError();
    case Kind::Bool:
        return std::get<bool>(m_data);
    case Kind::Text: {
        const QString t = std::get<QString>(m_data).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("vero"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("falso"), Qt::CaseInsensitive) == 0)
            return false;
        // Other text must be a number: "0" is false, "2" is true, and a word not listed above
        // raises a type mismatch.
        return textToDouble(t) != 0.0;
    }
    default:
        return toDouble() != 0.0;
    }
}

QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Null:
        // Null becomes an invalid QVariant here, where the other conversions raise an error.
        return QVariant();
    case Kind::Bool:
        return std::get<bool>(m_data);
    case Kind::Int:
        return std::get<qint64>(m_data);
    case Kind::Double:
        return std::get<double>(m_data);
    case Kind::Currency:
        return std::get<qz::Currency>(m_data).toDouble();
    case Kind::DateTime:
        return std::get<QDateTime>(m_data);
    case Kind::Text:
        return std::get<QString>(m_data);
    }
    return QVariant();
}

} // namespace db
