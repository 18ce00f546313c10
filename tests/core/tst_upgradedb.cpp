/*
 * Runs UpgradeDB() over databases in different starting states and checks which views it leaves,
 * what they return and how many error reports it raised. A typical test prepares tables or views
 * through db or Connessione, calls UpgradeDB() as a program start would, and compares object
 * names, row text and the shared reports list. Several tests call it twice: the first call builds
 * the views, the test then damages or replaces something, and the second call has to repair it
 * without touching the rest. The fixture's two readers turn query results into string lists, so
 * expectations are plain text with a decimal comma. The last test also reads the VAT views through
 * the bare sqlite3 API.
 */
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/upgradedb.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "tests/support/programdb.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Connessione is a global that two of the tests point elsewhere. The helpers read through it and
// not through db, so they see the database UpgradeDB() has just worked on, which need not be the
// fixture's own.
class Upgrade : public testdb::ProgramDbTest
{
protected:
    // The names come back sorted, so two snapshots can be compared with ==. The NOT LIKE filter
    // leaves out SQLite's own tables, such as sqlite_sequence, which appears by itself with
    // AUTOINCREMENT columns.
    QStringList objects()
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                               "AND name NOT LIKE 'sqlite%' ORDER BY name"),
                Connessione);
        QStringList names;
        for (; !rs.eof(); rs.moveNext())
            names << rs.field(QStringLiteral("name")).toString();
        return names;
    }

    // Each row becomes one string, its columns joined by '|' in the order asked for. A Null reads
    // as empty text, so "A-18|" means that the second column is Null. Numbers come out with a
    // decimal comma: a stored 2.2 is compared as "2,2".
    QStringList rows(const QString &sql, const QStringList &columns)
    {
        db::Recordset rs;
        rs.open(sql, Connessione);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (const QString &c : columns)
                row << rs.field(c).textOrEmpty();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    // Two contacts, one causal, one type; documents of both directions and signs.
    void fillDocuments()
    {
        // Documents 2 and 4 carry sign -1 but a positive stored total, so a signed result can only
        // come from the views. Document 5 names causal 99, which the catalog lacks, and documents
        // 4 and 5 have no due date. The lines ZERO and NEG of document 1 test the filters on the
        // line total: one is exactly 0, the other is a discount of -12.2 with VAT -2.2.
        db.exec(QStringLiteral(R"(
            INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto) VALUES
                (1, 'Rossi Srl', 'Cliente'), (2, 'Bianchi SpA', 'Fornitore');
            INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita');
            INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) VALUES (1, 'Fattura');
            INSERT INTO [Fatture Dati] (IDFattura, Numero, IDTipoDocumento, IDContatto, IDCausale, Data,
                    Scadenza, [Proprietà], TotaleFattura, DirezioneContabile) VALUES
                (1, '0001/2004', 1, 1, 1, '2004-03-01 00:00:00', '2004-03-05 00:00:00', 'Uscita', 122, 1),
                (2, '0002/2004', 1, 1, 1, '2004-03-02 00:00:00', '2004-03-01 00:00:00', 'Uscita', 61, -1),
                (3, 'A-17', 1, 2, 1, '2004-03-03 00:00:00', '2004-03-20 00:00:00', 'Ingresso', 24.4, 1),
                (4, 'A-18', 1, 2, 1, '2004-03-04 00:00:00', NULL, 'Ingresso', 12.2, -1),
                (5, '0003/2004', 1, 1, 99, '2004-03-05 00:00:00', NULL, 'Uscita', 1, 1);
            INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, PubblicosenzaIVA, IVA, IVA_calcolata,
                    Prezzofinalenoiva, Prezzofinaleivato) VALUES
                (1, 'A', 100, 22, 22, 100, 122),
                (1, 'ZERO', 0, 22, 0, 0, 0),
                (1, 'NEG', -10, 22, -2.2, -10, -12.2),
                (2, 'B', 50, 22, 11, 50, 61),
                (3, 'C', 20, 22, 4.4, 20, 24.4),
                (4, 'D', 10, 22, 2.2, 10, 12.2);
        )"));
    }
};

} // namespace

