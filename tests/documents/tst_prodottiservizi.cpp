// The lines window, driven as a user drives it: clicks on the toolbar, keys in
// the boxes and the grid, answers to the questions, Italian number format.
#include "documents/prodottiservizi.h"

#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "platform/base/apppaths.h"
#include "platform/base/format.h"
#include "platform/db/recordset.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/toolbar.h"
#include "tests/support/harness.h"
#include "tests/support/windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The refusal given when "Nuovo" or "Elimina" is clicked while a line is being inserted. It is
// compared as a whole text, so a change of wording in the window must be made here too.
const QString Terminare = QStringLiteral("Terminare od annullare l'inserimento corrente!");
const QString Salvato = QStringLiteral("Prodotto/Servizio salvato");

// The boxes of a line in the order of the stored amount columns.
const QStringList ColonneImporti = {"Quantità",      "PubblicosenzaIVA",  "IVA",
                                    "Sconto",        "Prezzofinaleivato", "PrezzoUnitario",
                                    "IVA_calcolata", "Prezzofinalenoiva"};

// A window opened before the lines window, to see that it closes it.
class FinestraPrecedente : public kit::Window
{
protected:
    // ImpostaForm() gets this window treated like the program's own ones; the opening test then
    // checks that apri() unloads it and that FormPrecedente points to the lines window.
    void Form_Load() override { ImpostaForm(this); }
};

// Customer Rossi and supplier Verdi; document 10 "0001/2004" (outgoing, Rossi)
// with the lines "Vite" and "Dado", document 11 "0002/2004" (incoming, Verdi)
// with one line of Null amounts, document 12 "0003/2004" (outgoing) without lines.
class FinestraProdotti : public harness::WindowTest
{
protected:
    // Null until apri() sets it, and not owned here. The helpers below use it unchecked, so a test
    // must call apri() before it reads, clicks or types.
    ProdottiServizi *finestra = nullptr;
    // Counts the runs of the closing action that SetUp() installs.
    int chiusure = 0;

