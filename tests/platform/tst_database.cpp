/*
 * Runs the database layer against real SQLite files and pins down what its callers rely on: error
 * numbers and Italian messages, Jet-style conversions and text order, recordset navigation and
 * writes, locking, and statements kept between uses. Most tests use a fixture that gives a test a
 * database of its own and an open connection, and they check a write by reading it back through a
 * second recordset or a bare SQLite handle. Bare handles play the part of other programs, since
 * they have neither the layer's functions nor its collation. The data source resolver and the test
 * clock are set through free functions and outlive a test, so the tests that set them put them
 * back before returning.
 */
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"
#include "platform/db/jetsql.h"
#include "platform/db/keyliterals.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitehandle.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

using db::Connection;
using db::DbError;
using db::Recordset;
namespace err = db::err;
using testdb::errorOf;

namespace {

// Another program holding the file's write lock, with a row of its own not yet
// committed, until it commits (release) or goes away.
class OtherProgramWriting
{
public:
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write. Nothing is thrown when the lock cannot be had: a test has to assert holdsTheLock()
    // first, or it would go on to measure a wait for a lock that nobody holds.
    explicit OtherProgramWriting(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_raw) == SQLITE_OK)
            m_holds = sqlite3_exec(m_raw,
                                   "BEGIN IMMEDIATE; INSERT INTO [Elenco Causali] (Causale) "
                                   "VALUES ('x');",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Commits as release() does, so the row 'x' ends up in the table even when a test leaves
    // early.
    ~OtherProgramWriting() { release(); }
    bool holdsTheLock() const { return m_holds; }
    void release()
    {
        // Lets release() run twice, once from a test and again from the destructor. The check is
        // on the handle and not on m_holds because sqlite3_open usually leaves a handle to be
        // closed even when it fails.
        if (!m_raw)
            return;
        // A commit and not a rollback: the row 'x' becomes visible to others from here on, and
        // ConnectionsSeeEachOthersWritesAndWaitForLocks counts on finding it between 'Vendita' and
        // 'Acquisto'.
        sqlite3_exec(m_raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_raw);
        m_raw = nullptr;
    }

private:
    sqlite3 *m_raw = nullptr;
    // The outcome of the constructor alone; release() leaves it as it was.
    bool m_holds = false;
};

class Database : public ::testing::Test
{
protected:
    // Must stay declared before conn: members are built in this order, so connect() has a database
    // to work on, and they are destroyed in reverse, so the connection goes first.
    testdb::DeliveredDb db;
    Connection conn = db.connect();

    // Writes through db.exec() and not through conn, so to the connection under test these rows
    // come from another client. Quotes are doubled for the SQL literal: D'Angelo is sent as
    // 'D''Angelo'. Rows go in one by one, in the order given, and several tests count on ids that
    // rise in that order.
    void addContacts(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            db.exec(
                QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto) "
                               "VALUES ('%1', 'Cliente')")
                    .arg(QString::fromUtf8(name).replace(QLatin1String("'"), QLatin1String("''"))));
        }
    }

    // Opens a new recordset at each call, so it shows what the connection can read at that moment.
    // Null comes back as an empty string through textOrEmpty(), so a test that must tell Null from
    // empty text has to look at isNull() itself.
    QStringList column(const QString &sql, const QString &name)
    {
        Recordset rs;
        rs.open(sql, conn);
        QStringList out;
        while (!rs.eof()) {
            out << rs.field(name).textOrEmpty();
            rs.moveNext();
        }
        return out;
    }
};

} // namespace

TEST(Connection, OpenFailsWithoutCreatingAFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    const QString text = dir.filePath(QStringLiteral("text.db"));
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    {
        // The inner scope closes both files before any open is tried, which puts the buffered text
        // on disk. The second file is opened for writing and left at zero bytes, a case of its own
        // because SQLite by itself takes an empty file for a new, empty database.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, just some text that is long enough to look like a file\n");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    // Each name leads to a different way of failing: a path with no file, a file that is not a
    // database, a file of zero bytes and, through nullopt, a name with no path at all. All four
    // have to end in err::Fail.
    db::setDsnResolver([&](const QString &dsn) -> std::optional<QString> {
        if (dsn == QLatin1String("Missing"))
            return missing;
        if (dsn == QLatin1String("Text"))
            return text;
        if (dsn == QLatin1String("Empty"))
            return empty;
        return std::nullopt;
    });
    for (const char *dsn : {"Missing", "Text", "Empty", "Unknown"}) {
        Connection c;
        EXPECT_EQ(errorOf([&] { c.open(QStringLiteral("DSN=%1;pwd=x;").arg(QLatin1String(dsn))); }),
                  err::Fail)
            << dsn;
        EXPECT_FALSE(c.isOpen());
        // Every statement on a connection whose open failed fails the same way.
        EXPECT_EQ(errorOf([&] { c.execute(QStringLiteral("SELECT 1")); }), err::Fail);
        Recordset rs;
        EXPECT_EQ(errorOf([&] { rs.open(QStringLiteral("SELECT 1"), c); }), err::Fail);
    }
    // SQLite's plain sqlite3_open makes a file that is not there, so a mistyped path would turn
    // into a new, empty archive. This check shows that neither the failed open nor the statements
    // after it left one behind.
    EXPECT_FALSE(QFile::exists(missing));
    // The resolver holds references to this test's local strings. Left in place, it would read
    // destroyed objects when a later test opens a connection by name.
    db::setDsnResolver({});
}

// A database on a disk with no room left: a write says so, and so does the
// open of a database that the full disk keeps from being read at all (its
// shared-memory file cannot be made), apart from a missing or broken one.
TEST(Connection, ADiskWithNoRoomLeftIsSaidSo)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    const testdisk::SmallDisk small(disk, 1 << 20);
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << small.whyNot() << ")";
    const QString path = disk + QStringLiteral("/Quarzel.db");
    testdb::createFromScript(path, testdb::schemaScriptPath());
    const QString connectionString = QStringLiteral("DBQ=%1;").arg(path);
    QFile filler(disk + QStringLiteral("/filler"));
    // Unbuffered, so that what is written goes to the disk and takes its room at once, where bytes
    // waiting in a QFile buffer would leave the disk looking emptier than the test needs. The file
    // stays open because it is filled a second time further down.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const auto fill = [&filler] { testdisk::fillUp(filler); };
    {
        Connection before;
        before.open(connectionString);
        // The disk is filled after the open and not before, since the open needs room of its own,
        // as the second half of the test shows.
        fill();
        try {
            // Each text is 50 characters, the most this column takes, so a failure comes from the
            // disk and not from the size check. Early inserts may still find room in space the
            // files already have, hence the loop; its upper bound ends the test if the disk never
            // fills.
            for (int i = 0; i < 100000; ++i)
                before.execute(QStringLiteral("INSERT INTO [Elenco Causali] (Causale) VALUES "
                                              "('%1')")
                                   .arg(QString(50, QLatin1Char('a' + i % 26))));
            ADD_FAILURE() << "the writes found room";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), err::Fail);
            // err::Fail also stands for a locked or a missing database, so the number alone would
            // not prove that the full disk was recognised. The cause tells them apart.
            EXPECT_EQ(e.cause(), DbError::Cause::DiskFull);
            EXPECT_EQ(e.description(),
                      "Il disco del database è pieno: la modifica non è stata salvata.");
        }
    }
    // The log's room, given back when the database closed, is taken again.
    db::closeAllConnections();
    // With the shared-memory file still there, the next open would not have to make it, and the
    // failure looked for below might not come.
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    fill();
    try {
        Connection after;
        after.open(connectionString);
        ADD_FAILURE() << "the database opened on the full disk";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), err::Fail);
        EXPECT_EQ(e.cause(), DbError::Cause::DiskFull);
        EXPECT_EQ(e.description(), "Il disco del database è pieno: " + path);
    }
}

TEST_F(Database, ErrorNumbersTheCallersRelyOn)
{
    struct Case
    {
        const char *sql;
        int number;
    };
    // Some cases sit just past a limit: CInt yields a 16-bit number, at most 32767, so 40000
    // overflows; Mid counts characters from 1, so a start of 0 is an invalid call; 2023 is no leap
    // year, so 2023-02-29 is not a date; and 24:00 is not a time of day.
    const Case cases[] = {
        {"SELECT * FROM [Elenco Clienti]", err::NoSuchTable},
        {"DROP TABLE [Elenco Clienti]", err::NoSuchTable},
        {"DROP TABLE [Fatture non saldate]", err::NoSuchTable},
        {"SELECT Nessuna FROM [Elenco Contatti]", err::NoSuchColumn},
        {"SELEKT * FROM [Elenco Contatti]", err::Syntax},
        {"SELECT #02/30/2004#", err::Syntax},
        {"SELECT CInt(40000)", err::Overflow},
        {"SELECT CInt('abc')", err::TypeMismatch},
        {"SELECT Mid('abc', 0, 1)", err::InvalidCall},
        {"CREATE VIEW [Scadenzario] AS SELECT 1", err::Syntax}, // already exists
        {"SELECT DateDiff('d', '2023-02-29', '2023-03-01')", err::TypeMismatch},
        {"SELECT DateDiff('d', '2023-02-28 24:00', '2023-03-01')", err::TypeMismatch},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorOf([&] { conn.execute(QString::fromUtf8(c.sql)); }), c.number) << c.sql;
        Recordset rs;
        // A SELECT can reach the database by two ways, execute() and Recordset::open(), and both
        // must report the same number. For these queries the error has to come from open() itself,
        // before a row is asked for.
        if (QString::fromUtf8(c.sql).startsWith(QLatin1String("SELECT"))) {
            EXPECT_EQ(errorOf([&] { rs.open(QString::fromUtf8(c.sql), conn); }), c.number) << c.sql;
        }
    }
}