TEST_F(Upgrade, FreshDeliveredDatabaseGetsTheSixViewsSilently)
{
    // The starting point is the delivered database as the fixture hands it over. A first start has
    // to build the views without one report, since a report here would greet each new user.
    UpgradeDB();
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
    const QStringList names = objects();
    // The names are looked up one at a time so that a failure says which view is missing.
    for (const char *view : {"VistaSuiDocumenti", "Scadenzario_Documenti",
                             "VistaSullePrestazioniInFattura", "IVA_Documenti_Articoli_Ingresso",
                             "IVA_Documenti_Articoli_Uscita", "IVA_Partita_non_ordinata"})
        EXPECT_TRUE(names.contains(QLatin1String(view))) << view;
    EXPECT_TRUE(exist_DirezioneContabile());
    EXPECT_TRUE(exist_DirezioneContabileInVista());
    // The documents view has the 41 columns under their own names, none renamed by the
    // nested joins (the address columns exist in two of its tables).
    db::Recordset view;
    // Opening the view resolves its columns even though there are no documents yet, so the check
    // needs no rows.
    view.open(QStringLiteral("SELECT * FROM [VistaSuiDocumenti]"), Connessione);
    ASSERT_EQ(view.fieldCount(), 41);
    // The names hold accented letters, hence fromUtf8 in the lookup. "Città" ends in a grave
    // accent and "DestinazioneAggiuntiva_Cittá" in an acute one; these are two spellings of two
    // real columns, and making them alike would break the lookup.
    for (const char *name :
         {"Numero", "TipoDocumento", "RagioneSociale", "CAUSALE", "PartitaIVA", "Indirizzo",
          "Città", "Provincia", "CAP", "DestinazioneAggiuntiva_Cittá", "DirezioneContabile"})
        EXPECT_GE(view.fieldIndex(QString::fromUtf8(name)), 0) << name;
    EXPECT_TRUE(exist_VistaPrestazioni());
    // The saved queries of the delivered database now open.
    db::Recordset rs;
    // Being able to open is the whole check here. Both saved queries come with the database but
    // read views that UpgradeDB() makes, so before its first run they have nothing to read from.
    rs.open(QStringLiteral("SELECT * FROM [Scadenzario]"), Connessione);
    rs.open(QStringLiteral("SELECT * FROM [IVA_Partita]"), Connessione);
}

TEST_F(Upgrade, AnotherConnectionSeesARecreatedViewsColumns)
{
    // UpgradeDB() plays no part in this test. It checks the data layer beneath it: when one
    // connection replaces a view, another that has already read the view must not go on using the
    // columns it saw first.
    db::Connection other = db.connect();
    db::Recordset rs;
    // This first open matters: it makes the other connection learn the old columns. Without it the
    // second open would start with no earlier knowledge and prove nothing.
    rs.open(QStringLiteral("SELECT * FROM [Vista su Fatture Pagamenti]"), other);
    // The object is a view, yet it is dropped with DROP TABLE. Plain SQLite refuses that statement
    // for a view, so this works only through Connessione.execute(); scripts sent through db.exec()
    // in these tests say DROP VIEW.
    Connessione.execute(QStringLiteral("DROP TABLE [Vista su Fatture Pagamenti]"));
    Connessione.execute(
        QStringLiteral("CREATE VIEW [Vista su Fatture Pagamenti] AS SELECT IDFattura AS Nuova "
                       "FROM [Fatture Pagamenti]"));
    rs.open(QStringLiteral("SELECT * FROM [Vista su Fatture Pagamenti]"), other);
    EXPECT_EQ(rs.fieldName(0), "Nuova");
}

TEST_F(Upgrade, UpToDateDatabaseOnlyRunsTheDropsAndShowsNothing)
{
    UpgradeDB();
    const QStringList before = objects();
    // The sign -1 is chosen because it differs from the 1 that old rows receive when the column is
    // added. A second start that filled the column again would turn it into 1 and fail the last
    // check.
    db.exec(
        QStringLiteral("INSERT INTO [Fatture Dati] (Numero, DirezioneContabile) VALUES ('x', -1)"));
    UpgradeDB();
    EXPECT_TRUE(reports.isEmpty());
    // Equal name lists show that nothing was added or lost. Whether a view was dropped and made
    // again is a different question, which UpToDateViewsAreNotMadeAgain answers.
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT DirezioneContabile FROM [Fatture Dati]"),
                   {"DirezioneContabile"}),
              QStringList{"-1"});
}

