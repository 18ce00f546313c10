#pragma once

#include "platform/base/currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <variant>

namespace db {

// One field value as the code reads or assigns it: Null, a whole number, a
// floating-point number, a fixed-point amount, a date-time, true/false or text.
// The to*() conversions behave as Basic's: Null raises 94 ("Invalid use of
// Null"), text that is not a number raises 13, a value out of range raises 6.
class Value
{
public:
    enum class Kind { Null, Bool, Int, Double, Currency, DateTime, Text };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v)
        : m_data(v)
    {}
    Value(int v)
        : m_data(qint64(v))
    {}
    Value(qint64 v)
        : m_data(v)
    {}
    Value(double v)
        : m_data(v)
    {}
    Value(qz::Currency v)
        : m_data(v)
    {}
    Value(const QDateTime &v);
    Value(const QDate &v);
    Value(const QString &v)
        : m_data(v)
    {}
    Value(const char *v)
        : m_data(QString::fromUtf8(v))
    {}

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNumeric() const;

    QString toString() const; // numbers as plain text in the user's format
    qint16 toInt16() const;   // halves to even
    qint32 toInt32() const;   // halves to even
    qint64 toInt64() const;
    double toDouble() const;
    qz::Currency toCurrency() const;
    QDateTime toDateTime() const;
    bool toBool() const;

    // Text, or "" for Null: for the places that test a field for Null first.
    QString textOrEmpty() const { return isNull() ? QString() : toString(); }

    QVariant toVariant() const;
    bool operator==(const Value &other) const = default;

private:
    std::variant<std::monostate, bool, qint64, double, qz::Currency, QDateTime, QString> m_data;
};

} // namespace db
