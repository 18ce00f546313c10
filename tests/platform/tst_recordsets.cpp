// How recordsets read the database while others write it: what an open sees,
// what a part-read recordset shows afterwards, which queries write through,
// and what the layer raises instead of guessing.

#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitehandle.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <string>

using db::Connection;
using db::DbError;
using db::Recordset;
namespace err = db::err;

namespace {

template<typename F> int errorOf(F &&f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

// Another program on the same file: plain sqlite3, each statement committed at once.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    void exec(const char *sql)
    {
        char *error = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    }
    sqlite3 *db() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Makes the statements of a connection whose text starts with one of the
// prefixes fail as interrupted while it is armed, as a full disk or an I/O
// error would make them fail.
class FailingStatements
{
public:
    FailingStatements(const Connection &connection, std::vector<std::string> prefixes)
        : m_db(connection.handle()->db)
        , m_prefixes(std::move(prefixes))
    {
        sqlite3_progress_handler(m_db, 1, &FailingStatements::check, this);
    }
    ~FailingStatements() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    bool armed = true;

private:
    static int check(void *self)
    {
        auto *f = static_cast<FailingStatements *>(self);
        if (!f->armed)
            return 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(f->m_db, nullptr); s;
             s = sqlite3_next_stmt(f->m_db, s)) {
            const char *text = sqlite3_sql(s);
            if (!text || !sqlite3_stmt_busy(s))
                continue;
            const std::string sql = text;
            for (const std::string &prefix : f->m_prefixes) {
                if (sql.compare(0, prefix.size(), prefix) == 0)
                    return 1;
            }
        }
        return 0;
    }

    sqlite3 *m_db;
    std::vector<std::string> m_prefixes;
};

class Recordsets : public ::testing::Test
{
protected:
    testdb::DeliveredDb file;
    Connection conn = file.connect();
    OtherProgram other{file.path()};

    void SetUp() override
    {
        other.exec("CREATE TABLE Prova (ID INTEGER PRIMARY KEY AUTOINCREMENT, Numero TEXT(10), "
                   "Val TEXT(10), Gruppo INTEGER);"
                   "INSERT INTO Prova (Numero, Val, Gruppo) VALUES ('1', 'a', 1), ('2', 'b', 1), "
                   "('3', 'c', 2);"
                   "CREATE VIEW VistaProva AS SELECT ID, Numero, Val FROM Prova;"
                   "CREATE TABLE Righe (ID INTEGER PRIMARY KEY, IDProva INTEGER);"
                   "INSERT INTO Righe (IDProva) VALUES (1), (1), (1), (2);");
    }

    // The values of one column over every row, from the current one to the end.
    static QStringList rest(Recordset &rs, const char *name)
    {
        QStringList out;
        while (!rs.eof()) {
            out << rs.field(QString::fromLatin1(name)).textOrEmpty();
            rs.moveNext();
        }
        return out;
    }
};

} // namespace

// A query whose columns all come from one table but that joins another is
// read as it is, never written through.
TEST_F(Recordsets, AJoinIsNotWrittenThrough)
{
    const QString joins[] = {
        QStringLiteral("SELECT Prova.* FROM Prova INNER JOIN Righe ON Righe.IDProva = Prova.ID "
                       "ORDER BY Prova.ID"),
        QStringLiteral("SELECT p.ID, p.Numero FROM Prova p, Righe r WHERE r.IDProva = p.ID "
                       "ORDER BY p.ID"),
    };
    other.exec("CREATE VIEW VistaUnita AS SELECT Prova.* FROM Prova INNER JOIN Righe ON "
               "Righe.IDProva = Prova.ID");
    for (const QString &sql : joins) {
        Recordset rs;
        rs.open(sql, conn);
        EXPECT_FALSE(rs.isUpdatable()) << sql.toStdString();
        EXPECT_EQ(errorOf([&] { rs.deleteCurrent(); }), err::NotUpdatable);
        conn.execute(QStringLiteral("UPDATE Prova SET Val = Val"));
        QStringList ids;
        while (!rs.eof()) {
            ids << rs.field(QStringLiteral("ID")).toString();
            rs.moveNext();
        }
        EXPECT_EQ(ids, (QStringList{"1", "1", "1", "2"})) << sql.toStdString();
    }
    Recordset view;
    view.open(QStringLiteral("SELECT * FROM VistaUnita ORDER BY ID"), conn);
    EXPECT_FALSE(view.isUpdatable());
    EXPECT_EQ(view.recordCount(), 4);
    // A view over one table still writes through.
    Recordset single;
    single.open(QStringLiteral("SELECT * FROM VistaProva WHERE ID = 2"), conn);
    EXPECT_TRUE(single.isUpdatable());
}