// What a user reads of a refused statement or value is in Italian; the
// numbers stay those the callers rely on.
TEST_F(Database, ErrorsAreSaidInItalian)
{
    // Gives back 0 and a null string when the action throws no DbError, so a case that wrongly
    // succeeds fails on its number instead of passing unnoticed.
    const auto errorFor = [](const std::function<void()> &action) {
        try {
            action();
        } catch (const DbError &e) {
            return std::make_pair(e.number(), e.description());
        }
        return std::make_pair(0, QString());
    };
    // The cases below need these rows: setField() works on a current row, which the invoice
    // supplies, and the duplicate-key case needs IDCausale 1 to be taken already.
    db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (Numero) VALUES ('0001/2004')"));
    db.exec(QStringLiteral("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'a')"));
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Fatture Dati]"), conn);
    // Wraps a statement into an action to be run later, inside the try block of errorFor(). Run
    // while the table of cases is being built, it would throw out of the test. Only the pointer is
    // kept, which is enough for string literals.
    const auto sql = [this](const char *text) {
        return [this, text] { conn.execute(QString::fromUtf8(text)); };
    };
    const struct
    {
        std::function<void()> action;
        int number;
        const char *description;
    } cases[] = {
        {sql("SELECT * FROM [Elenco Clienti]"), err::NoSuchTable,
         "La tabella o la query Elenco Clienti non esiste."},
        {sql("SELECT Nessuna FROM [Elenco Contatti]"), err::NoSuchColumn,
         "Il campo Nessuna non esiste."},
        {sql("SELEKT * FROM [Elenco Contatti]"), err::Syntax,
         "Errore di sintassi vicino a \"SELEKT\"."},
        {sql("SELECT CInt('abc')"), err::TypeMismatch, "Tipo non corrispondente"},
        {sql("SELECT Mid('abc', 0, 1)"), err::InvalidCall,
         "Chiamata di routine o argomento non validi"},
        {sql("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'b')"), err::Constraint,
         "Il valore di Elenco Causali.IDCausale è già presente: la riga non è stata scritta."},
        {[&] { rs.setField(QStringLiteral("Costospedizione"), QStringLiteral("abc")); },
         err::TypeMismatch,
         "Tipo non corrispondente: il valore non può essere salvato nel campo Costospedizione."},
        {[&] { rs.setField(QStringLiteral("Numero"), QString(21, QLatin1Char('9'))); },
         err::DataOverflow,
         "Il testo è più lungo dei 20 caratteri che il campo Numero può contenere."},
        {[&] { rs.field(QStringLiteral("Nessuno")); }, err::ItemNotFound,
         "Impossibile trovare l'elemento nell'insieme corrispondente al nome o al numero "
         "richiesto: Nessuno"},
    };
    for (const auto &c : cases) {
        const auto [number, description] = errorFor(c.action);
        EXPECT_EQ(number, c.number) << c.description;
        EXPECT_EQ(description, QString::fromUtf8(c.description));
    }
}

// Plain statements are held to the column sizes as recordset writes are: a
// statement that writes a text too long for its column is undone whole.
TEST_F(Database, StatementsAreHeldToTheColumnSizes)
{
    conn.execute("INSERT INTO [Elenco Causali] (Causale) VALUES ('Vendita'), ('Reso')");
    auto causali = [&] {
        return column("SELECT Causale FROM [Elenco Causali] ORDER BY 1", "Causale");
    };
    const QStringList prima = causali();
    const QString lunga(64 * 1024, QLatin1Char('x'));
    // Fifty characters but 51 bytes, since "è" takes two bytes in UTF-8. It is accepted further
    // down only because the limit counts characters and not bytes.
    const QString cinquanta = QString(49, QLatin1Char('a')) + QStringLiteral("è"); // fits exactly
    // The second statement holds a good row, 'ok', before one of 51 characters, so it shows that
    // rows already written are taken back. The third would change both rows, the fourth just one;
    // the limit has to hold in each shape.
    const QString refused[] = {
        "INSERT INTO [Elenco Causali] (Causale) VALUES ('" + lunga + "')",
        "INSERT INTO [Elenco Causali] (Causale) VALUES ('ok'), ('" + cinquanta + "x')",
        "UPDATE [Elenco Causali] SET Causale = '" + QString(51, QLatin1Char('y')) + "'",
        "UPDATE [Elenco Causali] SET Causale = '" + lunga + "' WHERE Causale = 'Reso'",
    };
    for (const QString &sql : refused) {
        EXPECT_EQ(errorOf([&] { conn.execute(sql); }), err::DataOverflow)
            << sql.left(80).toStdString();
        // The whole list is compared and not its size, so a shortened text or a half-done UPDATE
        // would show as well as a stray row.
        EXPECT_EQ(causali(), prima);
    }
    conn.execute("UPDATE [Elenco Causali] SET Causale = '" + cinquanta +
                 "' WHERE Causale = 'Reso'");
    EXPECT_TRUE(causali().contains(cinquanta));

    // A longer text stored before is not held against a write that leaves it alone.
    db.exec("UPDATE [Elenco Causali] SET Causale = '" + lunga + "' WHERE Causale = 'Vendita'");
    // The text of 65536 characters was put there by db.exec(), past the size check. This statement
    // changes both rows but writes only IDCausale, so it must go through; both ids then exceed
    // 100, and the count of 2 proves that the oversized row was updated too.
    conn.execute("UPDATE [Elenco Causali] SET IDCausale = IDCausale + 100");
    EXPECT_EQ(
        column("SELECT Causale FROM [Elenco Causali] WHERE IDCausale > 100", "Causale").size(), 2);
}

// SQLite stops reading a statement at a NUL: such a text is refused whole,
// where it used to run its first part and then loop for ever.
TEST_F(Database, StatementWithANulIsRefused)
{
    const QString sql = QStringLiteral("INSERT INTO [Elenco Causali] (Causale) VALUES ('a');") +
                        QChar(0) + QStringLiteral("DELETE FROM [Elenco Causali]");
    EXPECT_EQ(errorOf([&] { conn.execute(sql); }), err::Syntax);
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("SELECT 1;") + QChar(0)); }), err::Syntax);
    // The table is still empty, so not even the valid INSERT that stands before the NUL was run.
    EXPECT_TRUE(column("SELECT Causale FROM [Elenco Causali]", "Causale").isEmpty());
}

// SQLite itself refuses DROP TABLE on a view, so the layer has to tell which of the two a name
// stands for. Dropping the same view again must then say that there is no such table, as for a
// name that never existed.
TEST_F(Database, DropTableAlsoDropsSavedQueries)
{
    conn.execute(
        QStringLiteral("CREATE VIEW [Vista sui documenti] AS SELECT * FROM [Fatture Dati]"));
    conn.execute(QStringLiteral("DROP TABLE [Vista sui documenti]"));
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("DROP TABLE [Vista sui documenti]")); }),
              err::NoSuchTable);
    // Names are found without regard to case.
    conn.execute(QStringLiteral("DROP TABLE [vista su fatture pagamenti]"));
    Recordset rs;
    EXPECT_EQ(errorOf([&] {
                  rs.open(QStringLiteral("SELECT * FROM [Vista su Fatture Pagamenti]"), conn);
              }),
              err::NoSuchTable);
}

TEST_F(Database, NavigationPositionsAndCounts)
{
    addContacts({"Alfa", "Beta", "Gamma"});
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Elenco Contatti] order by RagioneSociale"), conn,
            db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    EXPECT_EQ(rs.recordCount(), 3);
    // Positions count from 1. Off the rows they are negative marks, checked below: -3 past the end
    // and -2 before the beginning.
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_FALSE(rs.bof());
    rs.moveNext();
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("RagioneSociale")).toString(), "Gamma");
    EXPECT_EQ(rs.absolutePosition(), 3);
    // Moving off the last row is allowed and only sets eof(). Reading a field there, or moving on
    // once more, raises NoCurrentRow.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), -3);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("RagioneSociale")); }), err::NoCurrentRow);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), err::NoCurrentRow);
    // From past the end, one step back lands on the last row and not on the one before it. The
    // next line also spells the field name in small letters, to show that names are found whatever
    // the case.
    rs.movePrevious();
    EXPECT_EQ(rs.field(QStringLiteral("ragionesociale")).toString(), "Gamma");
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), -2);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("Nessuno")); }), err::ItemNotFound);
    rs.close();
    // On a closed recordset even a question as plain as eof() is an error, so callers cannot use
    // it to learn whether a recordset is open.
    EXPECT_EQ(errorOf([&] { rs.eof(); }), err::Closed);

    Recordset empty;
    empty.open(QStringLiteral("SELECT * FROM [Elenco Contatti] WHERE IDContatto = 9999"), conn);
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_TRUE(empty.eof());
    // With no rows, eof() and bof() are both true. That is the way to recognise an empty result,
    // since moveFirst() raises an error on it instead of doing nothing.
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(errorOf([&] { empty.moveFirst(); }), err::NoCurrentRow);
}

