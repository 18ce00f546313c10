#pragma once

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "printers.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testdb {

// A fresh copy of the delivered database (tables and saved queries, no views)
// in a temporary folder, reachable as the data source "Quarzel" for as long as
// the object lives.
class DeliveredDb
{
public:
    DeliveredDb();
    ~DeliveredDb();
    QString path() const { return m_path; }
    QString dir() const { return m_dir->path(); }
    // A connection opened on it, as the program opens its own.
    db::Connection connect() const;
    // Runs SQLite statements straight on the file (fixtures), not through the layer.
    void exec(const QString &sqliteSql) const;
    // A line of a document: its amount without VAT and its VAT (the amount with
    // VAT is their sum), straight on the file.
    void addLine(int document, const QString &code, double withoutVat, double vat) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// The error number a call raises through the database layer, or 0.
template<typename F> int errorOf(F &&f)
{
    try {
        f();
    } catch (const db::DbError &e) {
        return e.number();
    }
    return 0;
}

// Creates an SQLite file from a script of SQLite statements.
void createFromScript(const QString &path, const QString &scriptPath);
QString schemaScriptPath();

} // namespace testdb
