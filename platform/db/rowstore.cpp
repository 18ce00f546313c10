/*
 * Copies a statement's current row into one contiguous record and keeps the order of rows in a
 * separate vector of pointers. insert() and replace() both go through record(), which measures the
 * row, takes space from allocate() and fills it. Inserting, replacing and erasing change only the
 * pointer vector, so row numbers shift while the records stay where they are.
 */
#include "rowstore.h"

#include <algorithm>
#include <cstring>

namespace db::detail {

namespace {

// Large enough that a list of a million rows takes a few hundred blocks,
// small enough that a short one does not hold much unused.
constexpr size_t BlockBytes = 256 * 1024;
constexpr size_t FirstBlockBytes = 4 * 1024;

// Rounds up to the alignment of qint64: with 8, 21 bytes become 24. Every record size passes
// through here, so m_free stays aligned for the next record's slots.
size_t aligned(size_t bytes)
{
    return (bytes + alignof(qint64) - 1) & ~(alignof(qint64) - 1);
}

} // namespace

char *RowStore::allocate(size_t bytes)
{
    if (bytes > m_left) {
        // The first block is small, for the many recordsets of one row.
        const size_t size = std::max(bytes, m_blocks.empty() ? FirstBlockBytes : BlockBytes);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_free = m_blocks.back().get();
        m_left = size;
    }
    char *at = m_free;
    m_free += bytes;
    m_left -= bytes;
    return at;
}

char *RowStore::record(sqlite3_stmt *from)
{
    // Two columns holding 7 and "abc" give head = 16 + 2 = 18 and 21 bytes, stored in 24; the
    // text's slot is (3 << 32) | 18.
    const size_t n = size_t(m_columns);
    const size_t head = typesAt() + n;
    // The types and texts first, to know the record's size.
    m_types.resize(n);
    m_texts.resize(n);
    m_lengths.resize(n);
    size_t bytes = head;
    for (size_t c = 0; c < n; ++c) {
        // The type is asked before the text, since SQLite leaves it undefined once a value has
        // been converted.
        int t = sqlite3_column_type(from, int(c));
        if (t == SQLITE_TEXT || t == SQLITE_BLOB) {
            t = SQLITE_TEXT;
            m_texts[c] = reinterpret_cast<const char *>(sqlite3_column_text(from, int(c)));
            m_lengths[c] = size_t(sqlite3_column_bytes(from, int(c)));
            bytes += m_lengths[c];
        }
        m_types[c] = quint8(t);
    }
    char *out = allocate(aligned(bytes));
    auto *slots = reinterpret_cast<qint64 *>(out);
    const quint8 *type = m_types.data();
    memcpy(out + typesAt(), type, n);
    size_t textAt = head;
    for (size_t c = 0; c < n; ++c) {
        switch (type[c]) {
        case SQLITE_INTEGER:
            slots[c] = sqlite3_column_int64(from, int(c));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(from, int(c));
            memcpy(&slots[c], &d, sizeof d);
            break;
        }
        case SQLITE_TEXT: {
            const size_t length = m_lengths[c];
            // An empty text may come with a null pointer, which memcpy must not be given.
            if (length)
                memcpy(out + textAt, m_texts[c], length);
            slots[c] = qint64((quint64(length) << 32) | quint64(textAt));
            textAt += length;
            break;
        }
        default:
            slots[c] = 0;
        }
    }
    return out;
}

void RowStore::insert(int at, sqlite3_stmt *from)
{
    char *row = record(from);
    m_rows.insert(m_rows.begin() + at, row);
}

void RowStore::insertNulls(int at)
{
    const size_t bytes = aligned(typesAt() + size_t(m_columns));
    char *row = allocate(bytes);
    memset(row, 0, bytes);
    // SQLITE_NULL is not zero, so the type bytes need their own fill after the slots are cleared.
    memset(row + typesAt(), SQLITE_NULL, size_t(m_columns));
    m_rows.insert(m_rows.begin() + at, row);
}

void RowStore::replace(int row, sqlite3_stmt *from)
{
    m_rows[size_t(row)] = record(from);
}

void RowStore::erase(int row)
{
    m_rows.erase(m_rows.begin() + row);
}

} // namespace db::detail