TEST_F(Database, FindParsesItsCriterion)
{
    addContacts({"Rossi", "D'Angelo", "Bianchi", "d'angelo bis"});
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Elenco Contatti] ORDER BY IDContatto"), conn);
    // The doubled quote is read back as one, so the value looked for is D'Angelo. The search
    // starts at row 1, passes "Rossi" and stops on row 2.
    rs.find(QStringLiteral("RagioneSociale = 'D''Angelo'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), 2);
    // From the current row onwards: the same criterion finds the same row again.
    rs.find(QStringLiteral("RagioneSociale = 'd''angelo'"));
    EXPECT_EQ(rs.absolutePosition(), 2);
    // "Rossi" is row 1 and the current row is 2. The search goes forward only and does not wrap
    // round, so it runs off the end; the moveFirst() after it is needed before another search can
    // find anything.
    rs.find(QStringLiteral("RagioneSociale = 'Rossi'"));
    EXPECT_TRUE(rs.eof());
    rs.moveFirst();
    // The percent sign stands for any run of characters. "D'Angelo" in row 2 also begins with
    // d'ang but does not end in "bis", so the search goes on to row 4. The brackets round the
    // field name are accepted too.
    rs.find(QStringLiteral("[RagioneSociale] LIKE 'd''ang%bis'"));
    EXPECT_EQ(rs.absolutePosition(), 4);
    rs.moveFirst();
    rs.find(QStringLiteral("IDContatto = 3"));
    EXPECT_EQ(rs.field(QStringLiteral("RagioneSociale")).toString(), "Bianchi");
    // The criterion is never run as SQL: an injected statement is just a text to match.
    rs.moveFirst();
    // With its quotes undoubled the value is x' OR '1'='1, which no contact bears, so the search
    // ends at eof(). The next criterion has text after its closing quote and is refused with
    // InvalidCall instead of being read in part.
    rs.find(QStringLiteral("RagioneSociale = 'x'' OR ''1''=''1'"));
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.find(QStringLiteral("RagioneSociale = 'a' OR 1=1")); }),
              err::InvalidCall);
    // A value holding a line break is looked for as it is.
    addContacts({"Rossi\nsecondo piano"});
    // The open recordset keeps the rows of its own open, so the contact just added can be found
    // only after opening it again.
    rs.close();
    rs.open(QStringLiteral("SELECT * FROM [Elenco Contatti] ORDER BY IDContatto"), conn);
    rs.find(QStringLiteral("RagioneSociale = 'rossi\nSECONDO piano'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), 5);
    rs.moveFirst();
    rs.find(QStringLiteral("RagioneSociale LIKE '%i\ns%'"));
    EXPECT_EQ(rs.absolutePosition(), 5);
    // Four names plus the one with the line break: a count of 5 shows that none of the searches
    // changed the table.
    Recordset check;
    check.open(QStringLiteral("SELECT * FROM [Elenco Contatti]"), conn);
    EXPECT_EQ(check.recordCount(), 5);
}

TEST_F(Database, AddNewUpdateDeleteAndKeysNeverReused)
{
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Elenco Contatti]"), conn);
    ASSERT_TRUE(rs.isUpdatable());
    rs.addNew();
    rs.setField(QStringLiteral("RagioneSociale"), QStringLiteral("Primo"));
    rs.setField(QStringLiteral("Città"), QString::fromUtf8("Forlì"));
    rs.update();
    // After update() the new row is the current one, and the key that the database chose for it
    // can be read straight away. Callers need it to link other records to the new one.
    const int first = rs.field(QStringLiteral("IDContatto")).toInt32();
    EXPECT_GT(first, 0);
    EXPECT_EQ(rs.recordCount(), 1);
    rs.addNew();
    rs.setField(QStringLiteral("RagioneSociale"), QStringLiteral("Secondo"));
    rs.update();
    const int second = rs.field(QStringLiteral("IDContatto")).toInt32();
    EXPECT_EQ(second, first + 1);
    // The count drops at once, but the recordset does not slide to a neighbour: there is no
    // current row until a move is made, and reading a field meanwhile is an error.
    rs.deleteCurrent();
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("RagioneSociale")); }), err::NoCurrentRow);
    rs.close();

    // The largest id was deleted: a new contact must not inherit it (and its documents).
    Recordset again;
    again.open(QStringLiteral("SELECT * FROM [Elenco Contatti]"), conn);
    again.addNew();
    again.setField(QStringLiteral("RagioneSociale"), QStringLiteral("Terzo"));
    again.update();
    // If the first id is 1, the second is 2 and is deleted. Taking the largest id left plus one
    // would hand out 2 again; the rule tested here gives 3.
    EXPECT_EQ(again.field(QStringLiteral("IDContatto")).toInt32(), second + 1);

    // Changing an existing row through the recordset.
    again.moveFirst();
    again.setField(QStringLiteral("Nota"), QStringLiteral("aggiornato"));
    again.update();
    // Read through another recordset, so it proves that the change reached the table and not just
    // the row held by the first one.
    EXPECT_EQ(
        column(
            QStringLiteral("SELECT Nota FROM [Elenco Contatti] WHERE IDContatto = %1").arg(first),
            QStringLiteral("Nota")),
        QStringList{"aggiornato"});
    // The field is asked for as CITTÀ and found as Città: the lookup of names folds accented
    // letters too, not just the plain ones.
    EXPECT_EQ(column(QStringLiteral("SELECT [Città] FROM [Elenco Contatti] WHERE IDContatto = %1")
                         .arg(first),
                     QString::fromUtf8("CITTÀ")),
              QStringList{QString::fromUtf8("Forlì")});
}

TEST_F(Database, ViewsAndJoinsAreReadOnly)
{
    Recordset rs;
    // The saved query only has to open without an error here. The checks on writing are made on
    // the join below, whose rows come from two tables, so that there is no single table for a new
    // row to go to.
    rs.open(QStringLiteral("SELECT * FROM [Vista su Fatture Pagamenti]"), conn);
    rs.close();
    rs.open(QStringLiteral(
                "SELECT c.RagioneSociale, d.Numero FROM [Elenco Contatti] c, [Fatture Dati] d"),
            conn);
    EXPECT_FALSE(rs.isUpdatable());
    EXPECT_EQ(errorOf([&] { rs.addNew(); }), err::NotUpdatable);
}

// The table has one column ending in a grave accent and another in an acute one. Names are matched
// without regard to case but with regard to the accent, so PROPRIETÀ finds its column, while Cittá
// with the acute accent finds none and must not fall back on Città.
TEST_F(Database, AccentedNamesAreDistinct)
{
    db.exec(QString::fromUtf8(
        "INSERT INTO [Fatture Dati] (Numero, [Città], [DestinazioneAggiuntiva_Cittá], "
        "[Proprietà]) VALUES ('1', 'Forlì', 'Cesena', 'Uscita')"));
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Fatture Dati]"), conn);
    EXPECT_EQ(rs.field(QString::fromUtf8("Città")).toString(), QString::fromUtf8("Forlì"));
    EXPECT_EQ(rs.field(QString::fromUtf8("DestinazioneAggiuntiva_Cittá")).toString(), "Cesena");
    EXPECT_EQ(rs.field(QString::fromUtf8("PROPRIETÀ")).toString(), "Uscita");
    EXPECT_EQ(errorOf([&] { rs.field(QString::fromUtf8("Cittá")); }), err::ItemNotFound);
}

TEST_F(Database, AssignmentsConvertAsJetDoesOrRefuse)
{
    db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (Numero) VALUES ('0001/2004')"));
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Fatture Dati]"), conn);
    // Texts are read the Italian way: the comma marks the decimals and the point groups thousands.
    // Currency is held in ten-thousandths, so "12,50" becomes 125000 and "1.234,5" becomes
    // 12345000. Dates put the day first, so "05/03/2004" is 5 March.
    rs.setField(QStringLiteral("Costospedizione"), QStringLiteral("12,50"));
    rs.setField(QStringLiteral("TotaleFattura"), QStringLiteral("1.234,5"));
    rs.setField(QStringLiteral("Colli"), QStringLiteral("3"));
    rs.setField(QStringLiteral("Data"), QStringLiteral("05/03/2004"));
    rs.setField(QStringLiteral("Ora"), QStringLiteral("09:07"));
    rs.update();
    EXPECT_EQ(rs.field(QStringLiteral("Costospedizione")).toCurrency().raw(), 125000);
    EXPECT_EQ(rs.field(QStringLiteral("TotaleFattura")).toCurrency().raw(), 12345000);
    EXPECT_EQ(rs.field(QStringLiteral("Colli")).toInt16(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("Data")).toDateTime().date(), QDate(2004, 3, 5));
    EXPECT_EQ(rs.field(QStringLiteral("Ora")).toDateTime().time(), QTime(9, 7));
    EXPECT_EQ(column(QStringLiteral("SELECT Data FROM [Fatture Dati]"), QStringLiteral("Data")),
              QStringList{"05/03/2004"});

    struct Case
    {
        const char *column;
        db::Value value;
        int number;
    };
    // 40000 is past the 32767 of a 16-bit column, and 1e12 does not fit 32 bits: both are numbers,
    // so they overflow. The text "1e400" is beyond what a double can hold and counts as a type
    // mismatch instead. Numero takes 20 characters and is given 21.
    const Case refused[] = {
        {"Costospedizione", QStringLiteral("abc"), err::TypeMismatch},
        {"Colli", QStringLiteral("-"), err::TypeMismatch},
        {"Colli", 40000, err::DataOverflow},
        {"IDContatto", 1e12, err::DataOverflow},
        {"TotaleFattura", QStringLiteral("1e400"), err::TypeMismatch},
        {"Data", QStringLiteral("31/02/2004"), err::TypeMismatch},
        {"Data", QStringLiteral("ieri"), err::TypeMismatch},
        {"Numero", QString(21, QLatin1Char('9')), err::DataOverflow},
    };
    for (const Case &c : refused)
        EXPECT_EQ(errorOf([&] { rs.setField(QString::fromUtf8(c.column), c.value); }), c.number)
            << c.column;
    // Nothing of the refused values reached the row.
    rs.update();
    Recordset check;
    check.open(QStringLiteral("SELECT * FROM [Fatture Dati]"), conn);
    EXPECT_EQ(check.field(QStringLiteral("Colli")).toInt16(), 3);
    EXPECT_EQ(check.field(QStringLiteral("Numero")).toString(), "0001/2004");

    // A long text fits a long-text column.
    Recordset lines;
    lines.open(QStringLiteral("SELECT * FROM [Fatture Pagamenti]"), conn);
    lines.addNew();
    lines.setField(QStringLiteral("Note"), QString(65536, QChar(0x00E8)));
    // One raw unit is 0.0001, the smallest amount the type can hold, so rounding on the way to the
    // table would lose it.
    lines.setField(QStringLiteral("ImportoFrazionato"), qz::Currency::fromRaw(1));
    lines.update();
    EXPECT_EQ(lines.field(QStringLiteral("Note")).toString().size(), 65536);
    EXPECT_EQ(lines.field(QStringLiteral("Posizione")).isNull(), true);
    // Null does not turn into an empty string by itself: toString() raises an error. Code that
    // reads a column which may be Null has to ask isNull() or use textOrEmpty().
    EXPECT_EQ(errorOf([&] { lines.field(QStringLiteral("Posizione")).toString(); }),
              err::InvalidUseOfNull);
}

