/*
 * Builds a throwaway SQLite database from the schema script and makes it reachable through the
 * database layer by data source name. The constructor creates the file and then registers the
 * name, so connect() works only while the object lives. Fixture statements go through a separate,
 * short-lived SQLite handle instead, and a failing one throws with SQLite's own message.
 */
#include "testdb.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace testdb {

QString schemaScriptPath()
{
    return QStringLiteral(QUARZEL_SCHEMA_SQL);
}

void createFromScript(const QString &path, const QString &scriptPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the schema script");
    const QByteArray sql = script.readAll();
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create the test database");
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the text; the pointer stays null when the script
    // succeeds.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("schema script failed: " + message);
}

DeliveredDb::DeliveredDb()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    m_path = m_dir->filePath(QStringLiteral("Quarzel.db"));
    createFromScript(m_path, schemaScriptPath());
    // The resolver captures this local copy by value, so it holds no pointer to the object.
    const QString path = m_path;
    db::setDsnResolver([path](const QString &dsn) -> std::optional<QString> {
        if (dsn.compare(QLatin1String("Quarzel"), Qt::CaseInsensitive) == 0)
            return path;
        return std::nullopt;
    });
}

DeliveredDb::~DeliveredDb()
{
    // Runs before the members are destroyed, so the name stops resolving before the temporary
    // folder is deleted.
    db::setDsnResolver({});
}

db::Connection DeliveredDb::connect() const
{
    db::Connection c;
    c.open(QStringLiteral("DSN=Quarzel;pwd=test;"));
    return c;
}

void DeliveredDb::exec(const QString &sqliteSql) const
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Waits up to 5 seconds for a lock held by another connection, such as the one under test,
    // before failing as busy.
    sqlite3_busy_timeout(db, 5000);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sqliteSql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("fixture statement failed: " + message);
}

void DeliveredDb::addLine(int document, const QString &code, double withoutVat, double vat) const
{
    // The amounts are bound out of parameter order: 100 without VAT and 22 of VAT store 22, 100
    // and 122. Plain %n markers format doubles with a decimal point even under the Italian locale,
    // as SQL needs.
    exec(QStringLiteral("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, IVA_calcolata, "
                        "Prezzofinalenoiva, Prezzofinaleivato) VALUES (%1, '%2', %3, %4, %5)")
             .arg(document)
             .arg(code)
             .arg(vat)
             .arg(withoutVat)
             .arg(withoutVat + vat));
}

} // namespace testdb
