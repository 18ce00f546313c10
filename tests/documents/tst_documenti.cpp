// The documents window, driven as a user drives it: clicks on the toolbar and
// the pickers, keys in the boxes and the grid, answers to the questions.
#include "documents/documenti.h"
#include "documents/documentiassociabili.h"
#include "documents/funzionidocumenti_articoli.h"
#include "documents/pagamentifrazionati.h"
#include "documents/prodottiservizi.h"
#include "documents/stampadocumento.h"

#include "contacts/combocomuni.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitehandle.h"
#include "platform/report/report.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/tabcontrol.h"
#include "platform/widgets/toolbar.h"
#include "statements/iva_fatturato.h"
#include "tests/support/harness.h"
#include "tests/support/regione.h"
#include "tests/support/reportwindows.h"
#include "tests/support/windowtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <memory>
#include <string>
#include <thread>

namespace {

// These notice texts are compared word for word with what the window shows, so a change of wording
// there has to be made here too.
const QString TerminarePrima = QStringLiteral("Terminare prima l'altro documento");
const QString Salvato = QStringLiteral("Documento salvato");
// The head of the list's query, compared as text with the window's record source. The blank at the
// end is part of it, because the tests append "WHERE" directly.
const QString Colonne = QStringLiteral(
    "SELECT [Numero], [TipoDocumento], [RagioneSociale], [Data], [CAUSALE], [Proprietà], "
    "[IDFattura] FROM [VistaSuiDocumenti] ");

// Drives one documents window over a database of its own. Questions land in seam.messages and
// input prompts in seam.inputs, simple notices in avvisi and error reports in reports. The reply
// to a question has to be queued with seam.answer() or seam.type() before the click that raises
// it, since the click returns only when the question has been dealt with.
class FinestraDocumenti : public harness::WindowTest
{
protected:
    // Set by apri() and null before it. Tests that reset the host call apri() again before they
    // use the pointer.
    Documenti *finestra = nullptr;

    // The order matters. The base class prepares the database first; UpgradeDB() then makes
    // VistaSuiDocumenti, which the list reads, so it has to run before any window opens.
    void SetUp() override
    {
        WindowTest::SetUp();
        UpgradeDB();
        useProgramDir(db.dir(), "Quarzel.ini");
        connectDataControls();
        useFastTicks(1000);
        // The fixed clock makes results repeatable: new documents are numbered in 2026, dated 14
        // March and timed 10:07. Documents stored by the tests are mostly dated earlier, so a new
        // one usually comes first in the list.
        qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2026, 3, 14), QTime(10, 7)); });
    }

    // Customers Rossi (1) and D'Angelo (2), supplier Verdi (3); type "Fattura"
    // (1) and causal "Vendita" (1).
    void anagrafiche()
    {
        // The apostrophe in D'Angelo is deliberate: the name goes through searches, pickers and
        // saves, each of which has to quote it properly. His address is left blank, while the
        // other two are complete.
        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto, "
                "PartitaIVA, Indirizzo, [Città], Provincia, CAP) VALUES "
                "(1, 'Rossi', 'Cliente', 'IT001', 'Via Roma 1', 'Roma', 'RM', '00100'), "
                "(2, 'D''Angelo', 'Cliente', 'IT002', '', '', '', ''), "
                "(3, 'Verdi', 'Fornitore', 'IT003', 'Via Po 2', 'Torino', 'TO', '10100')");
        db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
                "VALUES (1, 'Fattura')");
        db.exec("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita')");
    }

    // altro and valori extend the column list and the value list. Both are pasted in as they
    // stand, so each has to start with a comma and they must name equally many items, as in ",
    // Posizione" with ", 'saldata'".
    void doc(int id, const QString &numero, const QString &proprieta, int contatto,
             const QString &data, const QString &altro = QString(),
             const QString &valori = QString())
    {
        // arg() fills the lowest marker still open, so the calls have to follow the numbers %1 to
        // %7. The time is stored as a moment on 1899-12-30, the day that stands for a bare time of
        // day.
        db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], "
                               "IDContatto, IDTipoDocumento, IDCausale, Data, Ora, Preventivo%1) "
                               "VALUES (%2, '%3', '%4', %5, 1, 1, '%6', '1899-12-30 09:00:00', "
                               "0%7)")
                    .arg(altro)
                    .arg(id)
                    .arg(QString(numero).replace("'", "''"), proprieta)
                    .arg(contatto)
                    .arg(data, valori));
    }

    // Three outgoing invoices (the newest first in the list), one incoming and
    // one outgoing quote.
    void documenti()
    {
        // Identifiers 1 to 5 and the total of five documents are relied on by many tests, which
        // count the table to prove that nothing was written. A sixth document here would break
        // them.
        anagrafiche();
        // Document 1 collects values that are awkward to display: a decimal cost, a zero total and
        // a payment with blanks at its end.
        doc(1, "0001/2026", "Uscita", 1, "2026-01-10 00:00:00",
            ", Costospedizione, TotaleFattura, Posizione, Colli, Pagamento",
            ", 12.5, 0, 'saldata', 3, 'Bonifico  '");
        doc(2, "0002/2026", "Uscita", 2, "2026-02-10 00:00:00", ", Posizione, DirezioneContabile",
            ", 'non saldata', -1");
        doc(3, "0003/2026", "Uscita", 1, "2026-03-01 00:00:00", ", Posizione", ", 'saldata'");
        doc(4, "A-77", "Ingresso", 3, "2026-02-01 00:00:00", ", Pagamento", ", '   '");
        // The quote has the digits 0004, which the invoices have not reached. The next invoice is
        // still 0004/2026, so the tests can tell that quotes and invoices are numbered apart.
        doc(5, "PR0004/2026", "Uscita", 1, "2026-03-02 00:00:00");
        db.exec("UPDATE [Fatture Dati] SET Preventivo = 1 WHERE IDFattura = 5");
        // Two lines of 1220 and 122 give document 3 the computed total 1.342,00. The other
        // documents have no lines and show a zero total.
        db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Prezzofinaleivato, "
                "Prezzofinalenoiva) VALUES (3, 1220, 1000), (3, 122, 100)");
    }

    void apri() { finestra = openInNewHost<Documenti>(); }

    // The boxes are known by index only: 0 province, 1 number, 2 name, 3 VAT number, 4 type, 6
    // causal, 8 carrier, 10 shipping cost, 11 time, 12 packages, 14 payment, 15 address, 16 city,
    // 18 reference, 19 postal code, 20 typed total, 22 city of the additional destination.
    QString campo(int Index) const { return finestra->campo(Index)->text(); }
    QString didascalia() const { return finestra->griglia()->caption(); }
    // Counts the records behind the grid, so the result does not depend on how many rows fit on
    // the screen.
    int righe() const { return finestra->dati()->recordset().recordCount(); }
    QString numeroInGriglia(int riga) const
    {
        // Column 0 is the document number because it comes first in the list's query.
        return finestra->griglia()->model()->cellText(riga, 0);
    }
    kit::Tool *tool(const QString &nome) const { return finestra->toolbar()->tool(nome); }
    void clicca(const QString &nome) { harness::clickTool(finestra->toolbar(), nome); }
    // Uses mouse and keyboard, so the focus moves as it does for a user and whatever the window
    // does when a box is left takes place. Where a test calls setText() on the box instead, it
    // skips these steps. The typed text replaces what the box held.
    void scrivi(int Index, const QString &testo)
    {
        harness::clickOn(finestra->campo(Index));
        harness::typeText(finestra->campo(Index), testo);
    }
    // Opens the picker's list as the mouse does and clicks the item that starts with the text.
    void scegli(QComboBox *combo, const QString &inizio)
    {
        // The popup has to be open and its events handled before the click, or the list has no
        // layout yet and visualRect() gives no usable position.
        combo->showPopup();
        QCoreApplication::processEvents();
        int riga = -1;
        // The first item that starts with the text wins. With both "Rossi" and "Rossi ~ Bianchi"
        // listed, "Rossi" picks the former, and the longer start "Rossi ~" is needed for the
        // other.
        for (int i = 0; i < combo->count() && riga < 0; ++i)
            if (combo->itemText(i).startsWith(inizio))
                riga = i;
        // ASSERT leaves only this helper when nothing matches; the test itself goes on, so a later
        // failure may be a consequence of this one.
        ASSERT_GE(riga, 0) << inizio.toStdString();
        QAbstractItemView *lista = combo->view();
        const QModelIndex voce = lista->model()->index(riga, 0);
        lista->scrollTo(voce);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                          lista->visualRect(voce).center());
        QCoreApplication::processEvents();
    }
    // A key that was never written reads as empty text, which the tests use to show that a
    // preference was not stored.
    QString impostazione(const QString &chiave) const
    {
        return SharedForm::VX_ini_1().readKey("Preferences", chiave);
    }
    // The stored columns of the document of that number, "<null>" for Null.
    QString colonna(const QString &numero, const QString &nome) const
    {
        db::Recordset rs;
        rs.open("SELECT * FROM [Fatture Dati] WHERE Numero = '" + numero + "'", Connessione);
        if (rs.eof())
            return QStringLiteral("<none>");
        const db::Value v = rs.field(nome);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // The query has to name its result n. It need not be a count: some tests read an identifier or
    // a maximum this way.
    int conta(const QString &sql) const
    {
        db::Recordset rs;
        rs.open(sql, Connessione);
        return rs.field("n").toInt32();
    }
};