TEST_F(Database, TextComparesWithoutRegardToCase)
{
    db.exec(QStringLiteral(
        "INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('Fattura'), ('DDT'), ('fattura')"));
    db.exec(QString::fromUtf8("INSERT INTO [Elenco Contatti] (RagioneSociale) VALUES ('Città "
                              "Nuova'), ('CITTÀ vecchia'), ('Altro')"));
    EXPECT_EQ(
        column(
            QStringLiteral(
                "SELECT TipoDocumento FROM [Elenco Documenti] WHERE [TipoDocumento] = 'FATTURA'"),
            QStringLiteral("TipoDocumento"))
            .size(),
        2);
    // 'Fattura' and 'fattura' count as one value, so with 'DDT' two rows are left out of three.
    EXPECT_EQ(
        column(QStringLiteral(
                   "SELECT DISTINCT TipoDocumento FROM [Elenco Documenti] ORDER BY TipoDocumento"),
               QStringLiteral("TipoDocumento"))
            .size(),
        2);
    // SQLite's built-in LIKE folds only the plain letters A to Z, so on its own it would not match
    // "CITTÀ vecchia" with 'città%'. Two rows prove that accented letters are folded here as well.
    EXPECT_EQ(
        column(
            QString::fromUtf8(
                "SELECT RagioneSociale FROM [Elenco Contatti] WHERE RagioneSociale LIKE 'città%'"),
            QStringLiteral("RagioneSociale"))
            .size(),
        2);
}

// The program's text order, for any pair of texts: case folded code point by
// code point, where a byte that starts no valid sequence stands for itself.
// Pairs share beginnings of every length, so that the first difference falls
// everywhere, inside a character too.
TEST(TextOrder, FoldsCodePointByCodePointWhereverTwoTextsFirstDiffer)
{
    // A plain decoder, written apart from the collation so that the two can be compared. The lead
    // byte tells how many bytes follow and gives its low bits; each later byte adds six more. For
    // C3 A8, one byte follows: C3 gives 3, and 3 times 64 plus 28 hex makes E8, which is "è".
    const auto codePoints = [](const std::string &t) {
        std::vector<char32_t> out;
        const auto *s = reinterpret_cast<const unsigned char *>(t.data());
        const int n = int(t.size());
        for (int i = 0; i < n;) {
            const unsigned char c = s[i];
            const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            char32_t cp = c & (0x3F >> extra);
            // The last byte of the sequence must lie inside the text, so a cut sequence is not
            // read past its end. A plain letter or a stray continuation byte has no bytes to
            // follow and stands for itself through the other branch below.
            bool valid = extra > 0 && i + extra < n;
            for (int k = 1; valid && k <= extra; ++k) {
                valid = (s[i + k] & 0xC0) == 0x80;
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            out.push_back(QChar::toCaseFolded(valid ? cp : c));
            // After an invalid lead byte only that byte is passed over, and the next is looked at
            // afresh. The cut sequence E2 82 thus counts as two characters, E2 and then 82.
            i += valid ? extra + 1 : 1;
        }
        return out;
    };
    // Vectors compare element by element, and a text that is the beginning of another comes first.
    // The result is -1, 0 or 1, the same three values that the SQL statement below gives.
    const auto expected = [&](const std::string &x, const std::string &y) {
        const std::vector<char32_t> a = codePoints(x), b = codePoints(y);
        return a < b ? -1 : (b < a ? 1 : 0);
    };
    db::detail::Handle handle;
    ASSERT_EQ(sqlite3_open(":memory:", &handle.db), SQLITE_OK);
    // Adds UNICODE_NOCASE to this bare in-memory connection. It has to come before the prepare,
    // which fails on a collation it does not know.
    db::detail::registerFunctions(&handle);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(handle.db,
                           "SELECT CASE WHEN ?1 < ?2 COLLATE UNICODE_NOCASE THEN -1 WHEN ?1 = "
                           "?2 COLLATE UNICODE_NOCASE THEN 0 ELSE 1 END",
                           -1, &stmt, nullptr),
        SQLITE_OK);
    const auto ordered = [&](const std::string &x, const std::string &y) {
        // The length is passed so that bytes which are not valid UTF-8 arrive as they are, and
        // SQLITE_TRANSIENT makes SQLite copy them. The reset at the end is needed: SQLite refuses
        // to bind to a statement that is still in the middle of a run.
        sqlite3_bind_text(stmt, 1, x.data(), int(x.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, y.data(), int(y.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const int result = sqlite3_column_int(stmt, 0);
        sqlite3_reset(stmt);
        return result;
    };
    // Letters that fold, accented ones, the long s and the Kelvin sign, and
    // bytes that are no valid UTF-8 (a lone lead byte, a stray continuation, a
    // cut sequence).
    const std::vector<std::string> pieces = {"a",
                                             "A",
                                             "s",
                                             "S",
                                             "k",
                                             "K",
                                             "0",
                                             " ",
                                             "Contatto ",
                                             "\xC3\xA8",
                                             "\xC3\x88",
                                             "\xC3\xA9",
                                             "\xC3\x89",
                                             "\xC3\x9F",
                                             "\xC5\xBF",
                                             "\xE2\x84\xAA",
                                             "\xF0\x9F\x98\x80",
                                             "\xC3",
                                             "\x82",
                                             "\xE2\x82",
                                             "\xE2\x82\xAC"};
    // A fixed seed, and a remainder instead of a library distribution, give the same texts at each
    // run, so a failing pair can be met again.
    std::mt19937 random(26);
    const auto text = [&](int pieceCount) {
        std::string t;
        for (int i = 0; i < pieceCount; ++i)
            t += pieces[random() % pieces.size()];
        return t;
    };
    for (int round = 0; round < 4000; ++round) {
        // Up to 11 shared pieces, then up to 3 more for each side. Where the shared part ends in
        // the lone byte C3 and one side goes on with 82, the two join into a single character on
        // that side only: the first difference then falls inside a character, where a comparison
        // byte by byte would go wrong.
        const std::string common = text(int(random() % 12));
        const std::string x = common + text(int(random() % 4));
        const std::string y = common + text(int(random() % 4));
        ASSERT_EQ(ordered(x, y), expected(x, y))
            << testing::PrintToString(x) << " " << testing::PrintToString(y);
        // The swapped pair must give the opposite answer. An order that contradicts itself would
        // spoil sorting and the searches built on it.
        ASSERT_EQ(ordered(y, x), expected(y, x));
    }
    // A few pairs by hand: equal whatever the case, and the first difference decides.
    EXPECT_EQ(ordered("Contatto 00042 Srl", "CONTATTO 00042 SRL"), 0);
    EXPECT_EQ(ordered("Contatto 00042 Srl", "Contatto 00043 Srl"), -1);
    EXPECT_EQ(ordered("Caff\xC3\xA8 dell'Orso", "CAFF\xC3\x88 DELL'ORSO"), 0);
    // The accent is not folded away: "e" is 65 hex and "è" is E8, so the plain word comes first.
    EXPECT_EQ(ordered("Caffe", "Caff\xC3\xA8"), -1);
    EXPECT_EQ(ordered("\xC5\xBF", "S"), 0);
    EXPECT_EQ(ordered("abcdefgh\xC3\xA8", "abcdefgh\xC3\xA9"), -1);
    // Done while the connection is still there: sqlite3_close refuses to close a connection that
    // has statements left on it.
    sqlite3_finalize(stmt);
}

TEST_F(Database, TextComparesAsJetForColumnsAndFunctionResults)
{
    addContacts(
        {"Caffè dell'Orso", "CAFFÈ DELL'ORSO", "Caffe dell'Orso", "Bar Sport", "bar sport"});
    const auto names = [&](const char *where) {
        return column(QStringLiteral("SELECT RagioneSociale FROM [Elenco Contatti] ") +
                          QString::fromUtf8(where),
                      QStringLiteral("RagioneSociale"));
    };
    // Accented capitals equal their small letters; "e" and "è" stay different.
    EXPECT_EQ(names("WHERE RagioneSociale = 'caffè DELL''orso'").size(), 2);
    // The result of Left() is not a column and brings no collation with it, so plain SQLite would
    // compare it byte by byte and find one row instead of two. The same holds for <>, NOT IN and
    // ORDER BY on such results below.
    EXPECT_EQ(names("WHERE Left(RagioneSociale, 5) = 'CAFFÈ'").size(), 2);
    EXPECT_EQ(names("WHERE Left(RagioneSociale, 5) <> 'caffè'").size(), 3);
    EXPECT_EQ(names("WHERE RagioneSociale IN ('CAFFÈ DELL''ORSO', 'BAR SPORT')").size(), 4);
    EXPECT_EQ(names("WHERE Left(RagioneSociale, 3) NOT IN ('BAR')").size(), 3);
    // Going down, "caffè" comes before "caffe" and both before "bar s". The two accented names are
    // equal in this order, so their ids settle which comes first.
    EXPECT_EQ(
        names("ORDER BY Left(RagioneSociale, 5) DESC, IDContatto").mid(0, 2),
        QStringList({QString::fromUtf8("Caffè dell'Orso"), QString::fromUtf8("CAFFÈ DELL'ORSO")}));
    // The groups in order are the two spellings of "bar sport", "Caffe dell'Orso" alone, and the
    // two spellings with the accent: 2, 1 and 2.
    EXPECT_EQ(column(QStringLiteral("SELECT Count(*) AS n FROM [Elenco Contatti] GROUP BY "
                                    "RagioneSociale ORDER BY RagioneSociale"),
                     QStringLiteral("n")),
              QStringList({"2", "1", "2"}));
}

TEST_F(Database, LookupsByAsciiTextFindTheSameRowsThroughTheIndexes)
{
    // Long s (U+017F) and the Kelvin sign (U+212A) fold to "s" and "k".
    addContacts({"Srl", "SRL", "ſrl", "ſRL", "srl ", "Srlè", "Kaso", "kaſo", "\u212aASO",
                 "\u212aaſo", "kaso", "CAFFÈ", "caffè", "Caffe", ""});
    db.exec(QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale) VALUES (NULL)"));
    sqlite3 *handle = conn.handle()->db;
    // The ids a statement in SQLite's dialect finds, run straight on the connection.
    const auto idsOf = [&](const QString &sql) {
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr),
                  SQLITE_OK)
            << sql.toStdString();
        QStringList ids;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids << QString::number(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        return ids;
    };
    struct Case
    {
        const char *where;
        int rows;
    };
    // There are 16 rows: 15 names, one of them empty, and a Null. Four fold to "srl", not counting
    // the one with a trailing space, and five to "kaso". Null satisfies neither a comparison nor
    // its negation, so <> 'SRL' leaves 15 - 4 = 11, and NOT IN ('srl', '') leaves 15 - 4 - 1 = 10.
    const Case cases[] = {
        {"RagioneSociale = 'srl'", 4},
        {"[Elenco Contatti].[RagioneSociale] = 'KASO'", 5},
        {"RagioneSociale = 'srl '", 1},
        {"RagioneSociale = ''", 1},
        {"RagioneSociale <> 'SRL'", 11},
        {"NOT RagioneSociale = 'kaso' AND IDContatto > 0", 10},
        {"RagioneSociale IN ('SRL', 'kaso', 'caffe')", 10},
        {"RagioneSociale NOT IN ('srl', '')", 10},
        {"RagioneSociale = 'CAFFÈ'", 2},
        {"RagioneSociale = 'kaſo'", 5},
        {"RagioneSociale = 'sksks'", 0},
    };
    for (const Case &c : cases) {
        const QString sql = QStringLiteral("SELECT IDContatto FROM [Elenco Contatti] WHERE ") +
                            QString::fromUtf8(c.where) + QStringLiteral(" ORDER BY IDContatto");
        // The program's rows, and those of every literal and name under the
        // program's collation.
        const QStringList ids = column(sql, QStringLiteral("IDContatto"));
        EXPECT_EQ(ids, idsOf(db::jet::translate(sql).sql)) << c.where;
        // The lists of ids would agree even if both statements were wrong in the same way; the
        // count worked out by hand catches that.
        EXPECT_EQ(ids.size(), c.rows) << c.where;
    }
    // Lookups the program makes at every save are searches of an index.
    const auto plan = [&](const QString &jetSql) {
        const QString sql = db::detail::translate(conn.handle().get(), jetSql).sql;
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1,
                                     &stmt, nullptr),
                  SQLITE_OK);
        QString steps;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            steps +=
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))) +
                ';';
        sqlite3_finalize(stmt);
        return steps;
    };
    // Each statement is paired with the index its plan must name. A scan of the whole table would
    // return the same rows, only more slowly, so checking the results alone would not show that an
    // index had stopped being used.
    const char *const lookups[][2] = {
        {"SELECT IDFattura FROM [Fatture Dati] WHERE [Numero] = '0001/2026' AND [Proprietà] = "
         "'Uscita' AND ([Preventivo] = 0 OR [Preventivo] IS NULL) AND IDFattura <> 0",
         "INDEX Fatture Dati_Numero"},
        {"SELECT * FROM [Fatture Prestazioni] WHERE Codice = 'ART-0042'",
         "INDEX Fatture Prestazioni_Codice"},
        {"SELECT IDcontatto FROM [Elenco Contatti] WHERE [RagioneSociale] = 'Contatto 00042 Srl'",
         "INDEX Elenco Contatti_RagioneSociale"},
    };
    for (const auto &lookup : lookups) {
        const QString steps = plan(QString::fromUtf8(lookup[0]));
        EXPECT_TRUE(steps.contains(QLatin1String(lookup[1]))) << steps.toStdString();
    }
}

