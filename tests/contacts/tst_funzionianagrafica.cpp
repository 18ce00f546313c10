/*
 * Tests the functions that add a contact, look up its id, test whether it exists and read it back
 * by id. Rows reach the table either through Aggiungi_Contatto or by direct SQL, and the results
 * are compared with what the functions return or with the stored columns. A contact is identified
 * by name, type and, when given, VAT number. Failures are collected as texts in reports, so the
 * tests check that list as well as the return values.
 */
#include "contacts/funzionianagrafica.h"

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "platform/db/recordset.h"
#include "tests/support/programdb.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The helpers reach the table without the functions under test, so a mistake in writing cannot be
// hidden by the same mistake in reading.
class Anagrafica : public testdb::ProgramDbTest
{
protected:
    // Direct fixture rows: NULL stands for a column left empty.
    void add(const QString &values)
    {
        // The caller's text goes into the statement as it is: thirteen SQL values in the order of
        // these columns, strings in quotes and an inner quote doubled. IDContatto is not among
        // them, so the database assigns it.
        db.exec("INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto, PartitaIVA, "
                "Indirizzo, [Città], Provincia, CAP, IndirizzoWEB, IndirizzoPostaElettronica, "
                "Nazione, NumeroTelefono, NumeroFax, Nota) VALUES (" +
                values + ")");
    }

    int count()
    {
        db::Recordset rs;
        rs.open("SELECT * FROM [Elenco Contatti]", Connessione);
        return rs.recordCount();
    }

    // The stored columns of the last contact, "<null>" for Null.
    QStringList lastRow(const QStringList &columns)
    {
        db::Recordset rs;
        // Takes the highest id as the newest row. The fields are read from the first row of the
        // result, so the table must not be empty.
        rs.open("SELECT * FROM [Elenco Contatti] ORDER BY IDContatto DESC", Connessione);
        QStringList out;
        for (const QString &c : columns) {
            const db::Value v = rs.field(c);
            // Null gets a mark of its own, to tell a column left alone from one that holds an
            // empty text.
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    }
};

} // namespace

TEST_F(Anagrafica, BuiltInTypes)
{
    EXPECT_EQ(get_Cliente(), "Cliente");
    EXPECT_EQ(get_Fornitore(), "Fornitore");
}