    void SetUp() override
    {
        WindowTest::SetUp();
        UpgradeDB();
        useProgramDir(db.dir(), "quarzel.ini");
        // "Nuovo" proposes this rate in box 9, and the expected amounts of new lines rest on it: a
        // net of 35,64 at 22 % gives 7,84 of tax.
        ScriviIVA_Default(22);
        connectDataControls();
        acceptAnyNotice();
        // The pause of a save goes by at once.
        useFastTicks(300);
        ProdottiServizi::setAllaChiusura([this] { ++chiusure; });

        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto, "
                "PartitaIVA) VALUES (1, 'Rossi', 'Cliente', 'IT001'), "
                "(3, 'Verdi', 'Fornitore', 'IT003')");
        db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
                "VALUES (1, 'Fattura')");
        db.exec("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita')");
        db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
                "IDTipoDocumento, IDCausale) VALUES (10, '0001/2004', 'Uscita', 1, 1, 1), "
                "(11, '0002/2004', 'Ingresso', 3, 1, 1), (12, '0003/2004', 'Uscita', 1, 1, 1)");
        db.exec("INSERT INTO [Fatture Prestazioni] (IDProdottuUscita, IDFattura, Codice, "
                "Descrizione, [Quantità], PubblicosenzaIVA, Sconto, IVA, PrezzoUnitario, "
                "IVA_calcolata, Prezzofinalenoiva, Prezzofinaleivato) VALUES "
                "(1, 10, 'A1', 'Vite', 2, 12.5, 5, 22, 11.88, 5.23, 23.76, 28.99), "
                "(2, 10, 'B2', 'Dado', 1, 3, 0, 22, 3, 0.66, 3, 3.66), "
                "(3, 11, 'C3', 'Rondella', NULL, 4, NULL, 20, NULL, NULL, NULL, NULL), "
                "(4, 11, '', '', 1, 1, 0, 20, 1, 0.2, 1, 1.2)");
    }

    // The closing action captures this fixture, so it must be removed before the fixture is
    // destroyed; it goes after the base teardown, while its counter still exists. The direction is
    // a global and would otherwise carry over from an incoming document into the next test.
    void TearDown() override
    {
        WindowTest::TearDown();
        ProdottiServizi::setAllaChiusura({});
        ProdottiInIngresso = false;
    }

    // Opens the window on a document inside the host, which is created on the first call and
    // reused by later ones in the same test. The host is made the active window because Qt reports
    // a focus widget just for the active window, and the tests depend on focus entering and
    // leaving the boxes.
    void apri(qint32 IDFattura, CodiceProprieta direzione = Uscita)
    {
        if (!host)
            host = std::make_unique<harness::MdiHost>();
        ProdottiServizi::ApriPerDocumento(IDFattura, direzione);
        finestra = &ProdottiServizi::instance();
        harness::openWindow(finestra);
        QApplication::setActiveWindow(host.get());
    }

    // Boxes go by index: 0 description, 1 code, 8 price, 4 discount, 6 quantity, 9 tax rate, then
    // the results 3 unit price, 5 net amount, 7 tax. A negative index stands for the total with
    // tax, which the window exposes separately.
    QString testo(int Index) const
    {
        return Index < 0 ? finestra->finale()->text() : finestra->testo(Index);
    }
    // Same index convention as testo(). The cast gives both branches of the conditional a common
    // pointer type.
    QWidget *box(int Index) const
    {
        return Index < 0 ? static_cast<QWidget *>(finestra->finale()) : finestra->campo(Index);
    }
    void clicca(const QString &tool) { harness::clickTool(finestra->toolbar(), tool); }
    // A click into the box selects its text, so typing replaces it; typing
    // nothing deletes it.
    void scrivi(int Index, const QString &testo)
    {
        harness::clickOn(box(Index));
        // The description is selected by key, so that replacing its text does not depend on what
        // the click selected.
        if (Index == 0)
            QTest::keyClick(box(Index), Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text would send no key and leave the old content in place, so an empty
        // input is made with Delete.
        if (testo.isEmpty())
            harness::pressKey(box(Index), Qt::Key_Delete);
        else
            harness::typeText(box(Index), testo);
    }
    // Counts the lines the window has loaded, while righeDelDocumento() asks the table; comparing
    // both tells a stale grid from a wrong store.
    int righe() const { return finestra->dati()->recordset().recordCount(); }

    // The stored line: description, code and the eight amounts as text, "<null>" for Null.
    QStringList riga(qint32 IDProdottuUscita)
    {
        db::Recordset rs;
        rs.open("SELECT * FROM [Fatture Prestazioni] WHERE IDProdottuUscita = " +
                    QString::number(IDProdottuUscita),
                Connessione);
        // A line that is not stored gives an empty list, which is how the deletion test sees that
        // it is gone.
        if (rs.eof())
            return {};
        QStringList valori;
        for (const QString &c :
             QStringList{"IDFattura", "Codice", "Descrizione"} + ColonneImporti) {
            const db::Value v = rs.field(c);
            // Null is kept apart from an empty text: a line saved without a code must show ""
            // here, not "<null>".
            valori << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return valori;
    }
    // Finds the line just saved by taking the highest id, so it must be read before anything else
    // adds lines.
    qint32 ultimaRiga()
    {
        db::Recordset rs;
        rs.open("SELECT Max(IDProdottuUscita) AS Ultima FROM [Fatture Prestazioni]", Connessione);
        return rs.field("Ultima").toInt32();
    }
    // Reads the table directly, so it also works for documents that the window does not show or
    // that do not exist.
    int righeDelDocumento(int IDFattura)
    {
        db::Recordset rs;
        rs.open("SELECT * FROM [Fatture Prestazioni] WHERE IDFattura = " +
                    QString::number(IDFattura),
                Connessione);
        return rs.recordCount();
    }
    bool calcoli() const { return finestra->get_CalcoliAutomatici(); }
};

TEST_F(FinestraProdotti, OpensForTheDocumentInPlaceOfThePreviousWindow)
{
    // The host is made here, ahead of apri(), because the previous window has to be open first;
    // apri() then finds it and keeps it.
    host = std::make_unique<harness::MdiHost>();
    auto *precedente = new FinestraPrecedente;
    precedente->Show();
    ASSERT_TRUE(precedente->isLoaded());

    apri(10);
    EXPECT_FALSE(precedente->isLoaded());
    EXPECT_EQ(FormPrecedente.data(), finestra);
    EXPECT_EQ(finestra->windowTitle(), "Prodotti/Servizi in uscita");
    EXPECT_TRUE(finestra->subWindow()->isMaximized());
    EXPECT_EQ(finestra->griglia()->caption(), "Elenco articoli del documento : 0001/2004 Rossi");
    EXPECT_EQ(finestra->griglia()->columnCount(), 15);
    ASSERT_EQ(righe(), 2);
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_TRUE(calcoli());
    EXPECT_EQ(finestra->toolbar()->tool("Calcoli_Check")->toolTip(), "Calcoli automatici");

    // The first line is in the panel, its code left out.
    EXPECT_EQ(testo(1), "");
    EXPECT_EQ(testo(0), "Vite");
    EXPECT_EQ(testo(6), "2");
    EXPECT_EQ(testo(8), "12,5");
    EXPECT_EQ(testo(4), "5");
    EXPECT_EQ(testo(9), "22");
    EXPECT_EQ(testo(3), "11,88");
    EXPECT_EQ(testo(7), "5,23");
    EXPECT_EQ(testo(5), "23,76");
    EXPECT_EQ(testo(-1), "28,99");

    // The pickers hold the codes and descriptions of every document, sorted, none
    // empty: read when first used, not when the window opens.
    EXPECT_EQ(finestra->comboCodice()->count(), 0);
    // Opening the list of descriptions has to fill the codes as well: the code picker is read
    // below without having been opened.
    finestra->comboDescrizione()->showPopup();
    finestra->comboDescrizione()->hidePopup();
    QStringList codici, descrizioni;
    for (int i = 0; i < finestra->comboCodice()->count(); ++i)
        codici << finestra->comboCodice()->itemText(i);
    for (int i = 0; i < finestra->comboDescrizione()->count(); ++i)
        descrizioni << finestra->comboDescrizione()->itemText(i);
    EXPECT_EQ(codici, QStringList({"A1", "B2", "C3"}));
    EXPECT_EQ(descrizioni, QStringList({"Dado", "Rondella", "Vite"}));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(FinestraProdotti, IncomingDocumentNullColumnsAndReadingLeavesTheCheckAlone)
{
    apri(11, Ingresso);
    EXPECT_EQ(finestra->windowTitle(), "Prodotti/Servizi in ingresso");
    EXPECT_EQ(finestra->griglia()->caption(), "Elenco articoli del documento : 0002/2004 Verdi");
    EXPECT_EQ(testo(0), "Rondella");
    EXPECT_EQ(testo(8), "4");
    EXPECT_EQ(testo(9), "20");
    for (int Index : {6, 4, 3, 7, 5, -1})
        EXPECT_EQ(testo(Index), "") << Index;

    // Unticked, a row change reads the next line and leaves the tool unticked.
    clicca("Calcoli_Check");
    EXPECT_FALSE(calcoli());
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    EXPECT_EQ(testo(6), "1");
    EXPECT_EQ(testo(-1), "1,2");
    EXPECT_FALSE(calcoli());
    clicca("Calcoli_Check");
    EXPECT_TRUE(calcoli());
}

TEST_F(FinestraProdotti, AnotherDocumentNumberThatNoLongerExists)
{
    apri(12);
    EXPECT_EQ(righe(), 0);
    finestra->set_IDDocumentoCorrente(999);
    EXPECT_EQ(avvisi, QStringList{"Documento inesistente!"});
    // The caption stays that of document 12, but the document id does not: the test on orphan
    // lines below finds it at 0 after the same call.
    EXPECT_EQ(finestra->griglia()->caption(), "Elenco articoli del documento : 0003/2004 Rossi");
}

TEST_F(FinestraProdotti, ADocumentThatDoesNotExistListsTheLinesOfNoOtherDocument)
{
    // Ids a placeholder query could pick: every one of them a real document with lines.
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
            "IDTipoDocumento, IDCausale) VALUES (99999, 'X-1', 'Uscita', 1, 1, 1), "
            "(9999, 'X-2', 'Uscita', 1, 1, 1), (0, 'X-3', 'Uscita', 1, 1, 1)");
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Descrizione) VALUES "
            "(99999, 'Altrui 1'), (9999, 'Altrui 2'), (0, 'Altrui 3')");
    apri(998);
    EXPECT_EQ(avvisi, QStringList{"Documento inesistente!"});
    EXPECT_EQ(righe(), 0);
    EXPECT_EQ(testo(0), "");
    // "Elimina" finds nothing to delete of another document.
    clicca("Elimina");
    EXPECT_EQ(avvisi.last(), "Non c'è nulla da eliminare!");
    // One line must be left for each id; a deletion that reached another document would bring its
    // count to 0.
    for (int id : {99999, 9999, 0})
        EXPECT_EQ(righeDelDocumento(id), 1) << id;
}