TEST_F(FinestraDocumenti, FirstStartOnAnEmptyDatabase)
{
    // Nothing is stored and no preference exists, so the values below are the window's own
    // defaults. The direction 1, outgoing, is also written to the settings at once.
    apri();
    EXPECT_EQ(finestra->windowTitle(), "Documenti");
    EXPECT_TRUE(finestra->subWindow()->isMaximized());
    EXPECT_EQ(impostazione("LastTypeDocument"), "1");
    EXPECT_EQ(finestra->get_ProprietaDocumento(), 1);
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti)");
    EXPECT_EQ(righe(), 0);
    // The filter's words are plural and include "Tutti"; the position picker further down holds
    // the singular words stored in the documents. The two lists are not interchangeable.
    EXPECT_EQ(tool("Stato_filtro")->list(),
              QStringList({"Non saldati", "Saldati", "Parziali", "Tutti"}));
    QStringList posizioni;
    for (int i = 0; i < finestra->comboStato()->count(); ++i)
        posizioni << finestra->comboStato()->itemText(i);
    EXPECT_EQ(posizioni, QStringList({"non saldata", "saldata", "parziale"}));
    EXPECT_EQ(campo(1), "");

    // Nothing to update, delete or cancel: no question, nothing written.
    clicca("Salva");
    clicca("Elimina");
    clicca("Annulla");
    clicca("Inserimento");
    clicca("Stampa");
    clicca("pdf");
    // Six tools were clicked and three notices came. The first three clicks are silent; the
    // notices belong to Inserimento, Stampa and pdf, in that order.
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(avvisi, QStringList({"Iniziare prima un documento", "Selezionare un documento!",
                                   "Selezionare un documento!"}));
    // The folder is there although nothing was exported, so an export does not depend on the user
    // making it.
    EXPECT_TRUE(QDir(db.dir()).exists("Export"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FinestraDocumenti, FilledDatabaseListsOutgoingNewestFirstAndReadsTheHeader)
{
    documenti();
    apri();
    // Five documents are stored and three are listed: the incoming one and the quote stay out.
    ASSERT_EQ(righe(), 3);
    EXPECT_EQ(numeroInGriglia(0), "0003/2026");
    EXPECT_EQ(numeroInGriglia(2), "0001/2026");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 1/3");
    QStringList titoli;
    for (const kit::GridColumn &c : finestra->griglia()->columns())
        titoli << c.caption;
    EXPECT_EQ(titoli, QStringList({"Numero", "TipoDocumento", "RagioneSociale", "Data", "CAUSALE",
                                   "Proprietà", "IDFattura"}));
    // The first document shows its own position and its lines' total.
    EXPECT_EQ(campo(1), "0003/2026");
    EXPECT_EQ(campo(2), "Rossi");
    EXPECT_EQ(campo(4), "Fattura");
    EXPECT_EQ(campo(6), "Vendita");
    EXPECT_EQ(finestra->comboStato()->currentText(), "saldata");
    // 1220 + 122, the lines of document 3. This total is computed from the lines and is separate
    // from the typed total in box 20.
    EXPECT_EQ(finestra->totaleCalcolato()->text(), "1.342,00");
    EXPECT_EQ(campo(11), "09:00");
    EXPECT_EQ(finestra->dataDocumento()->value().date(), QDate(2026, 3, 1));
    EXPECT_FALSE(finestra->invertiSegno()->isChecked()); // stored before the sign column

    // At the first row the tool has nowhere to go and leaves the position at 1/3. Two clicks
    // forward from row 2 likewise end at 3/3.
    clicca("Precedente");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 1/3");
    clicca("Successivo");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 2/3");
    EXPECT_EQ(campo(2), "D'Angelo");
    // The stored sign -1 of document 2 shows as a ticked box.
    EXPECT_TRUE(finestra->invertiSegno()->isChecked());
    EXPECT_EQ(finestra->comboStato()->currentText(), "non saldata");
    clicca("Successivo");
    clicca("Successivo");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 3/3");
    EXPECT_EQ(campo(10), "12,5");
    // The format has no digit before the decimal sign for zero, so a stored 0 shows as ",00".
    // Saving has to read that text back as 0, which other tests check.
    EXPECT_EQ(campo(20), ",00");
    EXPECT_EQ(campo(12), "3");
    // The blanks at the end of the stored payment are shown as they are, though the payment picker
    // lists the same text without them.
    EXPECT_EQ(campo(14), "Bonifico  ");
    EXPECT_EQ(finestra->totaleCalcolato()->text(), ",00");
    EXPECT_TRUE(reports.isEmpty());
}

// A document whose quote flag was never set (older or imported data) is not a
// quote: it is listed among the documents and offered for association, never
// among the quotes.
TEST_F(FinestraDocumenti, ADocumentWithoutAQuoteFlagIsListedAsADocument)
{
    documenti();
    // In SQL a comparison of Null with 0 is not true, so a plain "Preventivo = 0" would make this
    // document vanish from both lists.
    db.exec("UPDATE [Fatture Dati] SET Preventivo = NULL WHERE IDFattura = 3");
    apri();
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(numeroInGriglia(0), "0003/2026");
    clicca("Preventivi");
    ASSERT_EQ(righe(), 1);
    EXPECT_EQ(campo(1), "PR0004/2026");
    clicca("Preventivi");

    // get_Documenti() applies the rule a second time, for the association of documents. It fills
    // the vector passed in, and it has to agree with the window's list about what counts as a
    // quote.
    QVector<Documento> trovati;
    get_Documenti(Uscita, trovati);
    QStringList numeri;
    for (const Documento &d : trovati)
        numeri << d.Numero;
    EXPECT_TRUE(numeri.contains("0003/2026")) << numeri.join(", ").toStdString();
    EXPECT_FALSE(numeri.contains("PR0004/2026"));
}

TEST_F(FinestraDocumenti, FiltersBuildTheListQuery)
{
    documenti();
    apri();
    // The expected query is spelled out in full, so a change in its text fails here even when the
    // rows stay the same.
    const QString base =
        Colonne + "WHERE [Proprietà] = 'Uscita' AND ([Preventivo] = 0 OR [Preventivo] Is Null)";
    EXPECT_EQ(finestra->dati()->recordSource(), base + " ORDER BY [Data] DESC, [Ora] desc");

    struct Caso
    {
        const char *stato;
        const char *clausola;
        int righe;
    };
    // Documents 1 and 3 are paid, document 2 is unpaid and none is partly paid, which gives 2, 1
    // and 0 rows. The unpaid filter also has to accept a missing position.
    const Caso casi[] = {
        {"Saldati", " AND [Posizione] = 'saldata'", 2},
        {"Non saldati", " AND ([Posizione] = 'non saldata' OR [Posizione] Is Null)", 1},
        {"Parziali", " AND [Posizione] = 'parziale'", 0},
        {"Tutti", "", 3}};
    for (const Caso &c : casi) {
        ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Stato_filtro", c.stato));
        EXPECT_EQ(finestra->dati()->recordSource(),
                  base + QString::fromUtf8(c.clausola) + " ORDER BY [Data] DESC, [Ora] desc")
            << c.stato;
        EXPECT_EQ(righe(), c.righe) << c.stato;
    }
    // An empty list leaves the fields empty and the caption without a position.
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Stato_filtro", "Parziali"));
    // The caption has no counter when the list is empty; "1/0" or "0/0" would be wrong.
    EXPECT_EQ(didascalia(), "Documenti Uscita (Parziali)");
    EXPECT_EQ(campo(1), "");
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Stato_filtro", "Tutti"));

    // This tool switches the list between documents and quotes. "Preventivo", with an o, is the
    // mark of the single document, and it is ticked here because the quote shown has that flag.
    clicca("Preventivi");
    EXPECT_TRUE(tool("Preventivi")->checked());
    ASSERT_EQ(righe(), 1);
    EXPECT_EQ(didascalia(), "Preventivi Uscita (Tutti) : 1/1");
    EXPECT_EQ(campo(1), "PR0004/2026");
    EXPECT_TRUE(tool("Preventivo")->checked());
    clicca("Preventivi");

    // Incoming: suppliers in the contact picker, the manual total shown, the direction kept.
    clicca("Ingresso");
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(campo(1), "A-77");
    EXPECT_EQ(impostazione("LastTypeDocument"), "0");
    EXPECT_FALSE(finestra->campo(20)->isHidden());
    // The picker follows the direction: one supplier for incoming documents, two customers for
    // outgoing ones. The item's data holds the contact's identifier, 3 for Verdi.
    ASSERT_EQ(finestra->comboRagioni()->count(), 1);
    EXPECT_EQ(finestra->comboRagioni()->itemText(0), "Verdi");
    EXPECT_EQ(finestra->comboRagioni()->itemData(0).toInt(), 3);
    clicca("Uscita");
    EXPECT_TRUE(finestra->campo(20)->isHidden());
    EXPECT_EQ(finestra->comboRagioni()->count(), 2);
    clicca("Ingresso");

    // The next load lists the direction of the last list.
    finestra->Unload();
    harness::openWindow(finestra);
    EXPECT_EQ(finestra->get_ProprietaDocumento(), 0);
    EXPECT_EQ(didascalia(), "Documenti Ingresso (Tutti) : 1/1");
    // Still four entries: loading again must not append the filter's words a second time.
    EXPECT_EQ(tool("Stato_filtro")->listCount(), 4);

    // A stored direction other than 0 or 1 lists incoming documents, which
    // then show under "Ingresso" as every other.
    for (const char *valore : {"abc", "5", "-1", "99999999999", "1e300", "1.5"}) {
        finestra->Unload();
        SharedForm::VX_ini_1().writeKey("Preferences", "LastTypeDocument", valore);
        harness::openWindow(finestra);
        EXPECT_EQ(finestra->get_ProprietaDocumento(), 0) << valore;
        EXPECT_EQ(didascalia(), "Documenti Ingresso (Tutti) : 1/1") << valore;
        EXPECT_EQ(impostazione("LastTypeDocument"), "0") << valore;
    }
    finestra->Unload();
    // Blanks around a valid value are accepted, so " 1 " still means outgoing.
    SharedForm::VX_ini_1().writeKey("Preferences", "LastTypeDocument", " 1 ");
    harness::openWindow(finestra);
    EXPECT_EQ(finestra->get_ProprietaDocumento(), 1);
}

// A document whose position was never chosen is not paid; whatever the
// filters, the document just saved is the one the window shows.
TEST_F(FinestraDocumenti, UnpaidListsDocumentsWithoutAPositionAndASaveShowsItsDocument)
{
    documenti();
    // This invoice has no position and is the newest, which puts it at the top of the unpaid list,
    // ahead of document 2.
    doc(6, "0004/2026", "Uscita", 2, "2026-03-05 00:00:00");
    apri();
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Stato_filtro", "Non saldati"));
    // Neither the incoming document nor the quote, though they have no position either.
    ASSERT_EQ(righe(), 2);
    EXPECT_EQ(numeroInGriglia(0), "0004/2026");
    EXPECT_EQ(numeroInGriglia(1), "0002/2026");
    EXPECT_EQ(campo(1), "0004/2026");
    // The picker stays empty for a missing position. The document is listed as unpaid, but the
    // window does not claim that someone chose "non saldata".
    EXPECT_EQ(finestra->comboStato()->currentText(), "");

    // A new invoice saved without a position is listed among the unpaid ones.
    clicca("Nuovo");
    scegli(finestra->comboRagioni(), "Rossi");
    clicca("Salva");
    // A new document brings the saved notice twice, whereas an update brings it once, followed by
    // "Documento aggiornato".
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    // Saving leaves the column Null and does not fill in the position of the filter in use.
    EXPECT_EQ(colonna("0005/2026", "Posizione"), "<null>");
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(campo(1), "0005/2026");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Non saldati) : 1/3");

    // Saved under a filter that leaves it out, it is listed alone.
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Stato_filtro", "Saldati"));
    ASSERT_EQ(righe(), 2);
    clicca("Nuovo");
    scegli(finestra->comboRagioni(), "D'Angelo");
    clicca("Salva");
    EXPECT_EQ(colonna("0006/2026", "Posizione"), "<null>");
    // Neither of the two paid invoices is listed any more: the saved document is fetched by
    // itself. The caption still names the filter "Saldati", so the filter is set aside and not
    // changed.
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(campo(1), "0006/2026");
    EXPECT_EQ(campo(2), "D'Angelo");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Saldati) : 1/1");

    // So is an unpaid document updated to paid.
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Stato_filtro", "Non saldati"));
    ASSERT_EQ(righe(), 4);
    // The four unpaid invoices are 0006, 0005, 0004 and 0002, newest first, so three steps down
    // reach 0002/2026.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 3);
    ASSERT_EQ(campo(1), "0002/2026");
    scegli(finestra->comboStato(), "saldata");
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(colonna("0002/2026", "Posizione"), "saldata");
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(campo(1), "0002/2026");
    EXPECT_EQ(finestra->comboStato()->currentText(), "saldata");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(FinestraDocumenti, SearchFindsNumbersNamesAndQuotes)
{
    documenti();
    apri();
    // The key is a piece of a name, and it holds an apostrophe that must not end the text in the
    // search query.
    seam.type(QStringLiteral("D'Ang"));
    clicca("Cerca");
    ASSERT_EQ(seam.inputs.size(), 1u);
    EXPECT_EQ(seam.inputs[0].prompt, "Inserire una chiave di ricerca");
    EXPECT_EQ(seam.inputs[0].title, "Ricerca documento");
    ASSERT_EQ(righe(), 1);
    EXPECT_EQ(campo(1), "0002/2026");

    // A key of blanks changes nothing; no match empties the list, not the fields.
    seam.type(QStringLiteral("   "));
    clicca("Cerca");
    // The row found before is still listed, so a key of blanks does not count as a search for
    // everything.
    EXPECT_EQ(righe(), 1);
    seam.type(QStringLiteral("zzz"));
    clicca("Cerca");
    EXPECT_EQ(righe(), 0);
    EXPECT_EQ(avvisi, QStringList{"Nessun documento trovato!"});
    // The list is empty but the header keeps the last document, so the user does not lose sight of
    // it after a failed search.
    EXPECT_EQ(campo(1), "0002/2026");
    // The search ignores the quote filter: the quote is found by its number.
    seam.type(QStringLiteral("PR0004"));
    clicca("Cerca");
    EXPECT_EQ(righe(), 1);
}

