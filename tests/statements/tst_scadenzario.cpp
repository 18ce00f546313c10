// The payment schedule driven as a user drives it, with today pinned: the days
// asked and stored, the direction, past-due and all due dates, and the print.
#include "statements/scadenzario.h"

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/toolbar.h"
#include "tests/statements/statementtest.h"
#include "tests/support/harness.h"
#include "tests/support/windowtest.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using harness::Oggi;

// Seeds eight documents due at fixed distances from the pinned day, then lets each test click the
// real toolbar and read back the grid, the caption, the title and the settings file. The expected
// lists all follow from the seeds in SetUp, so changing a due day or a position there changes
// several tests.
class FinestraScadenzario : public harness::StatementTest
{
protected:
    Scadenzario *finestra = nullptr;

    void SetUp() override
    {
        // The base goes first, since the inserts below go through its database.
        StatementTest::SetUp();
        // Incoming unless said, due in the given days from today.
        documento("IN-TODAY", 0, "'non saldata'");
        // 15 and 16 sit on either side of the default limit of 15 days: the first must be listed,
        // the second not.
        documento("IN-15", 15, "'parziale'");
        documento("IN-16", 16, "'non saldata'");
        documento("IN-7", 7, "'non saldata'");
        // An empty position counts as unpaid; only its due day, three days ago, keeps this one out
        // of the first list.
        documento("IN-PAST", -3, "''");
        documento("IN-PAID", 5, "'saldata'");
        // Due the same day as IN-PAID, so only the position tells them apart. In SQL a comparison
        // of NULL with 'saldata' is not true, so this row depends on the "Is Null" half of the
        // filter.
        documento("IN-NULL", 5, "NULL");
        documento("OUT-2", 2, "'non saldata'", "Uscita", 2);
    }

    void TearDown() override
    {
        // A print preview is a top-level window of its own, not part of the work area, so it is
        // closed here by hand.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<report::ReportPreview *>(w))
                w->close();
        }
        StatementTest::TearDown();
        // The settings object is reached through a static function and outlives the fixture, so
        // the file name is taken off it for the next test.
        SharedForm::VX_ini_1().setFileName(QString());
        // Checked last, so that anything reported during the teardown fails the test too.
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    }

    // The position goes into the statement as it stands, so callers pass a complete SQL literal
    // with its own quotes, or NULL. The other texts get their quotes from the statement.
    void documento(const QString &numero, int giorni, const QString &posizione,
                   const QString &proprieta = "Ingresso", int contatto = 1)
    {
        db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (Numero, IDTipoDocumento, IDContatto, "
                               "IDCausale, Data, Scadenza, [Proprietà], Posizione, TotaleFattura, "
                               "DirezioneContabile) VALUES ('%1', 1, %2, 1, '2026-04-01 00:00:00', "
                               "'%3 00:00:00', '%4', %5, 1234.5, 1)")
                    .arg(numero)
                    .arg(contatto)
                    .arg(Oggi.addDays(giorni).toString("yyyy-MM-dd"), proprieta, posizione));
    }

    void apri() { finestra = openInNewHost<Scadenzario>(); }
    void clicca(const QString &tool) { harness::clickTool(finestra->toolbar(), tool); }

    // The numbers the grid lists, top to bottom.
    QStringList numeri() const
    {
        QStringList out;
        const kit::RecordsetModel *m = finestra->griglia()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->cellText(r, 0);
        return out;
    }
    QString caption() const { return finestra->griglia()->caption(); }
    // Reads the settings directly rather than asking the window, so a test sees what was really
    // stored.
    QString giorniSalvati() const
    {
        return SharedForm::VX_ini_1().readKey("SetUp", "UltimaScadenzagg");
    }
};