TEST_F(FinestraProdotti, WithNoDocumentALineIsNotStored)
{
    const int prima = righeDelDocumento(10) + righeDelDocumento(12);
    // The document asked for cannot be confirmed: the one shown before is not kept.
    apri(10);
    finestra->set_IDDocumentoCorrente(999);
    EXPECT_EQ(finestra->IDDocumento(), 0);
    clicca("Nuovo");
    scrivi(0, "Orfana");
    // The failed change of document has already given this same notice, so the list is emptied to
    // show that the save gives it again.
    avvisi.clear();
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{"Documento inesistente!"});
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(testo(0), "Orfana");

    // The document deleted meanwhile by another copy of the program.
    apri(12);
    // The row goes after the window has loaded the document, so just a check made at the moment of
    // saving can notice it.
    db.exec("DELETE FROM [Fatture Dati] WHERE IDFattura = 12");
    scrivi(0, "Orfana");
    avvisi.clear();
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{"Documento inesistente!"});

    EXPECT_EQ(righeDelDocumento(10) + righeDelDocumento(12), prima);
    // A line stored without its document would turn up under 0, the reset id, or 999, the id asked
    // for.
    for (int id : {0, 999})
        EXPECT_EQ(righeDelDocumento(id), 0) << id;
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

struct Avanti
{
    // Typed into boxes 8, 4, 6 and 9, in this order.
    const char *P, *S, *Q, *A;
    // Expected in boxes 3, 5, 7 and in the total.
    const char *U, *N, *V, *F;
};