TEST_F(Upgrade, OldDatabaseGetsTheSignColumnAndLosesOldQueries)
{
    // An older release: no sign column, the old views under their old names, an old saved query.
    testdb::DeliveredDb old;
    // The rebuilt [Fatture Dati] has seven columns. It lacks the sign, and also the due date, the
    // total and others that the documents view selects, so adding the sign alone is not enough for
    // that view. The two rows are there to show which sign existing documents receive: 1, the
    // normal one.
    old.exec(QString::fromUtf8(R"(
        DROP VIEW [IVA_Partita]; DROP VIEW [Scadenzario];
        CREATE TABLE f2 AS SELECT * FROM [Fatture Dati];
        DROP TABLE [Fatture Dati];
        CREATE TABLE [Fatture Dati] (IDFattura INTEGER PRIMARY KEY AUTOINCREMENT, Numero VARCHAR(20),
            IDTipoDocumento INT, IDContatto INT, Data DATETIME, IDCausale INT, [Proprietà] VARCHAR(10));
        DROP TABLE f2;
        INSERT INTO [Fatture Dati] (Numero) VALUES ('0001/2003'), ('0002/2003');
        CREATE VIEW [Vista sui documenti] AS SELECT Numero FROM [Fatture Dati];
        CREATE VIEW [Elenco Clienti] AS SELECT * FROM [Elenco Contatti] WHERE TipoContatto = 'Cliente';
        CREATE TABLE [Elenco Unità di misura] (ID INTEGER PRIMARY KEY, Nome TEXT);
    )"));
    // UpgradeDB() takes no argument and works on Connessione, so replacing the global is how the
    // test aims it at the old database.
    Connessione = old.connect();
    UpgradeDB();
    // The sign column is there, the old objects are gone; the views that cannot
    // work over a table lacking some of their columns are not left to take their names.
    EXPECT_EQ(rows(QStringLiteral(
                       "SELECT Numero, DirezioneContabile FROM [Fatture Dati] ORDER BY Numero"),
                   {"Numero", "DirezioneContabile"}),
              (QStringList{"0001/2003|1", "0002/2003|1"}));
    // One snapshot serves the four checks below. The first three names are old objects that must
    // go, one of them a table; the fourth is the new view, which cannot work over the reduced
    // table and so must not remain under its name.
    const QStringList names = objects();
    EXPECT_FALSE(names.contains(QLatin1String("Vista sui documenti")));
    EXPECT_FALSE(names.contains(QLatin1String("Elenco Clienti")));
    EXPECT_FALSE(names.contains(QString::fromUtf8("Elenco Unità di misura")));
    EXPECT_FALSE(names.contains(QLatin1String("VistaSuiDocumenti")));
    // ASSERT and not EXPECT, because the next line indexes the list and needs an entry there. The
    // views that fail share a single report instead of raising one each.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QLatin1String("VistaSuiDocumenti: ")));
}

TEST_F(Upgrade, StaleViewUnderTheNewNameIsReportedOnceThenReplaced)
{
    // The stale view has only the column Numero. Its name is the right one, so a check by name
    // alone would accept it; what gives it away is that the sign column cannot be read through it.
    db.exec(QStringLiteral("CREATE VIEW VistaSuiDocumenti AS SELECT Numero FROM [Fatture Dati]"));
    UpgradeDB();
    // The one report comes from meeting the stale view. It is not a sign that the upgrade failed,
    // since both existence checks below succeed after the same run.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QLatin1String("Procedure         : Funzioni.UpgradeDB")));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Error.Number      : %1").arg(db::err::Syntax)));
    EXPECT_TRUE(exist_DirezioneContabileInVista());
    EXPECT_TRUE(exist_VistaPrestazioni());

    reports.clear();
    // The second start finds the replaced view in order. A report here would mean that the user
    // sees the same error at each start.
    UpgradeDB();
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
}

// Every start ends with the six views there and readable whatever an earlier
// start left, and a view that cannot be made is reported in one report.
TEST_F(Upgrade, ViewsConvergeWhateverAnEarlierStartLeft)
{
    const QStringList sei = {"IVA_Documenti_Articoli_Ingresso",
                             "IVA_Documenti_Articoli_Uscita",
                             "IVA_Partita_non_ordinata",
                             "Scadenzario_Documenti",
                             "VistaSuiDocumenti",
                             "VistaSullePrestazioniInFattura"};
    UpgradeDB();
    // The full list after a clean run is the reference. The repair is compared with this and not
    // with a hand-written list, so the tables are covered as well as the views.
    const QStringList completo = objects();
    // A later view of the third step went missing: its probe still succeeds.
    db.exec(QStringLiteral("DROP VIEW IVA_Documenti_Articoli_Uscita"));
    UpgradeDB();
    EXPECT_EQ(objects(), completo);
    // A view whose text is not the program's any more (another release's).
    db.exec(QStringLiteral("DROP VIEW Scadenzario_Documenti; CREATE VIEW Scadenzario_Documenti AS "
                           "SELECT Numero FROM VistaSuiDocumenti"));
    UpgradeDB();
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Scadenzario_Documenti"), {"GG mancanti"}),
              QStringList());

    // Without the contacts table the two views over it cannot be made: after
    // the start that finds them broken, one report at each start, and no view
    // left that takes their names.
    db.exec(QStringLiteral("DROP TABLE [Elenco Contatti]"));
    // This run meets the views just broken by the dropped table, and its reports are not counted.
    // Only the starts after it have a fixed number of reports, which is why the loop begins later
    // and clears the list each time.
    UpgradeDB();
    // Two rounds show that the state is stable: the second start behaves like the first and does
    // not pile up reports or bring back half-working views.
    for (int avvio = 0; avvio < 2; ++avvio) {
        reports.clear();
        UpgradeDB();
        ASSERT_EQ(reports.size(), 1) << reports.join("\n").toStdString();
        EXPECT_TRUE(reports[0].contains(QLatin1String("VistaSuiDocumenti: ")));
        // The schedule reads from VistaSuiDocumenti, so it fails along with it although it does
        // not name the contacts table itself. Both names must be in the one report.
        EXPECT_TRUE(reports[0].contains(QLatin1String("Scadenzario_Documenti: ")));
        EXPECT_FALSE(objects().contains(QLatin1String("VistaSuiDocumenti")));
        // The view of the document lines does not need the contacts, and a failure of the other
        // views must not take it away.
        EXPECT_TRUE(exist_VistaPrestazioni());
    }
}

