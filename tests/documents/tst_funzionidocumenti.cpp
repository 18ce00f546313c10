/*
 * Checks the free functions that look up documents, types, causals, counterparties and line
 * totals, and those that add types and causals, against a test database. A test starts from the
 * fixture's four contacts, one type and one causal, adds rows of its own through doc, riga or
 * plain SQL, and calls the functions, which work on the global Connessione. A failure does not
 * reach the caller as an exception: a neutral value comes back and some functions leave a text in
 * reports, so the tests check both. The last test puts an unopened connection into Connessione to
 * provoke such failures.
 */
#include "documents/funzionidocumenti.h"

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/upgradedb.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"
#include "tests/support/programdb.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

QDateTime quando(int y, int m, int d, int h = 0, int min = 0)
{
    return qz::naiveDateTime(QDate(y, m, d), QTime(h, min));
}

// What a date field holds until something is read into it. The zero date is 1899-12-30, the day on
// which a bare time is stored, as Ora in ReaderFillsEveryField shows.
const QDateTime zero = qz::naiveDateTime(qz::zeroDate(), QTime(0, 0));

qz::Currency euro(double v)
{
    return *qz::Currency::fromDouble(v);
}

// Customers 1 Rossi and 2 Bianchi, suppliers 3 Verdi and 4 Neri; type 1
// "Fattura"; causal 1 "Vendita". Documents are added by each test.
class FunzioniDocumentiTest : public testdb::ProgramDbTest
{
protected:
    // Type and causal take ID 1, which doc relies on for its documents and which makes the next
    // one added in CatalogsWithAQuote number 2.
    void SetUp() override
    {
        ProgramDbTest::SetUp();
        UpgradeDB();
        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto, "
                "PartitaIVA) VALUES (1, 'Rossi', 'Cliente', 'IT001'), "
                "(2, 'Bianchi', 'Cliente', 'IT002'), (3, 'Verdi', 'Fornitore', 'IT003'), "
                "(4, 'Neri', 'Fornitore', 'IT004')");
        db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
                "VALUES (1, 'Fattura')");
        db.exec("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita')");
    }

    // A document that the view lists; more columns as ", col" / ", value" tails.
    void doc(int id, const QString &numero, const QString &proprieta, int idContatto,
             const QString &colonne = QString(), const QString &valori = QString())
    {
        // Type and causal are fixed at 1 because the view leaves out a document whose causal is
        // unknown. The number has its quotes doubled, D'Angelo/1 becoming D''Angelo/1 in the SQL;
        // the other texts go in as given. If used, colonne and valori must each start with a comma
        // and list the same number of items.
        db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], "
                               "IDContatto, IDTipoDocumento, IDCausale%1) "
                               "VALUES (%2, '%3', '%4', %5, 1, 1%6)")
                    .arg(colonne)
                    .arg(id)
                    .arg(QString(numero).replace("'", "''"), proprieta)
                    .arg(idContatto)
                    .arg(valori));
    }

    void riga(int idFattura, double ivato, double noIva)
    {
        // These are the two amounts that the total functions add up. Plain %2 and %3 write a dot
        // as decimal sign in any locale, which SQL needs.
        db.exec(QStringLiteral("INSERT INTO [Fatture Prestazioni] (IDFattura, Prezzofinaleivato, "
                               "Prezzofinalenoiva) VALUES (%1, %2, %3)")
                    .arg(idFattura)
                    .arg(ivato)
                    .arg(noIva));
    }

    QString allReports() const { return reports.join("\n"); }
};

// Checks that a record still has its initial values, which is how the reader says that no row was
// found. RagioneSociale and Riga1 are compared with a fresh Documento, so this helper does not fix
// what they start as.
void expectEmpty(const Documento &d)
{
    const Documento vuoto;
    EXPECT_EQ(d.IDFattura, 0);
    EXPECT_EQ(d.Numero, "");
    EXPECT_EQ(d.Data, zero);
    EXPECT_EQ(d.Luogo, "");
    EXPECT_EQ(d.DestinazioneAggiuntiva_Luogo, "");
    EXPECT_FALSE(d.DirezioneContabile);
    EXPECT_EQ(d.RagioneSociale, vuoto.RagioneSociale);
    EXPECT_EQ(d.Intestazione.Riga1, vuoto.Intestazione.Riga1);
}

} // namespace

