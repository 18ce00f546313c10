#pragma once

#include "platform/db/dberror.h"

#include <QString>

#include <optional>

// Start-up: creates the export folder, sets the data source name and the
// connection string, opens the one connection of the program, points the
// settings store at the file beside the executable and counts the start.
// Every failure is ignored; a connection that did not open is found out by the
// test query that follows.
void ApriDatabase();

// Why the last ApriDatabase could not open the connection (nullopt: it opened).
const std::optional<db::DbError> &ErroreAperturaDatabase();

// The connection string of a data source with the installation's password:
// the program's own connection, the grids' data controls and the reports' all
// open through it.
QString StringaConnessioneDSN(const QString &dsn);

// The text stored as the first and the latest start: "dd/mm/yyyy hh.mm".
QString TimbroAvvio();

// The data source "Quarzel" is a user data source of unixODBC naming the
// SQLite3 ODBC driver and the database file, so that other ODBC programs open
// the same data.
inline constexpr char DriverODBC[] = "SQLite3";

// The database file a data source names; nullopt when there is no such data source.
std::optional<QString> PercorsoDatabaseDSN(const QString &dsn);

bool DriverODBCInstallato(const QString &driver = QString::fromLatin1(DriverODBC));

// Writes (or rewrites) the user data source for the file. A path holding a
// line break or NUL is refused, so that it cannot add lines of its own to the
// configuration. Raises db::DbError with the reason when nothing was written.
void RegistraDSNUtente(const QString &dsn, const QString &descrizione, const QString &database);
