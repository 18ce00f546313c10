#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace db {

namespace detail {
struct Handle;
}

// Finds the database file of a named data source. The program's resolver asks
// the ODBC installer; tests point it at a file. nullopt: no such data source.
using DsnResolver = std::function<std::optional<QString>(const QString &dsn)>;
void setDsnResolver(DsnResolver resolver);
// The resolver in force (the ODBC installer's "Database" key when none was set).
std::optional<QString> resolveDsn(const QString &dsn);

// A connection to the database file behind a data source. Copies share the
// same open database, as references to one connection object do.
//
// open() takes "DSN=<name>;pwd=<password>;" (keys without regard to case) or
// "DBQ=<file>;". It never creates a file: a missing data source, a missing file
// or a file that is not a database fails with err::Fail, and so does every
// statement on a connection whose open failed. The password is accepted and
// not kept: the file itself has none.
// Closes every open database of the program, so that the write-ahead log is
// folded into the database file and removed. Only for the end of the program:
// connections and recordsets are unusable afterwards.
void closeAllConnections();

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &);
    Connection &operator=(const Connection &);

    void open(const QString &connectionString, const QString &user = {},
              const QString &password = {}, int options = -1);
    void close();
    bool isOpen() const;

    // Runs one or more statements at once in the Jet dialect.
    void execute(const QString &sql, int options = -1);

    // Opened read-only, because the user may not write the file, its folder or
    // its medium: reads work, every write fails with DbError::Cause::ReadOnly.
    bool isReadOnly() const;

    // The file this connection opened (empty when it is not open).
    QString databasePath() const;

    // How long a statement waits for a lock held by another connection or
    // program before it fails with DbError::Cause::Locked (5 s unless changed).
    // Once one has waited in vain, the others of the same user action do not
    // wait again.
    void setBusyTimeout(int milliseconds);

    std::shared_ptr<detail::Handle> handle() const { return m_handle; }

private:
    std::shared_ptr<detail::Handle> m_handle;
};

} // namespace db