// The address columns exist in the contacts table too: the reader must get the
// document's own, under their own names.
TEST_F(FunzioniDocumentiTest, ReaderFillsEveryField)
{
    // The values differ from column to column, so two swapped fields would be noticed. Rossi's
    // contact row is inserted without an address, which means that the one read back can only be
    // the document's.
    doc(7, "0001/2004", "Uscita", 1,
        ", Data, DataSpedizione, Corriere, Scadenza, Stato, Costospedizione, Indirizzo, [Città], "
        "Provincia, CAP, PartitaIVA, Pagamento, Colli, Ora, Porto, Riferimento, Preventivo, "
        "TotaleFattura, Posizione, DestinazioneAggiuntiva_RagioneSociale, "
        "DestinazioneAggiuntiva_Indirizzo, [DestinazioneAggiuntiva_Cittá], "
        "DestinazioneAggiuntiva_Provincia, DestinazioneAggiuntiva_CAP, DirezioneContabile, "
        "Intestazione1, Intestazione2, Intestazione3, Intestazione4, Intestazione5, "
        "Intestazione6, Intestazione7, Intestazione8, Intestazione9, Intestazione10",
        ", '2004-03-05 00:00:00', '2004-03-06 00:00:00', 'SDA', '2004-04-30 00:00:00', "
        "'  Scatole  ', 12.5, 'Via Roma 1', 'Roma', 'RM', '00100', 'IT001', 'Bonifico', 3, "
        "'1899-12-30 09:30:00', 'Franco', 'A1,A2', 1, 1234.5678, 'parziale', 'Magazzino', "
        "'Via Po 2', 'Torino', 'TO', '10100', -1, "
        "'R1', 'R2', 'R3', 'R4', 'R5', 'R6', 'R7', 'R8', 'R9', ' '");

    const Documento d = get_DocumentoBYid(7);
    EXPECT_EQ(d.IDFattura, 7);
    EXPECT_EQ(d.Numero, "0001/2004");
    EXPECT_EQ(d.Proprieta, Uscita);
    EXPECT_EQ(d.TipoDocumento, "Fattura");
    EXPECT_EQ(d.Data, quando(2004, 3, 5));
    EXPECT_EQ(d.Causale, "Vendita");
    EXPECT_EQ(d.DataSpedizione, quando(2004, 3, 6));
    EXPECT_EQ(d.Scadenza, quando(2004, 4, 30));
    EXPECT_EQ(d.Stato, "  Scatole  ");
    EXPECT_EQ(d.Costospedizione, euro(12.5));
    EXPECT_EQ(d.Pagamento, "Bonifico");
    EXPECT_EQ(d.Colli, 3);
    EXPECT_EQ(d.Ora, qz::naiveDateTime(qz::zeroDate(), QTime(9, 30)));
    EXPECT_EQ(d.Corriere, "SDA");
    EXPECT_EQ(d.Porto, "Franco");
    EXPECT_EQ(d.Riferimento, "A1,A2");
    EXPECT_TRUE(d.Preventivo);
    EXPECT_EQ(d.Posizione, Parziale);
    // Compared by raw value, in ten-thousandths: 1234.5678 is 12345678. All four decimals have to
    // arrive.
    EXPECT_EQ(d.TotaleFattura, qz::Currency::fromRaw(12345678));
    EXPECT_EQ(d.RagioneSociale, "Rossi");
    EXPECT_EQ(d.PartitaIVA, "IT001");
    EXPECT_EQ(d.Indirizzo, "Via Roma 1");
    EXPECT_EQ(d.Citta, "Roma");
    EXPECT_EQ(d.Provincia, "RM");
    EXPECT_EQ(d.CAP, "00100");
    // Not a column of its own: the reader composes it from town, province in parentheses and
    // postal code.
    EXPECT_EQ(d.Luogo, "Roma (RM) 00100");
    EXPECT_EQ(d.DestinazioneAggiuntiva_RagioneSociale, "Magazzino");
    EXPECT_EQ(d.DestinazioneAggiuntiva_Indirizzo, "Via Po 2");
    EXPECT_EQ(d.DestinazioneAggiuntiva_Citta, "Torino");
    EXPECT_EQ(d.DestinazioneAggiuntiva_Provincia, "TO");
    EXPECT_EQ(d.DestinazioneAggiuntiva_CAP, "10100");
    EXPECT_EQ(d.DestinazioneAggiuntiva_Luogo, "Torino (TO) 10100");
    EXPECT_EQ(d.Intestazione.Riga1, "R1");
    EXPECT_EQ(d.Intestazione.Riga5, "R5");
    EXPECT_EQ(d.Intestazione.Riga9, "R9");
    EXPECT_EQ(d.Intestazione.Riga10, " ");
    // Stored as -1, which reads as false; ReaderNullsAndCodes has the values that read as true.
    EXPECT_FALSE(d.DirezioneContabile);
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, ReaderGivesTheEmptyRecordWithoutARow)
{
    // Document 2 has a causal that the causals table lacks: the view leaves it out.
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
            "IDTipoDocumento, IDCausale) VALUES (2, '0002/2004', 'Uscita', 1, 1, 99)");
    // Three ways to have no row: 0, an ID that is in the table but not in the view, and one that
    // does not exist. None of them counts as an error, so no report is made.
    for (const qint32 id : {0, 2, 999}) {
        SCOPED_TRACE(id);
        expectEmpty(get_DocumentoBYid(id));
    }
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, ReaderNullsAndCodes)
{
    struct Case
    {
        const char *citta, *provincia, *cap; // SQL literals
        const char *proprieta, *posizione, *direzione;
        const char *luogo;
        CodiceProprieta attesaProprieta;
        CodicePosizione attesaPosizione;
        bool attesaDirezione;
    };
    // Codes are compared exactly. 'Uscita' gives Uscita, while 'uscita' and Null give Ingresso;
    // 'Saldata' with a capital gives Nessuna. DirezioneContabile is true for 1 and for Null, and
    // false for 0, -1 and 2. In the place a Null part counts as empty but the brackets and blanks
    // stay: Bari without a province becomes "Bari () 70100".
    const Case cases[] = {
        {"'Roma'", "'RM'", "'00100'", "'Uscita'", "'saldata'", "1", "Roma (RM) 00100", Uscita,
         Saldata, true},
        {"NULL", "NULL", "NULL", "'Ingresso'", "NULL", "NULL", " () ", Ingresso, Nessuna, true},
        {"''", "''", "''", "''", "''", "-1", " () ", Ingresso, Nessuna, false},
        {"'Bari'", "NULL", "'70100'", "'uscita'", "'Saldata'", "0", "Bari () 70100", Ingresso,
         Nessuna, false},
        {"NULL", "NULL", "NULL", "NULL", "'non saldata'", "2", " () ", Ingresso, NonSaldata, false},
    };
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        // %1 occurs twice and both get the ID, so the third case is document 3 with number N3. The
        // second arg fills %2 to %7 in one go, and %2 to %4 serve both addresses, which is why one
        // expected luogo covers the two.
        db.exec(QStringLiteral(
                    "INSERT INTO [Fatture Dati] (IDFattura, Numero, IDContatto, IDTipoDocumento, "
                    "IDCausale, [Città], Provincia, CAP, [DestinazioneAggiuntiva_Cittá], "
                    "DestinazioneAggiuntiva_Provincia, DestinazioneAggiuntiva_CAP, [Proprietà], "
                    "Posizione, DirezioneContabile) VALUES (%1, 'N%1', 1, 1, 1, %2, %3, %4, %2, "
                    "%3, %4, %5, %6, %7)")
                    .arg(id)
                    .arg(c.citta, c.provincia, c.cap, c.proprieta, c.posizione, c.direzione));
        SCOPED_TRACE(id);
        const Documento d = get_DocumentoBYid(id);
        EXPECT_EQ(d.IDFattura, id);
        EXPECT_EQ(d.Luogo, c.luogo);
        EXPECT_EQ(d.DestinazioneAggiuntiva_Luogo, c.luogo);
        EXPECT_EQ(d.Proprieta, c.attesaProprieta);
        EXPECT_EQ(d.Posizione, c.attesaPosizione);
        EXPECT_EQ(d.DirezioneContabile, c.attesaDirezione);
    }
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, ReaderSkipsANullNumber)
{
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
            "IDTipoDocumento, IDCausale, Colli, Intestazione10, DirezioneContabile) "
            "VALUES (5, NULL, 'Uscita', 2, 1, 1, 4, 'fine', 1)");
    // A Null number is skipped and the reading goes on: the other fields are filled, down to
    // Intestazione10 and DirezioneContabile.
    const Documento d = get_DocumentoBYid(5);
    EXPECT_EQ(d.Numero, "");
    EXPECT_EQ(d.IDFattura, 5);
    EXPECT_EQ(d.RagioneSociale, "Bianchi");
    EXPECT_EQ(d.Colli, 4);
    EXPECT_EQ(d.Proprieta, Uscita);
    EXPECT_EQ(d.Intestazione.Riga10, "fine");
    EXPECT_TRUE(d.DirezioneContabile);
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, ReaderStopsAtColliOutOfRange)
{
    // 40000 does not fit Colli, whereas the 3 and 4 of the tests above do. The reader meets it
    // midway, reports error 6 and returns the record as far as it got.
    doc(6, "0006/2004", "Uscita", 1,
        ", [Città], Provincia, CAP, PartitaIVA, Colli, Ora, Porto, TotaleFattura, "
        "[DestinazioneAggiuntiva_Cittá], DirezioneContabile, Intestazione1",
        ", 'Roma', 'RM', '00100', 'IT001', 40000, '1899-12-30 09:30:00', 'Franco', 10, "
        "'Torino', 1, 'R1'");
    const Documento d = get_DocumentoBYid(6);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("ORBELUXFunzioniDocumenti.get_DocumentoBYid"));
    EXPECT_TRUE(reports[0].contains("Error.Number      : 6")) << reports[0].toStdString();

    // Read before Colli.
    EXPECT_EQ(d.IDFattura, 6);
    EXPECT_EQ(d.Numero, "0006/2004");
    EXPECT_EQ(d.Luogo, "Roma (RM) 00100");
    EXPECT_EQ(d.PartitaIVA, "IT001");
    // Colli and after keep their initial values.
    EXPECT_EQ(d.Colli, 0);
    EXPECT_EQ(d.Ora, zero);
    EXPECT_EQ(d.Porto, "");
    // The row says Uscita; this is the initial value. A non-zero IDFattura is therefore no proof
    // that the whole record was read: the report is what tells.
    EXPECT_EQ(d.Proprieta, Ingresso);
    EXPECT_EQ(d.TotaleFattura, qz::Currency());
    EXPECT_EQ(d.DestinazioneAggiuntiva_Citta, "");
    EXPECT_EQ(d.DestinazioneAggiuntiva_Luogo, "");
    EXPECT_FALSE(d.DirezioneContabile);
    EXPECT_EQ(d.Intestazione.Riga1, "");
}