TEST_F(Upgrade, UpToDateViewsAreNotMadeAgain)
{
    UpgradeDB();
    // SQLite raises schema_version at each change of the schema. Comparing it catches a view that
    // was dropped and made again with the very same text, which a comparison of names could not
    // see.
    const auto versione = [this] {
        return rows(QStringLiteral("PRAGMA schema_version"), {"schema_version"});
    };
    const QStringList prima = versione();
    UpgradeDB();
    EXPECT_EQ(versione(), prima);
}

TEST_F(Upgrade, NothingIsWrittenIntoAFileWithoutTheProgramsTables)
{
    // The script removes the delivered views and the program's tables and adds one foreign table,
    // so the file looks like some other application's database opened by mistake.
    db.exec(QStringLiteral("DROP VIEW IVA_Partita; DROP VIEW Scadenzario; "
                           "DROP VIEW [Vista su Fatture Pagamenti]; DROP TABLE [Fatture Dati]; "
                           "DROP TABLE [Fatture Prestazioni]; DROP TABLE [Fatture Pagamenti]; "
                           "DROP TABLE [Elenco Contatti]; DROP TABLE [Elenco Causali]; "
                           "DROP TABLE [Elenco Documenti]; CREATE TABLE Ricette (Nome TEXT)"));
    // This is the condition that has to keep UpgradeDB() away. It is checked first so that a
    // failure below can be told apart from a wrong answer here.
    EXPECT_FALSE(exist_TabelleDelProgramma());
    UpgradeDB();
    EXPECT_TRUE(reports.isEmpty());
    // The whole list is compared, so any table or view added to the foreign file fails the test.
    EXPECT_EQ(objects(), QStringList{"Ricette"});
}

TEST_F(Upgrade, WithoutAConnectionEveryStatementIsReported)
{
    // A default-constructed connection is not open, so whatever is sent through it fails.
    Connessione = db::Connection();
    UpgradeDB();
    // All 21 reports come from a single call: one failed statement does not stop the run, the next
    // is still tried. The figure has to be brought up to date when the number of reported
    // statements changes.
    EXPECT_EQ(reports.size(), 21);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Error.Number      : -2147467259")));
}

