#pragma once

#include "connection.h"
#include "value.h"

#include <QString>

#include <memory>

namespace db {

// Cursor and lock options as the code passes them; every recordset is a keyset
// with optimistic locking, so they are accepted and not examined.
enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum CommandType { adCmdText = 1 };

// The rows of one query, read from the statement as they are asked for (a
// field, a move, a find, the record count) and kept once read, for moving back;
// opening reads the first row only (a TOP query over a sorted result reads
// nothing until a row or the end is first asked for: that read counts as its
// open). No statement holds the file while the program waits or writes: before
// any write through the layer, before another read starts on the same
// connection, and once the program is back in its event loop, a part-read
// query lets its statement go.
//
// What a recordset shows, whatever others write meanwhile:
// - An open reads the database as it stands at that moment (within a ReadBatch,
//   as it stood when the batch's first query read it).
// - A read-only recordset holds the query's rows as they were at the open: a
//   part-read one reads the rest at once when it lets go.
// - An updatable recordset is a keyset: its rows are the rows the query yields
//   at the open, in that order, then the rows added through it; a row added by
//   others, or changed by others so that it now matches, is not among them.
//   Until it first lets go it reads on in the read of its open, so its rows are
//   as they were then; after that, each row still to come is read by its key
//   when its turn comes, as it is at that moment, and a row deleted since is
//   skipped. A row written through the recordset is read again.
// - A query whose view or table has been defined again with other columns
//   raises err::NoSuchColumn when it reads on, rather than show its rows
//   under names that are no longer theirs.
//
// A query that reads a single table (straight or through views over it alone),
// with the table's INTEGER PRIMARY KEY among its columns, can be written
// through: field assignment, add-new, update and delete go straight to that
// table, one statement each. A join is only read, even when its columns all
// come from one table.
//
// Positions follow ADO: the end test is true after the last row and for an
// empty result; the absolute position is 1-based, -2 before the first row and
// -3 after the last; a field of no current row raises err::NoCurrentRow (3021).
// An error met while reading a later row is raised by the call that asked for it.
class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;

    void open(const QString &sql, const Connection &connection, int cursorType = adOpenKeyset,
              int lockType = adLockOptimistic, int options = adCmdText);
    void close();
    bool isOpen() const;

    bool eof() const;
    bool bof() const;
    int recordCount() const;
    int absolutePosition() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // Names match without regard to case, accents kept.
    Value field(const QString &name) const;
    Value operator[](const QString &name) const { return field(name); }
    // Converts the value to the column's type: text in the user's regional format
    // for numbers and dates; err::TypeMismatch (13) when it cannot be converted,
    // err::DataOverflow when it does not fit the column.
    void setField(const QString &name, const Value &value);

    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();

    // A criterion such as Numero = 'D''Angelo' (also <>, <, >, <=, >=, LIKE and
    // numbers or #dates#), looked for from the current row on, forwards or
    // backwards; without a match the recordset ends up past the last (or before
    // the first) row. The criterion is parsed here and never run as SQL.
    void find(const QString &criterion, int skipRecords = 0, bool forward = true);

    bool isUpdatable() const;

    // Column and row access without moving, for grids.
    int fieldCount() const;
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const; // -1 when unknown
    // The most characters a text column holds (ADO's DefinedSize); 0 for no
    // limit, a column that is no text, or an unknown name.
    int definedSize(const QString &name) const;
    Value valueAt(int row, int column) const;
    int currentRow() const; // 0-based; -1 when there is no current row
    void moveTo(int row);   // 0-based; past the end means EOF

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// While one is alive, the queries opened on a connection share one read of the
// file (one lock or snapshot taken) instead of each taking and dropping its own:
// for many small queries in a row, such as a report's per-row lookups. A write
// through the layer, the program going idle, or the end of the batch lets the
// read go; rows another program commits meanwhile are seen after that.
class ReadBatch
{
public:
    ReadBatch();
    ~ReadBatch();
    ReadBatch(const ReadBatch &) = delete;
    ReadBatch &operator=(const ReadBatch &) = delete;
};

} // namespace db
