#pragma once

// Internal to the database layer: the rows a recordset holds.

#include <QtGlobal>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

namespace db::detail {

// Each row is one record in a large block: a 64-bit value per column (a whole
// number, a floating-point number, or where its text lies in the record), a
// type byte per column (SQLITE_NULL, _INTEGER, _FLOAT, _TEXT) and the texts'
// UTF-8. Rows are reached through one pointer each, so holding more rows never
// moves those held, and a block is only as large as it needs to be plus less
// than one row. A row stored again (read back after a write) takes a new
// record; the old one is given back with the store.
class RowStore
{
public:
    void setColumns(int columns) { m_columns = columns; }
    int columns() const { return m_columns; }
    int size() const { return int(m_rows.size()); }

    // Stores the statement's current row before row `at` (size() to append).
    void insert(int at, sqlite3_stmt *from);
    // A row of Nulls before row `at`.
    void insertNulls(int at);
    // Stores the statement's current row in place of row `row`.
    void replace(int row, sqlite3_stmt *from);
    void erase(int row);

    int type(int row, int column) const
    {
        return reinterpret_cast<const quint8 *>(m_rows[size_t(row)] + typesAt())[column];
    }
    qint64 integer(int row, int column) const { return slot(row, column); }
    double real(int row, int column) const
    {
        double d;
        const qint64 bits = slot(row, column);
        memcpy(&d, &bits, sizeof d);
        return d;
    }
    // A text cell's UTF-8 and its length in bytes.
    const char *text(int row, int column, int *length) const
    {
        const quint64 s = quint64(slot(row, column));
        *length = int(s >> 32);
        return m_rows[size_t(row)] + (s & 0xffffffffu);
    }

private:
    qint64 slot(int row, int column) const
    {
        return reinterpret_cast<const qint64 *>(m_rows[size_t(row)])[column];
    }
    size_t typesAt() const { return size_t(m_columns) * sizeof(qint64); }
    char *record(sqlite3_stmt *from);
    char *allocate(size_t bytes);

    int m_columns = 0;
    std::vector<char *> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_free = nullptr; // the unused end of the last block
    size_t m_left = 0;
    // The current row's texts between reading and storing.
    std::vector<quint8> m_types;
    std::vector<const char *> m_texts;
    std::vector<size_t> m_lengths;
};

} // namespace db::detail
