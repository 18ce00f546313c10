#include "connection.h"

#include "columnsizes.h"
#include "dberror.h"
#include "jetsql.h"
#include "livereaders.h"
#include "sqlitehandle.h"

#include "platform/base/azione.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <odbcinst.h>

#include <set>

#include <sys/statvfs.h>

namespace db {

namespace detail {

namespace {
// Every open database of the program, so that its end can close them all.
// Never destroyed: a connection may outlive main() and end with the other statics.
std::set<Handle *> &openHandles()
{
    static auto *handles = new std::set<Handle *>;
    return *handles;
}

// Once a statement has waited in vain for another program's lock, the other
// statements of the same user action, on any connection, give up at once.
bool &gaveUpWaiting()
{
    static bool gaveUp = false;
    return gaveUp;
}
} // namespace

Handle::Handle()
{
    openHandles().insert(this);
}

Handle::~Handle()
{
    queries.reset();
    openHandles().erase(this);
    for (auto &[sql, stmt] : cache)
        sqlite3_finalize(stmt);
    if (db)
        sqlite3_close_v2(db);
}

namespace {

// The engine's message for the user, in Italian. The texts that SQLite gives
// its common errors are turned into sentences, the names they carry kept;
// anything else is said by its kind, the engine's words after it.
QString italianMessage(int rc, const QString &engine)
{
    struct Pattern
    {
        const char *prefix; // the engine's text, up to the name it carries
        const char *italian;
    };
    static const Pattern patterns[] = {
        {"no such table: ", "La tabella o la query %1 non esiste."},
        {"no such column: ", "Il campo %1 non esiste."},
        {"no such function: ", "La funzione %1 non esiste."},
        {"ambiguous column name: ", "Il nome del campo %1 è ambiguo."},
        {"UNIQUE constraint failed: ", "Il valore di %1 è già presente: la riga non è stata "
                                       "scritta."},
        {"NOT NULL constraint failed: ", "Manca il valore di %1: la riga non è stata scritta."},
        {"CHECK constraint failed: ", "Il valore di %1 non è ammesso: la riga non è stata "
                                      "scritta."},
        {"FOREIGN KEY constraint failed", "La riga fa riferimento a dati che non esistono%1."},
        {"incomplete input", "L'istruzione SQL è incompleta%1."},
    };
    for (const Pattern &p : patterns) {
        const QLatin1String prefix(p.prefix);
        if (engine.startsWith(prefix))
            return QString::fromUtf8(p.italian).arg(engine.mid(prefix.size()));
    }
    // "near "x": syntax error"
    if (engine.startsWith(QLatin1String("near ")) &&
        engine.endsWith(QLatin1String(": syntax error")))
        return QStringLiteral("Errore di sintassi vicino a %1.")
            .arg(engine.mid(5, engine.size() - 5 - 14));
    const auto withEngine = [&engine](const QString &sentence) {
        return engine.isEmpty() ? sentence + QLatin1Char('.')
                                : sentence + QStringLiteral(" (") + engine + QStringLiteral(").");
    };
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Il disco del database è pieno: la modifica non è stata salvata.");
    case SQLITE_IOERR:
        return QStringLiteral("Errore di lettura o scrittura sul disco del database.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Il file del database è danneggiato.");
    case SQLITE_NOTADB:
        return QStringLiteral("Il file non è un database.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Il file del database non può essere aperto.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("L'accesso al database non è consentito.");
    case SQLITE_NOMEM:
        return QStringLiteral("Memoria insufficiente.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("L'operazione è stata interrotta.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Il valore è troppo grande per il database.");
    case SQLITE_MISMATCH:
        return QStringLiteral("Tipo di dato non corrispondente.");
    case SQLITE_RANGE:
        return QStringLiteral("Parametro dell'istruzione fuori intervallo.");
    case SQLITE_CONSTRAINT:
        return withEngine(QStringLiteral("Un vincolo del database ha rifiutato la riga"));
    case SQLITE_ERROR:
        return withEngine(QStringLiteral("L'istruzione SQL non può essere eseguita"));
    default:
        return withEngine(QStringLiteral("Errore del database"));
    }
}

} // namespace

void raiseNotOpen()
{
    throw DbError(err::Fail, QStringLiteral("La connessione al database non è aperta."));
}

void raise(Handle *handle, int rc)
{
    const QString engine =
        handle && handle->db ? QString::fromUtf8(sqlite3_errmsg(handle->db)) : QString();
    const QString message = italianMessage(rc, engine);
    const int functionError = handle ? handle->functionError : 0;
    if (handle)
        handle->functionError = 0;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (!gaveUpWaiting())
            gaveUpWaiting() = qz::afterCurrentAction([] { gaveUpWaiting() = false; });
        throw DbError(err::Fail,
                      QStringLiteral("Il database è bloccato da un altro programma: l'operazione "
                                     "non è stata eseguita. Riprovare quando l'altro programma "
                                     "avrà finito."),
                      DbError::defaultSource(), DbError::Cause::Locked);
    case SQLITE_READONLY:
        throw DbError(err::Fail,
                      QStringLiteral("Il database è aperto in sola lettura: la modifica non è "
                                     "stata salvata."),
                      DbError::defaultSource(), DbError::Cause::ReadOnly);
    case SQLITE_FULL:
        throw DbError(err::Fail, message, DbError::defaultSource(), DbError::Cause::DiskFull);
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        throw DbError(err::Fail, message);
    case SQLITE_CONSTRAINT:
        throw DbError(err::Constraint, message);
    case SQLITE_TOOBIG:
        throw DbError(err::DataOverflow, message);
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        throw DbError(err::TypeMismatch, message);
    case SQLITE_ERROR:
        // The program's own SQL functions say what went wrong in their own words.
        if (functionError != 0)
            throw DbError(functionError, engine);
        if (engine.startsWith(QLatin1String("no such table")))
            throw DbError(err::NoSuchTable, message);
        if (engine.startsWith(QLatin1String("no such column")))
            throw DbError(err::NoSuchColumn, message);
        throw DbError(err::Syntax, message);
    default:
        throw DbError(err::Fail, message);
    }
}

sqlite3_stmt *prepare(Handle *handle, const char *sql, int length, const char **tail)
{
    sqlite3_stmt *stmt = nullptr;
    handle->functionError = 0;
    const int rc = sqlite3_prepare_v2(handle->db, sql, length, &stmt, tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(handle, rc);
    }
    return stmt;
}

namespace {

struct AccessSeen
{
    Access *access;
    QStringList views; // the views whose text was read, which are no tables
};

int noteAccess(void *data, int action, const char *name, const char *, const char *,
               const char *view)
{
    auto *seen = static_cast<AccessSeen *>(static_cast<Handle *>(data)->accessSeen);
    if (!seen)
        return SQLITE_OK;
    if (action == SQLITE_READ && name) {
        // A view is reported as read itself, then its tables as read by it.
        const QString table = QString::fromUtf8(name);
        if (view && !seen->views.contains(QString::fromUtf8(view), Qt::CaseInsensitive))
            seen->views << QString::fromUtf8(view);
        if (!seen->access->tablesRead.contains(table, Qt::CaseInsensitive))
            seen->access->tablesRead << table;
    } else if ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && name &&
               qstrnicmp(name, "sqlite_", 7) != 0) {
        seen->access->writesRows = true;
    }
    return SQLITE_OK;
}

} // namespace

void watchAccess(Handle *handle)
{
    if (handle->watchesAccess)
        return;
    sqlite3_set_authorizer(handle->db, noteAccess, handle);
    handle->watchesAccess = true;
}

sqlite3_stmt *prepare(Handle *handle, const char *sql, int length, const char **tail,
                      Access *access)
{
    *access = Access();
    watchAccess(handle);
    AccessSeen seen{access, {}};
    handle->accessSeen = &seen;
    sqlite3_stmt *stmt = nullptr;
    try {
        stmt = prepare(handle, sql, length, tail);
    } catch (...) {
        handle->accessSeen = nullptr;
        throw;
    }
    handle->accessSeen = nullptr;
    for (const QString &view : std::as_const(seen.views))
        access->tablesRead.removeIf(
            [&view](const QString &t) { return t.compare(view, Qt::CaseInsensitive) == 0; });
    return stmt;
}

sqlite3_stmt *prepareCached(Handle *handle, const QByteArray &sql)
{
    const std::string key(sql.constData(), size_t(sql.size()));
    if (const auto it = handle->cache.find(key); it != handle->cache.end())
        return it->second;
    sqlite3_stmt *stmt = prepare(handle, sql.constData(), int(sql.size()), nullptr);
    handle->cache.emplace(key, stmt);
    return stmt;
}

void trimCache(Handle *handle)
{
    if (handle->cache.size() < 64 || handle->cachedInUse > 0)
        return;
    for (auto &[text, stmt] : handle->cache)
        sqlite3_finalize(stmt);
    handle->cache.clear();
}

namespace {

// Waits for another program's lock up to the handle's busy time, unless a
// statement of the same action has already waited in vain.
int waitForLock(void *data, int attempt)
{
    auto *handle = static_cast<Handle *>(data);
    static QElapsedTimer waited;
    if (attempt == 0)
        waited.start();
    if (gaveUpWaiting() || waited.elapsed() >= handle->busyTimeout)
        return 0;
    sqlite3_sleep(attempt < 10 ? 5 : 20);
    return 1;
}

// Whether this user may change the file: SQLite also writes beside it (the
// journal or the write-ahead log), so the folder must be writable too.
bool writable(const QFileInfo &file)
{
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

// Copies the write-ahead log into the database file. What a reader still
// needs cannot be copied yet: that is tried again once the user's action has
// ended and the program's reads have let go, then at the next commit.
void checkpoint(Handle *handle, bool again)
{
    int logged = 0;
    int copied = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(handle->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    if (rc == SQLITE_OK && copied >= logged)
        return;
    if (!again || handle->checkpointDue)
        return;
    handle->checkpointDue = qz::afterCurrentAction([handle, db = handle->db] {
        if (!openHandles().count(handle) || handle->db != db)
            return;
        handle->checkpointDue = false;
        // The recordsets still part-read let go first (they would also let go on
        // their own once the program is idle, but perhaps only after this runs).
        beforeWrite();
        checkpoint(handle, false);
    });
}

int afterCommit(void *data, sqlite3 *, const char *, int)
{
    checkpoint(static_cast<Handle *>(data), true);
    return SQLITE_OK;
}

// Whether the disk that holds the file has no room left.
bool diskFull(const QString &path)
{
    struct statvfs disk = {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0;
}

int firstRead(Handle *handle, QString *message)
{
    char *error = nullptr;
    const int rc =
        sqlite3_exec(handle->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error);
    *message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    return rc;
}

} // namespace

} // namespace detail

void closeAllConnections()
{
    for (detail::Handle *handle : detail::openHandles()) {
        if (!handle->db)
            continue;
        // Statements still held by recordsets would keep the file open.
        handle->queries.reset();
        for (auto &[sql, stmt] : handle->cache)
            sqlite3_finalize(stmt);
        handle->cache.clear();
        while (sqlite3_stmt *stmt = sqlite3_next_stmt(handle->db, nullptr))
            sqlite3_finalize(stmt);
        sqlite3_close(handle->db);
        handle->db = nullptr;
    }
}

namespace {

DsnResolver &resolverHolder()
{
    static DsnResolver resolver;
    return resolver;
}

std::optional<QString> odbcResolver(const QString &dsn)
{
    // Only a data source that names a driver exists; its file is the "Database" key.
    const QByteArray name = dsn.toLocal8Bit();
    char buffer[4096] = {};
    const int driverLength = SQLGetPrivateProfileString(name.constData(), "Driver", "", buffer,
                                                        int(sizeof buffer), "odbc.ini");
    if (driverLength <= 0)
        return std::nullopt;
    buffer[0] = 0;
    const int length = SQLGetPrivateProfileString(name.constData(), "Database", "", buffer,
                                                  int(sizeof buffer), "odbc.ini");
    if (length <= 0)
        return std::nullopt;
    return QString::fromLocal8Bit(buffer);
}

// "key=value;key=value;" without regard to the case of the keys.
QString connectionValue(const QString &connectionString, const QString &key)
{
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const int eq = int(part.indexOf(QLatin1Char('=')));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return QString();
}

} // namespace

void setDsnResolver(DsnResolver resolver)
{
    resolverHolder() = std::move(resolver);
}

std::optional<QString> resolveDsn(const QString &dsn)
{
    if (resolverHolder())
        return resolverHolder()(dsn);
    return odbcResolver(dsn);
}

Connection::Connection() = default;
Connection::~Connection() = default;
Connection::Connection(const Connection &) = default;
Connection &Connection::operator=(const Connection &) = default;

void Connection::open(const QString &connectionString, const QString &, const QString &, int)
{
    m_handle.reset();
    QString path = connectionValue(connectionString, QStringLiteral("DBQ"));
    if (path.isEmpty()) {
        const QString dsn = connectionValue(connectionString, QStringLiteral("DSN"));
        if (dsn.isEmpty())
            throw DbError(err::Fail,
                          QStringLiteral("Non è stato indicato il nome dell'origine dati."));
        const std::optional<QString> resolved = resolveDsn(dsn);
        if (!resolved)
            throw DbError(err::Fail, QStringLiteral("Origine dati non trovata: %1").arg(dsn));
        path = *resolved;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(err::Fail, QStringLiteral("Il file del database non esiste: %1").arg(path));
    // An empty file would open as an empty database: it is not the program's database.
    if (info.size() == 0)
        throw DbError(err::Fail, QStringLiteral("Il file non è un database: %1").arg(path));

    if (!info.isReadable())
        throw DbError(err::Fail,
                      QStringLiteral("Non è permesso leggere il file del database: %1").arg(path),
                      DbError::defaultSource(), DbError::Cause::NoPermission);

    auto handle = std::make_shared<detail::Handle>();
    handle->path = info.absoluteFilePath();
    handle->readOnly = !detail::writable(info);
    const auto openFile = [&](const QByteArray &name, int flags) {
        if (handle->db)
            sqlite3_close_v2(handle->db);
        handle->db = nullptr;
        const int rc =
            sqlite3_open_v2(name.constData(), &handle->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(err::Fail, QStringLiteral("Il database non può essere aperto: %1 (%2)")
                                         .arg(path, detail::italianMessage(rc, QString())));
        sqlite3_extended_result_codes(handle->db, 0);
        // A statement waits this long for a lock that another connection or program holds.
        sqlite3_busy_handler(handle->db, detail::waitForLock, handle.get());
    };
    const QByteArray file = handle->path.toUtf8();
    openFile(file, handle->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    // SQLite only finds out that a file is not a database, or is locked, when it first reads it.
    QString message;
    int rc = detail::firstRead(handle.get(), &message);
    if (handle->readOnly && (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN)) {
        // A write-ahead-log database whose folder or medium cannot be written:
        // its shared-memory file cannot be made, and the file is read as it stands.
        QByteArray uri =
            "file:" + QUrl::toPercentEncoding(handle->path, "/") + "?mode=ro&immutable=1";
        openFile(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        rc = detail::firstRead(handle.get(), &message);
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw DbError(err::Fail,
                      QStringLiteral("Il database è bloccato da un altro programma: %1").arg(path),
                      DbError::defaultSource(), DbError::Cause::Locked);
    // A disk with no room left: SQLite cannot make the shared-memory file that a
    // write-ahead-log database needs even to be read.
    if (rc == SQLITE_FULL || (rc == SQLITE_IOERR && detail::diskFull(handle->path)))
        throw DbError(err::Fail, QStringLiteral("Il disco del database è pieno: %1").arg(path),
                      DbError::defaultSource(), DbError::Cause::DiskFull);
    if (rc != SQLITE_OK)
        throw DbError(err::Fail, QStringLiteral("Il file non è un database utilizzabile: %1 (%2)")
                                     .arg(path, detail::italianMessage(rc, message)));
    if (sqlite3_db_readonly(handle->db, "main") == 1)
        handle->readOnly = true;
    // Each change is copied from the write-ahead log into the database file
    // when it is committed, or once the action that made it has ended, so that
    // a copy of the file alone holds it.
    if (!handle->readOnly)
        sqlite3_wal_hook(handle->db, detail::afterCommit, handle.get());
    detail::registerFunctions(handle.get());
    detail::watchAccess(handle.get());
    m_handle = std::move(handle);
}

void Connection::close()
{
    m_handle.reset();
}

bool Connection::isOpen() const
{
    return m_handle != nullptr;
}

QString Connection::databasePath() const
{
    return m_handle ? m_handle->path : QString();
}

void Connection::setBusyTimeout(int milliseconds)
{
    if (m_handle)
        m_handle->busyTimeout = milliseconds;
}

bool Connection::isReadOnly() const
{
    return m_handle && m_handle->readOnly;
}

namespace {

void run(detail::Handle *h, sqlite3_stmt *stmt)
{
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE)
        detail::raise(h, rc);
}

void exec(detail::Handle *h, const char *sql)
{
    const int rc = sqlite3_exec(h->db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        detail::raise(h, rc);
}

// Undoes what a failed write did. When its savepoint cannot be rolled back
// (SQLite may have ended the whole transaction on a full disk or an I/O error,
// or the undoing fails in turn), the transaction is rolled back whole, so that
// nothing half-written stays open, and the caller is told.
void undoWrite(detail::Handle *h, sqlite3_stmt *stmt, const QString &failure)
{
    sqlite3_reset(stmt); // a statement left active would keep the savepoint open
    if (sqlite3_exec(h->db, "ROLLBACK TO quarzel_write; RELEASE quarzel_write", nullptr, nullptr,
                     nullptr) == SQLITE_OK)
        return;
    const QString undoFailure =
        detail::italianMessage(sqlite3_errcode(h->db), QString::fromUtf8(sqlite3_errmsg(h->db)));
    if (!sqlite3_get_autocommit(h->db))
        sqlite3_exec(h->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw DbError(err::Fail,
                  QStringLiteral("L'istruzione non è riuscita (%1) e non si è potuta annullare da "
                                 "sola (%2): l'intera transazione è stata annullata.")
                      .arg(failure, undoFailure));
}

} // namespace

void Connection::execute(const QString &sql, int)
{
    if (!m_handle)
        detail::raiseNotOpen();
    detail::Handle *h = m_handle.get();
    // No recordset's statement may be stepping through rows this changes.
    detail::beforeWrite();
    const jet::Translation t = detail::translate(h, sql);
    QString sqliteSql = t.sql;
    if (!t.dropTarget.isEmpty()) {
        // Jet's DROP TABLE also drops saved queries: look the name up first.
        static const char lookup[] = "SELECT type, name FROM sqlite_master WHERE name = ?1 "
                                     "COLLATE NOCASE AND type IN ('table','view')";
        detail::Statement look(detail::prepare(h, lookup, -1, nullptr));
        const QByteArray name = t.dropTarget.toUtf8();
        sqlite3_bind_text(look, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(look);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE)
                detail::raise(h, rc);
            throw DbError(
                err::NoSuchTable,
                QStringLiteral("La tabella o la query '%1' non esiste.").arg(t.dropTarget));
        }
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(look, 0)));
        const QString realName =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(look, 1)));
        sqliteSql = (type == QLatin1String("view") ? QStringLiteral("DROP VIEW ")
                                                   : QStringLiteral("DROP TABLE ")) +
                    jet::quoteIdentifier(realName);
    }
    // SQLite reads a statement text only up to a NUL: what followed would be lost
    // unseen, or cut a literal in two.
    if (sqliteSql.contains(QChar(0)))
        throw DbError(err::Syntax, QStringLiteral("L'istruzione contiene un carattere NUL."));
    const QByteArray bytes = sqliteSql.toUtf8();
    const char *tail = bytes.constData();
    const char *end = bytes.constData() + bytes.size();
    while (tail && tail < end) {
        const char *next = nullptr;
        detail::Access access;
        detail::Statement stmt(detail::prepare(h, tail, int(end - tail), &next, &access));
        tail = next;
        if (!stmt.stmt)
            continue; // blanks or a lone ";"
        h->nowValid = false;
        // Only the statements that insert or change rows write texts into them;
        // transaction control and schema changes run as they are.
        if (sqlite3_stmt_readonly(stmt) || !access.writesRows) {
            run(h, stmt);
            continue;
        }
        // A write runs under a savepoint, undone when a text it wrote is longer
        // than its column holds (the recordsets refuse such a value before writing).
        exec(h, "SAVEPOINT quarzel_write");
        try {
            detail::ColumnSizeGuard sizes(h);
            run(h, stmt);
            sizes.check();
        } catch (const DbError &e) {
            undoWrite(h, stmt, e.description());
            throw;
        } catch (const std::exception &e) {
            undoWrite(h, stmt, QString::fromLocal8Bit(e.what()));
            throw;
        } catch (...) {
            undoWrite(h, stmt, QStringLiteral("errore imprevisto"));
            throw;
        }
        exec(h, "RELEASE quarzel_write");
    }
}

} // namespace db