TEST_F(Upgrade, ViewsKeepTheirMeaning)
{
    // The documents are stored before the upgrade, so the views are built over existing data, as
    // on a user's machine.
    fillDocuments();
    UpgradeDB();
    ASSERT_TRUE(reports.isEmpty());
    // Inner joins: the document whose causal is missing is in no list; newest first.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM [VistaSuiDocumenti]"),
                   {"Numero", "RagioneSociale", "CAUSALE"}),
              (QStringList{"A-18|Bianchi SpA|Vendita", "A-17|Bianchi SpA|Vendita",
                           "0002/2004|Rossi Srl|Vendita", "0001/2004|Rossi Srl|Vendita"}));
    // The sign table: credit with the sign, debit with minus the sign; zero totals left
    // out, a line below zero lowers its side.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM [IVA_Partita_non_ordinata] ORDER BY IDFattura"),
                   {"numero", "IVA_Storno", "Tipo_IVA_IO"}),
              (QStringList{"0001/2004|-22|Iva a debito", "0001/2004|2,2|Iva a debito",
                           "0002/2004|11|Iva a debito", "A-17|4,4|Iva a credito",
                           "A-18|-2,2|Iva a credito"}));
    // The query is written as the program writes it, with #month/day/year# dates that SQLite does
    // not know, so it also exercises the translation in the data layer. Credit is 4.4 - 2.2 = 2.2.
    // Debit is -22 + 2.2 + 11 = -8.8, where 2.2 is the discount line and 11 the document with sign
    // -1.
    EXPECT_EQ(rows(QStringLiteral(
                       "SELECT Sum(IVA_Partita.IVA_Storno) AS SommaIVA, IVA_Partita.Tipo_IVA_IO "
                       "From IVA_Partita Where IVA_Partita.Data BETWEEN #03/01/2004# And "
                       "#03/31/2004# GROUP BY IVA_Partita.Tipo_IVA_IO ORDER BY "
                       "IVA_Partita.Tipo_IVA_IO;"),
                   {"SommaIVA", "Tipo_IVA_IO"}),
              (QStringList{"2,2|Iva a credito", "-8,8|Iva a debito"}));
    // Days left: 0 on the due date, negative once past, Null without one.
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 5), QTime(18, 30)); });
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM [Scadenzario] ORDER BY Numero"),
                   {"Numero", "GG mancanti"}),
              (QStringList{"0001/2004|0", "0002/2004|-4", "A-17|15", "A-18|"}));
}