TEST_F(FinestraDocumenti, NewOutgoingDocumentIsNumberedSavedAndShown)
{
    documenti();
    // Only the first line of the letterhead is set. The document later stores "Ditta Srl" for it
    // and a single blank for the second line, which has no value.
    SharedForm::VX_ini_1().writeKey("Dati_Fattura", "Riga1", "Ditta Srl");
    apri();
    clicca("Nuovo");
    EXPECT_TRUE(finestra->inInserimento());
    // One more than 0003/2026, the highest outgoing invoice. The quote PR0004/2026 does not take
    // up the number.
    EXPECT_EQ(campo(1), "0004/2026");
    EXPECT_EQ(campo(4), "Fattura");
    EXPECT_EQ(campo(9), "IMBALLAGGIO");
    EXPECT_EQ(campo(11), "10:07");
    EXPECT_EQ(campo(14), "Contanti");
    EXPECT_EQ(campo(6), "Vendita");
    EXPECT_EQ(finestra->etichetta(4)->text(), "Cliente");
    // The due date starts at today's date and not at that of the document shown before.
    EXPECT_EQ(finestra->dataScadenza()->value().date(), QDate(2026, 3, 14));
    EXPECT_TRUE(finestra->campo(1)->hasFocus());

    // Moving in the list keeps the new document.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 2/3");
    EXPECT_EQ(campo(1), "0004/2026");

    // Choosing a contact fills in the VAT number and the address as well. These are boxes 3, 16, 0
    // and 19, checked below.
    scegli(finestra->comboRagioni(), "Rossi");
    EXPECT_EQ(campo(2), "Rossi");
    EXPECT_EQ(campo(3), "IT001");
    EXPECT_EQ(campo(16), "Roma");
    EXPECT_EQ(campo(0), "RM");
    EXPECT_EQ(campo(19), "00100");
    EXPECT_EQ(campo(5), "");
    scrivi(6, "Servizi");
    // Deliberately not a time, and the total on the next line has blanks around it. Both have to
    // be put right by the save and not refused.
    scrivi(11, "abc");
    scrivi(20, "  7,5 ");

    // "No" keeps the documents window open. "Yes" would leave it for the lines of the document,
    // and the checks below could not read its fields.
    seam.answer(kit::Answer::No);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text,
              "Si desidera caricare gli articoli/servizi per 0004/2026 adesso?");
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_EQ(seam.messages[0].title, kit::applicationTitle());
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(righe(), 4);
    EXPECT_EQ(campo(1), "0004/2026");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 1/4");

    // The shipping cost and the packages were left empty and are stored as 0, while the position,
    // also untouched, is stored as Null.
    EXPECT_EQ(colonna("0004/2026", "Costospedizione"), "0");
    EXPECT_EQ(colonna("0004/2026", "Colli"), "0");
    // The blanks around "7,5" are gone and the comma was read as the decimal sign.
    EXPECT_EQ(colonna("0004/2026", "TotaleFattura"), "7,5");
    EXPECT_EQ(colonna("0004/2026", "DirezioneContabile"), "1");
    EXPECT_EQ(colonna("0004/2026", "Preventivo"), "0");
    EXPECT_EQ(colonna("0004/2026", "Posizione"), "<null>");
    EXPECT_EQ(colonna("0004/2026", "Intestazione1"), "Ditta Srl");
    EXPECT_EQ(colonna("0004/2026", "Intestazione2"), " ");
    EXPECT_EQ(colonna("0004/2026", "IDContatto"), "1");
    // "abc" is replaced by the time of the save, stored as a time of day.
    EXPECT_EQ(colonna("0004/2026", "Ora"), "10:07:00");
    // The new causal joined its catalog and is remembered with the payment.
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Elenco Causali] WHERE Causale = 'Servizi'"), 1);
    EXPECT_EQ(impostazione("LastCausale"), "Servizi");
    EXPECT_EQ(impostazione("LastPagamento"), "Contanti");
    EXPECT_TRUE(reports.isEmpty());
}

// The window's own preferences (direction, payment, causal) are not kept when
// the settings file cannot be written; the documents are saved all the same.
TEST_F(FinestraDocumenti, ASettingsFileThatCannotBeWrittenStopsNoSave)
{
    documenti();
    // Stays in force for the rest of the test. It is set up before the window opens because
    // opening already tries to write the direction.
    const harness::SettingsWritesFail pieno;
    apri();
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 1/3");
    clicca("Nuovo");
    EXPECT_EQ(campo(14), "Contanti");
    EXPECT_EQ(campo(6), "Vendita");
    scegli(finestra->comboRagioni(), "Rossi");
    seam.answer(kit::Answer::No);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(colonna("0004/2026", "IDContatto"), "1");
    EXPECT_EQ(colonna("0004/2026", "Pagamento"), "Contanti");

    // A stored document rewritten, and the other direction listed.
    avvisi.clear();
    ASSERT_EQ(campo(1), "0004/2026");
    // The document just saved is on show, so this is an update: the question is answered with Yes
    // and the carrier is rewritten.
    scrivi(8, "Bartolini");
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, "Documento aggiornato"}));
    EXPECT_EQ(colonna("0004/2026", "Corriere"), "Bartolini");
    clicca("Ingresso");
    EXPECT_EQ(didascalia(), "Documenti Ingresso (Tutti) : 1/1");
    // Empty because the write never reached the file. The window still changed direction, so it
    // works from its own state and not from the settings.
    EXPECT_EQ(impostazione("LastTypeDocument"), "");
    EXPECT_EQ(impostazione("LastPagamento"), "");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(FinestraDocumenti, NewIncomingDocumentAddsItsSupplierAndTheSameNumberIsRefused)
{
    documenti();
    apri();
    clicca("Ingresso");
    clicca("Nuovo");
    // An incoming document carries the supplier's number, so none is proposed.
    EXPECT_EQ(campo(1), "");
    EXPECT_EQ(campo(6), "ACQUISTO");
    EXPECT_EQ(finestra->etichetta(4)->text(), "Fornitore");
    scrivi(1, "F-1");
    scrivi(2, "Nuovo Fornitore");
    scrivi(3, "IT999");
    // The time is completed when the box is left: the click into box 16 turns "9:5" into "09:05".
    scrivi(11, "9:5");
    scrivi(16, "Pisa");
    EXPECT_EQ(campo(11), "09:05");
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    // A name that is not among the contacts is added as a supplier, together with the VAT number
    // and the city typed in the header.
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Elenco Contatti] WHERE RagioneSociale = "
                    "'Nuovo Fornitore' AND TipoContatto = 'Fornitore' AND PartitaIVA = 'IT999' "
                    "AND [Città] = 'Pisa'"),
              1);
    EXPECT_EQ(colonna("F-1", "Ora"), "09:05:00");
    // The causal of an incoming document is not remembered as the default, although it does join
    // the catalog.
    EXPECT_EQ(impostazione("LastCausale"), "");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Elenco Causali] WHERE Causale = 'ACQUISTO'"), 1);

    // The same number for the same supplier is refused; for another it is accepted.
    avvisi.clear();
    clicca("Nuovo");
    scrivi(1, "F-1");
    scrivi(2, "Nuovo Fornitore");
    scrivi(3, "IT999");
    // This click only moves the focus. The duplicate is noticed while the header is still being
    // filled in, and the save then checks it again.
    harness::clickOn(finestra->campo(8));
    EXPECT_EQ(avvisi, QStringList{"Documento già esistente!"});
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({"Documento già esistente!", "Documento già esistente!"}));
    EXPECT_TRUE(finestra->campo(1)->hasFocus());
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE Numero = 'F-1'"), 1);
    // With another supplier the same number is free, since two suppliers may well use the same
    // one. Two documents F-1 exist afterwards.
    finestra->campo(2)->setText("Verdi");
    finestra->campo(3)->setText("IT003");
    clicca("Salva");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE Numero = 'F-1'"), 2);
}

