#pragma once

// Internal to the database layer: a query's columns, and the conversion of
// values between the program and what a column stores.

#include "columntype.h"
#include "rowstore.h"
#include "value.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace db::detail {

struct Column
{
    QString name;
    QString declType;
    QString table;  // base table the column comes from, when it is a plain column
    QString origin; // its name in that table
    Affinity affinity = Affinity::Other;
    int maxLength = 0;        // text(N); 0 = no limit
    qint64 low = 0, high = 0; // integer range
};

// Reads the declared type into the column's affinity, size and range.
void describeType(Column &c);

// A value bound to a statement, already in the column's storage form.
struct Bound
{
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray text;
};

void bind(sqlite3_stmt *stmt, int index, const Bound &b);

// Converts a value to what the column stores, as Jet converts an assignment:
// err::TypeMismatch when it cannot be converted, err::DataOverflow when it does
// not fit the column.
Bound toStorage(const Column &c, const Value &v);

// The value of a stored cell, as the program reads the column.
Value storedValue(const RowStore &store, int row, int col, const Column &column);

} // namespace db::detail
