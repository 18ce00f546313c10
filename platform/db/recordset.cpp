#include "recordset.h"

#include "columnvalues.h"
#include "dberror.h"
#include "findcriterion.h"
#include "jetsql.h"
#include "livereaders.h"
#include "querycache.h"
#include "rowstore.h"
#include "sqlitehandle.h"

#include <map>
#include <optional>
#include <unordered_set>

namespace db {

using detail::Bound;
using detail::Column;
using detail::Criterion;
using detail::Description;
using detail::queryCache;
using detail::schemaVersion;

namespace {

[[noreturn]] void noCurrentRow()
{
    throw DbError(err::NoCurrentRow, QStringLiteral("BOF o EOF è True oppure il record corrente è "
                                                    "stato eliminato. L'operazione richiesta "
                                                    "richiede un record corrente."));
}

[[noreturn]] void itemNotFound(const QString &name)
{
    throw DbError(err::ItemNotFound,
                  QStringLiteral("Impossibile trovare l'elemento nell'insieme corrispondente al "
                                 "nome o al numero richiesto: %1")
                      .arg(name));
}

[[noreturn]] void closedError()
{
    throw DbError(err::Closed, QStringLiteral("Operazione non consentita se l'oggetto è chiuso."));
}

} // namespace

struct Recordset::Impl : detail::LiveReader
{
    std::shared_ptr<detail::Handle> handle;
    bool open = false;
    std::shared_ptr<const Description> description;
    detail::RowStore store;
    int rows = 0;                // rows held: read from the query, then those added here
    int pos = 0;                 // -1 before the first row, rows after the last
    bool onDeleted = false;      // the current row was deleted: pos already names the next one
    bool deletedWasRead = false; // ... and it was a row read from the query
    bool adding = false;
    int posBeforeAdd = 0;
    std::map<int, Value> edits;

    // Reading the query. Rows are read as they are asked for; those read are
    // kept, for moving back. Until the last row has been read, the rows added
    // here (addedTail) stay after all those still to come.
    sqlite3_stmt *stmt = nullptr; // taken from the connection's cache; null once all is read
    std::string sql;              // the translated SQL, the statement's key in the cache
    bool complete = true;
    bool live = false; // stepping: the statement holds the file's read snapshot
    int addedTail = 0;
    // An updatable query whose statement had to let go (another write, another
    // read on the connection, the program idle) first reads the keys of the
    // rows still to come, in the read its open started; those rows are then read
    // one by one by their key, as they are at that moment (a row deleted since is
    // skipped). So its rows are the query's at the open, in that order.
    std::vector<qint64> keysToRead;
    size_t nextKey = 0;
    bool byKey = false;
    // The schema under which the query was last found to yield the columns of
    // its open.
    int shapeCheckedVersion = -1;
    // Kept from the first write through this recordset on, while its statement
    // steps: it may meet again a row it has given (changed here) or a row added
    // here, which it skips by the keys of the rows held.
    std::unordered_set<qint64> readKeys;
    bool trackingKeys = false;
    std::optional<DbError> pendingError; // a read that failed while letting the statement go

    ~Impl() { releaseStatement(); }

    const std::vector<Column> &columns() const { return description->columns; }
    int ncols() const { return description ? int(description->columns.size()) : 0; }
    int keyColumn() const { return description ? description->keyColumn : -1; }
    const QString &table() const { return description->table; }
    bool updatable() const { return keyColumn() >= 0; }
    int readRows() const { return rows - addedTail; }

    void requireOpen() const
    {
        if (!open)
            closedError();
    }

