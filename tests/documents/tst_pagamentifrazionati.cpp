// The instalments tab on its own in a test window, driven as a user drives it:
// typing in the panel, clicks on its buttons and the grid, choices in the
// state list, answers to the question.
#include "documents/pagamentifrazionati.h"

#include "core/funzioni_finestre.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/panel.h"
#include "tests/support/harness.h"
#include "tests/support/windowtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString NessunoSelezionato = QStringLiteral("Non c'è nessun pagamento selezionato!");
const QString StatoUguale = QStringLiteral("Lo stato deve essere diverso da quello già impostato!");

// Runs the tab against a test database. A test seeds rows with rata or rate, opens the window with
// apri and acts through the mouse and keyboard helpers. It then compares the stored rows (rateDi),
// the rows the grid holds (righe, cella) and the messages caught in avvisi, critici, reports and
// seam.messages. Rows have to be seeded before the document is set, because that is when the tab
// loads them.
class TabPagamenti : public harness::WindowTest
{
protected:
    PagamentiFrazionati *tab = nullptr;

    void SetUp() override
    {
        WindowTest::SetUp();
        connectDataControls();
        recordCriticalBoxes();
        useFastTicks(500);

        db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero) VALUES (1, '0001/2004'), "
                "(2, '0002/2004'), (3, '0003/2004')");
    }

    // posizione and note enter the statement as raw SQL: the default stays a real null, and a text
    // must bring its own quotes, as in "'prima'". importo is raw too and needs a point as decimal
    // mark. The placeholders take posizione before note, the reverse of the parameters.
    void rata(int IDFattura, const QString &importo, const QString &scadenza,
              const QString &note = "NULL", const QString &posizione = "NULL")
    {
        db.exec(QStringLiteral("INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, "
                               "ScadenzaPagamentoFrazionato, Pagamento, Posizione, Note) "
                               "VALUES (%1, %2, '%3 00:00:00', 'Bonifico', %4, %5)")
                    .arg(IDFattura)
                    .arg(importo, scadenza, posizione, note));
    }

    // Document 1: two instalments with a note, the first without position.
    // Document 2: two without a note. Document 3: none.
    void rate()
    {
        rata(1, "150.5", "2004-03-05", "'prima'");
        rata(1, "1200", "2004-04-05", "'seconda'", "'saldata'");
        rata(2, "80", "2004-05-10");
        rata(2, "20", "2004-06-10");
    }

    // Builds a fresh window; the one of an earlier call is destroyed together with its tab, so
    // older pointers to it are no longer valid. The window is shown first because Qt counts a
    // widget in a hidden window as not visible, which would make grigliaVisibile meaningless.
    void apri(qint32 IDFattura)
    {
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        tab = new PagamentiFrazionati(host.get());
        layout->addWidget(tab);
        host->resize(1000, 400);
        harness::showWidget(host.get());
        QApplication::setActiveWindow(host.get());
        tab->setDocumento(IDFattura);
    }

    QLineEdit *importo() const { return qobject_cast<QLineEdit *>(tab->testo(0)); }
    QPlainTextEdit *note() const { return qobject_cast<QPlainTextEdit *>(tab->testo(2)); }
    // Counts the rows the grid's data source holds, which can be none while the table has some;
    // rateDi reads the table itself.
    int righe() const { return tab->dati()->recordset().recordCount(); }
    bool grigliaVisibile() const { return tab->griglia()->isVisible(); }
    QString cella(int riga, int colonna) const
    {
        return tab->griglia()->model()->cellText(riga, colonna);
    }

    // Does not clear the box first; the tests use it on boxes that are empty at that point.
    void scrivi(QWidget *box, const QString &testo)
    {
        harness::clickOn(box);
        harness::typeText(box, testo);
    }
    void scriviTipo(const QString &testo)
    {
        QLineEdit *box = tab->comboTipoPagamentoFrazionato()->lineEdit();
        // With everything selected, the typed text replaces the old one; the payment type survives
        // an add, so the box may be filled.
        box->selectAll();
        harness::typeText(box, testo);
    }
    void immetti() { harness::clickOn(tab->pulsanteImmetti()); }
    void elimina() { harness::clickOn(tab->pulsanteElimina()); }

    // Opens the state list with the mouse, walks to the item and takes it with Enter.
    void scegliStato(const QString &voce)
    {
        kit::ComboBox *combo = tab->comboStatoPagamentoFrazionato();
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView *lista = combo->view();
        // A failed ASSERT leaves this helper but not the calling test, which runs on with the
        // failure recorded.
        ASSERT_TRUE(lista->isVisible());
        // The whole text has to match, because "saldata" is also part of "non saldata", which
        // stands before it in the list.
        const int riga = combo->findText(voce, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(riga, 0) << voce.toStdString();
        // Steps up or down from the current row until the wanted one is reached. The count limits
        // the loop: with three states it presses at most four keys, so a list that does not react
        // cannot hang the test.
        for (int passo = 0; passo <= combo->count() && lista->currentIndex().row() != riga; ++passo)
            QTest::keyClick(lista, lista->currentIndex().row() < riga ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(lista, Qt::Key_Return);
        // Lets events queued by the choice run before the caller checks their effects.
        QCoreApplication::processEvents();
    }

    // The stored instalments of a document, "amount|due|type|position|note" each.
    QStringList rateDi(int IDFattura)
    {
        db::Recordset rs;
        // Sorting by id lets the tests rely on the order of insertion: rateDi(1)[0] is the
        // instalment seeded first. The query goes round the tab, so it shows what was stored and
        // not what the grid displays.
        rs.open("SELECT * FROM [Fatture Pagamenti] WHERE IDFattura = " +
                    QString::number(IDFattura) + " ORDER BY IDFatturaPagamento",
                Connessione);
        QStringList elenco;
        const auto testo = [&](const char *c) {
            const db::Value v = rs.field(QString::fromUtf8(c));
            // A null gets a text of its own so that it can be told from an empty string.
            return v.isNull() ? QStringLiteral("<null>") : v.toString();
        };
        for (; !rs.eof(); rs.moveNext())
            elenco << QStringList{testo("ImportoFrazionato"), testo("ScadenzaPagamentoFrazionato"),
                                  testo("Pagamento"), testo("Posizione"), testo("Note")}
                          .join("|");
        return elenco;
    }
};

TEST_F(TabPagamenti, EmptyDatabaseShowsNoGridAndRefusesToActOnNothing)
{
    apri(0);
    EXPECT_EQ(tab->pannello()->caption(), " Pagamento");
    EXPECT_EQ(tab->griglia()->caption(), "Frazionati");
    EXPECT_EQ(tab->griglia()->toolTip(), "Pagamenti frazionati per il corrente documento");
    QStringList colonne;
    for (const kit::GridColumn &c : tab->griglia()->columns())
        colonne << c.caption + "=" + c.dataField;
    EXPECT_EQ(colonne,
              (QStringList{"Importo=ImportoFrazionato", "Scadenza=ScadenzaPagamentoFrazionato",
                           "Pagamento=Pagamento", "Posizione=Posizione", "Note=Note",
                           "IDFattura=IDFattura", "IDFatturaPagamento=IDFatturaPagamento"}));
    kit::ComboBox *stati = tab->comboStatoPagamentoFrazionato();
    EXPECT_EQ(stati->count(), 3);
    EXPECT_EQ(stati->itemText(0), "non saldata");
    EXPECT_EQ(stati->itemText(1), "saldata");
    EXPECT_EQ(stati->itemText(2), "parziale");
    tab->InizializzaStati(); // a second load lists them once
    EXPECT_EQ(stati->count(), 3);
    EXPECT_EQ(tab->pulsanteImmetti()->text(), "Im&metti");
    EXPECT_EQ(tab->pulsanteElimina()->text(), "E&limina");

    EXPECT_FALSE(grigliaVisibile());
    EXPECT_EQ(righe(), 0);
    elimina();
    scegliStato("saldata");
    // The delete and the state choice together leave one notice. The whole list is compared, so a
    // second one would fail here.
    EXPECT_EQ(avvisi, QStringList{NessunoSelezionato});

    // No document: nothing is added, the boxes are emptied all the same.
    scrivi(importo(), "10");
    immetti();
    db::Recordset rs;
    // Counts the whole table rather than one document, so a row stored under a wrong or null id
    // would be noticed too.
    rs.open("SELECT count(*) AS n FROM [Fatture Pagamenti]", Connessione);
    EXPECT_EQ(rs.field("n").toInt32(), 0);
    EXPECT_TRUE(importo()->text().isEmpty());
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(critici.isEmpty());
    EXPECT_EQ(righe(), 0);
}

TEST_F(TabPagamenti, CountsOnlyInstalmentsWithANote)
{
    rate();
    Connessione = db.connect();
    struct Caso
    {
        qint32 IDFattura;
        qint16 atteso;
    } casi[] = {{1, 2}, {2, 0}, {3, 0}, {0, 0}};
    // Document 2 has two instalments, but their notes are null, so it gives 0 just like document
    // 3, which has none.
    for (const Caso &c : casi)
        EXPECT_EQ(get_NPagamentiFrazionati(c.IDFattura), c.atteso) << c.IDFattura;
    // A count that cannot run gives 0.
    db.exec("DROP TABLE [Fatture Pagamenti]");
    // The failure is silent: 0 comes back and nothing reaches reports, so a caller cannot tell it
    // from a document without notes.
    EXPECT_EQ(get_NPagamentiFrazionati(1), 0);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(TabPagamenti, FilledDatabaseListsTheShownDocumentsInstalments)
{
    rate();
    apri(1);
    EXPECT_TRUE(grigliaVisibile());
    ASSERT_EQ(righe(), 2);
    // Column numbers follow the caption list checked in the first test: 0 amount, 1 due date, 3
    // position, 4 note. The stored 150.5 and 2004-03-05 appear in Italian form.
    EXPECT_EQ(cella(0, 0), "150,5");
    EXPECT_EQ(cella(0, 1), "05/03/2004");
    EXPECT_EQ(cella(1, 0), "1200");
    EXPECT_EQ(cella(1, 3), "saldata");
    EXPECT_EQ(cella(1, 4), "seconda");

    // Instalments without a note leave the grid hidden and empty, so neither
    // the delete nor the position change reaches them.
    tab->setDocumento(2);
    EXPECT_FALSE(grigliaVisibile());
    EXPECT_EQ(righe(), 0);
    elimina();
    scegliStato("saldata");
    EXPECT_EQ(avvisi, QStringList{NessunoSelezionato});
    EXPECT_EQ(rateDi(2).size(), 2);

    tab->setDocumento(3);
    EXPECT_FALSE(grigliaVisibile());
    tab->setDocumento(1);
    EXPECT_TRUE(grigliaVisibile());
    EXPECT_EQ(righe(), 2);
}

TEST_F(TabPagamenti, HiddenGridStaysEmptyWhenItsDataAreRefreshed)
{
    // A document whose id is a round number must not leak into an empty tab.
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero) VALUES (9999, '9999/2004')");
    rata(9999, "5", "2004-01-01", "'altrui'");
    apri(3);
    // After the refresh the data behind the hidden grid must still be empty, or the delete below
    // would reach the instalment of document 9999.
    AggiornaDati(host.get());
    EXPECT_EQ(righe(), 0);
    elimina();
    EXPECT_EQ(rateDi(9999).size(), 1);
}

TEST_F(TabPagamenti, AddStoresTheTypedInstalmentAndShowsIt)
{
    rate();
    apri(3);
    QSignalSpy modificato(tab, &PagamentiFrazionati::Modificato);
    tab->scadenza()->setValue(QDate(2004, 7, 31));
    // The point groups thousands and the comma marks the decimals, so the amount is 1234.56.
    scrivi(importo(), "1.234,56");
    scriviTipo("Ricevuta bancaria");
    scrivi(note(), "rata unica");
    // Return inside the note has to make a line break rather than press a button; it comes back as
    // \n in the stored note.
    QTest::keyClick(note(), Qt::Key_Return);
    harness::typeText(note(), "30 gg");
    immetti();

    EXPECT_EQ(rateDi(3),
              QStringList{"1234,56|31/07/2004|Ricevuta bancaria|<null>|rata unica\n30 gg"});
    EXPECT_TRUE(grigliaVisibile());
    ASSERT_EQ(righe(), 1);
    EXPECT_EQ(cella(0, 0), "1234,56");
    EXPECT_EQ(modificato.count(), 1);
    // Amount and note are emptied; due date and payment type stay for the next one.
    EXPECT_TRUE(importo()->text().isEmpty());
    EXPECT_TRUE(note()->toPlainText().isEmpty());
    EXPECT_EQ(tab->scadenza()->value().date(), QDate(2004, 7, 31));
    EXPECT_EQ(tab->comboTipoPagamentoFrazionato()->currentText(), "Ricevuta bancaria");
    EXPECT_TRUE(avvisi.isEmpty());
    EXPECT_TRUE(critici.isEmpty());
    EXPECT_TRUE(seam.messages.empty());

    // A document counted 0 for want of notes shows all its instalments after an add.
    tab->setDocumento(2);
    EXPECT_FALSE(grigliaVisibile());
    scrivi(importo(), "5");
    immetti();
    EXPECT_TRUE(grigliaVisibile());
    EXPECT_EQ(righe(), 3);
}

TEST_F(TabPagamenti, AmountThatIsNoNumberAddsNothingAndStillReloads)
{
    rate();
    apri(2);
    QSignalSpy modificato(tab, &PagamentiFrazionati::Modificato);
    // "12,5x" shows that a number at the start is not enough: the whole text has to be readable.
    for (const QString &testo : {QStringLiteral("abc"), QString(), QStringLiteral("12,5x")}) {
        SCOPED_TRACE(testo.toStdString());
        // Setting the document again hides the grid, since these instalments have no notes.
        // Without this, the visibility check would pass from the second round on even if the add
        // had not reloaded.
        tab->setDocumento(2);
        if (!testo.isEmpty())
            scrivi(importo(), testo);
        scrivi(note(), "nota");
        immetti();
        EXPECT_EQ(rateDi(2).size(), 2);
        EXPECT_TRUE(importo()->text().isEmpty());
        EXPECT_TRUE(note()->toPlainText().isEmpty());
        EXPECT_TRUE(grigliaVisibile());
        EXPECT_EQ(righe(), 2);
    }
    EXPECT_EQ(modificato.count(), 0);
    EXPECT_TRUE(avvisi.isEmpty());
    EXPECT_TRUE(critici.isEmpty());
}

TEST_F(TabPagamenti, ListMovedDuringTheAddsPauseLeavesTheGridOnTheDocumentShown)
{
    rate();
    apri(1);
    scrivi(importo(), "10");
    bool spostato = false;
    setTickCounterForTesting([&] {
        if (!spostato) {
            // Set before the document is moved, so that a read of the counter inside setDocumento
            // cannot start the move again.
            spostato = true;
            tab->setDocumento(3); // the user moves the document list meanwhile
        }
        // The counter jumps by 500 at each read, so the pause passes without real waiting.
        return tick += 500;
    });
    immetti();
    // The new instalment belongs to document 1, shown when the button was pressed, hence 2 + 1 =
    // 3. The grid follows document 3 and is empty, so the delete must not take a row from document
    // 1.
    EXPECT_EQ(rateDi(1).size(), 3);
    EXPECT_EQ(righe(), 0);
    elimina();
    EXPECT_EQ(rateDi(1).size(), 3);
}

TEST_F(TabPagamenti, AddIsRefusedWhileANewDocumentIsEntered)
{
    rate();
    apri(1);
    tab->setInInserimento(true);
    scrivi(importo(), "10");
    immetti();
    EXPECT_EQ(avvisi, QStringList{"Terminare prima l'altro documento"});
    EXPECT_EQ(rateDi(1).size(), 2);
    // The refusal leaves the typed amount alone, unlike an add that fails, so the second click
    // works without new input.
    EXPECT_EQ(importo()->text(), "10");
    tab->setInInserimento(false);
    immetti();
    EXPECT_EQ(rateDi(1).size(), 3);
}

TEST_F(TabPagamenti, RefusedAddShowsTheErrorInACriticalBox)
{
    db.exec("CREATE TRIGGER rifiuta BEFORE INSERT ON [Fatture Pagamenti] "
            "BEGIN SELECT RAISE(ABORT, 'archivio in sola lettura'); END");
    apri(1);
    QSignalSpy modificato(tab, &PagamentiFrazionati::Modificato);
    scrivi(importo(), "10");
    immetti();
    ASSERT_EQ(critici.size(), 1);
    EXPECT_TRUE(critici[0].startsWith("|")) << critici[0].toStdString(); // no title of its own
    EXPECT_TRUE(critici[0].contains("archivio in sola lettura")) << critici[0].toStdString();
    EXPECT_TRUE(rateDi(1).isEmpty());
    EXPECT_TRUE(importo()->text().isEmpty());
    EXPECT_EQ(modificato.count(), 0);
    // A failed add goes to a critical box and not to reports, whereas a failed position change
    // ends up in reports.
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(TabPagamenti, ValueThatDoesNotFitStoresNoHalfFilledInstalment)
{
    apri(1);
    scrivi(importo(), "10");
    // 256 characters are more than the payment type takes, while the amount is valid. A row
    // written field by field could keep the 10 alone; the empty list below shows that nothing of
    // it stays.
    tab->comboTipoPagamentoFrazionato()->setEditText(QString(256, QLatin1Char('x')));
    immetti();
    ASSERT_EQ(critici.size(), 1);
    EXPECT_TRUE(rateDi(1).isEmpty());
    EXPECT_TRUE(importo()->text().isEmpty());
}

TEST_F(TabPagamenti, DeleteRemovesTheSelectedInstalmentWithoutAQuestion)
{
    rate();
    // A row of another document, to show that the delete stays with the selected instalment.
    rata(3, "7", "2004-02-02", "'altro documento'");
    apri(1);
    QSignalSpy modificato(tab, &PagamentiFrazionati::Modificato);
    harness::clickGridRow(tab->griglia(), 1);
    ASSERT_EQ(tab->dati()->recordset().currentRow(), 1);
    elimina();
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(rateDi(1), QStringList{"150,5|05/03/2004|Bonifico|<null>|prima"});
    EXPECT_EQ(righe(), 1);
    EXPECT_TRUE(grigliaVisibile());
    EXPECT_EQ(modificato.count(), 1);

    // The last one goes too; the grid stays shown, empty.
    elimina();
    // No row was clicked for the second delete: after the first one the remaining row had become
    // the current one.
    EXPECT_TRUE(rateDi(1).isEmpty());
    EXPECT_EQ(righe(), 0);
    EXPECT_TRUE(grigliaVisibile());
    EXPECT_EQ(rateDi(3).size(), 1);
    EXPECT_EQ(rateDi(2).size(), 2);
}

TEST_F(TabPagamenti, PositionChangeAsksAndStoresOnYes)
{
    rate();
    apri(1);
    QSignalSpy modificato(tab, &PagamentiFrazionati::Modificato);

    // The same position: refused, no question.
    harness::clickGridRow(tab->griglia(), 1);
    // Row 1 was seeded with this very position, so the choice would change nothing.
    scegliStato("saldata");
    EXPECT_EQ(avvisi, QStringList{StatoUguale});
    EXPECT_TRUE(seam.messages.empty());

    // No: nothing stored, the grid keeps its row.
    seam.answer(kit::Answer::No);
    scegliStato("parziale");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text,
              "Cambiare lo stato del pagamento frazionato con scadenza il 05/04/2004 da saldata a "
              "parziale?");
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_EQ(seam.messages[0].title, kit::applicationTitle()); // no title of its own
    EXPECT_EQ(rateDi(1)[1].section('|', 3, 3), "saldata");
    EXPECT_EQ(tab->dati()->recordset().currentRow(), 1);

    // An instalment without position: nothing between " da " and " a "; Yes
    // stores it, reloads and selects the first row.
    harness::clickGridRow(tab->griglia(), 0);
    // The answer has to be ready before the choice, because the question comes up inside
    // scegliStato.
    seam.answer(kit::Answer::Yes);
    scegliStato("non saldata");
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[1].text, "Cambiare lo stato del pagamento frazionato con scadenza il "
                                     "05/03/2004 da  a non saldata?");
    EXPECT_EQ(rateDi(1)[0].section('|', 3, 3), "non saldata");
    EXPECT_EQ(cella(0, 3), "non saldata");
    EXPECT_EQ(tab->dati()->recordset().currentRow(), 0);
    EXPECT_EQ(modificato.count(), 1);
    EXPECT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(TabPagamenti, PositionChangeThatFailsIsReportedAndLeavesThePosition)
{
    rate();
    db.exec("CREATE TRIGGER blocca BEFORE UPDATE ON [Fatture Pagamenti] "
            "BEGIN SELECT RAISE(ABORT, 'posizione bloccata'); END");
    apri(1);
    QSignalSpy modificato(tab, &PagamentiFrazionati::Modificato);
    seam.answer(kit::Answer::Yes);
    // No row is clicked, so the choice concerns the row that is current after loading, the first
    // one.
    scegliStato("parziale");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Funzioni")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("Cambia_posizione_pagamento_frazionato"));
    EXPECT_TRUE(reports[0].contains("posizione bloccata"));
    EXPECT_EQ(rateDi(1)[0].section('|', 3, 3), "<null>");
    EXPECT_EQ(modificato.count(), 0);
}

TEST_F(TabPagamenti, ClearingEmptiesBoxesAndCombosButKeepsTheDueDate)
{
    rate();
    apri(1);
    tab->scadenza()->setValue(QDate(2005, 1, 15));
    scrivi(importo(), "99");
    scriviTipo("Contanti");
    scrivi(note(), "da togliere");
    // Setting the index from code must not count as a user's choice. The first instalment has no
    // position, so choosing "saldata" for it would ask a question, and the check for empty
    // messages below would fail.
    tab->comboStatoPagamentoFrazionato()->setCurrentIndex(1);
    tab->Pulisci();
    EXPECT_TRUE(importo()->text().isEmpty());
    EXPECT_TRUE(note()->toPlainText().isEmpty());
    EXPECT_TRUE(tab->comboTipoPagamentoFrazionato()->currentText().isEmpty());
    EXPECT_EQ(tab->comboStatoPagamentoFrazionato()->currentIndex(), -1);
    EXPECT_EQ(tab->scadenza()->value().date(), QDate(2005, 1, 15));
    EXPECT_EQ(righe(), 2);
    // Clearing chose no position.
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(avvisi.isEmpty());
}

} // namespace