// A database whose statement views an earlier release made (lines above zero
// only, quotes counted, the days to the due date overflowing, the typed total
// in the schedule) gets the current ones at the next start; its rows, its
// tables and its saved queries stay as they were.
TEST_F(Upgrade, EarlierStatementViewsAreReplacedAndNothingElseChanges)
{
    // Only the statement views are old in this test. Everything else is current, so any other
    // difference after the upgrade is an unwanted side effect.
    fillDocuments();
    // A quote and a far due date besides.
    db.exec(QStringLiteral(R"(
        INSERT INTO [Fatture Dati] (IDFattura, Numero, IDTipoDocumento, IDContatto, IDCausale, Data,
                Scadenza, [Proprietà], TotaleFattura, DirezioneContabile, Preventivo) VALUES
            (6, 'PR0004/2004', 1, 1, 1, '2004-03-06 00:00:00', '2206-03-06 00:00:00', 'Uscita', 0, 1, 1);
        INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, PubblicosenzaIVA, IVA, IVA_calcolata,
                Prezzofinalenoiva, Prezzofinaleivato) VALUES (6, 'Q', 1000, 22, 220, 1000, 1220);
    )"));
    // The first run builds the full current set. Three of its views are then swapped for older
    // text, which leaves the database as an earlier release would have left it.
    UpgradeDB();
    // The old schedule converts the day count with CInt and no limit. Document 6 is due in 2206,
    // more than 73,000 days away, and a 16-bit integer ends at 32767, which is the overflow to be
    // cured.
    db.exec(QStringLiteral(
        "DROP VIEW Scadenzario_Documenti; DROP VIEW IVA_Documenti_Articoli_Ingresso; "
        "DROP VIEW IVA_Documenti_Articoli_Uscita;"
        "CREATE VIEW Scadenzario_Documenti AS SELECT Numero, RagioneSociale, Data, Scadenza, "
        "CInt(DateDiff('d',Now(),Scadenza)) AS [GG mancanti], TotaleFattura, TipoDocumento, "
        "Pagamento, Posizione, Proprietà FROM VistaSuiDocumenti ORDER BY Scadenza;"
        "CREATE VIEW IVA_Documenti_Articoli_Ingresso AS SELECT Numero, Codice, Data, "
        "PubblicosenzaIVA AS base_imponibile, IVA, IVA_calcolata, Prezzofinaleivato, IDFattura, "
        "'Iva a credito' AS Tipo_IVA_IO, [Proprietà]='Ingresso' AS Proprieta, 'Articolo in "
        "ingresso tramite documento' AS Provenienza, DirezioneContabile FROM "
        "VistaSullePrestazioniInFattura WHERE (((Prezzofinaleivato)>0) AND "
        "((Proprietà)='Ingresso')) ORDER BY Data DESC;"
        "CREATE VIEW IVA_Documenti_Articoli_Uscita AS SELECT Numero, Codice, Data, "
        "PubblicosenzaIVA AS base_imponibile, IVA, IVA_calcolata, Prezzofinaleivato, IDFattura, "
        "'Iva a debito' AS Tipo_IVA_IO, [Proprietà]='Ingresso' AS Proprieta, 'Articolo in uscita "
        "tramite documento' AS Provenienza , DirezioneContabile FROM "
        "VistaSullePrestazioniInFattura WHERE (((Prezzofinaleivato)>0) AND "
        "((Proprietà)='Uscita')) ORDER BY Data DESC;"));
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 5), QTime(18, 30)); });
    const QString debito = QStringLiteral(
        "SELECT Sum(IVA_Storno) AS SommaIVA FROM IVA_Partita WHERE Tipo_IVA_IO = 'Iva a debito'");
    // The old result is confirmed before the upgrade, otherwise the test could pass without having
    // had anything to correct: -22 + 11 - 220 = -231, where 220 is the VAT of the quote and the
    // discount's 2.2 is missing.
    EXPECT_EQ(rows(debito, {"SommaIVA"}),
              QStringList{"-231"}); // the quote counted, the discount line not

    // Everything but the three views: each object's text and each table's rows.
    const QStringList cambiate = {"Scadenzario_Documenti", "IVA_Documenti_Articoli_Ingresso",
                                  "IVA_Documenti_Articoli_Uscita"};
    // Takes a text snapshot of all that must not change: the definition of each object except the
    // three views, then each row of each table with the table's name in front. It is a lambda
    // because it runs once before the upgrade and once after.
    const auto resto = [&] {
        QStringList out = rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                              "ORDER BY type, name"),
                               {"type", "name", "sql"});
        // The rows look like "view|name|sql", so the second '|' section is the object's name. The
        // three views are taken out because their text is expected to change.
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const QString &r) {
                                     return cambiate.contains(r.section(QLatin1Char('|'), 1, 1));
                                 }),
                  out.end());
        for (const QString &tabella : objects()) {
            // objects() returns views too. Those are skipped here, since their rows may rightly
            // differ once the views behind them are replaced; only stored rows have to stay the
            // same.
            if (!rows(QStringLiteral("SELECT type FROM sqlite_master WHERE name = '%1'")
                          .arg(tabella),
                      {"type"})
                     .contains(QLatin1String("table")))
                continue;
            db::Recordset rs;
            // Without an explicit order SQLite promises none, and two snapshots of the same rows
            // might not compare equal.
            rs.open(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(tabella), Connessione);
            for (; !rs.eof(); rs.moveNext()) {
                QStringList riga{tabella};
                for (int c = 0; c < rs.fieldCount(); ++c)
                    riga << rs.field(rs.fieldName(c)).textOrEmpty();
                out << riga.join(QLatin1Char('|'));
            }
        }
        return out;
    };
    const QStringList prima = resto();
    // Guards against an empty comparison. Seven document lines are stored, so more than five
    // matches prove that the snapshot really holds rows; two snapshots without any would also be
    // equal.
    ASSERT_GT(prima.filter(QStringLiteral("Fatture Prestazioni|")).size(), 5);

    UpgradeDB(); // the next start
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
    EXPECT_EQ(resto(), prima);
    for (const QString &vista : cambiate) {
        // The definition is read back from sqlite_master, because equal results alone would not
        // show that the view itself was replaced.
        const QStringList sql = rows(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(vista), {"sql"});
        ASSERT_EQ(sql.size(), 1) << vista.toStdString();
        // Each view has a piece of text that the old one lacked: the schedule holds the limit
        // 32767, the two VAT views the condition <>0 in place of >0. The first entry of the list
        // is the schedule, hence the comparison with cambiate[0].
        EXPECT_TRUE(sql[0].contains(vista == cambiate[0] ? "32767" : "<>0")) << vista.toStdString();
    }
    // The delivered saved queries read the new views: no quote, the discount line
    // counted, the typed totals signed.
    EXPECT_EQ(rows(debito, {"SommaIVA"}), QStringList{"-8,8"});
    // Document 0002/2004 is stored with total 61 and sign -1 and now shows as -61. The quote with
    // the far due date is absent, and A-18 has no due date, so its day count stays empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM [Scadenzario] ORDER BY Numero"),
                   {"Numero", "GG mancanti", "TotaleFattura"}),
              (QStringList{"0001/2004|0|122", "0002/2004|-4|-61", "A-17|15|24,4", "A-18||-12,2"}));
}