TEST_F(FinestraProdotti, LeavingABoxComputesTheLineForward)
{
    // Rounding happens at each step: 12,5 less 5 % gives 11,88, times 3 is 35,64, the tax 7,84,
    // the total 43,48. Without a price or a quantity the net amount is 0 and tax and total stay
    // empty; without a rate the net amount is still computed. In "1.000,5" the point groups
    // thousands, and results are written without it.
    const Avanti casi[] = {
        {"12,5", "5", "3", "22", "11,88", "35,64", "7,84", "43,48"},
        {"100", "10", "3", "22", "90", "270", "59,4", "329,4"},
        {"", "5", "3", "22", "", "0", "", ""},
        {"100", "10", "", "22", "90", "0", "", ""},
        {"100", "10", "3", "", "90", "270", "", ""},
        {"1.000,5", "0", "2", "20", "1000,5", "2001", "400,2", "2401,2"},
    };
    apri(12);
    for (const Avanti &c : casi) {
        if (finestra->inInserimento()) {
            // The line of the previous case is still being inserted and "Nuovo" would be refused.
            // The answer is set before the click, since the question is put and answered within
            // it.
            seam.answer(kit::Answer::Yes);
            clicca("Annulla");
        }
        clicca("Nuovo");
        scrivi(8, c.P);
        scrivi(4, c.S);
        scrivi(6, c.Q);
        scrivi(9, c.A);
        // A typed result is replaced as soon as a box is left.
        scrivi(3, "999");
        // Moving to another box is what starts the calculation; without this click the 999 would
        // still be there.
        harness::clickOn(box(1));
        EXPECT_EQ(testo(3), c.U) << c.P << " " << c.Q << " " << c.A;
        EXPECT_EQ(testo(5), c.N) << c.P << " " << c.Q << " " << c.A;
        EXPECT_EQ(testo(7), c.V) << c.P << " " << c.Q << " " << c.A;
        EXPECT_EQ(testo(-1), c.F) << c.P << " " << c.Q << " " << c.A;
    }
}

struct Indietro
{
    // Typed into the total and boxes 9 and 6.
    const char *F, *A, *Q;
    // Expected in boxes 5, 7 and 3.
    const char *N, *V, *U;
};