TEST_F(FinestraScadenzario, OpensOnTheStoredDaysForIncomingDocuments)
{
    // With 15 days the list holds days 5, 7 and 15; IN-TODAY fails "> 0", IN-16 is over the limit
    // and IN-PAID is paid. "6,5" becomes 6, which drops IN-7.
    const struct
    {
        const char *salvato;
        const char *giorni;
        QStringList numeri;
    } casi[] = {
        {"", "15", {"IN-NULL", "IN-7", "IN-15"}},
        {"abc", "15", {"IN-NULL", "IN-7", "IN-15"}},
        {"0", "15", {"IN-NULL", "IN-7", "IN-15"}},
        {"40000", "15", {"IN-NULL", "IN-7", "IN-15"}}, // beyond 16 bits: the default
        {"7", "7", {"IN-NULL", "IN-7"}},
        {"6,5", "6", {"IN-NULL"}}, // halves go to the even integer
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.salvato);
        // Written before the window opens, because opening is when the days are read.
        SharedForm::VX_ini_1().writeKey("SetUp", "UltimaScadenzagg", c.salvato);
        apri();
        EXPECT_EQ(finestra->windowTitle(), QStringLiteral("Scadenzario a: %1 giorni da oggi per i "
                                                          "documenti in Ingresso")
                                               .arg(c.giorni));
        // Compared as exact text, so even the two spaces after "<=" count.
        EXPECT_EQ(finestra->dati()->recordSource(),
                  QStringLiteral("SELECT * FROM [Scadenzario] WHERE [GG mancanti] <=  %1 AND "
                                 "[Proprietà]= 'Ingresso' AND (Posizione <> 'saldata' OR "
                                 "Posizione Is Null) AND [GG mancanti] > 0 ORDER BY [GG "
                                 "mancanti]")
                      .arg(c.giorni));
        EXPECT_EQ(numeri(), c.numeri);
        EXPECT_EQ(caption(), "Trovati: " + QString::number(c.numeri.size()));
        // Reading the days writes nothing back.
        EXPECT_EQ(giorniSalvati(), c.salvato);
        // Each case needs a new window, or the days of the case before would still be in use.
        host.reset();
    }
}

TEST_F(FinestraScadenzario, PastDueAllDueDatesAndTheDirection)
{
    apri();
    const QString titolo = "Scadenzario a: 15 giorni da oggi per i documenti in Ingresso";
    EXPECT_EQ(finestra->windowTitle(), titolo);
    EXPECT_FALSE(finestra->get_Scaduti());

    // Due today or before: listed only with "Scaduti" or "Tutti".
    clicca("Scaduti");
    EXPECT_TRUE(finestra->get_Scaduti());
    // The lower bound is gone, which lets in days -3 and 0; the limit of 15 still holds back
    // IN-16.
    EXPECT_EQ(numeri(), (QStringList{"IN-PAST", "IN-TODAY", "IN-NULL", "IN-7", "IN-15"}));
    EXPECT_EQ(caption(), "Trovati: 5");

    // Paid: never. Without a position yet (Null): not paid, so listed.
    clicca("Tutti");
    // The upper limit goes as well, so IN-16 appears, while the title keeps its 15 days.
    EXPECT_EQ(numeri(), (QStringList{"IN-PAST", "IN-TODAY", "IN-NULL", "IN-7", "IN-15", "IN-16"}));
    EXPECT_EQ(caption(), "Trovati: 6");
    EXPECT_EQ(finestra->windowTitle(), titolo);

    // The direction changes; days and "Scaduti" stay.
    clicca("Documenti_in_uscita");
    EXPECT_EQ(finestra->windowTitle(),
              "Scadenzario a: 15 giorni da oggi per i documenti in Uscita");
    // OUT-2 is due in two days and would be listed either way, so the list alone could not show
    // that the switch stayed on.
    EXPECT_TRUE(finestra->get_Scaduti());
    EXPECT_EQ(numeri(), QStringList{"OUT-2"});
    // A second click switches past-due documents off again. IN-16 is missing from the list below
    // too, so "Tutti" does not survive the change of direction.
    clicca("Scaduti");
    clicca("Documenti_in_ingresso");
    EXPECT_EQ(numeri(), (QStringList{"IN-NULL", "IN-7", "IN-15"}));
    EXPECT_EQ(finestra->windowTitle(), titolo);
}

