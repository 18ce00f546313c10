/*
 * Turns a search text such as "[Nome] = 'Rossi'" into a column, an operator and a typed value,
 * then tests single field values against it. The form of the literal decides the value's type, and
 * matches() picks its comparison from that type and the field's own. Text that cannot be parsed
 * throws err::InvalidCall, whereas a field that cannot be compared simply does not match.
 */
#include "findcriterion.h"

#include "dberror.h"

#include "platform/base/format.h"

#include <QLocale>
#include <QRegularExpression>

namespace db::detail {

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
    // Upper case is required here, because matches() compares the operator with "LIKE" exactly.
    c.op = m.captured(2).toUpper();
    const QString raw = m.captured(3);
    // The size check keeps a lone quote, which both starts and ends the text, out of this branch;
    // it then fails as a number.
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\''))) {
        QString inner = raw.mid(1, raw.size() - 2);
        // Every quote inside must be doubled.
        QString check = inner;
        // With the pairs removed, any quote left over was single: 'D''Amico' passes and yields
        // D'Amico, while 'D'Amico' throws.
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

namespace {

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
    // Anchoring makes the pattern cover the whole text: "ros%" finds "Rossi", "ros" does not.
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

} // namespace

bool matches(const Value &field, const Criterion &c)
{
    // This must precede the test for a null field, or "= Null" could never succeed. Operators
    // other than = and <> match nothing against Null.
    if (c.value.isNull()) {
        if (c.op == QLatin1String("="))
            return field.isNull();
        if (c.op == QLatin1String("<>"))
            return !field.isNull();
        return false;
    }
    // A null field fails every comparison with a real value, even <>.
    if (field.isNull())
        return false;
    if (c.op == QLatin1String("LIKE"))
        return likeText(c.value.toString(), field.toString());
    int cmp;
    if (field.isText() || c.value.isText()) {
        // A numeric field is compared by value, so 10 > '9' holds although "10" sorts before "9"
        // as text. Text that is no number matches nothing, not even with <>.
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
    // Only ">=" is left here, since the pattern in parseCriterion() admits no other operator.
    return cmp >= 0;
}

} // namespace db::detail