TEST_F(FinestraDocumenti, SaveRefusesMissingFieldsAndKeepsTheEntry)
{
    documenti();
    apri();
    // svuota is the index of the box to empty, and avvisi the notices to expect in order. A
    // missing number gives a single notice; a missing customer or type also gets the closing
    // "Documento non salvato".
    struct Caso
    {
        int svuota;
        QStringList avvisi;
    };
    const Caso casi[] = {{1, {"Manca il numero di documento"}},
                         {2, {"Inserire un cliente!", "Documento non salvato"}},
                         {4, {"Indicare il tipo di documento!", "Documento non salvato"}}};
    for (const Caso &c : casi) {
        clicca("Nuovo");
        finestra->campo(2)->setText("Rossi");
        finestra->campo(c.svuota)->clear();
        // An unrelated box is filled so that the test can tell whether the refused save kept the
        // rest of the entry.
        scrivi(13, "Franco");
        avvisi.clear();
        clicca("Salva");
        EXPECT_EQ(avvisi, c.avvisi) << c.svuota;
        EXPECT_TRUE(finestra->inInserimento());
        EXPECT_EQ(campo(13), "Franco");
        // Ends the insertion, because the next round's "Nuovo" would otherwise be refused.
        seam.answer(kit::Answer::Yes);
        clicca("Annulla");
    }
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 5);
}

// The settings keep each layout's types as a comma list: a new type must not hold one.
TEST_F(FinestraDocumenti, ANewTypeWithACommaIsRefusedAnOldOneStillServes)
{
    documenti();
    apri();
    clicca("Nuovo");
    finestra->campo(2)->setText("Rossi");
    // The comma separates types in the settings, so a name like this would later be read as two
    // types.
    finestra->campo(4)->setText("Fattura, pro forma");
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({"Il nome del tipo di documento non può contenere la virgola!",
                                   "Documento non salvato"}));
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(campo(4), "Fattura, pro forma");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Elenco Documenti] WHERE TipoDocumento LIKE '%,%'"),
              0);
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 5);

    // The type is put straight into the catalog, as older data may have it. The rule holds only
    // for names the save would have to add, so this one is accepted.
    db.exec("INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('Nota, interna')");
    finestra->campo(4)->setText("Nota, interna");
    avvisi.clear();
    seam.answer(kit::Answer::No);
    clicca("Salva");
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(avvisi.value(0), Salvato);
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 6);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FinestraDocumenti, WhileInsertingOtherDocumentsAreRefused)
{
    documenti();
    apri();
    clicca("Nuovo");
    scrivi(2, "Qualcuno");
    // All five would leave the entry or act on another document. Each gives the same notice and
    // none gets as far as a question or a prompt.
    for (const char *t : {"Nuovo", "Elimina", "Cerca", "Stampa", "Inserimento"})
        clicca(QString::fromUtf8(t));
    EXPECT_EQ(avvisi, QStringList(5, TerminarePrima));
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(seam.inputs.empty());
    EXPECT_EQ(campo(2), "Qualcuno");

    // Cancel answered No keeps the entry; a direction change empties it and stays inserting.
    seam.answer(kit::Answer::No);
    clicca("Annulla");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "Vuoi annullare l'inserimento del documento?");
    EXPECT_EQ(campo(2), "Qualcuno");
    // "Uscita" is the direction already in use. Clicking it still empties the header, but the
    // insertion goes on and has to be ended by "Annulla".
    clicca("Uscita");
    EXPECT_EQ(campo(2), "");
    EXPECT_TRUE(finestra->inInserimento());
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(campo(1), "");
}

TEST_F(FinestraDocumenti, QuoteModeNumbersAndTheQuoteToolEmptiesTheType)
{
    documenti();
    apri();
    clicca("Preventivi");
    clicca("Nuovo");
    EXPECT_EQ(campo(1), "PR0005/2026"); // after the stored quote PR0004/2026
    EXPECT_EQ(campo(4), "Preventivo");
    EXPECT_TRUE(tool("Preventivo")->checked());
    // Taking the mark away empties the type, since "Preventivo" no longer fits. Setting it again
    // does not bring the type back.
    clicca("Preventivo");
    EXPECT_FALSE(tool("Preventivo")->checked());
    EXPECT_EQ(campo(4), "");
    clicca("Preventivo");
    EXPECT_EQ(campo(4), "");
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    clicca("Ingresso");
    clicca("Nuovo");
    // For an incoming quote only the prefix is proposed; the rest of the number belongs to the
    // supplier. The list still shows quotes, which is why there is a prefix at all.
    EXPECT_EQ(campo(1), "PR");
}

