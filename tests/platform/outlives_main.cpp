// A program whose connection and recordsets live in static storage, so that
// they end after main() has returned, with the rest of the program's statics.
// It is built with AddressSanitizer: a read of memory already freed, or a
// second free, makes it fail.

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace {
db::Connection connection;
db::Recordset partRead;
db::Recordset updatable;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: outlives_main FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    sqlite3 *raw = nullptr;
    sqlite3_open(argv[1], &raw);
    sqlite3_exec(raw,
                 "PRAGMA journal_mode = WAL; CREATE TABLE Prova (ID INTEGER PRIMARY KEY, x TEXT);"
                 "INSERT INTO Prova (x) VALUES ('a'), ('b'), ('c');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    connection.open(QStringLiteral("DBQ=%1;").arg(path));
    partRead.open(QStringLiteral("SELECT x FROM Prova ORDER BY x"), connection);
    updatable.open(QStringLiteral("SELECT * FROM Prova ORDER BY ID"), connection);
    db::Recordset local;
    local.open(QStringLiteral("SELECT * FROM Prova"), connection);
    // Ends as a program does that returns from main(): statics are destroyed.
    return 0;
}