TEST_F(FinestraProdotti, TypingTheTotalComputesTheLineBack)
{
    // A total of 100 at 22 % gives 81,97 net and 18,03 tax, and a quantity of 3 a unit price of
    // 27,32. An empty rate counts as no tax, a quantity of 0 gives a unit price of 0, and a lone
    // "-" leaves the net amount empty with 0 for the other two.
    const Indietro casi[] = {
        {"122", "22", "2", "100", "22", "50"}, {"100", "22", "3", "81,97", "18,03", "27,32"},
        {"122", "22", "0", "100", "22", "0"},  {"100", "22", "2,5", "81,97", "18,03", "40,98"},
        {"100", "", "3", "100", "0", "33,33"}, {"-", "22", "2", "", "0", "0"},
    };
    apri(12);
    clicca("Nuovo");
    for (const Indietro &c : casi) {
        // Set the inputs with the check off, so that leaving them computes nothing.
        clicca("Calcoli_Check");
        scrivi(9, c.A);
        scrivi(6, c.Q);
        // A price of 7 fits none of the totals, so the expected results cannot come from the
        // forward calculation.
        scrivi(8, "7");
        clicca("Calcoli_Check");
        // No box is left after this, so the results must follow from the typing itself.
        scrivi(-1, c.F);
        EXPECT_EQ(testo(5), c.N) << c.F << " " << c.A << " " << c.Q;
        EXPECT_EQ(testo(7), c.V) << c.F << " " << c.A << " " << c.Q;
        EXPECT_EQ(testo(3), c.U) << c.F << " " << c.A << " " << c.Q;
        // The inputs and the total stay as typed.
        EXPECT_EQ(testo(-1), c.F);
        EXPECT_EQ(testo(8), "7");
        EXPECT_EQ(testo(6), c.Q);
    }
}

TEST_F(FinestraProdotti, WithTheCheckOffTheBoxesAreLeftAlone)
{
    apri(12);
    clicca("Nuovo");
    clicca("Calcoli_Check");
    ASSERT_FALSE(calcoli());
    // With quantity 1 and rate 22 a calculation would put 100 in boxes 3 and 5 and 22 in box 7.
    // The 5, the 6 and the empty tax box show that none ran.
    scrivi(8, "100");
    scrivi(3, "5");
    scrivi(5, "6");
    scrivi(-1, "122");
    harness::clickOn(box(1));
    EXPECT_EQ(testo(3), "5");
    EXPECT_EQ(testo(5), "6");
    EXPECT_EQ(testo(7), "");
    EXPECT_EQ(testo(-1), "122");
}

TEST_F(FinestraProdotti, NewLineIsProposedSavedAndShownInTheGrid)
{
    apri(10);
    clicca("Nuovo");
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(QApplication::focusWidget(), box(1));
    for (int Index : {1, 0, 8, 3, 7, 5, -1})
        EXPECT_EQ(testo(Index), "") << Index;
    EXPECT_EQ(testo(4), "0");
    EXPECT_EQ(testo(6), "1");
    EXPECT_EQ(testo(9), "22");

    // While inserting, moving in the grid leaves the panel alone.
    scrivi(1, "Z9");
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    EXPECT_EQ(testo(1), "Z9");
    EXPECT_EQ(testo(0), "");

    // The outer spaces are expected in the stored text: the description is saved as typed,
    // although one made of spaces alone is refused.
    scrivi(0, "  Bullone  ");
    scrivi(8, "12,5");
    scrivi(4, "5");
    scrivi(6, "3");
    // Leaves the quantity box, so that the amounts are computed before the save.
    harness::clickOn(box(1));
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{Salvato});
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(riga(ultimaRiga()), QStringList({"10", "Z9", "  Bullone  ", "3", "12,5", "22", "5",
                                               "43,48", "11,88", "7,84", "35,64"}));
    // The panel shows the grid's current line again.
    EXPECT_EQ(testo(0), "Vite");
}