// A day of new documents after a credit note and a quote were shown: each new
// one starts with the normal sign and as no quote, unless the list shows quotes
// or its type is a credit note, and takes a number its save accepts. The
// month's VAT then holds exactly the documents' own figures.
TEST_F(FinestraDocumenti, NewDocumentsStartAsTheirOwnAndTheMonthsVatAddsUp)
{
    anagrafiche();
    db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
            "VALUES (2, 'Nota di credito'), (3, 'Preventivo')");
    // March starts with an invoice, a quote and a credit note. The credit note is the newest, so
    // it is the document on show when the window opens and the one whose ticked sign could spill
    // over into a new entry.
    doc(1, "0001/2026", "Uscita", 1, "2026-03-02 00:00:00", ", DirezioneContabile", ", 1");
    doc(2, "PR0001/2026", "Uscita", 1, "2026-03-03 00:00:00", ", DirezioneContabile", ", 1");
    db.exec("UPDATE [Fatture Dati] SET Preventivo = 1, IDTipoDocumento = 3 WHERE IDFattura = 2");
    doc(3, "NC0001/2026", "Uscita", 2, "2026-03-10 00:00:00", ", DirezioneContabile", ", -1");
    db.exec("UPDATE [Fatture Dati] SET IDTipoDocumento = 2 WHERE IDFattura = 3");
    // One line of each document: base and VAT at 22 %.
    const auto riga = [this](const QString &numero, const char *base, const char *iva) {
        // %2 and %3 occur more than once, and a single arg() call with several arguments fills
        // each occurrence. The document is found by its number; if there is none, the SELECT
        // yields no row and no line is stored. The amounts are passed as text so that they reach
        // SQL with a decimal point.
        db.exec(QStringLiteral("INSERT INTO [Fatture Prestazioni] (IDFattura, PubblicosenzaIVA, "
                               "IVA, IVA_calcolata, Prezzofinalenoiva, Prezzofinaleivato) "
                               "SELECT IDFattura, %2, 22, %3, %2, %2 + %3 FROM [Fatture Dati] "
                               "WHERE Numero = '%1'")
                    .arg(numero, QString::fromLatin1(base), QString::fromLatin1(iva)));
    };
    riga("0001/2026", "100", "22");
    riga("PR0001/2026", "50", "11");
    riga("NC0001/2026", "20", "4.4");
    apri();
    // Saves the entry and declines the question about its lines, then makes sure that a document
    // with the expected number exists.
    const auto salva = [this](const QString &numero) {
        avvisi.clear();
        seam.answer(kit::Answer::No);
        clicca("Salva");
        EXPECT_EQ(avvisi, QStringList({Salvato, Salvato})) << numero.toStdString();
        EXPECT_NE(colonna(numero, "IDFattura"), "<none>") << numero.toStdString();
    };

    // The newest document shown is the credit note.
    ASSERT_EQ(campo(1), "NC0001/2026");
    ASSERT_TRUE(finestra->invertiSegno()->isChecked());
    EXPECT_FALSE(finestra->invertiSegno()->text().isEmpty());
    clicca("Nuovo");
    EXPECT_EQ(campo(1), "0002/2026");
    EXPECT_FALSE(finestra->invertiSegno()->isChecked());
    scegli(finestra->comboRagioni(), "Rossi");
    salva("0002/2026");
    EXPECT_EQ(colonna("0002/2026", "DirezioneContabile"), "1");
    // The lines are added directly to the table because only their VAT matters here: 11 for this
    // invoice.
    riga("0002/2026", "50", "11");

    // A quote found by a search, then "Nuovo" on the outgoing list: an invoice.
    seam.type(QStringLiteral("PR0001"));
    clicca("Cerca");
    ASSERT_EQ(campo(1), "PR0001/2026");
    ASSERT_TRUE(tool("Preventivo")->checked());
    clicca("Nuovo");
    EXPECT_EQ(campo(1), "0003/2026");
    EXPECT_EQ(campo(4), "Fattura");
    EXPECT_FALSE(tool("Preventivo")->checked());
    scegli(finestra->comboRagioni(), "Rossi");
    salva("0003/2026");
    EXPECT_EQ(colonna("0003/2026", "Preventivo"), "0");
    riga("0003/2026", "100", "22");

    // A credit note chosen by its type is inverted, another type is not; the
    // user may untick it. "Annulla" leaves neither the sign nor the quote.
    clicca("Nuovo");
    // No reply is queued for the number question, so the proposed number is not taken. The sign
    // follows the type all the same.
    scegli(finestra->comboTipi(), "Nota di credito");
    EXPECT_TRUE(finestra->invertiSegno()->isChecked());
    scegli(finestra->comboTipi(), "Fattura");
    EXPECT_FALSE(finestra->invertiSegno()->isChecked());
    // Queued for the next change of type, which this time takes the proposed number NC0002/2026.
    seam.answer(kit::Answer::Yes);
    scegli(finestra->comboTipi(), "Nota di credito");
    EXPECT_EQ(campo(1), "NC0002/2026");
    EXPECT_TRUE(finestra->invertiSegno()->isChecked());
    scegli(finestra->comboRagioni(), "Rossi");
    salva("NC0002/2026");
    EXPECT_EQ(colonna("NC0002/2026", "DirezioneContabile"), "-1");
    riga("NC0002/2026", "10", "2.2");
    ASSERT_EQ(campo(1), "NC0002/2026");
    ASSERT_TRUE(finestra->invertiSegno()->isChecked());
    // The reply is meant for "Annulla"; "Nuovo" asks nothing and leaves it in the queue.
    seam.answer(kit::Answer::Yes);
    clicca("Nuovo");
    clicca("Annulla");
    EXPECT_FALSE(finestra->invertiSegno()->isChecked());
    EXPECT_FALSE(tool("Preventivo")->checked());
    // On the outgoing list, a document given the quote's type is a quote,
    // numbered among the quotes; another type makes it an invoice again.
    clicca("Nuovo");
    // Choosing the type sets the quote mark, and the next choice takes it away. This holds on the
    // outgoing list only; further down, a document started on the quotes list stays a quote.
    scegli(finestra->comboTipi(), "Preventivo");
    EXPECT_TRUE(tool("Preventivo")->checked());
    scegli(finestra->comboTipi(), "Fattura");
    EXPECT_FALSE(tool("Preventivo")->checked());
    seam.answer(kit::Answer::Yes);
    scegli(finestra->comboTipi(), "Preventivo");
    EXPECT_EQ(campo(1), "PR0002/2026");
    EXPECT_TRUE(tool("Preventivo")->checked());
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    EXPECT_FALSE(tool("Preventivo")->checked());
    // A stored document keeps its sign when its type changes.
    seam.type(QStringLiteral("0003/2026"));
    clicca("Cerca");
    ASSERT_EQ(campo(1), "0003/2026");
    scegli(finestra->comboTipi(), "Nota di credito");
    EXPECT_FALSE(finestra->invertiSegno()->isChecked());

    // Quotes are numbered among the quotes, each one after the last saved.
    clicca("Preventivi");
    // Two rounds, because the second number depends on the first having been saved. PR0002/2026
    // was proposed earlier as well, but that entry was cancelled, so it is still free.
    for (const char *numero : {"PR0002/2026", "PR0003/2026"}) {
        clicca("Nuovo");
        EXPECT_EQ(campo(1), numero);
        EXPECT_TRUE(tool("Preventivo")->checked());
        scegli(finestra->comboRagioni(), "Rossi");
        salva(QString::fromLatin1(numero));
        EXPECT_EQ(colonna(QString::fromLatin1(numero), "Preventivo"), "1");
    }
    // A large line on a quote: with its VAT of 220 in the sum, the total below could not come out
    // right by chance.
    riga("PR0002/2026", "1000", "220");
    // A quote given the type of an invoice is proposed a number no invoice holds.
    clicca("Nuovo");
    // Accepts the change to an invoice number. The document has the type "Fattura" and the number
    // 0004/2026 but is still stored as a quote, because it was begun on the quotes list.
    seam.answer(kit::Answer::Yes);
    scegli(finestra->comboTipi(), "Fattura");
    EXPECT_EQ(campo(1), "0004/2026");
    scegli(finestra->comboRagioni(), "Rossi");
    salva("0004/2026");
    EXPECT_EQ(colonna("0004/2026", "Preventivo"), "1");

    // March: VAT owed on 0001, 0002 and 0003, less the two credit notes;
    // the quotes owe none.
    qz::Currency credito, debito, saldo;
    // All the documents of this test fall in March, the new ones through the fixed clock. None is
    // incoming, so the credit has to be exactly zero and the balance equal to the debit.
    CalcolaIVA_Periodo("#03/01/2026#", "#03/31/2026#", credito, debito, saldo);
    EXPECT_EQ(credito, qz::Currency());
    // A raw amount counts ten-thousandths, so 22.00 is 220000. The sum is 22 + 11 + 22 - 4.4 - 2.2
    // = 48.4, negative because VAT owed is shown with a minus sign.
    EXPECT_EQ(debito, qz::Currency::fromRaw(-(220000 + 110000 + 220000 - 44000 - 22000)));
    EXPECT_EQ(saldo, debito);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(FinestraDocumenti, UpdateAsksWithTheStoredNumberAndRewritesTheLetterhead)
{
    documenti();
    SharedForm::VX_ini_1().writeKey("Dati_Fattura", "Riga1", "Nuova Ditta");
    apri();
    // Two steps down from the newest lead to 0001/2026, the document with a cost, a zero total and
    // a position.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    scrivi(1, "0009/2026");
    scrivi(8, "Bartolini");
    seam.answer(kit::Answer::No);
    clicca("Salva");
    ASSERT_EQ(seam.messages.size(), 1u);
    // The question names the document as it is stored, not the 0009/2026 now in the box, so the
    // user knows which one is about to be changed.
    EXPECT_EQ(seam.messages[0].text, "Conferma aggiornamento documento: 0001/2026");
    EXPECT_EQ(colonna("0001/2026", "Corriere"), "<null>");

    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, "Documento aggiornato"}));
    EXPECT_EQ(colonna("0009/2026", "Corriere"), "Bartolini");
    // The letterhead is written again at each confirmed update, so the document takes on the
    // current settings.
    EXPECT_EQ(colonna("0009/2026", "Intestazione1"), "Nuova Ditta");
    // The zero total shown as ",00" is stored as 0, the position kept.
    EXPECT_EQ(colonna("0009/2026", "TotaleFattura"), "0");
    EXPECT_EQ(colonna("0009/2026", "Posizione"), "saldata");
    EXPECT_EQ(colonna("0009/2026", "Costospedizione"), "12,5");
    EXPECT_EQ(campo(1), "0009/2026");
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FinestraDocumenti, DeleteAsksAndLeavesLinesAndInstalments)
{
    documenti();
    // An instalment is added to document 3, which already has two lines. Both kinds of dependent
    // rows are counted after the deletion.
    db.exec("INSERT INTO [Fatture Pagamenti] (IDFattura, Note) VALUES (3, 'rata')");
    apri();
    seam.answer(kit::Answer::No);
    clicca("Elimina");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "Conferma eliminazione documento: 0003/2026");
    EXPECT_EQ(righe(), 3);

    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    EXPECT_EQ(righe(), 2);
    // The list moves to the next document. The header must not go on showing the one that no
    // longer exists.
    EXPECT_EQ(campo(1), "0002/2026");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE IDFattura = 3"), 0);
    // Only the row of the document goes. Its two lines and its instalment remain, and the test
    // fixes this behavior.
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Prestazioni] WHERE IDFattura = 3"), 2);
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Pagamenti] WHERE IDFattura = 3"), 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FinestraDocumenti, TypeCausalAndPaymentPickersAndTheNumberButton)
{
    documenti();
    // A payment found only among the instalments. It has to turn up in the picker along with those
    // of the documents.
    db.exec("INSERT INTO [Fatture Pagamenti] (IDFattura, Pagamento) VALUES (3, 'RiBa 30')");
    apri();
    clicca("Nuovo");
    // No reply is queued, so the question is answered with No: the type changes and the number
    // stays.
    scegli(finestra->comboTipi(), "DDT");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].title, "Cambio numero documento in uscita");
    EXPECT_EQ(seam.messages[0].text,
              "Cambiando il tipo di documento, dovrebbe cambiare anche la numerazione.\r\n"
              "Per il nuovo tipo di documento DDT, è disponibile il seguente numero: "
              "DT0001/2026\r\nDesideri cambiare il numero da 0004/2026 a DT0001/2026 ?");
    EXPECT_EQ(campo(4), "DDT");
    EXPECT_EQ(campo(1), "0004/2026"); // answered No
    seam.answer(kit::Answer::Yes);
    scegli(finestra->comboTipi(), "Contratto");
    EXPECT_EQ(campo(1), "CO0001/2026");
    // Choosing the type that is already set changes nothing, so there must be no third question.
    scegli(finestra->comboTipi(), "Contratto");
    EXPECT_EQ(seam.messages.size(), 2u);

    scegli(finestra->comboCausali(), "Vendita");
    EXPECT_EQ(campo(6), "Vendita");
    scegli(finestra->comboPagamento(), "Bonifico");
    EXPECT_EQ(campo(14), "Bonifico");
    QStringList pagamenti;
    for (int i = 0; i < finestra->comboPagamento()->count(); ++i)
        pagamenti << finestra->comboPagamento()->itemText(i);
    // Stored are "Bonifico" with blanks at its end and a payment made of blanks alone. The picker
    // shows the first one trimmed and leaves the second out.
    EXPECT_EQ(pagamenti, QStringList({"Bonifico", "RiBa 30"}));

    // "N" on a stored outgoing document asks first; on an incoming one it refuses.
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    // The cancellation has just added a question of its own, so the count is taken afterwards and
    // the check looks for one more.
    const int domande = int(seam.messages.size());
    harness::clickOn(finestra->bottoneNumero());
    ASSERT_EQ(int(seam.messages.size()), domande + 1);
    EXPECT_EQ(seam.messages.back().text,
              "Si sta cercando di modificare il numero di un documento giá esistente, continuare");
    // The question got no Yes, so the header is left as it was, empty after the cancellation.
    EXPECT_EQ(campo(1), "");
    clicca("Ingresso");
    avvisi.clear();
    QTest::mouseClick(finestra->bottoneNumero(), Qt::LeftButton);
    EXPECT_EQ(avvisi, QStringList{"E' possibile numerare solo documenti in uscita!"});
}

TEST_F(FinestraDocumenti, RowChangeShowsTheDocumentsInstalments)
{
    documenti();
    db.exec("INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, Pagamento, Note) "
            "VALUES (3, 100, 'Bonifico', 'prima rata'), (3, 50, 'Bonifico', 'seconda rata')");
    apri();
    // The instalments are a page inside the documents window and are told which document they
    // belong to each time the row changes.
    PagamentiFrazionati *rate = finestra->pagamenti();
    EXPECT_EQ(finestra->schede()->widget(1), rate);
    EXPECT_EQ(finestra->schede()->tabText(1), "Pagamenti Frazionati");
    EXPECT_EQ(rate->documento(), 3);
    EXPECT_EQ(rate->dati()->recordset().recordCount(), 2);
    clicca("Successivo");
    EXPECT_EQ(rate->documento(), 2);
    EXPECT_EQ(rate->dati()->recordset().recordCount(), 0);

    // While inserting the instalments stay with the document shown before.
    clicca("Nuovo");
    // The page is told about the insertion too. Instalments need the identifier of a stored
    // document, which a new one does not have yet.
    EXPECT_TRUE(rate->inInserimento());
    clicca("Precedente");
    // The list has moved back to document 3, but the page must not follow it while a new document
    // is being entered.
    EXPECT_EQ(rate->documento(), 2);
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    EXPECT_FALSE(rate->inInserimento());
}

TEST_F(FinestraDocumenti, LinesWindowOpensForTheCurrentOrTheSavedDocument)
{
    documenti();
    apri();
    clicca("Successivo");
    // The documents window closes and the lines window opens for the second row, document 2.
    // ProdottiInIngresso is a global that tells the lines window the direction.
    clicca("Inserimento");
    EXPECT_FALSE(finestra->isLoaded());
    EXPECT_TRUE(ProdottiServizi::instance().isLoaded());
    EXPECT_EQ(ProdottiServizi::instance().IDDocumento(), 2);
    EXPECT_FALSE(ProdottiInIngresso);

    // After a new document is saved, Yes opens the lines of that document.
    harness::openWindow(finestra);
    // Opening the documents window again unloads the lines window; the two are never seen loaded
    // together in this test.
    EXPECT_FALSE(ProdottiServizi::instance().isLoaded());
    clicca("Ingresso");
    clicca("Nuovo");
    scrivi(1, "F-9");
    scrivi(2, "Verdi");
    scrivi(3, "IT003");
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_FALSE(finestra->isLoaded());
    ASSERT_TRUE(ProdottiServizi::instance().isLoaded());
    // The identifier is looked up in the table, since a new document receives it only when it is
    // stored.
    EXPECT_EQ(ProdottiServizi::instance().IDDocumento(),
              conta("SELECT IDFattura AS n FROM [Fatture Dati] WHERE Numero = 'F-9'"));
    EXPECT_TRUE(ProdottiInIngresso);
    // The window is reached through instance() and not made by the test, so it is unloaded here
    // and not left loaded for the next one.
    ProdottiServizi::instance().Unload();
}