TEST_F(FunzioniDocumentiTest, IdOfADocument)
{
    // One number is used twice on each side: F/10 by two suppliers, 0001/2004 for two customers.
    // The cases below show that only the suppliers' are told apart.
    doc(1, "F/10", "Ingresso", 3); // Verdi
    doc(2, "F/10", "Ingresso", 4); // Neri
    doc(3, "0001/2004", "Uscita", 1);
    doc(4, "0001/2004", "Uscita", 2);
    doc(5, "D'Angelo/1", "Uscita", 1);

    struct Case
    {
        const char *numero;
        qint32 proprieta;
        const char *nome, *piva;
        qint32 atteso;
    };
    // Side 0 is incoming and 1 outgoing; 2 matches no document. For incoming documents the
    // supplier's name picks between equal numbers, and a VAT number given with it must agree too.
    // Where two documents remain the lower ID comes out: F/10 without a name gives 1, and
    // 0001/2004 gives 3 even for Bianchi, whose own is 4.
    const Case cases[] = {
        {"F/10", 0, "Neri", "", 2},         {"F/10", 0, "Verdi", "IT003", 1},
        {"F/10", 0, "Verdi", "IT999", 0},   // that supplier with another VAT number
        {"F/10", 0, "Ignoto", "", 0},       // a supplier not in the contacts
        {"F/10", 0, "", "IT004", 1},        // the VAT number alone does not narrow
        {"0001/2004", 1, "Bianchi", "", 3}, // outgoing: the counterparty is not used
        {"0001/2004", 1, "Ignoto", "X", 3}, {"0001/2004", 0, "", "", 0},
        {"D'Angelo/1", 1, "", "", 5},       {"F/10", 2, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.numero).arg(c.proprieta).arg(c.nome).toStdString());
        EXPECT_EQ(get_IDDocumento(c.numero, c.proprieta, c.nome, c.piva), c.atteso);
    }
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, DocumentByNumberOrId)
{
    doc(1, "F/10", "Ingresso", 3);
    doc(2, "F/10", "Ingresso", 4);
    doc(3, "0001/2004", "Uscita", 1);

    // A last argument of 0 asks for a search by number, side and counterparty; the ID found is
    // then read through get_DocumentoBYid.
    EXPECT_EQ(get_Documento("0001/2004", 1, "", "", 0).IDFattura, 3);
    EXPECT_EQ(get_Documento("F/10", 0, "Neri", "", 0).RagioneSociale, "Neri");
    // A non-zero ID wins: number, side and name all point to document 3, yet document 2 is read.
    const Documento perId = get_Documento("0001/2004", 1, "Rossi", "", 2);
    EXPECT_EQ(perId.IDFattura, 2);
    EXPECT_EQ(perId.Numero, "F/10");
    expectEmpty(get_Documento("9999/2004", 1, "", "", 0));
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, ListOfDocumentTypes)
{
    struct Case
    {
        QStringList tabella;
        QStringList attesa;
    };
    const QStringList tutti = {"Contratto",         "DDT",
                               "Fattura",           "Fattura accompagnatoria",
                               "Fattura differita", "Nota di credito",
                               "Nota di debito",    "Preventivo"};
    // The result is the table's types, sorted and without repeats, then the built-in ones not yet
    // in the list. In the first case 3 from the table are followed by 6 of the 8 built-in, 9 in
    // all; in the last, 3 rows shrink to 2 and again 6 follow. An empty table still puts one entry
    // ahead of the built-in names.
    const Case cases[] = {
        {{"Fattura", "Parcella", "DDT"},
         {"DDT", "Fattura", "Parcella", "Contratto", "Fattura accompagnatoria", "Fattura differita",
          "Nota di credito", "Nota di debito", "Preventivo"}},
        {{}, QStringList{""} + tutti},
        // The scan is case-sensitive, so the built-in name comes again.
        {{"fattura"}, QStringList{"fattura"} + tutti},
        {{"Preventivo", "Preventivo", "DDT"},
         {"DDT", "Preventivo", "Contratto", "Fattura", "Fattura accompagnatoria",
          "Fattura differita", "Nota di credito", "Nota di debito"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tabella.join(",").toStdString());
        // Also removes the type that SetUp added, which would otherwise appear in the first case.
        db.exec("DELETE FROM [Elenco Documenti]");
        for (const QString &t : c.tabella)
            db.exec("INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('" + t + "')");
        // Starts with contents to show that the list is replaced and not extended.
        QStringList elenco{"da", "sostituire"};
        get_ElencoTipiDocumento(elenco);
        EXPECT_EQ(elenco, c.attesa);
    }
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, CatalogsWithAQuote)
{
    // The apostrophe would end the SQL text early if it were not escaped, both in the search and
    // in the insertion.
    EXPECT_FALSE(exist_TipoDocumento("Nota d'ordine"));
    EXPECT_EQ(Restituisce_IDTipoDocumento("Nota d'ordine"), 0);
    Aggiungi_Tipodocumento("Nota d'ordine");
    EXPECT_TRUE(exist_TipoDocumento("Nota d'ordine"));
    EXPECT_EQ(Restituisce_IDTipoDocumento("Nota d'ordine"), 2);

    EXPECT_FALSE(exist_Causale("Reso D'Angelo"));
    EXPECT_EQ(get_IDCausale("Reso D'Angelo"), 0);
    Aggiungi_Causale("Reso D'Angelo");
    EXPECT_TRUE(exist_Causale("Reso D'Angelo"));
    EXPECT_EQ(get_IDCausale("Reso D'Angelo"), 2);

    // A comma would split the type in the settings' type lists: refused, nothing added.
    Aggiungi_Tipodocumento("Fattura, pro forma");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Il nome del tipo di documento non può contenere la virgola!"));
    EXPECT_FALSE(exist_TipoDocumento("Fattura, pro forma"));
    reports.clear();

    // The database's own comparison ignores case.
    EXPECT_TRUE(exist_TipoDocumento("FATTURA"));
    // get_ElencoTipiDocumento differs here: its scan takes fattura and Fattura for two types,
    // while this lookup takes them for one.
    EXPECT_EQ(Restituisce_IDTipoDocumento("fattura"), 1);
    EXPECT_TRUE(exist_Causale("vendita"));
    EXPECT_EQ(get_IDCausale("VENDITA"), 1);
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, NumberInUse)
{
    doc(1, "0001/2004", "Uscita", 1);  // Rossi
    doc(2, "F/10", "Ingresso", 3);     // Verdi
    doc(3, "L'Aquila/3", "Uscita", 2); // Bianchi

    struct Case
    {
        const char *numero;
        qint32 proprieta;
        const char *nome, *piva;
        bool atteso;
    };
    // The counterparty narrows on both sides here, unlike in get_IDDocumento: 0001/2004 counts as
    // free for Bianchi, since the document is Rossi's, although get_IDDocumento ignores the name
    // on an outgoing one. With neither name nor VAT number given, number and side alone decide.
    const Case cases[] = {
        {"0001/2004", 1, "", "", true},
        {"0001/2004", 1, "Rossi", "", true},
        {"0001/2004", 1, "Rossi", "IT001", true},
        {"0001/2004", 1, "Bianchi", "", false},       // another customer
        {"0001/2004", 1, "Nuovo cliente", "", false}, // not in the contacts yet
        {"0001/2004", 1, "Verdi", "", false},         // a supplier is not a customer
        {"0001/2004", 0, "", "", false},
        {"F/10", 0, "Verdi", "", true},
        {"F/10", 0, "Neri", "", false},
        {"F/10", 0, "", "IT003", false}, // the VAT number alone narrows too
        {"F/10", 2, "", "", false},
        {"L'Aquila/3", 1, "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.numero)
                         .arg(c.proprieta)
                         .arg(c.nome, c.piva)
                         .toStdString());
        EXPECT_EQ(exist_documento(c.numero, c.proprieta, c.nome, c.piva), c.atteso);
    }
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, LineTotals)
{
    doc(1, "0001/2004", "Uscita", 1);
    riga(1, 10.5, 8.6);
    riga(1, 2.25, 1.85);
    doc(2, "0002/2004", "Uscita", 1);
    doc(3, "F/10", "Ingresso", 3); // Verdi
    riga(3, 100, 80);
    doc(4, "F/10", "Ingresso", 4); // Neri
    riga(4, 7, 6);

    // The two functions take their arguments in different orders: get_TotaleIvato has the side
    // last, get_TotaleNoIva has it second. The sums are 10.5 + 2.25 = 12.75 with VAT and 8.6 +
    // 1.85 = 10.45 without.
    EXPECT_EQ(get_TotaleIvato("0001/2004", "", "", 1), euro(12.75));
    EXPECT_EQ(get_TotaleNoIva("0001/2004", 1, "", ""), euro(10.45));
    EXPECT_EQ(get_TotaleIvato("0001/2004", "Bianchi", "X", 1), euro(12.75));
    EXPECT_EQ(get_TotaleIvato("0002/2004", "", "", 1), qz::Currency());
    EXPECT_EQ(get_TotaleNoIva("0002/2004", 1, "", ""), qz::Currency());
    EXPECT_EQ(get_TotaleIvato("9999/2004", "", "", 1), qz::Currency());
    EXPECT_EQ(get_TotaleIvato("F/10", "Neri", "", 0), euro(7));
    EXPECT_EQ(get_TotaleNoIva("F/10", 0, "Verdi", ""), euro(80));
    EXPECT_EQ(get_TotaleNoIva("F/10", 0, "Ignoto", ""), qz::Currency());
    EXPECT_EQ(get_TotaleNoIva("0001/2004", 2, "", ""), qz::Currency());
    EXPECT_EQ(get_TotaleIvato("0001/2004", "", "", 2), qz::Currency());
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();
}

TEST_F(FunzioniDocumentiTest, CounterpartyOfADocument)
{
    doc(1, "F/10", "Ingresso", 3);
    EXPECT_EQ(get_IDcontattoFattura(1), 3);
    EXPECT_EQ(get_IDcontattoFattura(999), 0);
    EXPECT_TRUE(reports.isEmpty()) << allReports().toStdString();

    // This row exists but names no contact. The answer is 0 as for the missing document 999, but
    // this time the function makes a report, so the two can be told apart.
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero) VALUES (2, 'senza contatto')");
    EXPECT_EQ(get_IDcontattoFattura(2), 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("FunzioniDocumenti.get_IDcontattoFattura"));
}

