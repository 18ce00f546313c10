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

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

using db::Connection;
using db::DbError;
using db::Recordset;
namespace err = db::err;
using testdb::errorOf;

namespace {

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

// Another program commits while a recordset of the connection is part-read: a
// recordset opened afterwards reads the database as it stands then.
TEST_F(Recordsets, AnOpenReadsTheDatabaseAsItStandsThen)
{
    Recordset first;
    first.open(QStringLiteral("SELECT * FROM Prova ORDER BY ID"), conn);
    ASSERT_FALSE(first.eof());
    other.exec("INSERT INTO Prova (Numero, Val, Gruppo) VALUES ('4', 'd', 2);"
               "DELETE FROM Prova WHERE Numero = '1';"
               "DROP VIEW VistaProva;"
               "CREATE VIEW VistaProva AS SELECT ID, Numero, Val, Gruppo FROM Prova;");
    for (const char *sql : {"SELECT * FROM Prova ORDER BY ID", "SELECT ID, Numero FROM Prova",
                            "SELECT ID, Numero, Gruppo + 0 AS G FROM Prova ORDER BY ID"}) {
        Recordset later;
        later.open(QString::fromLatin1(sql), conn);
        EXPECT_EQ(later.field(QStringLiteral("Numero")).toString(), "2") << sql;
        QCoreApplication::processEvents();
        EXPECT_EQ(later.recordCount(), 3) << sql;
    }
    Recordset view;
    view.open(QStringLiteral("SELECT * FROM VistaProva"), conn);
    EXPECT_EQ(view.fieldCount(), 4);
    // The first one still shows the rows of its own open.
    EXPECT_EQ(rest(first, "Numero"), (QStringList{"1", "2", "3"}));
}

// Whatever redefines the view or table a part-read recordset reads, its rows
// are never shown under names that no longer are theirs: reading on raises.
TEST_F(Recordsets, ARedefinedSourceIsNeverReadUnderItsOldNames)
{
    const char *redefinitions[] = {
        "DROP VIEW VistaProva; CREATE VIEW VistaProva AS SELECT ID, Val AS Numero, Numero AS "
        "Val FROM Prova",
        "DROP VIEW VistaProva; CREATE VIEW VistaProva AS SELECT ID, Numero AS N, Val AS V FROM "
        "Prova",
    };
    for (const char *redefinition : redefinitions) {
        for (bool byOtherProgram : {false, true}) {
            other.exec("DROP VIEW VistaProva; CREATE VIEW VistaProva AS SELECT ID, Numero, Val "
                       "FROM Prova");
            Recordset rs;
            rs.open(QStringLiteral("SELECT * FROM VistaProva ORDER BY ID"), conn);
            ASSERT_TRUE(rs.isUpdatable());
            EXPECT_EQ(rs.field(QStringLiteral("Numero")).toString(), "1");
            if (byOtherProgram) {
                QCoreApplication::processEvents();
                other.exec(redefinition);
            } else {
                conn.execute(QString::fromLatin1(redefinition));
            }
            const int error = errorOf([&] {
                rs.moveNext();
                if (!rs.eof() && (rs.field(QStringLiteral("Numero")).toString() != "2" ||
                                  rs.field(QStringLiteral("Val")).toString() != "b"))
                    ADD_FAILURE() << "mislabelled: " << redefinition;
            });
            EXPECT_NE(error, 0) << redefinition << " by other program " << byOtherProgram;
        }
    }
    // A table defined again with other columns, under a part-read recordset.
    {
        Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM Righe ORDER BY ID"), conn);
        QCoreApplication::processEvents();
        other.exec("DROP TABLE Righe; CREATE TABLE Righe (ID INTEGER PRIMARY KEY, Nota TEXT, "
                   "IDProva INTEGER); INSERT INTO Righe (Nota, IDProva) VALUES ('x', 1), ('y', "
                   "2), ('z', 3);");
        try {
            rs.moveNext();
            ADD_FAILURE() << "a table defined again was read on";
        } catch (const DbError &e) {
            // What the user reads is said in Italian.
            EXPECT_EQ(e.description(), "I campi della query sono cambiati da quando è stata "
                                       "aperta: occorre aprirla di nuovo.");
        }
    }
    // A change elsewhere in the schema leaves it reading.
    other.exec("DROP VIEW VistaProva; CREATE VIEW VistaProva AS SELECT ID, Numero, Val FROM Prova");
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM VistaProva ORDER BY ID"), conn);
    conn.execute(QStringLiteral("CREATE TABLE Appoggio (a INT)"));
    EXPECT_EQ(rest(rs, "Numero"), (QStringList{"1", "2", "3"}));
}

// An updatable recordset is a keyset: its rows are those of the query at the
// open, in that order; a row deleted since is skipped, a row added or changed
// to match since is not among them; each row is read as it is when fetched.
TEST_F(Recordsets, AnUpdatableRecordsetKeepsTheRowsOfItsOpen)
{
    other.exec("INSERT INTO Prova (ID, Numero, Val, Gruppo) VALUES (10, '5', 'e', 1), "
               "(11, '6', 'f', 1);");
    for (bool idleFirst : {false, true}) {
        other.exec("DELETE FROM Prova WHERE Numero IN ('0', '8')");
        Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM Prova WHERE Gruppo = 1 ORDER BY ID"), conn);
        ASSERT_TRUE(rs.isUpdatable());
        if (idleFirst)
            QCoreApplication::processEvents();
        else
            conn.execute(QStringLiteral("UPDATE Righe SET IDProva = IDProva"));
        // Another program: a row below the largest key, a row that starts to
        // match, a row deleted, a row changed.
        other.exec("DELETE FROM Prova WHERE Numero = '5';"
                   "INSERT INTO Prova (ID, Numero, Val, Gruppo) VALUES (4, '0', 'z', 1);"
                   "UPDATE Prova SET Gruppo = 1 WHERE Numero = '3';"
                   "UPDATE Prova SET Val = 'F' WHERE Numero = '6';");
        conn.execute(
            QStringLiteral("INSERT INTO Prova (Numero, Val, Gruppo) VALUES ('8', 'h', 1)"));
        EXPECT_EQ(rest(rs, "Numero"), (QStringList{"1", "2", "6"})) << idleFirst;
        rs.moveLast();
        EXPECT_EQ(rs.field(QStringLiteral("Val")).toString(), "F");
        EXPECT_EQ(rs.recordCount(), 3);
        other.exec("UPDATE Prova SET Gruppo = 2 WHERE Numero = '3';"
                   "INSERT INTO Prova (Numero, Val, Gruppo) VALUES ('5', 'e', 1);"
                   "UPDATE Prova SET Val = 'f' WHERE Numero = '6';");
    }
}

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

// A TOP in a compound SELECT limits that SELECT alone.
TEST_F(Recordsets, TopInAUnionLimitsItsOwnSelect)
{
    Recordset rs;
    rs.open(QStringLiteral("SELECT TOP 1 Numero FROM Prova ORDER BY Numero UNION ALL SELECT "
                           "TOP 2 IDProva FROM Righe"),
            conn);
    EXPECT_EQ(rs.recordCount(), 3);
    rs.open(QStringLiteral("SELECT ID FROM Righe UNION SELECT TOP 1 ID FROM Prova ORDER BY 1"),
            conn);
    EXPECT_EQ(rest(rs, "ID"), (QStringList{"1", "2", "3", "4"}));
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

namespace {

// The model-based check: recordsets of two connections, two at a time on each,
// read, moved, written through and reopened, while the connections run
// statements, another program writes and views are defined again; every row a
// recordset shows is checked against what the contract in recordset.h says,
// worked out from the file as plain sqlite3 reads it.
struct Row
{
    qint64 id = 0;
    qint64 group = 0;
    QString text;
    bool operator==(const Row &o) const { return id == o.id && group == o.group && text == o.text; }
};

std::ostream &operator<<(std::ostream &out, const Row &r)
{
    return out << '(' << r.id << ", " << r.group << ", " << r.text.toStdString() << ')';
}

class Model
{
public:
    explicit Model(const testdb::DeliveredDb &file)
        : m_file(file)
        , m_other(file.path())
        , m_random(20270102)
    {
        m_other.exec("CREATE TABLE Modello (ID INTEGER PRIMARY KEY AUTOINCREMENT, Gruppo "
                     "INTEGER, Testo TEXT(10));");
        for (int i = 0; i < 12; ++i)
            insertBy(nullptr);
        defineView(0, nullptr);
        m_connections[0] = file.connect();
        m_connections[1] = file.connect();
    }

    void step(int n)
    {
        m_step = n;
        const int what = pick(100);
        Slot &slot = m_slots[size_t(pick(4))];
        if (what < 14)
            open(slot);
        else if (what < 44)
            next(slot);
        else if (what < 52)
            scan(slot);
        else if (what < 60)
            change(slot);
        else if (what < 64)
            remove(slot);
        else if (what < 68)
            add(slot);
        else if (what < 76)
            execute();
        else if (what < 90)
            otherProgram();
        else if (what < 96)
            idle();
        else
            redefineView();
    }

private:
    enum Kind { ByGroup, ByIdDesc, View, ReadOnly, Kinds };
    struct Slot
    {
        explicit Slot(int at)
            : index(at)
        {}
        int index = 0;
        Recordset rs;
        int kind = -1; // -1: closed
        bool live = false;
        int viewShapeAtOpen = 0;
        int otherCommitsAtOpen = 0;
        std::vector<Row> atOpen;  // the query's rows at the open
        size_t next = 0;          // the next of them to be read
        std::vector<Row> held;    // the query's rows read, as the recordset holds them
        std::vector<Row> added;   // the rows added through it
        int onRow = -1;           // the current row of held, or -1
        int onAdded = -1;         // the current row of added, or -1
        bool afterDelete = false; // onRow names the row after the one deleted
        int connection() const { return index / 2; }
        bool updatable() const { return kind != ReadOnly; }
    };

    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    std::string where() const { return "step " + std::to_string(m_step); }

    std::map<qint64, Row> table()
    {
        std::map<qint64, Row> rows;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_other.db(), "SELECT ID, Gruppo, Testo FROM Modello", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                  QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)))};
            rows[r.id] = r;
        }
        sqlite3_finalize(st);
        return rows;
    }

    // The query's rows now, in its order.
    std::vector<Row> query(int kind)
    {
        std::vector<Row> out;
        for (const auto &[id, r] : table()) {
            const bool in = kind == ByGroup    ? r.group <= 2
                            : kind == View     ? viewHolds(r)
                            : kind == ReadOnly ? r.group >= 1
                                               : true;
            if (in)
                out.push_back(r);
        }
        std::sort(out.begin(), out.end(), [kind](const Row &a, const Row &b) {
            switch (kind) {
            case ByGroup:
                return std::tie(a.group, a.id) < std::tie(b.group, b.id);
            case ByIdDesc:
                return a.id > b.id;
            case ReadOnly:
                return std::tie(a.text, a.id) < std::tie(b.text, b.id);
            default:
                return a.id < b.id;
            }
        });
        return out;
    }

    static QString sqlOf(int kind)
    {
        switch (kind) {
        case ByGroup:
            return QStringLiteral("SELECT * FROM Modello WHERE Gruppo <= 2 ORDER BY Gruppo, ID");
        case ByIdDesc:
            return QStringLiteral("SELECT ID, Gruppo, Testo FROM Modello ORDER BY ID DESC");
        case View:
            return QStringLiteral("SELECT * FROM VistaModello ORDER BY ID");
        default:
            return QStringLiteral("SELECT ID, Gruppo, Testo, Gruppo * 2 AS Doppio FROM Modello "
                                  "WHERE Gruppo >= 1 ORDER BY Testo, ID");
        }
    }

    // The view is defined in one of three ways; the third yields its columns in
    // another order.
    bool viewHolds(const Row &r) const
    {
        return m_view == 0 ? r.group >= 1 : m_view == 1 ? r.group != 2 : r.group >= 0;
    }
    int viewShape() const { return m_view == 2 ? 1 : 0; }
    void defineView(int view, Connection *through)
    {
        static const char *const texts[] = {
            "CREATE VIEW VistaModello AS SELECT ID, Gruppo, Testo FROM Modello WHERE Gruppo >= 1",
            "CREATE VIEW VistaModello AS SELECT ID, Gruppo, Testo FROM Modello WHERE Gruppo <> 2",
            "CREATE VIEW VistaModello AS SELECT Testo, Gruppo, ID FROM Modello WHERE Gruppo >= 0",
        };
        if (through) {
            through->execute(QStringLiteral("DROP VIEW VistaModello"));
            through->execute(QString::fromLatin1(texts[view]));
        } else {
            m_other.exec((std::string("DROP VIEW IF EXISTS VistaModello;") + texts[view]).c_str());
        }
        m_view = view;
    }

    QString randomText() { return QString(QChar(u'a' + pick(6))) + QChar(u'a' + pick(6)); }

    void insertBy(Connection *through)
    {
        const QString sql = QStringLiteral("INSERT INTO Modello (Gruppo, Testo) VALUES (%1, '%2')")
                                .arg(pick(4))
                                .arg(randomText());
        if (through)
            through->execute(sql);
        else
            m_other.exec(sql.toUtf8().constData());
    }

    std::optional<qint64> anyId()
    {
        const auto rows = table();
        if (rows.empty())
            return std::nullopt;
        return std::next(rows.begin(), pick(int(rows.size())))->first;
    }

    // --- When recordsets let go --------------------------------------------------------

    void letGo(Slot &s) { s.live = false; }
    void beforeWrite(const Slot *writer)
    {
        for (Slot &s : m_slots) {
            if (&s != writer)
                letGo(s);
        }
    }
    void beforeRead(int connection, const Slot *reader)
    {
        for (Slot &s : m_slots) {
            if (&s != reader && s.kind >= 0 && s.connection() == connection)
                letGo(s);
        }
    }

    // --- What a recordset shows ----------------------------------------------------------

    // Reads the next row of the query as the recordset would: false once there is none.
    bool fetch(Slot &s, bool *failed)
    {
        *failed = false;
        if (s.kind == ReadOnly || s.live) {
            if (s.next >= s.atOpen.size())
                return false;
            s.held.push_back(s.atOpen[s.next++]);
            return true;
        }
        const auto rows = table();
        while (s.next < s.atOpen.size()) {
            beforeRead(s.connection(), &s);
            if (s.kind == View && viewShape() != s.viewShapeAtOpen) {
                *failed = true;
                return false;
            }
            const auto it = rows.find(s.atOpen[s.next++].id);
            if (it != rows.end()) {
                s.held.push_back(it->second);
                return true;
            }
        }
        return false;
    }

    Row shown(Recordset &rs)
    {
        return {rs.field(QStringLiteral("ID")).toInt64(),
                rs.field(QStringLiteral("Gruppo")).toInt64(),
                rs.field(QStringLiteral("Testo")).textOrEmpty()};
    }

    void expectCurrent(Slot &s)
    {
        const bool atEnd = s.onRow < 0 && s.onAdded < 0;
        ASSERT_EQ(s.rs.eof(), atEnd) << where();
        if (atEnd)
            return;
        const Row &expected = s.onRow >= 0 ? s.held[size_t(s.onRow)] : s.added[size_t(s.onAdded)];
        ASSERT_EQ(shown(s.rs), expected) << where();
    }

    void close(Slot &s)
    {
        s.rs.close();
        s = Slot(s.index);
    }

    void open(Slot &s)
    {
        close(s);
        const int kind = pick(Kinds);
        beforeRead(s.connection(), &s);
        s.kind = kind;
        s.atOpen = query(kind);
        s.viewShapeAtOpen = viewShape();
        s.otherCommitsAtOpen = m_otherCommits;
        s.rs.open(sqlOf(kind), m_connections[s.connection()]);
        ASSERT_EQ(s.rs.isUpdatable(), s.updatable()) << where();
        s.live = !s.atOpen.empty();
        bool failed = false;
        if (fetch(s, &failed))
            s.onRow = 0;
        expectCurrent(s);
    }

    void next(Slot &s)
    {
        if (s.kind < 0 || (s.onRow < 0 && s.onAdded < 0 && !s.afterDelete))
            return;
        bool failed = false;
        if (s.onAdded >= 0) {
            s.onAdded = s.onAdded + 1 < int(s.added.size()) ? s.onAdded + 1 : -1;
        } else {
            const int to = s.afterDelete ? s.onRow : s.onRow + 1;
            s.afterDelete = false;
            if (to < int(s.held.size()) || fetch(s, &failed)) {
                s.onRow = to;
            } else {
                s.onRow = -1;
                s.onAdded = s.added.empty() || failed ? -1 : 0;
            }
        }
        if (failed) {
            EXPECT_NE(errorOf([&] { s.rs.moveNext(); }), 0) << where();
            close(s);
            return;
        }
        s.rs.moveNext();
        expectCurrent(s);
    }

    void scan(Slot &s)
    {
        if (s.kind < 0 || s.afterDelete)
            return;
        bool failed = false;
        while (fetch(s, &failed)) {
        }
        if (failed) {
            EXPECT_NE(errorOf([&] { s.rs.recordCount(); }), 0) << where();
            close(s);
            return;
        }
        std::vector<Row> all = s.held;
        all.insert(all.end(), s.added.begin(), s.added.end());
        ASSERT_EQ(s.rs.recordCount(), int(all.size())) << where();
        const int id = s.rs.fieldIndex(QStringLiteral("ID"));
        const int group = s.rs.fieldIndex(QStringLiteral("Gruppo"));
        const int text = s.rs.fieldIndex(QStringLiteral("Testo"));
        for (size_t r = 0; r < all.size(); ++r) {
            const Row row{s.rs.valueAt(int(r), id).toInt64(), s.rs.valueAt(int(r), group).toInt64(),
                          s.rs.valueAt(int(r), text).textOrEmpty()};
            ASSERT_EQ(row, all[r]) << where() << ", row " << r;
        }
        // Reading every row leaves the current one where it was.
        expectCurrent(s);
    }

    // A write through the recordset s: the others let go; s itself too when
    // its read is older than another program's commit.
    void writing(Slot &s)
    {
        beforeWrite(&s);
        if (s.live && m_otherCommits > s.otherCommitsAtOpen)
            letGo(s);
    }

    void change(Slot &s)
    {
        if (s.kind < 0 || !s.updatable() || s.afterDelete || (s.onRow < 0 && s.onAdded < 0))
            return;
        Row &row = s.onRow >= 0 ? s.held[size_t(s.onRow)] : s.added[size_t(s.onAdded)];
        writing(s);
        const bool gone = !table().count(row.id);
        s.rs.setField(QStringLiteral("Testo"), randomText());
        s.rs.setField(QStringLiteral("Gruppo"), pick(4));
        if (gone) {
            EXPECT_EQ(errorOf([&] { s.rs.update(); }), err::RowNotFound) << where();
            s.rs.cancelUpdate();
        } else {
            s.rs.update();
            row = table().at(row.id);
        }
        expectCurrent(s);
    }

    void remove(Slot &s)
    {
        if (s.kind < 0 || !s.updatable() || s.afterDelete || s.onRow < 0)
            return;
        writing(s);
        s.rs.deleteCurrent();
        s.held.erase(s.held.begin() + s.onRow);
        s.afterDelete = true;
    }

    void add(Slot &s)
    {
        if (s.kind < 0 || !s.updatable() || s.afterDelete)
            return;
        writing(s);
        s.rs.addNew();
        s.rs.setField(QStringLiteral("Gruppo"), pick(4));
        s.rs.setField(QStringLiteral("Testo"), randomText());
        s.rs.update();
        s.added.push_back(table().at(s.rs.field(QStringLiteral("ID")).toInt64()));
        s.onRow = -1;
        s.onAdded = int(s.added.size()) - 1;
        expectCurrent(s);
    }

    void execute()
    {
        Connection &c = m_connections[size_t(pick(2))];
        beforeWrite(nullptr);
        const auto id = anyId();
        switch (id ? pick(4) : 0) {
        case 0:
            insertBy(&c);
            break;
        case 1:
            c.execute(QStringLiteral("UPDATE Modello SET Gruppo = %1, Testo = '%2' WHERE ID = %3")
                          .arg(pick(4))
                          .arg(randomText())
                          .arg(*id));
            break;
        case 2:
            c.execute(QStringLiteral("DELETE FROM Modello WHERE ID = %1").arg(*id));
            break;
        default:
            // A transaction of several statements, committed or rolled back.
            c.execute(QStringLiteral("BEGIN TRANSACTION; UPDATE Modello SET Gruppo = %1 WHERE ID "
                                     "= %2; INSERT INTO Modello (Gruppo, Testo) VALUES (%1, '%3'); "
                                     "%4")
                          .arg(pick(4))
                          .arg(*id)
                          .arg(randomText())
                          .arg(pick(2) ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")));
        }
    }

    void otherProgram()
    {
        const auto id = anyId();
        switch (id ? pick(4) : 0) {
        case 0:
            insertBy(nullptr);
            break;
        case 1: {
            // A key below every other, never used before.
            const QString sql =
                QStringLiteral("INSERT INTO Modello (ID, Gruppo, Testo) VALUES (%1, %2, '%3')")
                    .arg(--m_lowestKey)
                    .arg(pick(4))
                    .arg(randomText());
            m_other.exec(sql.toUtf8().constData());
            break;
        }
        case 2: {
            const QString sql =
                QStringLiteral("UPDATE Modello SET Gruppo = %1, Testo = '%2' WHERE ID = %3")
                    .arg(pick(4))
                    .arg(randomText())
                    .arg(*id);
            m_other.exec(sql.toUtf8().constData());
            break;
        }
        default:
            m_other.exec(QStringLiteral("DELETE FROM Modello WHERE ID = %1").arg(*id).toUtf8());
        }
        ++m_otherCommits;
    }

    void idle()
    {
        QCoreApplication::processEvents();
        beforeWrite(nullptr);
    }

    void redefineView()
    {
        beforeWrite(nullptr);
        defineView((m_view + 1 + pick(2)) % 3, &m_connections[size_t(pick(2))]);
    }

    const testdb::DeliveredDb &m_file;
    OtherProgram m_other;
    std::mt19937 m_random;
    std::array<Connection, 2> m_connections;
    std::array<Slot, 4> m_slots{Slot(0), Slot(1), Slot(2), Slot(3)};
    int m_view = 0;
    int m_otherCommits = 0;
    qint64 m_lowestKey = 0;
    int m_step = 0;
};

} // namespace

TEST(RecordsetModel, RecordsetsShowWhatTheirContractSays)
{
    testdb::DeliveredDb file;
    Model model(file);
    for (int n = 0; n < 3000 && !::testing::Test::HasFatalFailure(); ++n)
        model.step(n);
}
