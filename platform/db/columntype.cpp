/*
 * Sorts a column's declared type into a kind of value by looking for known words in its
 * upper-cased text. The tests run in order and the first match wins, so moving a branch can change
 * how existing columns are read. Length limits are read for text types only, and ranges are set
 * for integer types only. A type that matches nothing stays Affinity::Other, with no limit.
 */
#include "columntype.h"

#include <QRegularExpression>

#include <limits>

namespace db::detail {

ColumnType classifyType(const QString &declared)
{
    ColumnType type;
    const QString t = declared.toUpper();
    static const QRegularExpression lengthRe(QStringLiteral(R"(\((\d+)\))"));
    if (t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY"))) {
        type.affinity = Affinity::Currency;
    } else if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
        type.affinity = Affinity::DateTime;
    } else if (t == QLatin1String("BIT") || t.contains(QLatin1String("BOOL")) ||
               t.contains(QLatin1String("YESNO"))) {
        // BIT is compared whole, so a longer type that merely contains those letters does not
        // become a yes/no column.
        type.affinity = Affinity::Bool;
    } else if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("COUNTER")) ||
               t == QLatin1String("LONG")) {
        // LONG too must be the whole type: LONGTEXT fails this test and is classed as text further
        // down.
        type.affinity = Affinity::Integer;
        if (t.contains(QLatin1String("SMALLINT")) || t.contains(QLatin1String("INT2")) ||
            t == QLatin1String("SHORT")) {
            type.low = -32768;
            type.high = 32767;
        } else if (t.contains(QLatin1String("BIGINT")) || t.contains(QLatin1String("INT8"))) {
            type.low = std::numeric_limits<qint64>::min();
            type.high = std::numeric_limits<qint64>::max();
        } else if (t.contains(QLatin1String("TINYINT"))) {
            type.low = 0;
            type.high = 255;
        } else {
            // INTEGER, COUNTER and LONG get the 32-bit range, although SQLite itself would store
            // 64 bits.
            type.low = std::numeric_limits<qint32>::min();
            type.high = std::numeric_limits<qint32>::max();
        }
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
               t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("MEMO"))) {
        type.affinity = Affinity::Text;
        // VARCHAR(50) gives 50, while plain TEXT keeps 0. Digits too large for an int also give 0,
        // which means no limit.
        if (const auto m = lengthRe.match(t); m.hasMatch())
            type.maxLength = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
               t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMBER")) ||
               t.contains(QLatin1String("SINGLE")) || t.contains(QLatin1String("NUMERIC")) ||
               t.contains(QLatin1String("DECIMAL"))) {
        type.affinity = Affinity::Real;
    }
    return type;
}

bool mayHoldText(const QString &declared)
{
    // The empty type is tested apart because classifyType() returns Other for it, just as it does
    // for BLOB, which is refused here.
    return declared.trimmed().isEmpty() || classifyType(declared).affinity == Affinity::Text;
}

} // namespace db::detail