TEST_F(FunzioniDocumentiTest, BrokenConnection)
{
    Connessione = db::Connection(); // never opened: every statement fails

    // get_ElencoTipiDocumento must leave the caller's list as it was when it cannot read the
    // table; its case below compares against this entry.
    QStringList elenco{"resta"};
    struct Case
    {
        const char *nome;
        std::function<bool()> chiamata; // the result a failure gives
        int segnalazioni;
        const char *procedura;
    };
    // Where 0 reports are expected, a failure looks to the caller like no match or a zero total.
    // get_Documento has one report, and from get_DocumentoBYid: its search by number fails quietly
    // with 0, and reading that ID then fails with a report. The two Aggiungi calls have no result
    // to check, so the comma operator supplies true and only their report counts.
    const Case cases[] = {
        {"get_DocumentoBYid", [] { return get_DocumentoBYid(1).IDFattura == 0; }, 1,
         "ORBELUXFunzioniDocumenti.get_DocumentoBYid"},
        {"get_IDDocumento", [] { return get_IDDocumento("F/10", 0, "Verdi", "") == 0; }, 0, ""},
        {"get_Documento", [] { return get_Documento("F/10", 0, "", "", 0).IDFattura == 0; }, 1,
         "ORBELUXFunzioniDocumenti.get_DocumentoBYid"},
        {"exist_documento", [] { return !exist_documento("F/10", 0, "Verdi", ""); }, 0, ""},
        {"get_TotaleIvato", [] { return get_TotaleIvato("F/10", "", "", 0).isZero(); }, 0, ""},
        {"get_TotaleNoIva", [] { return get_TotaleNoIva("F/10", 1, "", "").isZero(); }, 0, ""},
        {"Aggiungi_Causale", [] { return Aggiungi_Causale("x"), true; }, 1,
         "Aggiungi_Causale.Aggiungi_Causale"},
        {"Aggiungi_Tipodocumento", [] { return Aggiungi_Tipodocumento("x"), true; }, 1,
         "Funzioni.Aggiungi_Tipodocumento"},
        {"get_ElencoTipiDocumento",
         [&elenco] {
             get_ElencoTipiDocumento(elenco);
             return elenco == QStringList{"resta"};
         },
         1, "Funzioni.get_ElencoTipiDocumento"},
        // Report and go on: the open, then each statement that needed its rows.
        {"exist_TipoDocumento", [] { return !exist_TipoDocumento("Fattura"); }, 3,
         "FunzioniDpcumenti.exist_TipoDocumento"},
        {"exist_Causale", [] { return !exist_Causale("Vendita"); }, 2,
         "FunzioniDocumenti.eixt_Causale"},
        {"Restituisce_IDTipoDocumento", [] { return Restituisce_IDTipoDocumento("Fattura") == 0; },
         2, "Funzioni.Restituisce_IDTipoDocumento"},
        {"get_IDCausale", [] { return get_IDCausale("Vendita") == 0; }, 2,
         "Funzionidocumenti.get_IDCausale"},
        {"get_IDcontattoFattura", [] { return get_IDcontattoFattura(1) == 0; }, 2,
         "FunzioniDocumenti.get_IDcontattoFattura"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        reports.clear();
        EXPECT_TRUE(c.chiamata());
        ASSERT_EQ(reports.size(), c.segnalazioni) << allReports().toStdString();
        for (const QString &r : reports)
            EXPECT_TRUE(r.contains(QStringLiteral("Procedure         : ") + c.procedura))
                << r.toStdString();
        if (!reports.isEmpty()) {
            // Only the first report is checked for the database's error number; any that follow
            // come from statements that had no rows to work on.
            EXPECT_TRUE(reports[0].contains(QString::number(db::err::Fail)));
        }
    }
}