TEST_F(FinestraDocumenti, AssociatedDocumentsOnlyForSavedIncomingDocuments)
{
    documenti();
    doc(6, "A-78", "Ingresso", 3, "2026-01-05 00:00:00");
    apri();
    harness::clickOn(finestra->bottoneAssociati());
    EXPECT_EQ(avvisi, QStringList{"Questa funzione è attiva solo nei documenti in ingresso"});

    clicca("Ingresso");
    ASSERT_EQ(campo(1), "A-77");
    QStringList elencati;
    // The dialog blocks the click that opens it. The driver is called while it is open, notes the
    // entries, selects them all and presses the button, which lets the click return.
    DocumentiAssociabili::setDriverForTesting([&](DocumentiAssociabili &dialogo) {
        for (int i = 0; i < dialogo.lista()->count(); ++i) {
            elencati << dialogo.lista()->item(i)->text();
            dialogo.lista()->item(i)->setSelected(true);
        }
        QTest::mouseClick(dialogo.pulsanteAssocia(), Qt::LeftButton);
    });
    harness::clickOn(finestra->bottoneAssociati());
    // The driver refers to local variables of this test and must not stay installed after it.
    DocumentiAssociabili::setDriverForTesting({});
    // A-77 itself is not offered, only the other incoming document of the same supplier.
    EXPECT_EQ(elencati, QStringList{"A-78"});
    EXPECT_EQ(campo(18), "A-78");

    // A document not yet saved is refused.
    QApplication::setActiveWindow(host.get());
    clicca("Nuovo");
    avvisi.clear();
    harness::clickOn(finestra->bottoneAssociati());
    EXPECT_EQ(avvisi, QStringList{"Documento non esistente non salvato!\r\nPer accedere a questa "
                                  "funzione, è necessario salvare il documento"});
    EXPECT_TRUE(finestra->campo(1)->hasFocus());
}

// A deferred invoice of Verdi that refers to two of Verdi's DDTs and holds their lines.
TEST_F(FinestraDocumenti, AnAssociationStoresItsReferenceWithTheLinesAndShowsTheirTotal)
{
    documenti();
    doc(6, "D-1", "Ingresso", 3, "2026-03-01 00:00:00");
    doc(7, "D-2", "Ingresso", 3, "2026-03-05 00:00:00");
    // The invoice refers to both delivery notes and already holds a copy of their lines, so
    // reference and lines agree at the start.
    doc(8, "F-10", "Ingresso", 3, "2026-03-10 00:00:00", ", Riferimento, PartitaIVA",
        ", 'D-1,D-2', 'IT003'");
    db.exec("UPDATE [Fatture Dati] SET PartitaIVA = 'IT003' WHERE IDFattura IN (6, 7)");
    // 403.3 + 816.7 = 1220 for the invoice, and 403.3 once only the first delivery note is left.
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Descrizione, Prezzofinaleivato) "
            "VALUES (6, 'Bancale', 403.3), (7, 'Tubi', 816.7), (8, 'Bancale', 403.3), "
            "(8, 'Tubi', 816.7)");
    apri();
    clicca("Ingresso");
    ASSERT_EQ(campo(1), "F-10");
    EXPECT_EQ(finestra->totaleCalcolato()->text(), "1.220,00");

    // Associated again with D-1 alone, and left without "Salva".
    DocumentiAssociabili::setDriverForTesting([](DocumentiAssociabili &dialogo) {
        // D-2 is already selected when the dialog opens, because the stored reference names it.
        // The test takes it away and leaves D-1 as it is.
        for (QListWidgetItem *voce : dialogo.lista()->findItems("D-2", Qt::MatchExactly))
            voce->setSelected(false);
        QTest::mouseClick(dialogo.pulsanteAssocia(), Qt::LeftButton);
    });
    seam.answer(kit::Answer::Yes);
    harness::clickOn(finestra->bottoneAssociati());
    DocumentiAssociabili::setDriverForTesting({});
    EXPECT_EQ(campo(18), "D-1");
    EXPECT_EQ(finestra->totaleCalcolato()->text(), "403,30");
    // Left without saving on purpose. The association replaced the lines at once, so the reference
    // has to be stored at the same time; otherwise the document would name two delivery notes and
    // hold the lines of one.
    finestra->Unload();
    EXPECT_EQ(colonna("F-10", "Riferimento"), "D-1");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Prestazioni] WHERE IDFattura = 8"), 1);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(FinestraDocumenti, FailedSaveKeepsTheEntryAndAQuoteOutsideTheListIsShownAlone)
{
    documenti();
    apri();
    clicca("Nuovo");
    scrivi(2, "Rossi");
    // Not a number, though the box stands for the count of packages. It is not caught beforehand,
    // so the save fails and an error report is raised.
    scrivi(12, "molti");
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{"Documento non salvato"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Documenti")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("Salva Documento")) << reports[0].toStdString();
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(campo(1), "0004/2026");
    EXPECT_EQ(campo(12), "molti");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 5);

    // Marked as a quote, the document is not among the invoices listed: it
    // is listed alone, as a search finds it.
    avvisi.clear();
    // The entry is still open, so correcting the one box is enough to save it.
    scrivi(12, "2");
    clicca("Preventivo");
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    EXPECT_EQ(colonna("0004/2026", "Preventivo"), "1");
    EXPECT_EQ(didascalia(), "Documenti Uscita (Tutti) : 1/1");
    // The mark alone makes it a quote. Its number was proposed for an invoice and is not changed
    // to one starting with PR.
    EXPECT_EQ(campo(1), "0004/2026");
    EXPECT_TRUE(tool("Preventivo")->checked());
}

// Whatever its customer, type or causal, a document is written with its
// counterparty, type and causal, or not at all; what was typed stays.
TEST_F(FinestraDocumenti, ASaveWithoutItsCounterpartyTypeOrCausalWritesNothing)
{
    // Each case disturbs one catalog that the save has to read or write, and fills the header so
    // that it is needed: a new customer, a stored one, a new type or a new causal.
    struct Caso
    {
        const char *caso;
        // The triggers abort an insertion the way a failing disk would. The renamed table takes
        // away reading as well; with legacy_alter_table on, SQLite leaves the views pointing at
        // the old name, so these fail too.
        const char *guasto; // SQLite statement run before "Salva"
        const char *nome, *partitaIVA, *tipo, *causale;
    };
    const Caso casi[] = {
        {"the contacts refuse the new customer",
         "CREATE TRIGGER guasto BEFORE INSERT ON [Elenco Contatti] BEGIN "
         "SELECT RAISE(ABORT, 'disco pieno'); END",
         "Nuovo Cliente", "IT777", "Fattura", "Vendita"},
        {"the contacts cannot be read at all",
         "PRAGMA legacy_alter_table = ON; "
         "ALTER TABLE [Elenco Contatti] RENAME TO [Contatti altrove]",
         "Rossi", "IT001", "Fattura", "Vendita"},
        {"the types refuse the new type",
         "CREATE TRIGGER guasto BEFORE INSERT ON [Elenco Documenti] BEGIN "
         "SELECT RAISE(ABORT, 'disco pieno'); END",
         "Rossi", "IT001", "Parcella", "Vendita"},
        {"the causals refuse the new causal",
         "CREATE TRIGGER guasto BEFORE INSERT ON [Elenco Causali] BEGIN "
         "SELECT RAISE(ABORT, 'disco pieno'); END",
         "Rossi", "IT001", "Fattura", "Omaggio"},
    };
    documenti();
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        clicca("Nuovo");
        finestra->campo(2)->setText(QString::fromUtf8(c.nome));
        finestra->campo(3)->setText(QString::fromUtf8(c.partitaIVA));
        finestra->campo(4)->setText(QString::fromUtf8(c.tipo));
        finestra->campo(6)->setText(QString::fromUtf8(c.causale));
        finestra->campo(13)->setText("Franco");
        if (*c.guasto)
            db.exec(QString::fromUtf8(c.guasto));
        // Cleared after the damage is done, so only what the save itself raises is counted.
        avvisi.clear();
        reports.clear();
        clicca("Salva");

        EXPECT_EQ(avvisi, QStringList{"Documento non salvato"});
        EXPECT_TRUE(seam.messages.empty());
        // At least one report is required and the last one has to come from the save. Earlier ones
        // may stem from the catalog that failed.
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_TRUE(reports.last().contains("Salva Documento")) << reports.last().toStdString();
        EXPECT_TRUE(finestra->inInserimento());
        EXPECT_EQ(campo(1), "0004/2026");
        EXPECT_EQ(campo(2), QString::fromUtf8(c.nome));
        EXPECT_EQ(campo(3), QString::fromUtf8(c.partitaIVA));
        EXPECT_EQ(campo(13), "Franco");
        EXPECT_EQ(campo(12), "");
        EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 5);
        // The count above shows that no document was added. This looks for the other kind of
        // damage, a document stored with 0 in place of its contact, type or causal.
        EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE IDContatto = 0 OR "
                        "IDTipoDocumento = 0 OR IDCausale = 0"),
                  0);

        // IF EXISTS, because the case that renames the table makes no trigger.
        db.exec("DROP TRIGGER IF EXISTS guasto");
        // The table gets its name back in the same legacy mode, so the views, which never changed,
        // find it again.
        if (QString::fromUtf8(c.guasto).contains("RENAME"))
            db.exec("PRAGMA legacy_alter_table = ON; "
                    "ALTER TABLE [Contatti altrove] RENAME TO [Elenco Contatti]");
        seam.answer(kit::Answer::Yes);
        clicca("Annulla");
        // The cancellation asked a question. It has to be forgotten, since the next round expects
        // the list of questions to be empty.
        seam.messages.clear();
    }

    // Mended, the same entry goes through and is listed.
    clicca("Nuovo");
    finestra->campo(2)->setText("Rossi");
    finestra->campo(3)->setText("IT001");
    // This causal was refused in the last case, so the save has to add it now. It would also show
    // a rest left behind by the failed attempt.
    finestra->campo(6)->setText("Omaggio");
    avvisi.clear();
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    EXPECT_EQ(colonna("0004/2026", "IDContatto"), "1");
    EXPECT_EQ(righe(), 4);
}