TEST_F(FinestraScadenzario, AggiornaAsksTheDaysAndStoresThem)
{
    apri();
    const QString rifiuto =
        "Il numero di giorni deve essere un numero intero compreso tra -32768 e 32767!";
    // One window serves all the cases, so they depend on their order: each proposes the days the
    // case before left stored, and the first proposes the default 15. A case added or moved
    // changes the proposal of the next one.
    const struct
    {
        // No value means the box was cancelled, which is distinct from confirming an empty text.
        std::optional<QString> risposta;
        const char *predefinito; // what the box proposes
        const char *salvato;     // the setting afterwards
        QStringList numeri;
        bool rifiutata; // a notice, and the list as it was
    } casi[] = {
        {"16", "15", "16", {"IN-NULL", "IN-7", "IN-15", "IN-16"}, false},
        {std::nullopt, "16", "16", {"IN-NULL", "IN-7", "IN-15", "IN-16"}, false}, // the stored days
        {"", "16", "16", {"IN-NULL", "IN-7", "IN-15", "IN-16"}, false},
        {" 7 ", "16", "7", {"IN-NULL", "IN-7"}, false},
        {"7 giorni", "7", "7", {"IN-NULL", "IN-7"}, true},
        {"abc", "7", "7", {"IN-NULL", "IN-7"}, true},
        {"2.5", "7", "7", {"IN-NULL", "IN-7"}, true},
        {"1e400", "7", "7", {"IN-NULL", "IN-7"}, true},
        {"32768", "7", "7", {"IN-NULL", "IN-7"}, true},
        {"-99999", "7", "7", {"IN-NULL", "IN-7"}, true},
        {"+5", "7", "5", {"IN-NULL"}, false},
        {"0", "5", "5", {"IN-NULL"}, false}, // reloads with the stored days, stores nothing
        {"-3", "5", "-3", {}, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.risposta.value_or("<annulla>").toStdString());
        seam.inputs.clear();
        avvisi.clear();
        seam.type(c.risposta);
        clicca("Aggiorna");
        // Stops here when no box came up, since the next lines read the first entry.
        ASSERT_EQ(seam.inputs.size(), 1u);
        EXPECT_EQ(seam.inputs[0].prompt, "Entro quanti giorni?");
        EXPECT_EQ(seam.inputs[0].defaultText, c.predefinito);
        EXPECT_EQ(giorniSalvati(), c.salvato);
        EXPECT_EQ(numeri(), c.numeri);
        EXPECT_EQ(avvisi, c.rifiutata ? QStringList{rifiuto} : QStringList());
    }
    // A minus sign takes the place of the space after the colon. The list is empty at -3 because
    // no day can be both at most -3 and above 0.
    EXPECT_EQ(finestra->windowTitle(),
              "Scadenzario a:-3 giorni da oggi per i documenti in Ingresso");
}

// Days that the settings file cannot take are listed all the same; the stored
// ones stay and nothing escapes to the window's caller.
TEST_F(FinestraScadenzario, AggiornaListsTheDaysWhenTheSettingsCannotBeWritten)
{
    SharedForm::VX_ini_1().writeKey("SetUp", "UltimaScadenzagg", "7");
    apri();
    {
        // Writes fail only inside this block; the 7 above had to be stored before it.
        const harness::SettingsWritesFail pieno;
        seam.type(QStringLiteral("30"));
        clicca("Aggiorna");
    }
    // IN-16 shows that the 30 days were applied, since the stored 7 would stop at IN-7.
    EXPECT_EQ(numeri(), (QStringList{"IN-NULL", "IN-7", "IN-15", "IN-16"}));
    EXPECT_EQ(finestra->windowTitle(),
              "Scadenzario a: 30 giorni da oggi per i documenti in Ingresso");
    EXPECT_EQ(giorniSalvati(), "7");
    EXPECT_TRUE(avvisi.isEmpty());
}

TEST_F(FinestraScadenzario, StampaPrintsWhatTheGridHolds)
{
    apri();
    // Widens the list to six rows first, so the print has to follow the current filter and not the
    // one at opening.
    clicca("Tutti");
    clicca("Stampa");
    report::ReportPreview *anteprima = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<report::ReportPreview *>(w); p && p->isVisible())
            anteprima = p;
    }
    ASSERT_TRUE(anteprima);
    EXPECT_EQ(anteprima->windowTitle(), "Scadenzario");

    report::Report &r = Scadenzari::instance().report();
    EXPECT_EQ(r.dataControl()->source(), finestra->dati()->recordSource());
    QStringList testi;
    // Only the first page is read, so all the rows checked below must fit on it.
    for (const report::PageItem &item : r.pages()->pages.at(0).items) {
        if (item.kind == report::PageItem::Text)
            testi << item.text;
    }
    // The texts of a row follow one another on the page, so the five from here on are one
    // document: number with contact, direction, date, days left and amount, where 1234.5 prints as
    // 1.234,50.
    const qsizetype at = testi.indexOf("IN-PAST - Fornitore Uno");
    ASSERT_GE(at, 0);
    EXPECT_EQ(testi.mid(at, 5),
              (QStringList{"IN-PAST - Fornitore Uno", "Ingresso", "01/04/2026", "-3", "1.234,50"}));
    // One per row of the "Tutti" list; all the incoming documents share the same contact.
    EXPECT_EQ(testi.filter(" - Fornitore Uno").size(), 6);
    EXPECT_TRUE(testi.contains("Stampato con Quarzel! (www.quarzel.it)"));
}

} // namespace
