#pragma once

// Internal to the database layer: how the program reads a column's declared type.

#include <QString>
#include <QtGlobal>

namespace db::detail {

enum class Affinity { Text, Integer, Real, Currency, DateTime, Bool, Other };

// What a declared type ("VARCHAR(50)", "CURRENCY", "DATETIME", "BIT", "LONG"...)
// holds, as the program converts values for it. The one reading of a declared
// type: the recordsets, the column-size guard of the statements and the
// translation's text columns all go by it.
struct ColumnType
{
    Affinity affinity = Affinity::Other;
    int maxLength = 0;        // text(N); 0 = no limit
    qint64 low = 0, high = 0; // integer range
};

ColumnType classifyType(const QString &declared);

// A column that may hold text: of a text type, or of none at all (a view's
// computed column).
bool mayHoldText(const QString &declared);

} // namespace db::detail