TEST_F(FinestraProdotti, SaveWithoutNewOnADocumentWithoutLinesStoresZeros)
{
    apri(12);
    for (int Index : {1, 0, 8, 4, 6, 9, 3, 7, 5, -1})
        EXPECT_EQ(testo(Index), "") << Index;
    scrivi(0, "Consulenza");
    // With no line to update, the save adds one even though "Nuovo" was not clicked. Empty amounts
    // are stored as 0, not as Null.
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{Salvato});
    EXPECT_EQ(riga(ultimaRiga()),
              QStringList({"12", "", "Consulenza", "0", "0", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(FinestraProdotti, UpdatingALineAsksAndKeepsTheStoredCode)
{
    apri(10);
    const QStringList prima = riga(1);
    // A code chosen in the picker reaches no column of a stored line.
    finestra->comboCodice()->setFocus();
    // Focus fills the picker and End takes its last code, C3. The code box now differs from the
    // stored A1, which must survive the update.
    harness::pressKey(finestra->comboCodice(), Qt::Key_End);
    EXPECT_EQ(testo(1), "C3");
    finestra->comboDescrizione()->setFocus();
    harness::pressKey(finestra->comboDescrizione(), Qt::Key_Home);
    EXPECT_EQ(testo(0), "Dado");
    scrivi(0, "Vite zincata");
    scrivi(8, "10");
    harness::clickOn(box(1));

    // No answer has been set, so the question does not come back as Yes: nothing is stored and the
    // typed text stays in the panel.
    clicca("Salva");
    ASSERT_EQ(seam.messages.size(), 1u);
    // The question names the stored code and description, not the "C3" and "Vite zincata" now in
    // the panel.
    EXPECT_EQ(seam.messages[0].text, QString("Aggiornare: A1") + QChar(13) + "Vite ?");
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_EQ(riga(1), prima);
    EXPECT_EQ(testo(0), "Vite zincata");
    EXPECT_TRUE(avvisi.isEmpty());

    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{Salvato});
    // Price 10 less 5 % is 9,5, times 2 is 19, the tax 4,18 and the total 23,18. The code is still
    // A1.
    EXPECT_EQ(riga(1), QStringList({"10", "A1", "Vite zincata", "2", "10", "22", "5", "23,18",
                                    "9,5", "4,18", "19"}));
    EXPECT_EQ(righe(), 2);
}

TEST_F(FinestraProdotti, DeletingALineAsksFirst)
{
    apri(12);
    clicca("Elimina");
    EXPECT_EQ(avvisi, QStringList{"Non c'è nulla da eliminare!"});
    // The refusal comes before the question, so none may have been asked.
    EXPECT_TRUE(seam.messages.empty());

    apri(10);
    clicca("Elimina");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, QString("Conferma eliminazione: A1") + QChar(13) + "Vite");
    EXPECT_EQ(righeDelDocumento(10), 2);

    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    EXPECT_EQ(righeDelDocumento(10), 1);
    EXPECT_TRUE(riga(1).isEmpty());
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(testo(0), "Dado");
}

TEST_F(FinestraProdotti, RefusalsWhileInsertingAndCancelling)
{
    apri(10);
    clicca("Annulla");
    // Taking the notice out keeps it from the list compared below.
    EXPECT_EQ(avvisi.takeFirst(), "Iniziare prima un prodotto/servizio");

    clicca("Nuovo");
    // Spaces alone count as no description, which brings the third refusal below.
    scrivi(0, "   ");
    clicca("Nuovo");
    clicca("Elimina");
    clicca("Salva");
    EXPECT_EQ(avvisi,
              QStringList({Terminare, Terminare, "Inserire una descrizione prima di salvare!"}));
    EXPECT_EQ(righeDelDocumento(10), 2);
    EXPECT_TRUE(finestra->inInserimento());

    // No keeps the insertion; Yes ends it with an empty panel.
    clicca("Annulla");
    EXPECT_TRUE(finestra->inInserimento());
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[1].text, "Vuoi annullare l'inserimento del prodotto/servizio?");
    EXPECT_FALSE(finestra->inInserimento());
    for (int Index : {1, 0, 8, 4, 6, 9, 3, 7, 5, -1})
        EXPECT_EQ(testo(Index), "") << Index;
}