TEST_F(Anagrafica, AddedContactIsFoundTestedAndRead)
{
    // The name, VAT number, address and town all hold an apostrophe, which would end an SQL string
    // early if it were pasted in unescaped.
    const QString nome = "D'Angelo & Figli s.r.l.";
    Aggiungi_Contatto(nome, "Cliente", "IT'01", "Via dell'Orto 3", "Sant'Elia", "FR", "03049");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_EQ(lastRow({"RagioneSociale", "TipoContatto", "PartitaIVA", "Indirizzo", "Città",
                       "Provincia", "CAP", "Nazione"}),
              QStringList({nome, "Cliente", "IT'01", "Via dell'Orto 3", "Sant'Elia", "FR", "03049",
                           "<null>"}));

    const qint32 id = get_IDContatto(nome, "Cliente", "IT'01");
    EXPECT_GT(id, 0);
    // An empty VAT number is left out of the search, so the contact is found although its row
    // holds IT'01.
    EXPECT_EQ(get_IDContatto(nome, "Cliente", ""), id);
    EXPECT_TRUE(exist_Contatto(nome, "Cliente", "IT'01"));
    EXPECT_TRUE(exist_Contatto(nome, "Cliente", ""));
    // A quote cannot widen the test.
    EXPECT_FALSE(exist_Contatto("x' OR '1'='1", "Cliente", ""));
    EXPECT_EQ(get_IDContatto("x' OR '1'='1", "Cliente", ""), 0);

    const Contatto c = get_Contatto(id);
    // The record does not carry its own id, although the row was found by it. A caller that needs
    // the id later must keep it.
    EXPECT_EQ(c.IDContatto, 0);
    EXPECT_EQ(c.RagioneSociale, nome);
    EXPECT_EQ(c.TipoContatto, "Cliente");
    EXPECT_EQ(c.PartitaIVA, "IT'01");
    EXPECT_EQ(c.Indirizzo, "Via dell'Orto 3");
    EXPECT_EQ(c.Citta, "Sant'Elia");
    EXPECT_EQ(c.Provincia, "FR");
    EXPECT_EQ(c.CAP, "03049");
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Anagrafica, IdentityByNameTypeAndVatNumber)
{
    // The two Rossi rows differ in type as well as VAT number; the two Verdi rows differ in VAT
    // number alone.
    add("'Rossi', 'Cliente', 'IT001', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    add("'Rossi', 'Fornitore', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    add("'Bianchi', 'Cliente', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    add("'Verdi', 'Cliente', 'IT009', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    add("'Verdi', 'Cliente', 'IT010', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");

    struct Case
    {
        const char *nome, *tipo, *iva;
        bool trovato;
    };
    // A VAT number that is given must match: IT001 does not find Bianchi, whose column is Null.
    // "Tutti" is compared like any other type and does not stand for all of them.
    const Case cases[] = {
        {"Rossi", "Cliente", "", true},         {"Rossi", "Cliente", "IT001", true},
        {"Rossi", "Cliente", "IT002", false},   {"Rossi", "Fornitore", "", true},
        {"Rossi", "Fornitore", "IT001", false}, {"Rossi", "Tutti", "", false},
        {"Bianchi", "Cliente", "", true},       {"Bianchi", "Cliente", "IT001", false},
        {"Neri", "Cliente", "", false},         {"", "Cliente", "", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(exist_Contatto(c.nome, c.tipo, c.iva), c.trovato) << c.nome << c.tipo << c.iva;
        // Both functions must agree on each case, with id 0 meaning not found.
        EXPECT_EQ(get_IDContatto(c.nome, c.tipo, c.iva) != 0, c.trovato)
            << c.nome << c.tipo << c.iva;
    }
    const qint32 cliente = get_IDContatto("Rossi", "Cliente", "");
    const qint32 fornitore = get_IDContatto("Rossi", "Fornitore", "");
    EXPECT_NE(cliente, fornitore);
    // Reading back by id shows that the lookup picked the right one of the two Rossi.
    EXPECT_EQ(get_Contatto(fornitore).TipoContatto, "Fornitore");

    // Two rows answer to the identity: the first that the query delivers.
    const qint32 verdi = get_IDContatto("Verdi", "Cliente", "");
    EXPECT_EQ(verdi, get_IDContatto("Verdi", "Cliente", "IT009"));
    EXPECT_NE(verdi, get_IDContatto("Verdi", "Cliente", "IT010"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(Anagrafica, IdentityIgnoresCaseAccentedCapitalsToo)
{
    // The doubled quote is SQL for a single one, so the stored name is Caffè dell'Orso.
    add("'Caffè dell''Orso', 'Cliente', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL");
    EXPECT_TRUE(exist_Contatto(QString::fromUtf8("CAFFÈ DELL'ORSO"), "CLIENTE", ""));
    EXPECT_EQ(get_IDContatto(QString::fromUtf8("CAFFÈ DELL'ORSO"), "cliente", ""),
              get_IDContatto(QString::fromUtf8("Caffè dell'Orso"), "Cliente", ""));
    // Case is ignored but accents are not: È matches è, while a plain E does not.
    EXPECT_FALSE(exist_Contatto("CAFFE DELL'ORSO", "Cliente", ""));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(Anagrafica, ReadsOnlySevenFieldsAndSkipsEmptyOnes)
{
    // Only the address is Null here. The columns from IndirizzoWEB to Nota are filled, so that
    // finding them empty in the record shows they are not read.
    add("'Gialli', 'Fornitore', 'IT5', NULL, 'Pisa', 'PI', '56100', 'www.gialli.it', "
        "'info@gialli.it', 'Italia', '050 1', '050 2', 'nota'");
    const Contatto c = get_Contatto(get_IDContatto("Gialli", "Fornitore", ""));
    EXPECT_EQ(c.RagioneSociale, "Gialli");
    EXPECT_EQ(c.TipoContatto, "Fornitore");
    // A Null column comes back as an empty string.
    EXPECT_EQ(c.Indirizzo, "");
    EXPECT_EQ(c.Citta, "Pisa");
    EXPECT_EQ(c.Provincia, "PI");
    EXPECT_EQ(c.CAP, "56100");
    EXPECT_EQ(c.PartitaIVA, "IT5");
    EXPECT_EQ(c.IDContatto, 0);
    for (const QString &f : {c.IndirizzoWEB, c.IndirizzoPostaElettronica, c.Nazione,
                             c.NumeroTelefono, c.NumeroFax, c.Nota})
        EXPECT_EQ(f, "");

    // An id that is not there: an empty record and no message.
    const Contatto nessuno = get_Contatto(4711);
    EXPECT_EQ(nessuno.RagioneSociale, "");
    EXPECT_EQ(nessuno.TipoContatto, "");
    EXPECT_EQ(nessuno.IDContatto, 0);
    EXPECT_EQ(get_IDContatto("Nessuno", "Cliente", ""), 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(Anagrafica, EmptyArgumentsLeaveTheirColumnsAlone)
{
    // Even with nothing to store a row is added, which is why the count below is 2.
    Aggiungi_Contatto("", "", "", "", "", "", "");
    Aggiungi_Contatto("Solo nome", "Cliente", "", "", "", "", "");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(
        lastRow({"RagioneSociale", "TipoContatto", "PartitaIVA", "Indirizzo", "Città", "Provincia",
                 "CAP"}),
        QStringList({"Solo nome", "Cliente", "<null>", "<null>", "<null>", "<null>", "<null>"}));
    // The first row, added without name and type, answers to this search. An empty name does not
    // match named rows, as the identity cases above show.
    EXPECT_TRUE(exist_Contatto("", "", ""));
}

TEST_F(Anagrafica, RefusedRowIsReportedAndNotWritten)
{
    // A province longer than its column.
    Aggiungi_Contatto("Rossi", "Cliente", "", "", "", "Provincia di Roma", "");
    // Fatal, because the next line reads the first report.
    ASSERT_EQ(reports.size(), 1);
    // The prefix here is Funzioni, while the reports of exist_Contatto and get_Contatto begin with
    // FunzioniAnagrafica.
    EXPECT_TRUE(reports[0].contains("Funzioni.Aggiungi_Contatto"));
    EXPECT_EQ(count(), 0);
}

TEST_F(Anagrafica, BrokenConnection)
{
    // Rossi is stored before the connection is replaced, so the 0 below comes from the failure and
    // not from a missing row.
    add("'Rossi', 'Cliente', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    Connessione = db::Connection(); // never opened: every statement fails

    // This lookup fails silently: its caller cannot tell a broken connection from a contact that
    // is not there.
    EXPECT_EQ(get_IDContatto("Rossi", "Cliente", ""), 0);
    EXPECT_TRUE(reports.isEmpty());

    // Reported for the query and for its record count; the contact counts as existing.
    EXPECT_TRUE(exist_Contatto("Neri", "Cliente", ""));
    ASSERT_EQ(reports.size(), 2);
    for (const QString &r : reports)
        EXPECT_TRUE(r.contains("FunzioniAnagrafica.exist_Contatto")) << r.toStdString();
    // The value does not fit a signed 32-bit int as a positive number. The cast turns it into
    // -2147467259, and the report must contain that decimal text.
    EXPECT_TRUE(reports[0].contains(QString::number(int(0x80004005u))));

    // Emptied before each further call, so that the count of 1 belongs to that call alone.
    reports.clear();
    // The record is as empty as for an unknown id; only the report tells the two apart.
    const Contatto c = get_Contatto(1);
    EXPECT_EQ(c.RagioneSociale, "");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("FunzioniAnagrafica.get_Contatto"));

    reports.clear();
    // Adding returns nothing that is checked here, so the report is the sign that the contact was
    // not stored.
    Aggiungi_Contatto("Neri", "Cliente", "", "", "", "", "");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Funzioni.Aggiungi_Contatto"));
}