    int columnIndex(const QString &name) const
    {
        for (int i = 0; i < ncols(); ++i) {
            if (columns()[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    int requireColumn(const QString &name) const
    {
        const int i = columnIndex(name);
        if (i < 0)
            itemNotFound(name);
        return i;
    }

    // --- Reading rows as they are asked for ------------------------------------------

    void releaseStatement();
    void letGo() override;
    const detail::Handle *database() const override { return handle.get(); }
    void markLive();

    // Reads the next row of the query; false once there is none.
    bool readOne()
    {
        if (complete)
            return false;
        if (pendingError) {
            const DbError e = *pendingError;
            pendingError.reset();
            finish();
            throw e;
        }
        detail::Handle *h = handle.get();
        if (!h->db) {
            finish();
            detail::raiseNotOpen();
        }
        if (byKey)
            return readByKey();
        if (!live) {
            // A query run at its first read: it reads the file as it stands then.
            detail::beforeRead(h);
            requireSameColumns();
            h->functionError = 0;
            h->nowValid = false;
            markLive();
        }
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                finish();
                return false;
            }
            if (rc != SQLITE_ROW) {
                finish();
                detail::raise(h, rc);
            }
            if (trackingKeys) {
                const qint64 key = sqlite3_column_int64(stmt, keyColumn());
                if (!readKeys.insert(key).second)
                    continue;
            }
            appendRead(stmt);
            return true;
        }
    }

    // Reads the next row still to come by its key; false once there is none.
    bool readByKey()
    {
        detail::Handle *h = handle.get();
        while (nextKey < keysToRead.size()) {
            detail::beforeRead(h);
            requireSameColumns();
            detail::CachedStatement reload(h, reloadSql());
            sqlite3_bind_int64(reload, 1, keysToRead[nextKey++]);
            const int rc = sqlite3_step(reload);
            if (rc == SQLITE_ROW) {
                appendRead(reload);
                return true;
            }
            if (rc != SQLITE_DONE) {
                finish();
                detail::raise(h, rc);
            }
        }
        finish();
        return false;
    }

    // Raises when the query no longer yields the columns it had at the open
    // (its view or table defined again since): its rows are never shown under
    // names that are no longer theirs.
    void requireSameColumns()
    {
        detail::Handle *h = handle.get();
        const int version = schemaVersion(h);
        if (version == description->schemaVersion || version == shapeCheckedVersion)
            return;
        std::string now;
        try {
            // A statement that reads the file first takes in a schema another
            // connection changed; a prepare alone would use the one held.
            detail::CachedStatement look(h, QByteArrayLiteral("SELECT 1 FROM sqlite_master"));
            const int rc = sqlite3_step(look);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                detail::raise(h, rc);
            detail::Statement again(detail::prepare(h, sql.data(), int(sql.size()), nullptr));
            now = columnsShape(again);
        } catch (const DbError &) {
            finish();
            throw;
        }
        if (now != description->shape) {
            finish();
            throw DbError(err::NoSuchColumn,
                          QStringLiteral("I campi della query sono cambiati da quando è stata "
                                         "aperta: occorre aprirla di nuovo."));
        }
        shapeCheckedVersion = version;
    }

    // Stores the current row of a statement after the rows read so far, before any added here.
    void appendRead(sqlite3_stmt *from)
    {
        const int at = readRows();
        if (addedTail != 0) {
            if (pos >= at)
                ++pos;
            if (posBeforeAdd >= at)
                ++posBeforeAdd;
        }
        store.insert(at, from);
        ++rows;
    }

    void finish()
    {
        releaseStatement();
        complete = true;
        addedTail = 0;
        readKeys.clear();
        trackingKeys = false;
        keysToRead = {};
        nextKey = 0;
        byKey = false;
    }

    void readAll()
    {
        while (readOne()) {
        }
    }

    // Makes row `row` (0-based, in the order of the whole result) held, reading up to it.
    void readUpTo(int row)
    {
        while (!complete && row >= readRows())
            readOne();
    }

    // Positions in the rows added here while rows are still to be read only
    // become numbers once all is read.
    void settlePosition()
    {
        if (!complete && pos >= readRows())
            readAll();
    }

    // The current position, read up to when it is just past the rows read so far.
    void settleCurrent()
    {
        if (!complete && addedTail == 0 && pos >= rows)
            readUpTo(pos);
    }

    bool hasCurrent()
    {
        settleCurrent();
        return !onDeleted && pos >= 0 && pos < rows;
    }

    Value cellValue(int row, int col) const
    {
        return detail::storedValue(store, row, col, columns()[size_t(col)]);
    }

    // --- Writing through ----------------------------------------------------------------

    void requireUpdatable() const
    {
        if (keyColumn() < 0)
            throw DbError(err::NotUpdatable,
                          QStringLiteral("Il recordset corrente non supporta l'aggiornamento."));
    }

    qint64 keyAt(int row) const { return store.integer(row, keyColumn()); }

    // The statement that reads one row of the table by its key, as the query yields it.
    const QByteArray &reloadSql() const
    {
        if (description->reloadSql.isEmpty()) {
            QStringList names;
            for (const Column &c : columns())
                names << jet::quoteIdentifier(c.origin);
            description->reloadSql =
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                    .arg(names.join(QLatin1String(", ")), jet::quoteIdentifier(table()))
                    .toUtf8();
        }
        return description->reloadSql;
    }

    // Reads the row with this key from the table again, into the cells of `row`.
    void reloadRow(int row, qint64 key)
    {
        detail::CachedStatement reload(handle.get(), reloadSql());
        sqlite3_bind_int64(reload, 1, key);
        const int rc = sqlite3_step(reload);
        if (rc == SQLITE_ROW)
            store.replace(row, reload);
        else if (rc != SQLITE_DONE)
            detail::raise(handle.get(), rc);
    }

    // From here on the statement may meet rows it has given already.
    void trackKeys()
    {
        if (trackingKeys || complete || byKey || !updatable())
            return;
        trackingKeys = true;
        for (int r = 0; r < rows; ++r)
            readKeys.insert(keyAt(r));
    }

    // Runs a write of this recordset. Its own statement, still stepping, may be
    // what keeps the write from starting (a read snapshot older than another
    // connection's commit, or a read lock another program waits on): it then lets
    // go and the write is tried again.
    int stepWrite(sqlite3_stmt *write)
    {
        int rc = sqlite3_step(write);
        if ((rc & 0xff) == SQLITE_BUSY && live) {
            sqlite3_reset(write);
            letGo();
            rc = sqlite3_step(write);
        }
        return rc;
    }

    void leaveRow()
    {
        // Moving off a row with pending changes writes them, as ADO does.
        if (adding || !edits.empty())
            update();
        onDeleted = false;
    }

    void update()
    {
        requireOpen();
        if (!adding && edits.empty())
            return;
        requireUpdatable();
        std::vector<Bound> values;
        QStringList names;
        std::string assigned; // the assigned columns, as the key of their insert
        for (const auto &[col, value] : edits) {
            if (!adding)
                names << jet::quoteIdentifier(columns()[size_t(col)].origin);
            assigned.append(reinterpret_cast<const char *>(&col), sizeof col);
            values.push_back(toStorage(columns()[size_t(col)], value));
        }
        detail::Handle *h = handle.get();
        if (adding) {
            QByteArray &text = description->insertSql[assigned];
            if (text.isEmpty()) {
                for (const auto &[col, value] : edits)
                    names << jet::quoteIdentifier(columns()[size_t(col)].origin);
                if (names.isEmpty()) {
                    text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                               .arg(jet::quoteIdentifier(table()))
                               .toUtf8();
                } else {
                    QStringList marks;
                    for (int i = 1; i <= names.size(); ++i)
                        marks << QStringLiteral("?%1").arg(i);
                    text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(jet::quoteIdentifier(table()), names.join(QLatin1String(", ")),
                                    marks.join(QLatin1String(", ")))
                               .toUtf8();
                }
            }
            detail::beforeWrite(this);
            trackKeys();
            detail::CachedStatement insert(h, text);
            for (size_t i = 0; i < values.size(); ++i)
                bind(insert, int(i) + 1, values[i]);
            const int rc = stepWrite(insert);
            if (rc != SQLITE_DONE)
                detail::raise(h, rc);
            const qint64 key = sqlite3_last_insert_rowid(h->db);
            // The new row goes after every row of the query, those still to be read included.
            store.insertNulls(store.size());
            ++rows;
            if (!complete) {
                ++addedTail;
                readKeys.insert(key);
            }
            pos = rows - 1;
            adding = false;
            edits.clear();
            reloadRow(pos, key);
            return;
        }
        if (!hasCurrent())
            noCurrentRow();
        const qint64 key = keyAt(pos);
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        const QByteArray bytes =
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                .arg(jet::quoteIdentifier(table()), sets.join(QLatin1String(", ")))
                .arg(names.size() + 1)
                .toUtf8();
        detail::beforeWrite(this);
        trackKeys();
        detail::CachedStatement change(h, bytes);
        for (size_t i = 0; i < values.size(); ++i)
            bind(change, int(i) + 1, values[i]);
        sqlite3_bind_int64(change, names.size() + 1, key);
        const int rc = stepWrite(change);
        if (rc != SQLITE_DONE)
            detail::raise(h, rc);
        if (sqlite3_changes(h->db) == 0)
            throw DbError(err::RowNotFound,
                          QStringLiteral("Impossibile trovare la riga da aggiornare. Alcuni valori "
                                         "potrebbero essere stati modificati dopo l'ultima "
                                         "lettura."));
        edits.clear();
        reloadRow(pos, key);
    }
};

void Recordset::Impl::markLive()
{
    live = true;
    detail::LiveReaders::instance().add(this);
}

void Recordset::Impl::letGo()
{
    if (!live)
        return;
    if (!handle->db) {
        finish();
        return;
    }
    if (!updatable()) {
        try {
            readAll();
        } catch (const DbError &e) {
            // Raised to this recordset's own caller, at its next read.
            pendingError = e;
            complete = false;
        }
        return;
    }
    // Still in the read the open started: the keys of the rows to come, as they were then.
    const int key = keyColumn();
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const qint64 k = sqlite3_column_int64(stmt, key);
            if (!trackingKeys || readKeys.insert(k).second)
                keysToRead.push_back(k);
            continue;
        }
        if (rc != SQLITE_DONE) {
            // Raised to this recordset's own caller, at its next read.
            try {
                detail::raise(handle.get(), rc);
            } catch (const DbError &e) {
                pendingError = e;
            }
        }
        break;
    }
    releaseStatement();
    readKeys.clear();
    trackingKeys = false;
    byKey = true;
}

void Recordset::Impl::releaseStatement()
{
    if (live) {
        live = false;
        detail::LiveReaders::instance().remove(this);
    }
    // After closeAllConnections the statement is already finalized with its database.
    if (stmt && handle->db)
        queryCache(handle.get()).giveBack(sql, stmt);
    stmt = nullptr;
}

Recordset::Recordset()
    : d(std::make_unique<Impl>())
{}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

void Recordset::open(const QString &sql, const Connection &connection, int, int, int)
{
    close();
    auto handle = connection.handle();
    if (!handle)
        detail::raiseNotOpen();
    detail::Handle *h = handle.get();
    // The open reads the file as it stands, not in the read of a recordset still stepping.
    detail::beforeRead(h);
    auto fresh = std::make_unique<Impl>();
    fresh->handle = handle;
    detail::QueryCache &cache = queryCache(h);
    // The schema as the open begins: a statement prepared here is prepared under it or a later one.
    const int openedUnder = schemaVersion(h);
    const detail::LiftedQuery &query = cache.translation(h, sql, openedUnder);
    fresh->sql = query.sql;
    const std::vector<qint64> keys = query.values;
    const auto bindKeys = [&keys](sqlite3_stmt *stmt) {
        for (size_t i = 0; i < keys.size(); ++i)
            sqlite3_bind_int64(stmt, int(i + 1), keys[i]);
    };
    if (detail::LiveReaders::instance().inBatch())
        cache.holdReads(h);
    detail::QueryCache::Entry &entry = cache.entry(fresh->sql);
    // What the statement reads, when it is prepared here; a kept statement may
    // have been prepared for another schema.
    std::optional<detail::Access> access;
    if (!entry.idle.empty()) {
        fresh->stmt = entry.idle.back();
        entry.idle.pop_back();
    } else {
        const char *tail = nullptr;
        access.emplace();
        fresh->stmt =
            detail::prepare(h, fresh->sql.data(), int(fresh->sql.size()), &tail, &*access);
        if (!fresh->stmt)
            throw DbError(err::Syntax, QStringLiteral("La query è vuota."));
    }
    // The tables read, as of the schema the statement runs under (SQLite
    // prepares a statement again by itself when the schema has changed).
    const auto tablesRead = [&]() -> QStringList {
        if (access && sqlite3_stmt_status(fresh->stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == 0)
            return access->tablesRead;
        detail::Access again;
        detail::Statement check(
            detail::prepare(h, fresh->sql.data(), int(fresh->sql.size()), nullptr, &again));
        return again.tablesRead;
    };
    bindKeys(fresh->stmt);
    std::shared_ptr<const Description> known = entry.description;
    if (entry.sortsFirst < 0)
        entry.sortsFirst = sortsBeforeFirstRow(h, fresh->sql) ? 1 : 0;
    if (entry.sortsFirst == 1) {
        // A TOP query over a sorted result, as the probes that ask whether a view
        // has a column: it is run when a row or the end is first asked for, so that
        // opening it costs the same whatever the size of the tables (and an error
        // of its rows comes with that first read).
        const int version = schemaVersion(h);
        if (!known || known->schemaVersion != version) {
            // A kept statement is prepared again, so that a table or column gone
            // since is an error of the open; one prepared here under this schema is current.
            if (!access || openedUnder != version) {
                sqlite3_finalize(fresh->stmt);
                fresh->stmt = nullptr;
                access.emplace();
                fresh->stmt = detail::prepare(h, fresh->sql.data(), int(fresh->sql.size()), nullptr,
                                              &*access);
                bindKeys(fresh->stmt);
            }
            known = detail::describeCached(h, fresh->stmt, version, access->tablesRead);
            entry.description = known;
        }
        fresh->description = known;
        fresh->store.setColumns(fresh->ncols());
        fresh->complete = false;
        fresh->open = true;
        fresh->pos = 0;
        d = std::move(fresh);
        return;
    }
    // The first step comes before the columns are described: a schema changed by
    // another connection since the statement was prepared is only seen then.
    h->functionError = 0;
    h->nowValid = false;
    const int rc = sqlite3_step(fresh->stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_finalize(fresh->stmt);
        fresh->stmt = nullptr;
        detail::raise(h, rc);
    }
    const int version = schemaVersion(h);
    if (!known || known->schemaVersion != version) {
        known = detail::describeCached(h, fresh->stmt, version, tablesRead());
        cache.entry(fresh->sql).description = known;
    }
    fresh->description = known;
    fresh->store.setColumns(fresh->ncols());
    fresh->complete = false;
    if (rc == SQLITE_ROW) {
        fresh->appendRead(fresh->stmt);
        fresh->markLive();
    } else {
        fresh->finish();
    }
    fresh->open = true;
    fresh->pos = 0;
    d = std::move(fresh);
}

void Recordset::close()
{
    d = std::make_unique<Impl>();
}

bool Recordset::isOpen() const
{
    return d->open;
}

bool Recordset::eof() const
{
    d->requireOpen();
    if (d->adding || d->onDeleted)
        return false;
    d->settleCurrent();
    return d->pos >= d->rows;
}

bool Recordset::bof() const
{
    d->requireOpen();
    if (d->adding || d->onDeleted)
        return false;
    if (d->rows == 0)
        d->readUpTo(0);
    return d->pos < 0 || d->rows == 0;
}

int Recordset::recordCount() const
{
    d->requireOpen();
    d->readAll();
    return d->rows;
}

int Recordset::absolutePosition() const
{
    d->requireOpen();
    if (d->adding)
        return -1;
    d->settlePosition();
    d->settleCurrent();
    if (d->pos >= d->rows)
        return -3;
    if (d->pos < 0)
        return -2;
    return d->pos + 1;
}

void Recordset::moveFirst()
{
    d->requireOpen();
    d->leaveRow();
    d->readUpTo(0);
    if (d->rows == 0)
        noCurrentRow();
    d->pos = 0;
}

void Recordset::moveLast()
{
    d->requireOpen();
    d->leaveRow();
    d->readAll();
    if (d->rows == 0)
        noCurrentRow();
    d->pos = d->rows - 1;
}

void Recordset::moveNext()
{
    d->requireOpen();
    const bool wasDeleted = d->onDeleted;
    if (!wasDeleted && !d->adding) {
        d->settleCurrent();
        if (d->pos >= d->rows)
            noCurrentRow();
    }
    // From a row of the query the next one may still be to read; from a row
    // added here the next is the following added one.
    const bool fromRead = wasDeleted ? d->deletedWasRead : !d->adding && d->pos < d->readRows();
    d->leaveRow();
    const int next = wasDeleted ? d->pos : d->pos + 1;
    if (fromRead) {
        // Read while standing on the row before, so that the row read becomes the next.
        d->pos = next - 1;
        d->readUpTo(next);
    }
    d->pos = next;
}

void Recordset::movePrevious()
{
    d->requireOpen();
    if (!d->onDeleted && d->pos < 0 && !d->adding)
        noCurrentRow();
    d->leaveRow();
    d->settlePosition();
    --d->pos;
}

Value Recordset::field(const QString &name) const
{
    d->requireOpen();
    const int col = d->requireColumn(name);
    if (const auto it = d->edits.find(col); it != d->edits.end())
        return it->second;
    if (d->adding)
        return Value();
    if (!d->hasCurrent())
        noCurrentRow();
    return d->cellValue(d->pos, col);
}

void Recordset::setField(const QString &name, const Value &value)
{
    d->requireOpen();
    const int col = d->requireColumn(name);
    d->requireUpdatable();
    if (!d->adding && !d->hasCurrent())
        noCurrentRow();
    // Converted now, so that a value the column cannot take is refused at once.
    (void)toStorage(d->columns()[size_t(col)], value);
    d->edits[col] = value;
}

void Recordset::addNew()
{
    d->requireOpen();
    d->requireUpdatable();
    if (d->adding || !d->edits.empty())
        d->update();
    d->posBeforeAdd = d->pos;
    d->onDeleted = false;
    d->adding = true;
    d->edits.clear();
}

void Recordset::update()
{
    d->update();
}

void Recordset::cancelUpdate()
{
    d->requireOpen();
    if (d->adding)
        d->pos = d->posBeforeAdd;
    d->adding = false;
    d->edits.clear();
}

void Recordset::deleteCurrent()
{
    d->requireOpen();
    d->requireUpdatable();
    if (d->adding) {
        cancelUpdate();
        return;
    }
    if (!d->hasCurrent())
        noCurrentRow();
    const qint64 key = d->keyAt(d->pos);
    detail::Handle *h = d->handle.get();
    const QByteArray sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                               .arg(jet::quoteIdentifier(d->table()))
                               .toUtf8();
    detail::beforeWrite(d.get());
    d->trackKeys();
    detail::CachedStatement stmt(h, sql);
    sqlite3_bind_int64(stmt, 1, key);
    const int rc = d->stepWrite(stmt);
    if (rc != SQLITE_DONE)
        detail::raise(h, rc);
    d->edits.clear();
    d->deletedWasRead = d->pos < d->readRows();
    if (!d->deletedWasRead)
        --d->addedTail;
    d->store.erase(d->pos);
    --d->rows;
    d->onDeleted = true;
}

void Recordset::find(const QString &criterion, int skipRecords, bool forward)
{
    d->requireOpen();
    const Criterion c = detail::parseCriterion(criterion);
    const int col = d->requireColumn(c.column);
    d->leaveRow();
    d->settlePosition();
    int row = d->pos;
    if (row < 0)
        row = 0;
    row += forward ? skipRecords : -skipRecords;
    for (;; row += forward ? 1 : -1) {
        if (forward)
            d->readUpTo(row);
        if (row < 0 || row >= d->rows)
            break;
        if (matches(d->cellValue(row, col), c)) {
            d->pos = row;
            return;
        }
    }
    d->pos = forward ? d->rows : -1;
}

bool Recordset::isUpdatable() const
{
    return d->keyColumn() >= 0;
}

int Recordset::fieldCount() const
{
    return d->ncols();
}

QString Recordset::fieldName(int column) const
{
    if (column < 0 || column >= d->ncols())
        return QString();
    return d->columns()[size_t(column)].name;
}

int Recordset::fieldIndex(const QString &name) const
{
    return d->columnIndex(name);
}

int Recordset::definedSize(const QString &name) const
{
    const int column = d->columnIndex(name);
    return column < 0 ? 0 : d->columns()[size_t(column)].maxLength;
}

Value Recordset::valueAt(int row, int column) const
{
    if (!d->open || row < 0 || column < 0 || column >= d->ncols())
        return Value();
    d->readUpTo(row);
    if (row >= d->rows)
        return Value();
    return d->cellValue(row, column);
}

int Recordset::currentRow() const
{
    if (!d->open)
        return -1;
    d->settlePosition();
    return d->hasCurrent() ? d->pos : -1;
}

void Recordset::moveTo(int row)
{
    d->requireOpen();
    d->leaveRow();
    d->settlePosition();
    d->readUpTo(row);
    d->pos = qBound(-1, row, d->rows);
}

} // namespace db