TEST_F(FinestraProdotti, ASaveThatFailsKeepsTheLineInThePanel)
{
    apri(10);
    clicca("Nuovo");
    scrivi(0, "Chiodo");
    // Text that is no number makes the save itself fail, so the error arrives in the reports and
    // not as a notice.
    scrivi(6, "tre");
    clicca("Salva");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("SalvaProdottoServizio")) << reports[0].toStdString();
    EXPECT_FALSE(avvisi.contains(Salvato));
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(testo(0), "Chiodo");
    EXPECT_EQ(testo(6), "tre");
    EXPECT_EQ(righeDelDocumento(10), 2);

    // Mended, the same line saves.
    scrivi(6, "3");
    clicca("Salva");
    // The notices were not emptied after the failure, so this also shows that the failed attempt
    // gave none.
    EXPECT_EQ(avvisi, QStringList{Salvato});
    EXPECT_EQ(righeDelDocumento(10), 3);
}

TEST_F(FinestraProdotti, ClosingRunsTheInstalledActionAndReopeningStartsAfresh)
{
    apri(10);
    clicca("Nuovo");
    clicca("Calcoli_Check");
    finestra->subWindow()->close();
    EXPECT_FALSE(finestra->isLoaded());
    EXPECT_EQ(chiusure, 1);

    // Added while the window is closed: the fourth code shows that the pickers are read again
    // after reopening.
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione) "
            "VALUES (12, 'D4', 'Perno')");
    apri(12);
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_TRUE(calcoli());
    finestra->comboCodice()->setFocus();
    EXPECT_EQ(finestra->comboCodice()->count(), 4);
    EXPECT_EQ(testo(0), "Perno");
}

} // namespace

// A line typed with a decimal comma under a region that writes a point (and the
// other way round) is computed and stored as typed.
TEST_F(FinestraProdotti, TypedAmountsReadTheSameInEveryRegion)
{
    const QLocale italiano = qz::userLocale();
    // In each case the typed decimal sign is the one the region does not use. Under the Italian
    // region "12.50" must mean 12,5, although the point there also groups thousands, as in
    // "1.000,5" above.
    const struct
    {
        QLocale regione;
        const char *prezzo, *quantita;
    } casi[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "12,50", "3"},
                {italiano, "12.50", "3,0"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.regione.name().toStdString());
        qz::setUserLocale(c.regione);
        apri(12);
        clicca("Nuovo");
        scrivi(0, "Bullone");
        scrivi(8, c.prezzo);
        scrivi(4, "5");
        scrivi(6, c.quantita);
        harness::clickOn(box(1));
        // The box is still written in the region of the case, so the expected text is formatted by
        // the same region.
        EXPECT_EQ(testo(-1), qz::plainNumber(43.48));
        clicca("Salva");
        // The Italian region returns before the stored line is read, because the values compared
        // below are written with a comma.
        qz::setUserLocale(italiano);
        EXPECT_EQ(riga(ultimaRiga()), QStringList({"12", "", "Bullone", "3", "12,5", "22", "5",
                                                   "43,48", "11,88", "7,84", "35,64"}));
        // Drops the host so that apri() builds a new one for the next region; finestra is not used
        // again until apri() sets it.
        host.reset();
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// The code box takes 255 characters, the column 50: the save is refused first.
// A stored description longer than its box is shown and kept whole.
TEST_F(FinestraProdotti, OverlongCodeIsRefusedAndLongDescriptionsKeptWhole)
{
    const QString lunga = QString(300, QLatin1Char('d'));
    // Changed before the window opens, so that the 300 characters are what it loads.
    db.exec("UPDATE [Fatture Prestazioni] SET Descrizione = '" + lunga +
            "' WHERE IDProdottuUscita = 2");
    apri(10);
    harness::clickGridRow(finestra->griglia(), 1);
    EXPECT_EQ(testo(0), lunga);
    seam.answer(kit::Answer::Yes);
    clicca("Salva");
    // Position 2 of riga() is the description; saving the untouched line must not cut it to the
    // size of the box.
    EXPECT_EQ(riga(2)[2], lunga);

    clicca("Nuovo");
    scrivi(0, "Bullone");
    // 60 characters fit the box but not the column, so the length has to be refused by the save
    // and not by the typing.
    const QString codice = QString(60, QLatin1Char('C'));
    scrivi(1, codice);
    avvisi.clear();
    const int prima = righeDelDocumento(10);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{"Il campo \"Codice\" può contenere al massimo 50 caratteri (ora "
                                  "ne contiene 60): il salvataggio non è stato eseguito"});
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(testo(1), codice);
    EXPECT_EQ(righeDelDocumento(10), prima);
}
