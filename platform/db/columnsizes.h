#pragma once

// Internal to the database layer: the declared sizes of text columns, held
// against every statement the program runs, as the recordsets hold them
// against the values they write.

#include "sqlitehandle.h"

#include <QHash>
#include <QString>

#include <vector>

namespace db::detail {

// Watches the rows that statements of one connection insert or change while
// it lives, and tells afterwards whether a text written is longer than its
// column holds. A value an update leaves as it was is not held against the
// column: older rows may carry longer texts.
class ColumnSizeGuard
{
public:
    explicit ColumnSizeGuard(Handle *handle);
    ~ColumnSizeGuard();
    ColumnSizeGuard(const ColumnSizeGuard &) = delete;
    ColumnSizeGuard &operator=(const ColumnSizeGuard &) = delete;

    // Raises err::DataOverflow naming the first column that got a text longer
    // than its size since the guard was made.
    void check();

private:
    static void onWrite(void *self, sqlite3 *db, int op, const char *dbName, const char *table,
                        sqlite3_int64, sqlite3_int64);

    Handle *m_handle;
    // The longest text written into each column, by "schema.table".
    QHash<QString, std::vector<int>> m_longest;
};

} // namespace db::detail