// Yes to "Si desidera caricare gli articoli/servizi ... adesso?" opens the
// lines of the document just saved, not of one whose number holds its own.
TEST_F(FinestraDocumenti, YesAfterASaveOpensTheLinesOfTheDocumentJustSaved)
{
    // Each number is chosen so that a search by part of it finds another document: "7" lies in
    // A-77 and 0004/2026 in PR0004/2026. The third is a quote saved while the invoices are listed.
    struct Caso
    {
        const char *caso;
        const char *direzione;
        const char *numero;
        const char *nome;
        bool preventivo;
    };
    const Caso casi[] = {
        {"an incoming number inside another's", "Ingresso", "7", "Verdi", false},
        {"an invoice number inside a quote's", "Uscita", "0004/2026", "Rossi", false},
        {"a quote left out of the invoices listed", "Uscita", "0005/2026", "D'Angelo", true},
    };
    documenti();
    // The other documents get a line each. If the wrong one were opened, the lines window would
    // show it, while a document just saved has none.
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Descrizione) VALUES (4, 'Altrui'), "
            "(5, 'Altrui')");
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        clicca(QString::fromUtf8(c.direzione));
        clicca("Nuovo");
        finestra->campo(1)->setText(QString::fromUtf8(c.numero));
        finestra->campo(2)->setText(QString::fromUtf8(c.nome));
        // Back-dated, so that it comes after the other document in the view's order.
        finestra->dataDocumento()->setValue(QDate(2026, 1, 1));
        if (c.preventivo)
            clicca("Preventivo");
        seam.answer(kit::Answer::Yes);
        clicca("Salva");
        // The newest document has the highest identifier. The next line confirms that it is the
        // one with the number of this case.
        const int nuovo = conta("SELECT max(IDFattura) AS n FROM [Fatture Dati]");
        EXPECT_EQ(colonna(QString::fromUtf8(c.numero), "IDFattura"), QString::number(nuovo));
        EXPECT_FALSE(finestra->isLoaded());
        ASSERT_TRUE(ProdottiServizi::instance().isLoaded());
        EXPECT_EQ(ProdottiServizi::instance().IDDocumento(), nuovo);
        EXPECT_EQ(ProdottiServizi::instance().dati()->recordset().recordCount(), 0);
        // Brings the documents window back for the next round and unloads the lines window.
        harness::openWindow(finestra);
    }
}

// Two outgoing documents with one number (stored before numbers were unique):
// print, export and the computed total each follow the document shown.
TEST_F(FinestraDocumenti, ASharedOutgoingNumberExportsAndTotalsTheDocumentShown)
{
    documenti();
    // Two invoices with the same number, for Rossi and for D'Angelo. Only the first gets a line,
    // so their totals differ as well: 50 and 0.
    doc(6, "0005/2026", "Uscita", 1, "2026-03-05 00:00:00");
    doc(7, "0005/2026", "Uscita", 2, "2026-03-06 00:00:00");
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Descrizione, Prezzofinaleivato) "
            "VALUES (6, 'Di Rossi', 50)");
    // The export builds its pages from layout files in the program's folder, so these and the
    // default report settings have to be there before the window is used.
    harness::copyDeliveredLayouts(QStringLiteral(QUARZEL_LAYOUT_DIR), db.dir());
    ScriviReportInfoDefault();
    NomeDSN = QStringLiteral("Quarzel");
    acceptAnyNotice();
    apri();

    struct Caso
    {
        int id;
        const char *nome;
        const char *totale;
        const char *strumento;
        const char *file;
    };
    // The order is that of the list: document 7 is newer and comes first. Each is exported in a
    // different format, so the second file does not replace the first.
    const Caso casi[] = {{7, "D'Angelo", ",00", "pdf", "0005_2026.pdf"},
                         {6, "Rossi", "50,00", "doc", "0005_2026.rtf"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(finestra->dati()->recordset().field("IDFattura").toInt32(), c.id);
        EXPECT_EQ(campo(2), QString::fromUtf8(c.nome));
        EXPECT_EQ(finestra->totaleCalcolato()->text(), c.totale);
        clicca(QString::fromUtf8(c.strumento));
        // The '/' of the number cannot be part of a file name and becomes '_'. The "doc" tool
        // writes a file that ends in .rtf.
        EXPECT_TRUE(QFile::exists(db.dir() + "/Export/" + c.file));
        report::Report &r = CustomReport();
        EXPECT_EQ(r.property("ReportHeader", "Mitt1", "Caption").toString(),
                  QString::fromUtf8(c.nome));
        // The lines are selected by identifier. Selecting by number would put the line of Rossi's
        // invoice on D'Angelo's as well.
        EXPECT_EQ(r.dataControl()->source(),
                  "SELECT * FROM [VistaSullePrestazioniInFattura] WHERE IDFattura = " +
                      QString::number(c.id));
        clicca("Successivo");
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(FinestraDocumenti, AContactNameHoldingATildeFillsTheHeaderWithThatContact)
{
    documenti();
    // The tilde stands in both the name and the address, so a picker that used it to pack fields
    // into one text would split them in the wrong places.
    db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto, "
            "PartitaIVA, Indirizzo, [Città], Provincia, CAP) VALUES "
            "(4, 'Rossi ~ Bianchi', 'Cliente', 'IT004', 'Via ~7~ 3', 'Lodi', 'LO', '26900')");
    apri();
    QStringList voci;
    for (int i = 0; i < finestra->comboRagioni()->count(); ++i)
        voci << finestra->comboRagioni()->itemText(i);
    EXPECT_EQ(voci, QStringList({"D'Angelo", "Rossi", "Rossi ~ Bianchi"}));
    clicca("Nuovo");
    // The longer start is needed here, since "Rossi" alone would pick the contact listed before
    // this one.
    scegli(finestra->comboRagioni(), "Rossi ~");
    EXPECT_EQ(campo(2), "Rossi ~ Bianchi");
    EXPECT_EQ(campo(3), "IT004");
    EXPECT_EQ(campo(15), "Via ~7~ 3");
    EXPECT_EQ(campo(16), "Lodi");
    EXPECT_EQ(campo(0), "LO");
    EXPECT_EQ(campo(19), "26900");
    clicca("Salva");
    // The save has to recognize the contact too: the document gets identifier 4, not the 1 of
    // plain Rossi.
    EXPECT_EQ(colonna("0004/2026", "IDContatto"), "4");
}

// After "Annulla" the fields are empty although the list's row is still a
// document: nothing acts on it.
TEST_F(FinestraDocumenti, AfterCancelNoDocumentIsPrintedExportedUpdatedDeletedOrOpened)
{
    documenti();
    db.exec("INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, Note) "
            "VALUES (3, 100, 'rata')");
    apri();
    ASSERT_EQ(campo(1), "0003/2026");
    // The instalment is on show before the cancellation, so the empty page checked later is a real
    // change.
    ASSERT_EQ(finestra->pagamenti()->dati()->recordset().recordCount(), 1);
    clicca("Nuovo");
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    seam.messages.clear();
    avvisi.clear();

    clicca("Stampa");
    clicca("Inserimento");
    clicca("Salva");
    clicca("Elimina");
    // Four tools were clicked and three notices came, all with the same text. One of the four does
    // nothing without saying so, and none asks for a confirmation.
    EXPECT_EQ(avvisi, QStringList(3, "Selezionare un documento!"));
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 5);
    EXPECT_TRUE(harness::shownPreviews().isEmpty());
    EXPECT_TRUE(finestra->isLoaded());
    EXPECT_TRUE(seam.messages.empty());
    // 0 stands for no document. If the page kept the old identifier, an instalment entered now
    // would go to a document that is no longer on show.
    EXPECT_EQ(finestra->pagamenti()->documento(), 0);
    EXPECT_EQ(finestra->pagamenti()->dati()->recordset().recordCount(), 0);

    // A number typed into the empty header names no stored document either.
    finestra->campo(1)->setText("0003/2026");
    avvisi.clear();
    clicca("Stampa");
    clicca("pdf");
    EXPECT_EQ(avvisi, QStringList({"Selezionare un documento!", "Documento inesistente!"}));
    EXPECT_TRUE(harness::shownPreviews().isEmpty());
    EXPECT_FALSE(QDir(db.dir() + "/Export").exists("0003_2026.pdf"));

    // The next row shown is printed.
    clicca("Successivo");
    avvisi.clear();
    clicca("Stampa");
    EXPECT_EQ(harness::shownPreviews().size(), 1);
    harness::closePreviews();
}

// Two copies of the program on one database: an outgoing invoice number is
// given once, whatever the customer, even when both save at the same moment.
TEST_F(FinestraDocumenti, TwoCopiesOfTheProgramCannotGiveTwoInvoicesOneNumber)
{
    documenti();
    // A second connection to the same file stands for the other copy of the program.
    db::Connection altroProgramma = db.connect();
    // Writes the invoice directly, for customer 2, while this window saves for Rossi. The number
    // has to be refused although the customers differ.
    const auto fatturaAltrui = [&](const QString &numero) {
        altroProgramma.execute(
            "INSERT INTO [Fatture Dati] (Numero, [Proprietà], IDContatto, IDTipoDocumento, "
            "IDCausale, Data, Preventivo) VALUES ('" +
            numero + "', 'Uscita', 2, 1, 1, '2026-03-14 00:00:00', 0)");
    };
    apri();

    // Both copies propose 0004/2026; the other saves first, for another customer.
    clicca("Nuovo");
    ASSERT_EQ(campo(1), "0004/2026");
    fatturaAltrui("0004/2026");
    scrivi(2, "Rossi");
    // Entering the number box and leaving it again triggers the check, which now finds the invoice
    // that was not there when the number was proposed.
    harness::clickOn(finestra->campo(1));
    harness::clickOn(finestra->campo(8));
    EXPECT_EQ(avvisi, QStringList{"Documento già esistente!"});
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList(2, "Documento già esistente!"));
    EXPECT_TRUE(finestra->campo(1)->hasFocus());
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE Numero = '0004/2026'"), 1);

    // The other copy is in the middle of its save of 0005/2026 when this one
    // saves the same number: this save waits for it and then refuses.
    finestra->campo(1)->setText("0005/2026");
    // IMMEDIATE takes SQLite's write lock at once. From here on no other connection can write
    // until the commit, though the new invoice is not yet visible to it.
    altroProgramma.execute("BEGIN IMMEDIATE TRANSACTION");
    fatturaAltrui("0005/2026");
    // The other copy commits from another thread, straight on its own SQLite
    // connection: the database layer itself is used from the GUI thread alone.
    sqlite3 *altroFile = altroProgramma.handle()->db;
    // The window's save blocks this thread while it waits for the lock, so the commit has to come
    // from another one. The delay of 300 ms gives the save time to reach the lock first.
    std::thread conferma([altroFile] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(altroFile, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
    });
    avvisi.clear();
    clicca("Salva");
    // Joined before the checks and before the connection can go away, since the thread still uses
    // its handle.
    conferma.join();
    // This time the duplicate is found during the save and not before it, hence the second notice.
    // The earlier refusal gave only the first one.
    EXPECT_EQ(avvisi, QStringList({"Documento già esistente!", "Documento non salvato"}));
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(campo(2), "Rossi");
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE Numero = '0005/2026'"), 1);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();

    // A number of its own goes through; quotes and incoming documents keep
    // their numbers per customer and per supplier.
    finestra->campo(1)->setText("0006/2026");
    avvisi.clear();
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    clicca("Preventivi");
    clicca("Nuovo");
    ASSERT_EQ(campo(1), "PR0005/2026");
    finestra->campo(1)->setText("PR0004/2026"); // Rossi's quote has it
    // The number belongs to a quote for Rossi. For another customer it is accepted, and two quotes
    // then share it.
    finestra->campo(2)->setText("D'Angelo");
    avvisi.clear();
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, Salvato}));
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE Numero = 'PR0004/2026'"), 2);
}