TEST_F(Database, OtherClientsReadAndWriteTheFileAsBefore)
{
    // The program's writes and another client's (no registered functions or
    // collation) on the same tables, then every table read back by that client.
    addContacts({"Città Nuova"});
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Elenco Contatti]"), conn);
    rs.addNew();
    rs.setField(QStringLiteral("RagioneSociale"), QString::fromUtf8("CITTÀ NUOVA"));
    rs.update();
    conn.execute(QString::fromUtf8("UPDATE [Elenco Contatti] SET Nota = 'x' WHERE RagioneSociale "
                                   "= 'città nuova'"));
    db.exec(QString::fromUtf8("INSERT INTO [Fatture Dati] (Numero) VALUES ('fa0003/2004'), "
                              "('FA0003/2004')"));
    conn.execute(QStringLiteral("INSERT INTO [Fatture Dati] (Numero) VALUES ('Fà0001/2004')"));
    // One contact was written by the other client and one through the recordset, with different
    // capitals. Both carry the 'x', so the UPDATE found them whatever their case and whoever wrote
    // them.
    EXPECT_EQ(column(QStringLiteral("SELECT Nota FROM [Elenco Contatti] ORDER BY IDContatto"),
                     QStringLiteral("Nota")),
              QStringList({"x", "x"}));

    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(db.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    // Gives back the first column of the first row, or a null string when there is none. The
    // prepare is checked because SQLite refuses a statement that needs a collation or function
    // unknown to the connection, which is how a file that only this program can use would show
    // itself.
    const auto one = [&](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        QString value;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    };
    for (const char *sql :
         {"SELECT count(*) FROM [Fatture Dati] WHERE Numero = 'FA0003/2004'",
          "SELECT count(*) FROM [Fatture Prestazioni]", "SELECT count(*) FROM [Fatture Pagamenti]",
          "SELECT count(*) FROM [Elenco Causali]", "SELECT count(*) FROM [Elenco Documenti]",
          "SELECT count(*) FROM [Elenco Contatti] WHERE RagioneSociale > 'A'"})
        EXPECT_FALSE(one(sql).isEmpty()) << sql;
    // A count of 2 on a connection without the program's collation means that the folding of plain
    // letters belongs to the column as it is declared in the file.
    EXPECT_EQ(one("SELECT count(*) FROM [Fatture Dati] WHERE Numero = 'FA0003/2004'"), "2");
    // This compares the indexes with their tables, so it would report an index that the two
    // clients had kept in different orders.
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    sqlite3_close(other);
}

TEST_F(Database, JetFunctions)
{
    // One minute to midnight, to show that DateDiff('d') counts changes of date and not spans of
    // 24 hours: 6 March is a minute away and gives 1, while 5 March, almost a day back, gives 0.
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 5), QTime(23, 59)); });
    struct Case
    {
        const char *sql;
        const char *expected;
    };
    // CInt rounds a half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Val reads the
    // number a text starts with: 40 from '0040/2003' and 0 when a letter comes first. From 1600 to
    // 2000 there are 400 years, which are 146097 days.
    const Case cases[] = {
        {"SELECT CInt(2.5) AS r", "2"},
        {"SELECT CInt(3.5) AS r", "4"},
        {"SELECT CInt(-2.5) AS r", "-2"},
        {"SELECT CInt('12,5') AS r", "12"},
        {"SELECT Val('0040/2003') AS r", "40"},
        {"SELECT Val('FA0003/2004') AS r", "0"},
        {"SELECT Left('FA0003/2004', 2) AS r", "FA"},
        {"SELECT Right('0001/2004', 4) AS r", "2004"},
        {"SELECT Mid('FA0003/2004', 3, 4) AS r", "0003"},
        {"SELECT DateDiff('d', Now(), #03/06/2004#) AS r", "1"},
        {"SELECT DateDiff('d', Now(), #03/05/2004#) AS r", "0"},
        {"SELECT DateDiff('d', Now(), #03/01/2004#) AS r", "-4"},
        // Stored dates are read straight from their text, with or without a time.
        {"SELECT DateDiff('d', '2024-02-28', '2024-03-01 10:00') AS r", "2"},
        {"SELECT DateDiff('D', '2023-12-31 23:59:59', '2024-01-01T00:00:00') AS r", "1"},
        {"SELECT DateDiff('d', '2000-03-01', '1600-03-01') AS r", "-146097"},
        {"SELECT DateDiff('d', '21/12/2026', '2026-12-22 00:00:00') AS r", "1"},
        {"SELECT Now() AS r", "05/03/2004 23:59:00"},
        {"SELECT count(*) AS r FROM [Elenco Contatti] WHERE Preventivo = False", ""},
    };
    for (const Case &c : cases) {
        if (!*c.expected)
            continue;
        EXPECT_EQ(column(QString::fromUtf8(c.sql), QStringLiteral("r")),
                  QStringList{QString::fromUtf8(c.expected)})
            << c.sql;
    }
    qz::setClockForTesting({});
}

