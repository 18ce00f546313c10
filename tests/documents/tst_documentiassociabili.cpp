// The dialog that refers an incoming document to other documents of its
// supplier and replaces its lines by theirs, driven by clicks and keys.
#include "documents/documentiassociabili.h"

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "platform/db/recordset.h"
#include "tests/support/harness.h"
#include "tests/support/windowtest.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Suppliers Verdi (IT003) and Neri (IT004), customer Rossi. Incoming documents
// of Verdi: 20 "0001/2004" (the one shown, lines "Vecchia 1" and "Vecchia 2"),
// 21 "0003/2004" (one line), 22 "0007/2004" (two lines), 23 "0005/2004" (a
// quote), 24 "0002/2004" (no lines); Neri's 30 "0003/2004" (one line); Rossi's
// outgoing 40 "0004/2004".
class DialogoDocumenti : public harness::WindowTest
{
protected:
    // Handed to Esegui by pointer, so it is input and output at once: esegui presets it, the
    // dialog preselects from it, and once the dialog has closed it holds the new reference, or the
    // preset one after a cancel.
    QString riferimento;
    QStringList lista;
    // The preselection that came from the reference. Later clicks do not change it, so the final
    // choice has to be checked through riferimento.
    QStringList selezionati;

    void SetUp() override
    {
        WindowTest::SetUp();
        UpgradeDB();
        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto, "
                "PartitaIVA) VALUES (1, 'Rossi', 'Cliente', 'IT001'), "
                "(3, 'Verdi', 'Fornitore', 'IT003'), (4, 'Neri', 'Fornitore', 'IT004')");
        db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
                "VALUES (1, 'Fattura')");
        db.exec("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Acquisto')");
        // Verdi and Neri both have a 0003/2004, so looking a document up by number alone could
        // list or copy the wrong supplier's.
        db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
                "IDTipoDocumento, IDCausale, Preventivo, Data) VALUES "
                "(20, '0001/2004', 'Ingresso', 3, 1, 1, 0, '2004-01-10 00:00:00'), "
                "(21, '0003/2004', 'Ingresso', 3, 1, 1, 0, '2004-03-10 00:00:00'), "
                "(22, '0007/2004', 'Ingresso', 3, 1, 1, 0, '2004-07-10 00:00:00'), "
                "(23, '0005/2004', 'Ingresso', 3, 1, 1, 1, '2004-05-10 00:00:00'), "
                "(24, '0002/2004', 'Ingresso', 3, 1, 1, 0, '2004-02-10 00:00:00'), "
                "(30, '0003/2004', 'Ingresso', 4, 1, 1, 0, '2004-03-11 00:00:00'), "
                "(40, '0004/2004', 'Uscita', 1, 1, 1, 0, '2004-04-10 00:00:00')");
        // A document keeps the VAT number it was saved with.
        db.exec("UPDATE [Fatture Dati] SET PartitaIVA = (SELECT PartitaIVA FROM [Elenco Contatti] "
                "c WHERE c.IDContatto = [Fatture Dati].IDContatto)");
        // Line T1 adds up: 10 less 5% is 9.5, times 3 is 28.5, plus 22% (6.27) is 34.77. Line
        // "Sette due" does not: it has Null amounts beside a total of 99.999. A copy that
        // recalculated, rounded or turned Nulls into zeros would therefore show up in the
        // comparison.
        db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, [Quantità], "
                "PubblicosenzaIVA, IVA, Note, Sconto, Prezzofinaleivato, PrezzoUnitario, "
                "IVA_calcolata, Prezzofinalenoiva) VALUES "
                "(20, 'V1', 'Vecchia 1', 1, 1, 20, NULL, 0, 1.2, 1, 0.2, 1), "
                "(20, 'V2', 'Vecchia 2', 1, 2, 20, NULL, 0, 2.4, 2, 0.4, 2), "
                "(21, 'T1', 'Tre', 3, 10, 22, 'nota', 5, 34.77, 9.5, 6.27, 28.5), "
                "(22, 'S1', 'Sette uno', 1, 7, 22, NULL, 0, 8.54, 7, 1.54, 7), "
                "(22, NULL, 'Sette due', 2, NULL, 4, '', NULL, 99.999, NULL, 1, NULL), "
                "(30, 'N1', 'Neri tre', 1, 5, 22, NULL, 0, 6.1, 5, 1.1, 5)");
    }

    void TearDown() override
    {
        // The driver is set for the whole class and its lambda captures this fixture by reference,
        // so it has to go before the fixture does; otherwise a dialog opened later would call into
        // a destroyed object.
        DocumentiAssociabili::setDriverForTesting({});
        WindowTest::TearDown();
    }

    // Opens the dialog for Verdi's document 0001/2004 with the reference given;
    // the driver then acts as the user does.
    void esegui(const QString &Riferimento,
                const std::function<void(DocumentiAssociabili &)> &utente,
                const QString &Numero = "0001/2004", const QString &RagioneSociale = "Verdi",
                const QString &PartitaIVA = "IT003")
    {
        riferimento = Riferimento;
        // The lambda refers to utente, which lives only as long as this call. That is enough
        // because the driver runs while Esegui is still executing.
        DocumentiAssociabili::setDriverForTesting([&](DocumentiAssociabili &d) {
            // Item rectangles and mouse clicks need a window that is laid out and on screen, so
            // nothing is read or clicked before this.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_EQ(d.windowTitle(), "Documenti");
            lista.clear();
            selezionati.clear();
            for (int i = 0; i < d.lista()->count(); ++i) {
                lista << d.lista()->item(i)->text();
                if (d.lista()->item(i)->isSelected())
                    selezionati << d.lista()->item(i)->text();
            }
            // Runs after the list has been recorded, and has to finish with a gesture that closes
            // the dialog, such as a button, Return or Esc.
            utente(d);
            EXPECT_FALSE(d.isVisible()) << "the dialog is still open";
        });
        DocumentiAssociabili::Esegui(nullptr, Numero, RagioneSociale, PartitaIVA, &riferimento,
                                     Ingresso);
    }

    // Clicks one entry where the mouse would hit it. The list toggles: a click selects an
    // unselected entry, clears a selected one and leaves the others alone. A failed ASSERT leaves
    // only this helper, so the caller's driver goes on and can still close the dialog.
    static void clicca(DocumentiAssociabili &d, const QString &voce)
    {
        const QList<QListWidgetItem *> trovate = d.lista()->findItems(voce, Qt::MatchExactly);
        ASSERT_EQ(trovate.size(), 1) << voce.toStdString();
        const QRect area = d.lista()->visualItemRect(trovate.first());
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(d.lista()->viewport(), Qt::LeftButton, {}, area.center());
    }

    // The lines of a document as "code|description|amounts...|note", in their order.
    QStringList righe(int IDFattura)
    {
        db::Recordset rs;
        rs.open("SELECT * FROM [Fatture Prestazioni] WHERE IDFattura = " +
                    QString::number(IDFattura) + " ORDER BY IDProdottuUscita",
                Connessione);
        QStringList righe;
        while (!rs.eof()) {
            QStringList valori;
            for (const char *c :
                 {"Codice", "Descrizione", "Quantità", "PubblicosenzaIVA", "IVA", "Note", "Sconto",
                  "Prezzofinaleivato", "PrezzoUnitario", "IVA_calcolata", "Prezzofinalenoiva"}) {
                const db::Value v = rs.field(QString::fromUtf8(c));
                valori << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            righe << valori.join("|");
            rs.moveNext();
        }
        return righe;
    }
    // The stored reference of a document, "<null>" for Null.
    QString riferimentoRegistrato(int IDFattura)
    {
        db::Recordset rs;
        rs.open("SELECT Riferimento FROM [Fatture Dati] WHERE IDFattura = " +
                    QString::number(IDFattura),
                Connessione);
        const db::Value v = rs.field("Riferimento");
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
};

TEST_F(DialogoDocumenti, ListsTheSuppliersOtherDocumentsWithTheReferenceSelected)
{
    struct Caso
    {
        const char *Riferimento;
        QStringList selezionati;
    };
    // The reference is split at commas and its pieces are looked up in the list. A piece that
    // matches nothing, such as 0009/2004, is passed over without a message.
    const Caso casi[] = {
        {"0003/2004,0007/2004", {"0003/2004", "0007/2004"}},
        // A piece is compared as it stands: the blank after the comma is part of it.
        {"0003/2004, 0007/2004", {"0003/2004"}},
        {"0007/2004,0009/2004", {"0007/2004"}},
        {"", {}},
    };
    for (const Caso &c : casi) {
        esegui(c.Riferimento, [](DocumentiAssociabili &d) { d.pulsanteAnnulla()->click(); });
        // Sorted as text; neither the shown document, nor the quote, nor Neri's.
        EXPECT_EQ(lista, QStringList({"0002/2004", "0003/2004", "0007/2004"})) << c.Riferimento;
        EXPECT_EQ(selezionati, c.selezionati) << c.Riferimento;
        EXPECT_EQ(riferimento, c.Riferimento);
    }
    EXPECT_TRUE(avvisi.isEmpty());
    EXPECT_TRUE(seam.messages.empty());

    // A supplier with no other document: an empty list.
    esegui(
        "", [](DocumentiAssociabili &d) { d.pulsanteAnnulla()->click(); }, "0003/2004", "Neri",
        "IT004");
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(DialogoDocumenti, AssociaWithNothingSelectedEmptiesTheReferenceOnly)
{
    esegui("0003/2004", [](DocumentiAssociabili &d) {
        clicca(d, "0003/2004"); // the click takes the selection away again
        d.pulsanteAssocia()->click();
    });
    EXPECT_EQ(riferimento, "");
    EXPECT_TRUE(avvisi.isEmpty());
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(righe(20).size(), 2);

    // Esc is "Annulla": the reference stays.
    esegui("0003/2004", [](DocumentiAssociabili &d) {
        clicca(d, "0007/2004");
        QTest::keyClick(d.lista(), Qt::Key_Escape);
    });
    EXPECT_EQ(riferimento, "0003/2004");
}

TEST_F(DialogoDocumenti, AnsweringNoKeepsTheLinesAndWritesTheReference)
{
    esegui("", [](DocumentiAssociabili &d) {
        clicca(d, "0007/2004");
        clicca(d, "0003/2004");
        QTest::keyClick(d.lista(), Qt::Key_Return);
    });
    EXPECT_EQ(riferimento, "0003/2004,0007/2004");
    EXPECT_EQ(avvisi, QStringList{"Questa funzione cancella gli articoli in coda del documento "
                                  "0001/2004 ed appende tutti gli articoli dei documenti "
                                  "selezionati dalla lista"});
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "Appendere gli articoli al documento 0001/2004 ?");
    EXPECT_EQ(seam.messages[0].title, "Articoli in coda");
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_EQ(righe(20).size(), 2);
    // Without new lines the stored reference waits for the document's save.
    EXPECT_EQ(riferimentoRegistrato(20), "<null>");
}

TEST_F(DialogoDocumenti, AnsweringYesReplacesTheLinesByCopiesInListOrder)
{
    const QStringList tre = righe(21);
    const QStringList sette = righe(22);
    const QStringList neri = righe(30);
    seam.answer(kit::Answer::Yes);
    esegui("0007/2004", [](DocumentiAssociabili &d) {
        clicca(d, "0003/2004");
        clicca(d, "0002/2004"); // no lines: adds nothing
        d.pulsanteAssocia()->click();
    });
    EXPECT_EQ(riferimento, "0002/2004,0003/2004,0007/2004");
    // Stored with the lines, not left for the document's save.
    EXPECT_EQ(riferimentoRegistrato(20), "0002/2004,0003/2004,0007/2004");
    EXPECT_EQ(riferimentoRegistrato(21), "<null>");
    // Verdi's 0003/2004, not Neri's; every column as stored, Nulls included.
    EXPECT_EQ(righe(20), tre + sette);
    EXPECT_EQ(righe(21), tre);
    EXPECT_EQ(righe(22), sette);
    EXPECT_EQ(righe(30), neri);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// Lines and reference are written together or not at all, whichever step fails.
TEST_F(DialogoDocumenti, AnAssociationThatFailsMidwayLeavesTheDocumentAsItWas)
{
    struct Caso
    {
        const char *guasto;
        const char *procedura;
    };
    const Caso casi[] = {
        // The second document's lines cannot be written.
        {"CREATE TRIGGER guasto BEFORE INSERT ON [Fatture Prestazioni] WHEN NEW.Descrizione = "
         "'Sette uno' BEGIN SELECT RAISE(ABORT, 'disco pieno'); END",
         "set_CopiaArticoli"},
        // The lines are copied, the reference cannot be written.
        {"CREATE TRIGGER guasto BEFORE UPDATE OF Riferimento ON [Fatture Dati] "
         "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END",
         "SostituisciArticoli"},
    };
    for (const Caso &c : casi) {
        db.exec("UPDATE [Fatture Dati] SET Riferimento = '0002/2004' WHERE IDFattura = 20");
        const QStringList prima = righe(20);
        db.exec(c.guasto);
        reports.clear();
        seam.answer(kit::Answer::Yes);
        esegui("0003/2004,0007/2004",
               [](DocumentiAssociabili &d) { d.pulsanteAssocia()->click(); });
        EXPECT_EQ(riferimento, "0003/2004,0007/2004") << c.procedura;
        ASSERT_EQ(reports.size(), 1) << c.procedura;
        EXPECT_TRUE(reports[0].contains(c.procedura)) << reports[0].toStdString();
        EXPECT_EQ(righe(20), prima) << c.procedura;
        EXPECT_EQ(riferimentoRegistrato(20), "0002/2004") << c.procedura;

        // Once the fault is gone the same choice goes through.
        db.exec("DROP TRIGGER guasto");
        seam.answer(kit::Answer::Yes);
        esegui("0003/2004,0007/2004",
               [](DocumentiAssociabili &d) { d.pulsanteAssocia()->click(); });
        EXPECT_EQ(righe(20), righe(21) + righe(22)) << c.procedura;
        EXPECT_EQ(riferimentoRegistrato(20), "0003/2004,0007/2004") << c.procedura;

        // The next case starts from the document's own two lines.
        db.exec("DELETE FROM [Fatture Prestazioni] WHERE IDFattura = 20");
        db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione) VALUES "
                "(20, 'V1', 'Vecchia 1'), (20, 'V2', 'Vecchia 2')");
    }
}

TEST_F(DialogoDocumenti, AssociaWithNoReceivingDocumentSaysWhyAndCopiesNothing)
{
    const QStringList vecchie = righe(20);
    // A Yes is ready, so if the question came up after all, the copy would go ahead and the checks
    // below would notice.
    seam.answer(kit::Answer::Yes);
    esegui("", [this](DocumentiAssociabili &d) {
        clicca(d, "0003/2004");
        // Meanwhile another copy of the program deletes the document shown.
        db.exec("DELETE FROM [Fatture Dati] WHERE IDFattura = 20");
        d.pulsanteAssocia()->click();
    });
    EXPECT_EQ(riferimento, "0003/2004");
    EXPECT_EQ(avvisi,
              QStringList{"Documento 0001/2004 non trovato: gli articoli non sono stati copiati"});
    // The receiving document is looked up before the user is asked, so a missing one ends the
    // operation without a question.
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(righe(20), vecchie);
    // 0 is the ID that get_IDDocumento gives when it finds nothing; lines filed under it would
    // belong to no document.
    EXPECT_TRUE(righe(0).isEmpty());
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

} // namespace