// What the layer reads to work out a recordset, and the undoing of a failed
// write, are checked: a failure raises, it never passes for an answer.
TEST_F(Recordsets, FailedLookUpsAndUndoesRaise)
{
    {
        FailingStatements failing(conn, {"PRAGMA table_info"});
        Recordset rs;
        EXPECT_NE(errorOf([&] { rs.open(QStringLiteral("SELECT * FROM Righe"), conn); }), 0);
    }
    Recordset righe;
    righe.open(QStringLiteral("SELECT * FROM Righe"), conn);
    EXPECT_TRUE(righe.isUpdatable());

    // A part-read recordset let go while what it reads for later fails.
    {
        Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM Prova ORDER BY ID"), conn);
        FailingStatements failing(conn, {"SELECT max(rowid)", "SELECT * FROM Prova"});
        conn.execute(QStringLiteral("UPDATE Righe SET IDProva = IDProva"));
        failing.armed = false;
        EXPECT_NE(errorOf([&] {
                      rs.moveNext();
                      rs.moveNext();
                  }),
                  0);
    }

    // A write refused whose undoing fails: nothing of it stays, no transaction
    // is left open, and the caller hears of it.
    {
        FailingStatements failing(conn, {"ROLLBACK TO"});
        const int error = errorOf([&] {
            conn.execute(QStringLiteral("INSERT INTO Prova (Numero) VALUES ('troppo lungo')"));
        });
        EXPECT_NE(error, 0);
        EXPECT_NE(error, err::DataOverflow);
    }
    EXPECT_NE(sqlite3_get_autocommit(conn.handle()->db), 0);
    conn.execute(QStringLiteral("INSERT INTO Prova (Numero) VALUES ('9')"));
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(other.db(),
                       "SELECT count(*) FROM Prova WHERE Numero IN ('9', 'troppo lungo')", -1,
                       &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
}

// The column sizes hold for every statement that writes: a blob counts its
// bytes, and a comment before the statement changes nothing. A recordset's SQL
// with a NUL is refused as a statement's is.
TEST_F(Recordsets, GuardsHaveNoGaps)
{
    const char *refused[] = {
        "INSERT INTO Prova (Numero) VALUES (X'0102030405060708090A0B0C0D0E')",
        "/* una nota */ INSERT INTO Prova (Numero) VALUES ('troppo lungo')",
        "-- una nota\nUPDATE Prova SET Val = 'troppo lungo'",
        "  /* a */ -- b\n REPLACE INTO Prova (ID, Numero) VALUES (1, 'troppo lungo')",
    };
    for (const char *sql : refused)
        EXPECT_EQ(errorOf([&] { conn.execute(QString::fromLatin1(sql)); }), err::DataOverflow)
            << sql;
    conn.execute(QStringLiteral("/* una nota */ INSERT INTO Prova (Numero) VALUES ('1234567890')"));
    for (const QString &sql :
         {QStringLiteral("SELECT 'a") + QChar(0) + QStringLiteral("b' AS x"),
          QStringLiteral("SELECT * FROM Prova WHERE Numero = '1'") + QChar(0)}) {
        QString refusedByExecute, refusedByOpen;
        try {
            conn.execute(sql);
        } catch (const DbError &e) {
            refusedByExecute = e.description();
        }
        Recordset rs;
        try {
            rs.open(sql, conn);
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), err::Syntax);
            refusedByOpen = e.description();
        }
        EXPECT_FALSE(refusedByOpen.isEmpty());
        EXPECT_EQ(refusedByOpen, refusedByExecute);
    }
}