TEST_F(Database, ConnectionsSeeEachOthersWritesAndWaitForLocks)
{
    Connection other = db.connect();
    other.execute(QStringLiteral("INSERT INTO [Elenco Causali] ( Causale ) VALUES ( 'Vendita' )"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT Causale FROM [Elenco Causali]"), QStringLiteral("Causale")),
        QStringList{"Vendita"});

    // Another program holds the write lock: the write waits, then fails clearly.
    OtherProgramWriting altroProgramma(db.path());
    ASSERT_TRUE(altroProgramma.holdsTheLock());
    // A short wait keeps the test quick; the point here is that the write ends in an error instead
    // of hanging.
    conn.setBusyTimeout(200);
    EXPECT_EQ(errorOf([&] {
                  conn.execute(QStringLiteral(
                      "INSERT INTO [Elenco Causali] ( Causale ) VALUES ( 'Acquisto' )"));
              }),
              err::Fail);
    // Readers are not blocked meanwhile, and see only committed rows.
    EXPECT_EQ(
        column(QStringLiteral("SELECT Causale FROM [Elenco Causali]"), QStringLiteral("Causale")),
        QStringList{"Vendita"});
    altroProgramma.release();
    conn.execute(QStringLiteral("INSERT INTO [Elenco Causali] ( Causale ) VALUES ( 'Acquisto' )"));
    // 'x' was committed by release() and so comes before 'Acquisto'. There is one 'Acquisto' and
    // not two: the write that failed on the lock was not kept to be tried later.
    EXPECT_EQ(column(QStringLiteral("SELECT Causale FROM [Elenco Causali] ORDER BY IDCausale"),
                     QStringLiteral("Causale")),
              (QStringList{"Vendita", "x", "Acquisto"}));
}

TEST_F(Database, NowIsReadOncePerStatement)
{
    addContacts({"Alfa", "Beta", "Gamma"});
    int reads = 0;
    // The clock moves on a second at each reading, so two readings inside one statement would give
    // different rows. The first statement reads 10:00:01 for its three rows, and the next
    // statement 10:00:02.
    qz::setClockForTesting([&] {
        ++reads;
        return qz::naiveDateTime(QDate(2004, 3, 5), QTime(10, 0).addSecs(reads));
    });
    const QStringList first =
        column(QStringLiteral("SELECT Now() AS r FROM [Elenco Contatti]"), QStringLiteral("r"));
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first.count(first[0]), 3);
    EXPECT_EQ(reads, 1);
    EXPECT_NE(column(QStringLiteral("SELECT Now() AS r"), QStringLiteral("r")).value(0), first[0]);
    // Needed before the test returns, because the clock function holds a reference to the local
    // counter.
    qz::setClockForTesting({});
}

TEST_F(Database, HeldRowsKeepEveryValueWhateverItsSize)
{
    // Rows of every kind of value, texts from empty to larger than any block
    // of the rows held, enough of them to fill many blocks.
    db.exec(QStringLiteral(
        "CREATE TABLE Prova (ID INTEGER PRIMARY KEY, T TEXT, N INTEGER, R REAL);"
        "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 3000) "
        "INSERT INTO Prova SELECT x, CASE WHEN x % 7 = 0 THEN NULL WHEN x % 5 = 0 THEN '' "
        "WHEN x = 1234 THEN replace(hex(zeroblob(200000)), '0', 'è') ELSE printf('%.*c', x % 300, "
        "'a') END, x * 1000000007, x / 4.0 FROM k"));
    // Follows the CASE of the INSERT in the same order. Null and empty texts both read as empty
    // here, and isNull() is checked apart. For 1234, hex() turns 200000 zero bytes into 400000
    // digits '0', and each becomes an "è".
    const auto expectedText = [](int x) {
        if (x % 7 == 0 || x % 5 == 0)
            return QString();
        if (x == 1234)
            return QString(400000, QChar(0xE8));
        return QString(x % 300, QLatin1Char('a'));
    };
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM Prova ORDER BY ID"), conn);
    // Asking for the count makes the recordset read to the end, so the loop below goes back over
    // rows that are held and not newly fetched.
    ASSERT_EQ(rs.recordCount(), 3000);
    // Read back from the last row to the first, after all were read.
    rs.moveLast();
    for (int x = 3000; x >= 1; --x) {
        ASSERT_FALSE(rs.bof());
        EXPECT_EQ(rs.field(QStringLiteral("T")).isNull(), x % 7 == 0) << x;
        EXPECT_EQ(rs.field(QStringLiteral("T")).textOrEmpty(), expectedText(x)) << x;
        // The products soon pass the range of 32 bits: 3000 times 1000000007 is 3000000021000. The
        // quarters in the next check are exact in binary, so they can be compared with ==.
        EXPECT_EQ(rs.field(QStringLiteral("N")).toInt64(), qint64(x) * 1000000007) << x;
        EXPECT_EQ(rs.field(QStringLiteral("R")).toDouble(), x / 4.0) << x;
        rs.movePrevious();
    }
    // A row written through the recordset holds its new values; its neighbours keep theirs.
    rs.moveFirst();
    rs.moveNext();
    // Row 2 held just "aa". Its new text of 5000 characters cannot fit where the old one was, so
    // rows 1 and 3 are read again below to show that nothing spilled into them.
    rs.setField(QStringLiteral("T"), QString(5000, QLatin1Char('b')));
    rs.update();
    rs.moveFirst();
    EXPECT_EQ(rs.field(QStringLiteral("T")).textOrEmpty(), expectedText(1));
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("T")).textOrEmpty(), QString(5000, QLatin1Char('b')));
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("T")).textOrEmpty(), expectedText(3));
}

// A recordset reads its rows as they are asked for. Writes made meanwhile, through
// it, another recordset or the connection, neither repeat its rows nor add rows
// that were not there when it opened; rows added through it come after all others.
TEST_F(Database, RowsReadAsAskedForStayTheQuerysRows)
{
    addContacts({"A", "B", "C", "D", "E"});
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Elenco Contatti] ORDER BY RagioneSociale"), conn);
    // Reads the first row while the others are still to come. The writes that follow are made at
    // this point on purpose.
    EXPECT_EQ(rs.field(QStringLiteral("RagioneSociale")).toString(), "A");
    rs.addNew();
    rs.setField(QStringLiteral("RagioneSociale"), QStringLiteral("AA"));
    rs.update();
    EXPECT_EQ(rs.field(QStringLiteral("RagioneSociale")).toString(), "AA");
    {
        Recordset other;
        other.open(QStringLiteral("SELECT * FROM [Elenco Contatti]"), conn);
        other.addNew();
        other.setField(QStringLiteral("RagioneSociale"), QStringLiteral("AB"));
        other.update();
    }
    // A row still to be read now sorts before the rows already read: it keeps
    // its place of the open, with its new value.
    conn.execute(QStringLiteral(
        "UPDATE [Elenco Contatti] SET RagioneSociale = '0D' WHERE RagioneSociale = 'D'"));
    rs.moveFirst();
    QStringList names;
    while (!rs.eof()) {
        names << rs.field(QStringLiteral("RagioneSociale")).toString();
        rs.moveNext();
    }
    // "AA" would sort second but was added through this recordset, so it stands last. "AB" was
    // added through another one and does not appear. "0D" would now sort first but keeps the
    // fourth place that "D" had.
    EXPECT_EQ(names, (QStringList{"A", "B", "C", "0D", "E", "AA"}));
    EXPECT_EQ(rs.recordCount(), 6);
    rs.moveLast();
    EXPECT_EQ(rs.absolutePosition(), 6);
    rs.movePrevious();
    EXPECT_EQ(rs.field(QStringLiteral("RagioneSociale")).toString(), "E");

    // Copying the rows of a table into the same table reads each row once.
    db.exec(
        QStringLiteral("INSERT INTO [Elenco Causali] (Causale) VALUES ('Uno'), ('Due'), ('Tre')"));
    Recordset source;
    source.open(QStringLiteral("SELECT * FROM [Elenco Causali] ORDER BY IDCausale"), conn);
    int copied = 0;
    // Each turn adds a row to the table being read, and the new rows sort after the old ones. A
    // read that followed the growing table would meet its own copies and never end; the count must
    // stop at 3.
    while (!source.eof()) {
        Recordset copy;
        copy.open(QStringLiteral("SELECT * FROM [Elenco Causali]"), conn);
        copy.addNew();
        copy.setField(QStringLiteral("Causale"),
                      source.field(QStringLiteral("Causale")).toString() + "2");
        copy.update();
        ++copied;
        source.moveNext();
    }
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(column(QStringLiteral("SELECT Causale FROM [Elenco Causali] ORDER BY IDCausale"),
                     QStringLiteral("Causale")),
              (QStringList{"Uno", "Due", "Tre", "Uno2", "Due2", "Tre2"}));

    // Deleting the only row read so far: the next one is read after it.
    Recordset first;
    first.open(QStringLiteral("SELECT * FROM [Elenco Causali] ORDER BY IDCausale"), conn);
    // Six rows were in the table, so five are left. "Uno" is deleted while it is the only row
    // fetched, and the move must bring "Due" without skipping it or giving back the deleted one.
    first.deleteCurrent();
    first.moveNext();
    EXPECT_EQ(first.field(QStringLiteral("Causale")).toString(), "Due");
    EXPECT_EQ(first.recordCount(), 5);
}

