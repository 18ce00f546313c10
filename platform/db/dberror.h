#pragma once

#include <QString>

#include <exception>
#include <string>

namespace db {

// Error numbers the program relies on, as Basic code sees them (signed 32-bit).
namespace err {
constexpr int Fail = int(0x80004005u);         // data source missing or unusable, locked, read-only
constexpr int NoSuchTable = int(0x80040E37u);  // a table or view that does not exist
constexpr int NoSuchColumn = int(0x80040E10u); // a name the engine does not know
constexpr int Syntax = int(0x80040E14u);       // a statement the engine cannot run
constexpr int Constraint = int(0x80040E2Fu);   // a key or constraint refused the row
constexpr int DataOverflow = int(0x80040E57u); // a value larger than its column allows
constexpr int RowNotFound = int(0x80040E38u);  // the row to update is gone
constexpr int NoCurrentRow = 3021;             // BOF or EOF, or the current row was deleted
constexpr int NotUpdatable = 3251;             // the recordset cannot be written
constexpr int ItemNotFound = 3265;             // no field of that name
constexpr int Closed = 3704;                   // operation on a closed recordset
constexpr int InvalidUseOfNull = 94;
constexpr int TypeMismatch = 13;
constexpr int Overflow = 6;
constexpr int InvalidCall = 5;
} // namespace err

// The one error type of the database layer: number, source and description,
// as the error report shows them. Descriptions never carry a connection string.
class DbError : public std::exception
{
public:
    // What a user can do something about, beyond the number.
    enum class Cause {
        Other,
        Locked,       // another program holds the database
        ReadOnly,     // the database was opened read-only: nothing can be written
        NoPermission, // the user may not read the file
        DiskFull,     // the disk that holds the database has no room left
    };

    DbError(int number, QString description, QString source = defaultSource(),
            Cause cause = Cause::Other);

    int number() const { return m_number; }
    Cause cause() const { return m_cause; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

    static QString defaultSource();

private:
    int m_number;
    Cause m_cause;
    QString m_source;
    QString m_description;
    std::string m_what;
};

} // namespace db
