// The hook that sees each row before it is written is declared only with this option;
// Debian's SQLite library is built with it.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "columnsizes.h"

#include "columntype.h"
#include "dberror.h"
#include "jetsql.h"

namespace db::detail {

namespace {

// A text's length as the program counts it: in UTF-16 units.
int textLength(sqlite3_value *value)
{
    // The text call comes first because it may convert the value to UTF-8, and the byte count must
    // be that of the converted form.
    const auto *bytes = static_cast<const unsigned char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    int length = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned char b = bytes[i];
        // Continuation bytes add nothing, so each character counts once, at its lead byte. A lead
        // byte from 0xF0 up starts a character that takes a surrogate pair in UTF-16: "è" (two
        // bytes) counts 1, an emoji of four bytes counts 2.
        if ((b & 0xC0) != 0x80)
            length += b >= 0xF0 ? 2 : 1;
    }
    return length;
}

bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    if (sqlite3_value_type(a) != sqlite3_value_type(b))
        return false;
    const int size = sqlite3_value_bytes(a);
    return size == sqlite3_value_bytes(b) &&
           memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), size_t(size)) == 0;
}

} // namespace

ColumnSizeGuard::ColumnSizeGuard(Handle *handle)
    : m_handle(handle)
{
    // SQLite keeps one such hook per connection, so two guards must not live on the same handle at
    // once: the later would replace the earlier. The hook holds this object's address, which is
    // why the guard cannot be copied.
    sqlite3_preupdate_hook(m_handle->db, &ColumnSizeGuard::onWrite, this);
}

ColumnSizeGuard::~ColumnSizeGuard()
{
    // Without this, the next write on the connection would call back into a destroyed guard.
    sqlite3_preupdate_hook(m_handle->db, nullptr, nullptr);
}

void ColumnSizeGuard::onWrite(void *self, sqlite3 *db, int op, const char *dbName,
                              const char *table, sqlite3_int64, sqlite3_int64)
{
    // A deleted row has no new values to measure.
    if (op != SQLITE_INSERT && op != SQLITE_UPDATE)
        return;
    auto *guard = static_cast<ColumnSizeGuard *>(self);
    std::vector<int> &longest =
        guard->m_longest[QString::fromUtf8(dbName) + QLatin1Char('.') + QString::fromUtf8(table)];
    const int columns = sqlite3_preupdate_count(db);
    if (int(longest.size()) < columns)
        longest.resize(size_t(columns), 0);
    for (int i = 0; i < columns; ++i) {
        sqlite3_value *value = nullptr;
        if (sqlite3_preupdate_new(db, i, &value) != SQLITE_OK || !value)
            continue;
        const int type = sqlite3_value_type(value);
        if (type != SQLITE_TEXT && type != SQLITE_BLOB)
            continue;
        // Only an update has an old row to compare with. If the old value cannot be read, the new
        // one is measured as if it had changed.
        if (op == SQLITE_UPDATE) {
            sqlite3_value *old = nullptr;
            if (sqlite3_preupdate_old(db, i, &old) == SQLITE_OK && old && sameValue(old, value))
                continue;
        }
        // A blob in a text column counts its bytes.
        const int length = type == SQLITE_BLOB ? sqlite3_value_bytes(value) : textLength(value);
        // Only the length is noted here. An exception thrown from this callback would have to
        // unwind through SQLite's own C code, so check() raises it later.
        longest[size_t(i)] = qMax(longest[size_t(i)], length);
    }
}

// Must run after the statement has been stepped to its end and before its savepoint is released:
// the rows are already written by then, and the caller undoes them when this throws.
void ColumnSizeGuard::check()
{
    for (auto it = m_longest.cbegin(); it != m_longest.cend(); ++it) {
        // The first dot ends the schema name, so a table name may hold dots itself: "main.a.b" is
        // table "a.b" of "main".
        const qsizetype dot = it.key().indexOf(QLatin1Char('.'));
        const QString schema = it.key().left(dot);
        const QString table = it.key().mid(dot + 1);
        const QByteArray sql = ("PRAGMA " + jet::quoteIdentifier(schema) + ".table_info(" +
                                jet::quoteIdentifier(table) + ")")
                                   .toUtf8();
        Statement info(prepare(m_handle, sql.constData(), int(sql.size()), nullptr));
        const std::vector<int> &longest = it.value();
        int rc;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
            const int column = sqlite3_column_int(info, 0);
            if (column < 0 || size_t(column) >= longest.size())
                continue;
            const int size =
                classifyType(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 2))))
                    .maxLength;
            // A size of 0 sets no limit. For VARCHAR(5), a longest text of 5 passes and one of 6
            // raises the error.
            if (size > 0 && longest[size_t(column)] > size)
                throw DbError(err::DataOverflow,
                              QStringLiteral("Il testo è più lungo dei %1 caratteri che il "
                                             "campo %2 può contenere.")
                                  .arg(size)
                                  .arg(QString::fromUtf8(reinterpret_cast<const char *>(
                                      sqlite3_column_text(info, 1)))));
        }
        if (rc != SQLITE_DONE)
            raise(m_handle, rc);
    }
}

} // namespace db::detail