TEST_F(FinestraDocumenti, AnInvoiceRenumberedOrMadeFromAQuoteCannotTakeAnotherInvoicesNumber)
{
    documenti();
    apri();
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    ASSERT_EQ(campo(1), "0001/2026");
    finestra->campo(1)->setText("0002/2026"); // D'Angelo's invoice
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({"Documento già esistente!", "Documento non aggiornato"}));
    EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati] WHERE Numero = '0002/2026'"), 1);
    // The typed number stays in the box after the refusal, so the user can correct it. In the
    // table the document is still 0001/2026.
    EXPECT_EQ(campo(1), "0002/2026");

    // The quote PR0004/2026 made an invoice with the number 0003/2026 is refused too.
    clicca("Preventivi");
    ASSERT_EQ(campo(1), "PR0004/2026");
    finestra->campo(1)->setText("0003/2026");
    // Taking the quote mark away empties the type, so an invoice type has to be entered again on
    // the next line.
    clicca("Preventivo");
    finestra->campo(4)->setText("Fattura");
    avvisi.clear();
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({"Documento già esistente!", "Documento non aggiornato"}));
    // The document is still found under its old number and still flagged as a quote, so the
    // refused update changed neither.
    EXPECT_EQ(colonna("PR0004/2026", "Preventivo"), "1");

    // An update that keeps its number is written as before.
    clicca("Preventivi");
    // Back on the list of invoices, two steps down lead to 0001/2026 again. The header is read
    // anew, which discards the number refused before.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    scrivi(8, "Bartolini");
    avvisi.clear();
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList({Salvato, "Documento aggiornato"}));
    EXPECT_EQ(colonna("0001/2026", "Corriere"), "Bartolini");
}

} // namespace

// Amounts typed as plain decimal text read the same under every region: a lone
// "," or "." is the decimal separator, a grouped total reads with the region's.
TEST_F(FinestraDocumenti, TypedAmountsAreStoredAsTypedInEveryRegion)
{
    // costo, totale and ora are the texts to type; the two raw values are the amounts expected, in
    // ten-thousandths: "19.99" has to be stored as 199900.
    struct Caso
    {
        QLocale regione;
        const char *costo, *totale, *ora;
        qint64 costoRaw, totaleRaw;
    };
    // Each round saves at a different time on the same day. The list sorts by time within a day,
    // so the rows do not follow the order in which they were saved.
    const Caso casi[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "19.99", "1.234,50", "10:01", 199900, 12345000},
        // Thousands points as the Italian format allows them, and a decimal point.
        {QLocale(QLocale::Italian, QLocale::Italy), "1.234", "12.5", "10:04", 12340000, 125000},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12,50", "1,234.50", "10:02", 125000,
         12345000},
        {QLocale::c(), "12,50", "7.5", "10:03", 125000, 75000},
    };
    documenti();
    RegioneDiProva prova;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.regione.name().toStdString());
        prova.regione(c.regione);
        apri();
        clicca("Nuovo");
        // The number is taken from the window, because each round stores one more document and the
        // next number moves on.
        const QString numero = campo(1);
        scegli(finestra->comboRagioni(), "Rossi");
        scrivi(10, c.costo);
        scrivi(20, c.totale);
        scrivi(11, c.ora);
        seam.answer(kit::Answer::No);
        clicca("Salva");
        ASSERT_EQ(avvisi.last(), Salvato);
        db::Recordset rs;
        rs.open("SELECT * FROM [Fatture Dati] WHERE Numero = '" + numero + "'", Connessione);
        // The raw integers are compared, so neither the region's format nor a rounding in text can
        // hide a difference.
        EXPECT_EQ(rs.field("Costospedizione").toCurrency().raw(), c.costoRaw);
        EXPECT_EQ(rs.field("TotaleFattura").toCurrency().raw(), c.totaleRaw);
        rs.close();

        // Opened again, the document shows what was typed, in the region's format.
        host.reset();
        apri();
        // Searches the list from the top, since the document is not the first row in each round:
        // the one of 10:02 comes after that of 10:04.
        for (int riga = 0; riga < righe() && campo(1) != numero; ++riga)
            harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
        ASSERT_EQ(campo(1), numero);
        // The shipping cost is shown plain and the total grouped with two decimals, so each needs
        // its own formatter for the expected text.
        EXPECT_EQ(campo(10), qz::plainCurrency(qz::Currency::fromRaw(c.costoRaw)));
        EXPECT_EQ(campo(20), qz::formatCurrency(qz::Currency::fromRaw(c.totaleRaw),
                                                QStringLiteral("#,###.00")));
        host.reset();
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// A box's length limits typing only; a text longer than its column is refused
// with a notice before anything is written, and stays in its box.
TEST_F(FinestraDocumenti, LongTextsAreShownWholeAndOverlongOnesRefusedBeforeWriting)
{
    documenti();
    // Longer than a user could type into the box, but valid in the column. Loading must not cut
    // it, or a save without any change would shorten the stored city.
    const QString citta = QString::fromUtf8("San Valentino in Abruzzo Citeriore");
    db.exec("UPDATE [Fatture Dati] SET [Città] = '" + citta +
            "', [DestinazioneAggiuntiva_Cittá] = '" + citta + "' WHERE IDFattura = 3");
    apri();
    ASSERT_EQ(campo(1), "0003/2026");
    EXPECT_EQ(campo(16), citta);
    EXPECT_EQ(campo(22), citta);
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi.last(), "Documento aggiornato");
    EXPECT_EQ(colonna("0003/2026", "Città"), citta);
    EXPECT_EQ(colonna("0003/2026", "DestinazioneAggiuntiva_Cittá"), citta);

    // Index is the box that gets the overlong text. The notice names the field, its limit and the
    // present length: 24 and 25 characters where 20 are allowed.
    struct Caso
    {
        int Index;
        QString testo;
        const char *avviso;
    };
    const Caso casi[] = {
        {1, "FA0001/2026-BIS-ALLEGATO",
         "Il campo \"Numero\" può contenere al massimo 20 caratteri "
         "(ora ne contiene 24): il salvataggio non è stato eseguito"},
        {3, "IT12345678901234567890123",
         "Il campo \"P. IVA\" può contenere al massimo 20 caratteri "
         "(ora ne contiene 25): il salvataggio non è stato eseguito"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.Index);
        clicca("Nuovo");
        // A customer not yet stored. The lengths have to be checked before the save adds new
        // contacts, or the refused document would leave one behind.
        scrivi(2, "Nuovo Cliente");
        scrivi(c.Index, c.testo);
        avvisi.clear();
        clicca("Salva");
        EXPECT_EQ(avvisi, QStringList{QString::fromUtf8(c.avviso)});
        EXPECT_TRUE(finestra->inInserimento());
        EXPECT_EQ(campo(c.Index), c.testo);
        EXPECT_TRUE(finestra->campo(c.Index)->hasFocus());
        EXPECT_EQ(conta("SELECT count(*) AS n FROM [Fatture Dati]"), 5);
        // Still three contacts, so the check came first.
        EXPECT_EQ(conta("SELECT count(*) AS n FROM [Elenco Contatti]"), 3);
        seam.answer(kit::Answer::Yes);
        clicca("Annulla");
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// A stored document saved again unchanged keeps its amounts: the total shown
// grouped ("1.234.567,89", ",00" for zero) and the shipping cost read back as
// the amounts they are, whether SQLite holds them as whole numbers or as reals.
// Each region runs with the C library's numbers as the program has them on
// such a system (QApplication sets them from the system's locale).
TEST_F(FinestraDocumenti, AStoredDocumentSavedUnchangedKeepsItsAmountsInEveryRegion)
{
    struct Regione
    {
        // The Qt locale decides how the window writes numbers, and numeriC sets those of the C
        // library. They are separate settings, and the tests need both to match the region.
        QLocale locale;
        const char *numeriC;
    };
    const Regione regioni[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "it_IT.UTF-8"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en_US.UTF-8"},
        {QLocale::c(), "C"},
    };
    // Amounts without a point reach SQLite as whole numbers, the others as reals. The list also
    // has zero, a value below one, a negative one and one with two grouping signs.
    const char *importi[] = {"0", "12.5", "1234.5", "1234567.89", "1234", "-1234.5", "0.5"};
    documenti();
    RegioneDiProva prova;
    for (const Regione &regione : regioni) {
        prova.regione(regione.locale);
        ASSERT_TRUE(prova.numeriDelC(regione.numeriC))
            << "the locale " << regione.numeriC << " is missing: ./quarzel.sh test generates it";
        for (const char *importo : importi) {
            SCOPED_TRACE(regione.locale.name().toStdString() + " " + importo);
            // Documents 1 and 4 are 0001/2026 and A-77, one for each direction, both used below.
            db.exec(QStringLiteral("UPDATE [Fatture Dati] SET TotaleFattura = %1, "
                                   "Costospedizione = %1 WHERE IDFattura IN (1, 4)")
                        .arg(QString::fromLatin1(importo)));
            const qint64 atteso =
                qz::Currency::fromDouble(QString::fromLatin1(importo).toDouble())->raw();
            // The box for the typed total is hidden for outgoing documents and visible for
            // incoming ones. A hidden box is still read by the save, so both directions are tried.
            for (const QString &numero : {QStringLiteral("0001/2026"), QStringLiteral("A-77")}) {
                apri();
                if (numero == "A-77") {
                    clicca("Ingresso");
                } else {
                    // The direction has to be chosen each time, because the window opens with the
                    // one used last, which after A-77 is incoming.
                    clicca("Uscita");
                    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
                }
                ASSERT_EQ(campo(1), numero);
                EXPECT_EQ(campo(20), qz::formatCurrency(qz::Currency::fromRaw(atteso),
                                                        QStringLiteral("#,###.00")));
                avvisi.clear();
                seam.answer(kit::Answer::Yes);
                clicca("Salva");
                EXPECT_EQ(avvisi, QStringList({Salvato, "Documento aggiornato"}));
                db::Recordset rs;
                rs.open("SELECT * FROM [Fatture Dati] WHERE Numero = '" + numero + "'",
                        Connessione);
                // Both columns were set to the same amount, so one expected value serves the two
                // boxes although they are formatted differently.
                EXPECT_EQ(rs.field("TotaleFattura").toCurrency().raw(), atteso);
                EXPECT_EQ(rs.field("Costospedizione").toCurrency().raw(), atteso);
                rs.close();
                // Closes the window, so the next round reads its new amounts from the database.
                host.reset();
            }
        }
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