// The statement views of the release before: quotes alone left out, read through
// the list of every quote, a missing sign dropping a line from the VAT and
// counting as normal in the schedule, a typed total unsigned. At the next start
// the VAT statement and the schedule count sales and purchases only, each with
// its sign, and any SQLite client still reads the VAT views.
TEST_F(Upgrade, StatementViewsOfTheReleaseBeforeAreReplaced)
{
    fillDocuments();
    // Documents 6 to 9 differ in one respect each: a delivery note, a contract, a quote and an
    // invoice without a sign. Their typed total is 0, so the schedule has to add up their lines.
    db.exec(QStringLiteral(R"(
        INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) VALUES
            (2, 'DDT'), (3, 'CONTRATTO');
        INSERT INTO [Fatture Dati] (IDFattura, Numero, IDTipoDocumento, IDContatto, IDCausale, Data,
                Scadenza, [Proprietà], TotaleFattura, DirezioneContabile, Preventivo) VALUES
            (6, 'DT0001/2004', 2, 1, 1, '2004-03-06 00:00:00', '2004-03-10 00:00:00', 'Uscita', 0, 1, 0),
            (7, 'CO0001/2004', 3, 1, 1, '2004-03-07 00:00:00', '2004-03-11 00:00:00', 'Uscita', 0, 1, 0),
            (8, 'PR0005/2004', 1, 1, 1, '2004-03-08 00:00:00', '2004-03-12 00:00:00', 'Uscita', 0, 1, 1),
            (9, '0004/2004', 1, 1, 1, '2004-03-09 00:00:00', '2004-03-13 00:00:00', 'Uscita', 0, NULL, 0);
        INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, PubblicosenzaIVA, IVA, IVA_calcolata,
                Prezzofinalenoiva, Prezzofinaleivato) VALUES
            (6, 'E', 100, 22, 22, 100, 122), (7, 'F', 100, 22, 22, 100, 122),
            (8, 'G', 100, 22, 22, 100, 122), (9, 'H', 50, 22, 11, 50, 61);
    )"));
    UpgradeDB();
    // Only these three views are put back to the older text. They are dropped through Connessione,
    // which accepts DROP TABLE for a view.
    for (const char *vista :
         {"Scadenzario_Documenti", "IVA_Documenti_Articoli_Uscita", "IVA_Partita_non_ordinata"})
        Connessione.execute(QStringLiteral("DROP TABLE [%1]").arg(QLatin1String(vista)));
    Connessione.execute(QString::fromUtf8(
        "CREATE VIEW Scadenzario_Documenti AS SELECT Numero, RagioneSociale, Data, Scadenza, "
        "CInt(max(-32768, min(32767, DateDiff('d',Now(),Scadenza)))) AS [GG mancanti], "
        "IIf(TotaleFattura <> 0, TotaleFattura, IIf(DirezioneContabile Is Null, 1, "
        "DirezioneContabile) * (SELECT IIf(Sum(Prezzofinaleivato) Is Null, 0, "
        "Sum(Prezzofinaleivato)) FROM [Fatture Prestazioni] WHERE [Fatture Prestazioni].IDFattura "
        "= VistaSuiDocumenti.IDFattura)) AS TotaleFattura, TipoDocumento, Pagamento, Posizione, "
        "Proprietà FROM VistaSuiDocumenti ORDER BY Scadenza;"));
    Connessione.execute(QString::fromUtf8(
        "CREATE VIEW IVA_Documenti_Articoli_Uscita AS SELECT Numero, Codice, Data, "
        "PubblicosenzaIVA AS base_imponibile, IVA, IVA_calcolata, Prezzofinaleivato, IDFattura, "
        "'Iva a debito' AS Tipo_IVA_IO, [Proprietà]='Ingresso' AS Proprieta, 'Articolo in uscita "
        "tramite documento' AS Provenienza , DirezioneContabile FROM "
        "VistaSullePrestazioniInFattura WHERE (((Prezzofinaleivato)<>0) AND "
        "((Proprietà)='Uscita') AND (IDFattura Not In (SELECT IDFattura FROM [Fatture Dati] WHERE "
        "Preventivo = 1))) ORDER BY Data DESC;"));
    Connessione.execute(QStringLiteral(
        "CREATE VIEW IVA_Partita_non_ordinata AS SELECT Data,IVA_Calcolata, (IVA_Calcolata* 1 * "
        "DirezioneContabile)  as IVA_Storno, Codice, Provenienza , numero, IVA , base_imponibile  "
        " , Prezzofinaleivato,Tipo_IVA_IO  , IDFattura FROM IVA_Documenti_Articoli_Ingresso UNION "
        "ALL SELECT Data, IVA_Calcolata, (IVA_Calcolata * -1 * DirezioneContabile)  as "
        "IVA_Storno, Codice,  Provenienza , numero, IVA , base_imponibile , Prezzofinaleivato "
        ",Tipo_IVA_IO , IDFattura FROM IVA_Documenti_Articoli_Uscita;"));
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 5), QTime(18, 30)); });
    const QString debito = QStringLiteral(
        "SELECT Sum(IVA_Storno) AS SommaIVA FROM IVA_Partita WHERE Tipo_IVA_IO = 'Iva a debito'");
    const QString scadenze = QStringLiteral("SELECT * FROM [Scadenzario] ORDER BY Numero");
    const QStringList colonne = {"Numero", "GG mancanti", "TotaleFattura"};
    // Before: the delivery note and the contract are sales, the invoice without
    // a sign is not.
    ASSERT_EQ(rows(debito, {"SommaIVA"}), QStringList{"-52,8"});
    // The old debit is -22 + 2.2 + 11 - 22 - 22 = -52.8: the delivery note and the contract count,
    // while the invoice without a sign yields Null, which Sum skips. The old schedule has eight of
    // the nine documents; only the one with the unknown causal is missing.
    ASSERT_EQ(rows(scadenze, colonne).size(), 8);

    UpgradeDB(); // the next start
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
    // -22 + 2,2 (discount) + 11 (credit note) - 11 (no sign: normal)
    EXPECT_EQ(rows(debito, {"SommaIVA"}), QStringList{"-19,8"});
    // Five rows remain of the eight, since the delivery note, the contract and the quote are gone.
    // Invoice 0004/2004 has no typed total, so its line gives 61; it is due on 13 March, 8 days
    // after the fixed clock.
    EXPECT_EQ(rows(scadenze, colonne),
              (QStringList{"0001/2004|0|122", "0002/2004|-4|-61", "0004/2004|8|61", "A-17|15|24,4",
                           "A-18||-12,2"}));

    // Another SQLite client, without the program's functions and collation.
    sqlite3 *altro = nullptr;
    // The file is opened read-only with the bare library, so none of the functions the program
    // registers on its own connections are there. A view that called one would fail to prepare.
    ASSERT_EQ(
        sqlite3_open_v2(db.path().toUtf8().constData(), &altro, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    // Runs one statement and returns its rows in the same '|' form as rows(), though unconverted:
    // decimals keep SQLite's point here.
    const auto leggi = [altro](const char *sql) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // The error text is returned as if it were a row, so the failed comparison shows SQLite's
        // own message. A statement that did not prepare is null and needs no finalize.
        if (sqlite3_prepare_v2(altro, sql, -1, &st, nullptr) != SQLITE_OK)
            return QStringList{QString::fromUtf8(sqlite3_errmsg(altro))};
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList riga;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                riga << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            out << riga.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    };
    // Rounding to four places hides the binary remainder of adding values such as 2.2 and 4.4,
    // which would otherwise show up in the text.
    EXPECT_EQ(leggi("SELECT Tipo_IVA_IO, round(Sum(IVA_Storno), 4) FROM IVA_Partita "
                    "GROUP BY Tipo_IVA_IO ORDER BY Tipo_IVA_IO"),
              (QStringList{"Iva a credito|2.2", "Iva a debito|-19.8"}));
    // The two rows are the lines of A-17 and A-18, the only incoming documents.
    EXPECT_EQ(leggi("SELECT count(*) FROM IVA_Documenti_Articoli_Ingresso"), QStringList{"2"});
    // The inner ORDER BY fixes the order in which the numbers are joined. 0001/2004 appears twice,
    // for its sale and its discount; its zero line is left out, as are the delivery note, the
    // contract and the quote.
    EXPECT_EQ(leggi("SELECT group_concat(numero) FROM (SELECT numero FROM "
                    "IVA_Documenti_Articoli_Uscita ORDER BY IDFattura, Codice)"),
              QStringList{"0001/2004,0001/2004,0002/2004,0004/2004"});
    // sqlite3_close refuses while a statement is still open. The lambda finalizes each one it
    // prepared, so the close succeeds.
    sqlite3_close(altro);
}