// A recordset left part-read holds no lock: the schema can change, other
// connections write without waiting, and another program can write once the
// program is back in its event loop.
TEST_F(Database, PartReadRecordsetsHoldNoLock)
{
    testdb::DeliveredDb rollback;
    // In write-ahead log mode a reader does not hold up a writer, so a lock left behind would go
    // unseen. With the rollback journal, an unfinished read keeps a shared lock that stops another
    // connection from committing.
    rollback.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    for (const char *name : {"Alfa", "Beta", "Gamma"})
        rollback.exec(QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale) VALUES ('%1')")
                          .arg(QLatin1String(name)));
    Connection mine = rollback.connect();
    Connection other = rollback.connect();
    other.setBusyTimeout(100);
    Recordset table, view;
    table.open(QStringLiteral("SELECT * FROM [Elenco Contatti] ORDER BY IDContatto"), mine);
    view.open(
        QStringLiteral("SELECT c.RagioneSociale, d.Numero FROM [Elenco Contatti] c LEFT JOIN "
                       "[Fatture Dati] d ON d.IDContatto = c.IDContatto ORDER BY c.IDContatto"),
        mine);
    mine.execute(QStringLiteral("CREATE TABLE Appoggio (a INT)"));
    // SQLite refuses to drop a table while a SELECT is still running on the same connection, so
    // this passes only if both part-read queries have been let go.
    mine.execute(QStringLiteral("DROP TABLE Appoggio"));
    other.execute(
        QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale) VALUES ('Nuovo')"));
    // Both recordsets still give the three rows of their open: they are read to the end for this,
    // but without 'Nuovo', which was committed after.
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_EQ(view.recordCount(), 3);

    Recordset again;
    again.open(QStringLiteral("SELECT * FROM [Elenco Contatti] ORDER BY IDContatto"), mine);
    // Hands control to the event loop once, which is when the read begun by the open above is let
    // go. The bare handle below has no waiting time set, so a lock still held would make its
    // INSERT fail at once.
    QCoreApplication::processEvents();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(rollback.path().toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO [Elenco Contatti] (RagioneSociale) VALUES ('Altro')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    // Alfa, Beta, Gamma and Nuovo. 'Altro' was written after the open and is not among them.
    EXPECT_EQ(again.recordCount(), 4);
}

// Queries are kept prepared with what they yield; a schema changed meanwhile,
// here or by another connection, is seen at the next open.
// Whether a column may hold text (and so sorts without regard to case) is
// read from the schema each connection sees: a change made by another
// connection and another file's schema are each their own.
TEST_F(Database, TextColumnsFollowTheSchemaOfEachFileAndConnection)
{
    // Uses the same query text on each connection, so anything remembered by the text alone would
    // be carried from one file or schema to another. Joining the values makes the order readable:
    // "Ba" is the order by bytes, capital first, and "aB" the order without regard to case.
    const auto sorted = [](const Connection &on) {
        Recordset rs;
        rs.open(QStringLiteral("SELECT Valore FROM Appoggio ORDER BY Valore"), on);
        QString order;
        for (; !rs.eof(); rs.moveNext())
            order += rs.field(QStringLiteral("Valore")).textOrEmpty();
        return order;
    };
    const QString numeric = QStringLiteral("CREATE TABLE Appoggio (Valore INT)");
    const QString text = QStringLiteral("CREATE TABLE Appoggio (Valore TEXT)");
    const QString values = QStringLiteral("INSERT INTO Appoggio VALUES ('a'), ('B')");
    conn.execute(numeric);
    conn.execute(values);
    Connection other = db.connect(); // before the other file takes the data source
    testdb::DeliveredDb otherFile;
    Connection onOtherFile = otherFile.connect();
    onOtherFile.execute(text);
    onOtherFile.execute(values);
    EXPECT_EQ(sorted(conn), "Ba"); // a number column sorts as it is
    EXPECT_EQ(sorted(onOtherFile), "aB");

    EXPECT_EQ(sorted(other), "Ba");
    other.execute(QStringLiteral("DROP TABLE Appoggio"));
    other.execute(text);
    other.execute(values);
    // The table was dropped and made again with a text column by the other connection. This one
    // has to notice it although it ran the very same query before.
    EXPECT_EQ(sorted(conn), "aB");
    EXPECT_EQ(sorted(other), "aB");
    EXPECT_EQ(sorted(onOtherFile), "aB");
}

TEST_F(Database, KeptQueriesFollowSchemaChanges)
{
    const QString sql = QStringLiteral("SELECT * FROM Appoggio");
    conn.execute(QStringLiteral("CREATE TABLE Appoggio (ID INTEGER PRIMARY KEY, a TEXT)"));
    Recordset rs;
    rs.open(sql, conn);
    // The table has an INTEGER PRIMARY KEY, by which a changed row can be found again. The last
    // table of this test has a plain INT column in its place, and the recordset is then read-only.
    EXPECT_TRUE(rs.isUpdatable());
    EXPECT_EQ(rs.fieldCount(), 2);
    rs.close();
    Connection other = db.connect();
    other.execute(QStringLiteral("ALTER TABLE Appoggio ADD b TEXT"));
    // The same text as before the column was added. A result description kept from the first open
    // would still say two fields, and setField("b") would find no such column.
    rs.open(sql, conn);
    EXPECT_EQ(rs.fieldCount(), 3);
    rs.addNew();
    rs.setField(QStringLiteral("b"), QStringLiteral("nuova"));
    rs.update();
    rs.close();
    other.execute(QStringLiteral("DROP TABLE Appoggio"));
    other.execute(QStringLiteral("CREATE TABLE Appoggio (ID INT, a TEXT)"));
    rs.open(sql, conn);
    EXPECT_FALSE(rs.isUpdatable());
    EXPECT_EQ(rs.recordCount(), 0);
}

TEST(KeyLiterals, WholeNumbersComparedAfterTheFromBecomeParameters)
{
    struct Case
    {
        const char *sql;
        const char *lifted; // nullptr: unchanged
        std::vector<qint64> values;
    };
    // Numbers are lifted from left to right and take ?1, ?2 and so on; 0042 becomes the value 42.
    // The FROM inside a subquery of the select list does not count as the one to wait for. The
    // number of 19 digits stays in the text, although it would fit in 64 bits.
    const Case cases[] = {
        {"SELECT * FROM [Fatture Dati] WHERE [IDFattura] = 123",
         "SELECT * FROM [Fatture Dati] WHERE [IDFattura] = ?1",
         {123}},
        {"select a from t where a=7 and (b = 0042) or c = 9 order by 1",
         "select a from t where a=?1 and (b = ?2) or c = ?3 order by 1",
         {7, 42, 9}},
        // Columns are named by their text: nothing changes before the FROM.
        {"SELECT a = 5, (SELECT x FROM u WHERE y = 6) FROM t WHERE a = 5",
         "SELECT a = 5, (SELECT x FROM u WHERE y = 6) FROM t WHERE a = ?1",
         {5}},
        {"SELECT * FROM t WHERE id = 1 AND 1 = 0",
         "SELECT * FROM t WHERE id = ?1 AND 1 = ?2",
         {1, 0}},
        // Only a whole number right after a lone "=".
        {"SELECT * FROM t WHERE a >= 5 AND b <= 5 AND c <> 5 AND d != 5 AND e == 5 AND f < 5",
         nullptr,
         {}},
        {"SELECT * FROM t WHERE a = -5 OR a = 5.5 OR a = 1e3 OR a = 0x10 OR a = .5", nullptr, {}},
        {"SELECT * FROM t WHERE a IN (1, 2) AND b BETWEEN 1 AND 2 LIMIT 1", nullptr, {}},
        {"SELECT * FROM t WHERE a = 1234567890123456789", nullptr, {}},
        // Texts, names and comments are read over whole.
        {"SELECT * FROM [a = 1] WHERE \"b = 2\" = 'c = 3' -- d = 4\n AND e = 5 /* f = 6 */",
         "SELECT * FROM [a = 1] WHERE \"b = 2\" = 'c = 3' -- d = 4\n AND e = ?1 /* f = 6 */",
         {5}},
        {"SELECT * FROM t WHERE a = 'it''s = 1' AND b = 2",
         "SELECT * FROM t WHERE a = 'it''s = 1' AND b = ?1",
         {2}},
        // A text with parameters of its own, and what is not a SELECT, stay as they are.
        {"SELECT * FROM t WHERE a = ?1 AND b = 2", nullptr, {}},
        {"UPDATE t SET a = 1 WHERE b = 2", nullptr, {}},
        {"DELETE FROM t WHERE b = 2", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const db::detail::LiftedQuery q = db::detail::liftKeyLiterals(c.sql);
        EXPECT_EQ(q.sql, c.lifted ? c.lifted : c.sql);
        EXPECT_EQ(q.values, c.values);
    }
}

// Records opened by their key share one statement: each gets its own record,
// under the same column names, and writes through it as before.
TEST_F(Database, RecordsOpenedByKeyAreTheirOwnThroughOneStatement)
{
    conn.execute(
        QStringLiteral("CREATE TABLE Appoggio (ID INTEGER PRIMARY KEY, Gruppo INT, Testo TEXT)"));
    db.exec(QStringLiteral("INSERT INTO Appoggio VALUES (1, 1, 'uno'), (2, 1, '5'), "
                           "(3, 2, 'tre'), (4, 1, 'quattro')"));
    // The same text but for the number. 99 has no record, and 3 comes back at the end, so a value
    // or a row left over from the query before would show.
    for (const int id : {3, 1, 2, 99, 3}) {
        Recordset rs;
        rs.open(QStringLiteral("SELECT *, ID = %1 FROM Appoggio WHERE ID = %1").arg(id), conn);
        // SQLite names an unnamed column after its text, so this name changes with the id. It
        // shows that the shared statement does not hand the name of the first query to the later
        // ones.
        EXPECT_EQ(rs.fieldName(3), QStringLiteral("ID = %1").arg(id));
        EXPECT_EQ(rs.recordCount(), id == 99 ? 0 : 1) << id;
        if (id != 99) {
            EXPECT_EQ(rs.field(QStringLiteral("ID")).toInt32(), id);
        }
    }
    // A text column compared with a number, as before.
    EXPECT_EQ(
        column(QStringLiteral("SELECT ID FROM Appoggio WHERE Testo = 5"), QStringLiteral("ID")),
        QStringList{"2"});
    // Read in part, let go by a write, read on: the rows of its own key.
    Recordset gruppo;
    gruppo.open(QStringLiteral("SELECT * FROM Appoggio WHERE Gruppo = 1 ORDER BY ID"), conn);
    EXPECT_EQ(gruppo.field(QStringLiteral("Testo")).toString(), "uno");
    conn.execute(QStringLiteral("UPDATE Appoggio SET Testo = 'due' WHERE ID = 2"));
    Recordset altro;
    // Differs from the query of gruppo only in its number, so it may take over the statement that
    // gruppo was reading from. On reading on, gruppo must still give the rows of group 1 and not
    // those of group 2.
    altro.open(QStringLiteral("SELECT * FROM Appoggio WHERE Gruppo = 2"), conn);
    EXPECT_EQ(altro.field(QStringLiteral("Testo")).toString(), "tre");
    QStringList testi;
    for (gruppo.moveFirst(); !gruppo.eof(); gruppo.moveNext())
        testi << gruppo.field(QStringLiteral("Testo")).toString();
    EXPECT_EQ(testi, (QStringList{"uno", "due", "quattro"}));
    gruppo.moveFirst();
    gruppo.setField(QStringLiteral("Testo"), QStringLiteral("primo"));
    gruppo.update();
    Recordset nuovo;
    // No record has the key 0: the recordset opens empty and serves only to add one. The highest
    // id was 4, so the new record gets 5.
    nuovo.open(QStringLiteral("SELECT * FROM Appoggio WHERE ID = 0"), conn);
    nuovo.addNew();
    nuovo.setField(QStringLiteral("Gruppo"), 2);
    nuovo.setField(QStringLiteral("Testo"), QStringLiteral("cinque"));
    nuovo.update();
    EXPECT_EQ(nuovo.field(QStringLiteral("ID")).toInt32(), 5);
    EXPECT_EQ(column(QStringLiteral("SELECT Testo FROM Appoggio WHERE Gruppo = 2 ORDER BY ID"),
                     QStringLiteral("Testo")),
              (QStringList{"tre", "cinque"}));
    EXPECT_EQ(
        column(QStringLiteral("SELECT Testo FROM Appoggio WHERE ID = 1"), QStringLiteral("Testo")),
        QStringList{"primo"});
}

TEST_F(Database, AReadBatchSharesOneReadUntilAWrite)
{
    addContacts({"Alfa"});
    const QString names = QStringLiteral("SELECT RagioneSociale FROM [Elenco Contatti]");
    {
        // The batch lasts to the end of this block, and it is its destruction that lets the later
        // query see "Delta".
        const db::ReadBatch batch;
        EXPECT_EQ(column(names, QStringLiteral("RagioneSociale")).size(), 1);
        // Another program's row is seen once the shared read has been let go...
        addContacts({"Beta"});
        // Still one row: this query shares the read begun by the first and sees the table as it
        // was then, without "Beta".
        EXPECT_EQ(column(names, QStringLiteral("RagioneSociale")).size(), 1);
        // ... as a write of the program's own does first.
        conn.execute(
            QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale) VALUES ('Gamma')"));
        // The program's own write ended the shared read, so Alfa, Beta and Gamma are all there.
        EXPECT_EQ(column(names, QStringLiteral("RagioneSociale")).size(), 3);
        addContacts({"Delta"});
    }
    EXPECT_EQ(column(names, QStringLiteral("RagioneSociale")).size(), 4);
}

// A TOP query over a sorted result, as the start-up probes, costs the same
// whatever the tables hold: it runs at the first read, not at the open.
TEST_F(Database, TopOfASortedQueryRunsAtTheFirstRead)
{
    addContacts({"Gamma", "Alfa", "Beta"});
    // All the notes are Null, so the names decide the order and "Alfa" comes first. It was added
    // second: with id 2 its Troppo is CInt(40000), past the limit of 32767. The error shows when
    // the query really runs.
    conn.execute(
        QStringLiteral("CREATE VIEW Ordinati AS SELECT RagioneSociale, CInt(IDContatto * 20000) AS "
                       "Troppo FROM [Elenco Contatti] ORDER BY Nota, RagioneSociale"));
    Recordset rs;
    rs.open(QStringLiteral("SELECT TOP 1 Troppo FROM Ordinati"), conn);
    EXPECT_EQ(rs.fieldCount(), 1);
    // The open above succeeded and could tell the number of fields; the overflow comes up only
    // now. Callers must therefore expect errors from a first eof(), not just from open().
    EXPECT_EQ(errorOf([&] { rs.eof(); }), err::Overflow);
    rs.open(QStringLiteral("SELECT TOP 2 RagioneSociale FROM Ordinati"), conn);
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.field(QStringLiteral("RagioneSociale")).toString(), "Alfa");
    // A wrong column name is found when the statement is prepared, before it runs, so this error
    // still comes from open().
    EXPECT_EQ(errorOf([&] { rs.open(QStringLiteral("SELECT TOP 1 Nessuna FROM Ordinati"), conn); }),
              err::NoSuchColumn);
}

// One save meets the lock in several statements: only the first waits for it.
// The action ends when the event loop has control again; the next one waits afresh.
TEST_F(Database, OnlyTheFirstStatementOfAnActionWaitsForALock)
{
    OtherProgramWriting altroProgramma(db.path());
    ASSERT_TRUE(altroProgramma.holdsTheLock());
    Connection other = db.connect();
    conn.setBusyTimeout(400);
    other.setBusyTimeout(400);
    // Tries a write that must fail because of the lock and gives back how many milliseconds that
    // took. A write that goes through is reported as a failure of the test.
    const auto attesa = [](Connection &c) {
        QElapsedTimer tempo;
        tempo.start();
        try {
            c.execute(QStringLiteral("INSERT INTO [Elenco Causali] ( Causale ) VALUES ( 'A' )"));
            ADD_FAILURE() << "the write went through the lock";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), err::Fail);
            EXPECT_EQ(e.cause(), DbError::Cause::Locked);
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("Il database è bloccato da un altro programma")));
        }
        return tempo.elapsed();
    };
    // Run as the program runs them: each action a handler of the event loop.
    qint64 primo = 0, secondo = 0, altro = 0, dopo = 0;
    QEventLoop ciclo;
    // Three writes in one handler make one action. The third goes through another connection and
    // must not wait either, so the waiting is spent once for the action and not once for each
    // connection.
    QTimer::singleShot(0, [&] {
        primo = attesa(conn);
        secondo = attesa(conn);
        altro = attesa(other);
    });
    // At 800 ms the first handler, which waits about 400, is over and the loop has had control
    // again. This handler is thus a new action with its own wait, on a connection that has just
    // failed without waiting.
    QTimer::singleShot(800, [&] {
        dopo = attesa(other);
        ciclo.quit();
    });
    ciclo.exec();
    // The limits leave room for slow or coarse timers: a full wait is 400 ms and must show at
    // least 350, and a write that does not wait must take less than 100.
    EXPECT_GE(primo, 350);
    EXPECT_LT(secondo, 100);
    EXPECT_LT(altro, 100);
    EXPECT_GE(dopo, 350);
    altroProgramma.release();
}

// The end of the program folds the write-ahead log into the file and removes it.
TEST_F(Database, ClosingEveryConnectionLeavesTheFileAlone)
{
    Connection other = db.connect();
    conn.execute(QStringLiteral("INSERT INTO [Elenco Causali] ( Causale ) VALUES ( 'Vendita' )"));
    // Without a log file here the checks at the end would prove nothing, since there would be none
    // to remove.
    ASSERT_TRUE(QFile::exists(db.path() + QStringLiteral("-wal")));
    // Each commit is in the file at once: a copy of the file alone, taken now, holds it.
    const QString copia = db.dir() + QStringLiteral("/copia.db");
    // Only the main file is copied, without its log, so the row is found in the copy only if the
    // commit had already been carried over into the file.
    ASSERT_TRUE(QFile::copy(db.path(), copia));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(copia.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT Causale FROM [Elenco Causali]", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "Vendita");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);

    // SQLite removes the log when the last connection to the file closes, and two are open here.
    // One left open would keep both files in place.
    db::closeAllConnections();
    EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-shm")));
}

// The program's end closes every database, recordsets still part-read included.
TEST(Connection, ClosingEveryDatabaseLeavesPartReadRecordsetsClosed)
{
    testdb::DeliveredDb file;
    file.exec(
        QStringLiteral("INSERT INTO [Elenco Causali] (Causale) VALUES ('Uno'), ('Due'), ('Tre')"));
    Connection c = file.connect();
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Elenco Causali] ORDER BY IDCausale"), c);
    db::closeAllConnections();
    // Two moves, because a row may have been read ahead before the closing; the failure may come
    // at either of them.
    EXPECT_EQ(errorOf([&] {
                  rs.moveNext();
                  rs.moveNext();
              }),
              err::Fail);
    // Must go through without an error, although the database under the recordset is already gone.
    rs.close();
}

// Many different writes through recordsets: the statements kept for them are
// let go in bulk only while none of them is being run.
TEST_F(Database, ManyDifferentWritesThroughRecordsets)
{
    QStringList columns;
    for (int i = 0; i < 70; ++i)
        columns << QStringLiteral("c%1 TEXT").arg(i);
    conn.execute("CREATE TABLE Larga (ID INTEGER PRIMARY KEY, " + columns.join(", ") + ")");
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM Larga"), conn);
    // Each turn fills a different column, so each needs an INSERT with a different text. Seventy
    // of them go through one recordset, and the value is read back at once to show that dropping
    // the kept statements did not disturb the write in progress.
    for (int i = 0; i < 70; ++i) {
        rs.addNew();
        rs.setField(QStringLiteral("c%1").arg(i), QStringLiteral("v%1").arg(i));
        rs.update();
        EXPECT_EQ(rs.field(QStringLiteral("c%1").arg(i)).toString(), QStringLiteral("v%1").arg(i));
    }
    EXPECT_EQ(rs.recordCount(), 70);
}
