// The statement window driven as a user drives it: the period from the list
// or the calendars, the statement chosen with the check tools, previews and
// exports of the VAT and the turnover statements on a small set of documents.
#include "statements/iva_fatturato.h"

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/calendar.h"
#include "platform/widgets/toolbar.h"
#include "tests/support/harness.h"
#include "tests/support/reportwindows.h"
#include "tests/support/windowtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FinestraIvaFatturato : public harness::WindowTest
{
protected:
    // Stands in for the program's folder, so exports land here and disappear with the fixture.
    QTemporaryDir programma;
    // The clock set in SetUp() reads this field at each call, so a test can move to another day
    // just by assigning it.
    QDate oggi = QDate(2026, 5, 10);
    Iva_Fatturato *finestra = nullptr;

    // The clock and the program folder are set before any window opens, because the window takes
    // its initial period and its list of periods from the current date.
    void SetUp() override
    {
        WindowTest::SetUp();
        qz::setClockForTesting([this] { return qz::naiveDateTime(oggi, QTime(11, 30)); });
        qz::setAppDirForTesting(programma.path());
        // The exports are expected in this subfolder. The last test removes it again to make them
        // fail.
        QDir(programma.path()).mkdir(QStringLiteral("Export"));
        NomeDSN = QStringLiteral("Quarzel");
        UpgradeDB();
        // The critical boxes here have no title: only their text is recorded.
        setCriticalBoxSink([this](const QString &titolo, const QString &testo) {
            EXPECT_EQ(titolo, QString());
            critici << testo;
        });

        // Documents refer to these contacts by number: 1 is the supplier used for incoming
        // documents, 2 and 3 are the customers used for outgoing ones.
        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto) VALUES "
                "(1, 'Fornitore Uno', 'Fornitore'), (2, 'Cliente Due', 'Cliente'), "
                "(3, 'Cliente Tre', 'Cliente')");
    }

    // Previews are closed before the base class takes the environment down. The check on reports
    // comes last, so an error reported during the teardown itself also fails the test.
    void TearDown() override
    {
        chiudiAnteprime();
        WindowTest::TearDown();
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    }

    // A document of direction "Ingresso" or "Uscita", dated at midnight.
    void documento(int id, const QString &numero, const QString &proprieta, const QDate &data,
                   int contatto, int direzione = 1)
    {
        db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (IDFattura, Numero, IDContatto, Data, "
                               "[Proprietà], DirezioneContabile) VALUES (%1, '%2', %3, '%4', "
                               "'%5', %6)")
                    .arg(id)
                    .arg(numero)
                    .arg(contatto)
                    .arg(data.toString("yyyy-MM-dd") + " 00:00:00", proprieta)
                    .arg(direzione));
    }
    // A line: its VAT and its amount without VAT (the amount with VAT is their sum).
    void riga(int documento, const QString &codice, double iva, double noIva)
    {
        db.addLine(documento, codice, noIva, iva);
    }

    // Tests store their documents before calling this. Without a later call to periodo() the
    // window stays on the whole current year.
    void apri() { finestra = openInNewHost<Iva_Fatturato>(); }

    void clicca(const QString &tool) { harness::clickTool(finestra->toolbar(), tool); }
    void periodo(const QDate &inizio, const QDate &fine)
    {
        finestra->calendario1()->setValue(inizio);
        finestra->calendario2()->setValue(fine);
    }
    QDate inizio() const { return finestra->calendario1()->value().date(); }
    QDate fine() const { return finestra->calendario2()->value().date(); }

    // The titles of the previews open now; closes them.
    QStringList chiudiAnteprime() { return harness::closePreviews(); }

    // The final "-" makes pdftotext write to its standard output, and "-layout" keeps the
    // arrangement of the page. A program that does not start or takes more than a minute gives an
    // empty text, so callers first check that it is installed.
    static QString testoPdf(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Only builds the path. Whether the file exists is for the caller to check.
    QString esportato(const QString &nome) const
    {
        return programma.path() + QStringLiteral("/Export/") + nome;
    }
};

// With the clock at 10 May 2026 the default period is 1 January to 31 December 2026, not the
// quarter or the part of the year already past.
TEST_F(FinestraIvaFatturato, OpensOnTheWholeYearWithTheTurnoverChosen)
{
    apri();
    EXPECT_EQ(finestra->windowTitle(), "Fatturato ed IVA");
    EXPECT_TRUE(finestra->get_CalcolaFatturato());
    EXPECT_FALSE(finestra->get_CalcolaIVA());
    EXPECT_EQ(inizio(), QDate(2026, 1, 1));
    EXPECT_EQ(fine(), QDate(2026, 12, 31));
    EXPECT_EQ(finestra->riquadroInizio()->title(),
              "Data inizio interrogazione: giovedì, 1 gennaio 2026");
    EXPECT_EQ(finestra->riquadroFine()->title(),
              "Data fine interrogazione: giovedì, 31 dicembre 2026");

    kit::Tool *lista = finestra->toolbar()->tool("Scadenzario", "Periodo");
    const QString trattini(27, '-');
    // The list is built from the current date: four quarters of this year, four of the last, then
    // the two whole years, with a separator between the groups. The spaces after the numerals
    // belong to the texts, and the period test picks items by exactly these strings.
    EXPECT_EQ(lista->list(),
              (QStringList{"I°   trimestre 2026", "II°  trimestre 2026", "III° trimestre 2026",
                           "IV° trimestre 2026", trattini, "I°   trimestre 2025",
                           "II°  trimestre 2025", "III° trimestre 2025", "IV° trimestre 2025",
                           trattini, "Tutto anno 2026", "Tutto anno 2025"}));
    // The text shown must agree with the period the calendars start on.
    EXPECT_EQ(lista->text(), "Tutto anno 2026");

    // Each click flips the tool clicked and gives the other the opposite state.
    const struct
    {
        const char *tool;
        // The VAT state expected after the click; the turnover state must be its opposite.
        bool iva;
    } clic[] = {{"CalcolaIVA", true},
                {"CalcolaIVA", false},
                {"CalcolaFatturato", true},
                {"CalcolaFatturato", false},
                {"CalcolaFatturato", true}};
    // The state carries over from one click to the next, so the order of the rows matters. From
    // turnover chosen, the first click turns VAT on and the second turns it off, which brings
    // turnover back. The third click turns turnover off, and so VAT on again.
    for (const auto &c : clic) {
        clicca(c.tool);
        EXPECT_EQ(finestra->get_CalcolaIVA(), c.iva) << c.tool;
        EXPECT_EQ(finestra->get_CalcolaFatturato(), !c.iva) << c.tool;
    }

    clicca("info");
    EXPECT_EQ(avvisi, QStringList{"I risultati del calcolo IVA devono essere intesi come "
                                  "indicativi e non possono essere usati per fini "
                                  "dichiarativi!"});

    // A day picked shows in its frame.
    finestra->calendario1()->setValue(QDate(2026, 3, 2));
    EXPECT_EQ(finestra->riquadroInizio()->title(),
              "Data inizio interrogazione: lunedì, 2 marzo 2026");
}

// Picks items as a user would and reads the period back from the calendars. The cases build on one
// another, because an item that means no period must leave the previous one standing.
TEST_F(FinestraIvaFatturato, PeriodListSetsBothCalendars)
{
    apri();
    const struct
    {
        const char *voce;
        // Both days belong to the period, so the end is the last day of the quarter or year.
        QDate inizio, fine;
    } casi[] = {
        {"I°   trimestre 2026", {2026, 1, 1}, {2026, 3, 31}},
        {"IV° trimestre 2026", {2026, 10, 1}, {2026, 12, 31}},
        {"II°  trimestre 2025", {2025, 4, 1}, {2025, 6, 30}},
        {"III° trimestre 2025", {2025, 7, 1}, {2025, 9, 30}},
        {"Tutto anno 2025", {2025, 1, 1}, {2025, 12, 31}},
        // A separator leaves the period as it was.
        {"---------------------------", {2025, 1, 1}, {2025, 12, 31}},
    };
    for (const auto &c : casi) {
        // An item that is not found stops the test, since the calendars would still hold the dates
        // of the case before.
        ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Periodo", c.voce)) << c.voce;
        EXPECT_EQ(inizio(), c.inizio) << c.voce;
        EXPECT_EQ(fine(), c.fine) << c.voce;
    }

    // After New Year the items built at the load are matched against the new
    // year's texts: those of 2026 now name the year before, those of 2025 nothing.
    oggi = QDate(2027, 1, 1);
    // The list still holds the items built in 2026. "II°  trimestre 2026" is now a text of the
    // previous year, so it still gives April to June 2026.
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Periodo", "II°  trimestre 2026"));
    EXPECT_EQ(inizio(), QDate(2026, 4, 1));
    EXPECT_EQ(fine(), QDate(2026, 6, 30));
    // The item is still in the list and can be picked, but 2025 is neither the current year nor
    // the one before. The calendars keep April to June 2026.
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Periodo", "Tutto anno 2025"));
    EXPECT_EQ(inizio(), QDate(2026, 4, 1));
    EXPECT_EQ(fine(), QDate(2026, 6, 30));
}

// The frames name the period the statements compute: at every opening of the
// window, and when a calendar's month or year is changed from its menus (the
// chosen day moves into the month shown, as far as that month is long).
TEST_F(FinestraIvaFatturato, CaptionsNameThePeriodComputed)
{
    apri();
    const auto didascalie = [this] {
        return QStringList{finestra->riquadroInizio()->title(), finestra->riquadroFine()->title()};
    };
    const QStringList annoIntero = {"Data inizio interrogazione: giovedì, 1 gennaio 2026",
                                    "Data fine interrogazione: giovedì, 31 dicembre 2026"};
    EXPECT_EQ(didascalie(), annoIntero);
    // Opened again in the same run, its calendars already on the whole year.
    finestra->Unload();
    finestra->Show();
    EXPECT_EQ(inizio(), QDate(2026, 1, 1));
    EXPECT_EQ(fine(), QDate(2026, 12, 31));
    EXPECT_EQ(didascalie(), annoIntero);

    // The month menu of the end calendar: February has no 31st.
    auto *mese = finestra->calendario2()->findChild<QToolButton *>("qt_calendar_monthbutton");
    ASSERT_TRUE(mese && mese->menu());
    const QList<QAction *> mesi = mese->menu()->actions();
    ASSERT_EQ(mesi.size(), 12);
    mesi[1]->trigger();
    EXPECT_EQ(fine(), QDate(2026, 2, 28));
    EXPECT_EQ(finestra->calendario2()->monthShown(), 2);
    EXPECT_EQ(didascalie()[1], "Data fine interrogazione: sabato, 28 febbraio 2026");
    // The next-month arrow of the start calendar, then its year box.
    auto *avanti = finestra->calendario1()->findChild<QToolButton *>("qt_calendar_nextmonth");
    ASSERT_TRUE(avanti);
    avanti->click();
    EXPECT_EQ(inizio(), QDate(2026, 2, 1));
    EXPECT_EQ(didascalie()[0], "Data inizio interrogazione: domenica, 1 febbraio 2026");
    finestra->calendario1()->setCurrentPage(2025, 2);
    EXPECT_EQ(inizio(), QDate(2025, 2, 1));
    EXPECT_EQ(didascalie()[0], "Data inizio interrogazione: sabato, 1 febbraio 2025");

    // What "Stampa" computes is the period the captions name.
    clicca("Stampa");
    EXPECT_EQ(chiudiAnteprime(), QStringList{"Fatturato dal 1 febbraio 2025 al 28 febbraio 2026"});
}

// One month per case; each document line's VAT enters the ledger signed by
// its side and by the document's DirezioneContabile.
TEST_F(FinestraIvaFatturato, VatTotalsAndTheBalanceLabel)
{
    // January: credit. The line of 1 February is outside the period.
    documento(1, "F-101", "Ingresso", {2026, 1, 31}, 1);
    riga(1, "A1", 22, 100);
    // Together with the document of 31 January this puts one on each edge of the period, so both
    // bounds must be inclusive. Credit 22 and debit -10 leave 12.
    documento(2, "0001/2026", "Uscita", {2026, 1, 1}, 2);
    riga(2, "B1", 10, 50);
    documento(3, "F-102", "Ingresso", {2026, 2, 1}, 1);
    // Left out of January, this line counts in February, where the credit is 1000 + 4 = 1004.
    riga(3, "A2", 1000, 5000);
    // February: debit; the inverted outgoing document lowers the debit.
    riga(3, "A3", 4, 20);
    documento(4, "0002/2026", "Uscita", {2026, 2, 10}, 2);
    riga(4, "B2", 1234.5, 5611.36);
    documento(5, "NC0001/2026", "Uscita", {2026, 2, 11}, 3, -1);
    // The sign -1 turns this outgoing VAT into +200, so February's debit is -1234.50 + 200 =
    // -1034.50.
    riga(5, "B3", 200, 909.09);
    // March: even, with opposite signs.
    documento(6, "F-103", "Ingresso", {2026, 3, 5}, 1);
    riga(6, "A4", 15.5, 70.45);
    documento(7, "0003/2026", "Uscita", {2026, 3, 6}, 2);
    riga(7, "B4", 15.5, 70.45);

    apri();
    clicca("CalcolaIVA");
    const struct
    {
        QDate inizio, fine;
        // The balance is printed without its sign and the label tells the side: in February 1004 -
        // 1034.50 = -30.50 appears as "30,50" next to "Totale IVA a debito :". Zero prints as
        // ",00", with no digit before the comma.
        const char *credito, *debito, *delta, *esito;
    } casi[] = {
        {{2026, 1, 1}, {2026, 1, 31}, "22,00", "-10,00", "12,00", "Totale IVA a credito :"},
        {{2026, 2, 1}, {2026, 2, 28}, "1.004,00", "-1.034,50", "30,50", "Totale IVA a debito :"},
        {{2026, 3, 1}, {2026, 3, 31}, "15,50", "-15,50", ",00", "IVA a pareggio :"},
        {{2026, 4, 1}, {2026, 4, 30}, ",00", ",00", ",00", "IVA a pareggio :"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.inizio.toString().toStdString());
        periodo(c.inizio, c.fine);
        clicca("Stampa");
        const QStringList titoli = chiudiAnteprime();
        // Exactly one preview must have opened, and front() below needs a title to read.
        ASSERT_EQ(titoli.size(), 1);
        EXPECT_TRUE(titoli.front().startsWith("Situazione IVA dal "))
            << titoli.front().toStdString();
        // The report belongs to a shared instance and keeps its printed texts after the preview is
        // closed.
        const QStringList t = harness::printedTexts(Iva_1::instance().report());
        EXPECT_EQ(harness::textAfter(t, "IVA a credito"), c.credito);
        EXPECT_EQ(harness::textAfter(t, "IVA a debito"), c.debito);
        EXPECT_EQ(harness::textAfter(t, c.esito), c.delta);
    }

    qz::Currency credito, debito, saldo;
    // The function takes its dates as month/day/year between # signs. It gives the balance with
    // its sign, unlike the printed statement.
    CalcolaIVA_Periodo("#02/01/2026#", "#02/28/2026#", credito, debito, saldo);
    EXPECT_EQ(credito, qz::Currency::fromUnits(1004));
    // Raw values count ten-thousandths, so -10345000 is -1034.50.
    EXPECT_EQ(debito, qz::Currency::fromRaw(-10345000));
    EXPECT_EQ(saldo, qz::Currency::fromRaw(10040000 - 10345000));
    // A side without lines keeps what the caller passed.
    credito = qz::Currency::fromUnits(7);
    debito = qz::Currency::fromUnits(-3);
    // April has no documents, so the 7 and -3 passed in survive and the balance is their sum, 4.
    CalcolaIVA_Periodo("#04/01/2026#", "#04/30/2026#", credito, debito, saldo);
    EXPECT_EQ(saldo, qz::Currency::fromUnits(4));
}

// Checks the order of the rows in the preview and the reversed order of the two sides in the
// export, then the files the export leaves behind.
TEST_F(FinestraIvaFatturato, VatPreviewListsDebitFirstAndTheExportCreditFirst)
{
    documento(1, "F-101", "Ingresso", {2026, 1, 20}, 1);
    riga(1, "A1", 22, 100);
    documento(2, "0001/2026", "Uscita", {2026, 1, 5}, 2);
    riga(2, "B2", 11, 50);
    // Entered after the line of 11 but expected before it in the preview, so the rows do not
    // simply follow the order of insertion.
    riga(2, "B1", 10, 50);
    documento(3, "0002/2026", "Uscita", {2026, 1, 25}, 3);
    riga(3, "C1", 5, 25);

    apri();
    clicca("CalcolaIVA");
    periodo({2026, 1, 1}, {2026, 1, 31});
    clicca("Stampa");
    EXPECT_EQ(chiudiAnteprime(),
              QStringList{"Situazione IVA dal 1 gennaio 2026 al 31 gennaio 2026"});
    QStringList t = harness::printedTexts(Iva_1::instance().report());
    EXPECT_TRUE(t.contains("Situazione IVA dal 1 gennaio 2026 al 31 gennaio 2026"));
    // Each line of a document prints a date, the number with the contact, and the signed VAT. Both
    // lines of 0001/2026 therefore appear on their own, and the debit side runs from the latest
    // date to the earliest.
    const QStringList righe = {"Iva a debito",
                               "25/01/2026",
                               "0002/2026 - Cliente Tre",
                               "-5,00",
                               "05/01/2026",
                               "0001/2026 - Cliente Due",
                               "-10,00",
                               "05/01/2026",
                               "0001/2026 - Cliente Due",
                               "-11,00",
                               "Iva a credito",
                               "20/01/2026",
                               "F-101 - Fornitore Uno",
                               "22,00"};
    // The group heading is written "Iva", while the label of the total is written "IVA". The
    // search is case sensitive and looks for a whole text, so it lands on the heading.
    const qsizetype at = t.indexOf("Iva a debito");
    ASSERT_GE(at, 0);
    // Comparing one unbroken run of texts also catches an extra row or a swapped one, which
    // separate searches would miss.
    EXPECT_EQ(t.mid(at, righe.size()), righe);
    EXPECT_TRUE(t.contains("Stampato con Quarzel! (www.quarzel.it)"));
    // The preview ended on the supplier's invoice, with which the export begins:
    // renamed meanwhile, it is printed with its new name.
    db.exec("UPDATE [Elenco Contatti] SET RagioneSociale = 'Fornitore Uno Srl' "
            "WHERE RagioneSociale = 'Fornitore Uno'");

    // The export writes the other order, under a name made of the two dates,
    // and produces the VAT statement only.
    clicca("pdf");
    const QString pdf = esportato("IVA_01_gen_2026___31_gen_2026.pdf");
    EXPECT_EQ(avvisi, QStringList{"Report esportato in " + pdf});
    ASSERT_TRUE(QFile::exists(pdf));
    // The folder must hold this single file: the turnover statement is not exported while VAT is
    // the one chosen.
    EXPECT_EQ(QDir(programma.path() + "/Export").entryList(QDir::Files),
              QStringList{"IVA_01_gen_2026___31_gen_2026.pdf"});
    // The export has run the same shared report again, so these texts are the export's and no
    // longer the preview's.
    t = harness::printedTexts(Iva_1::instance().report());
    EXPECT_LT(t.indexOf("Iva a credito"), t.indexOf("Iva a debito"));
    EXPECT_TRUE(t.contains("F-101 - Fornitore Uno Srl"));
    EXPECT_TRUE(t.contains("0001/2026 - Cliente Due"));

    clicca("doc");
    // The "doc" tool writes an RTF file under the same name built from the dates, and opens no
    // preview.
    EXPECT_TRUE(QFile::exists(esportato("IVA_01_gen_2026___31_gen_2026.rtf")));
    EXPECT_EQ(chiudiAnteprime(), QStringList());

    // Skipping ends the test here, so everything that does not need the external program is
    // checked above.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString testo = testoPdf(pdf);
    EXPECT_TRUE(testo.contains("Situazione IVA dal 1 gennaio 2026 al 31 gennaio 2026"));
    EXPECT_LT(testo.indexOf("Iva a credito"), testo.indexOf("Iva a debito"));
    EXPECT_TRUE(testo.contains("F-101 - Fornitore Uno"));
    // Credit 22 against debit 11 + 10 + 5 = 26 leaves -4, hence the debit label.
    EXPECT_TRUE(testo.contains("Totale IVA a debito :"));
    EXPECT_TRUE(testo.contains("Pagina"));
}

TEST_F(FinestraIvaFatturato, TurnoverTotalsFollowTheDocumentsSign)
{
    documento(1, "F-1", "Ingresso", {2026, 4, 2}, 1);
    riga(1, "A", 22, 100);
    riga(1, "B", 0, 0.5);
    documento(2, "NC-1", "Ingresso", {2026, 4, 3}, 1, -1);
    riga(2, "C", 6.6, 30);
    // Two customers with an invoice of the same number: each shows its own amount.
    documento(3, "0001/2026", "Uscita", {2026, 4, 10}, 2);
    riga(3, "D", 220, 1000);
    documento(4, "0001/2026", "Uscita", {2026, 4, 11}, 3);
    riga(4, "E", 44, 200);
    // A quote without lines is a row worth nothing.
    documento(5, "PR0002/2026", "Uscita", {2026, 4, 12}, 2);
    // A document without a sign (older data) has the normal one.
    documento(7, "F-2", "Ingresso", {2026, 4, 4}, 1);
    db.exec("UPDATE [Fatture Dati] SET DirezioneContabile = NULL WHERE IDFattura = 7");
    riga(7, "G", 11, 50);
    // Outside the period.
    documento(6, "0003/2026", "Uscita", {2026, 5, 1}, 2);
    riga(6, "F", 22, 100);

    apri();
    periodo({2026, 4, 1}, {2026, 4, 30});
    for (int volta = 0; volta < 2; ++volta) {
        clicca("Stampa");
        EXPECT_EQ(chiudiAnteprime(), QStringList{"Fatturato dal 1 aprile 2026 al 30 aprile 2026"});
        const QStringList t = harness::printedTexts(Fatturato1::instance().report());
        EXPECT_TRUE(t.contains("Fatturato dal 1 aprile 2026 al 30 aprile 2026"));
        EXPECT_EQ(harness::textAfter(t, "Fatture in ingresso"), "120,50");
        EXPECT_EQ(harness::textAfter(t, "Fatture in uscita"), "1.200,00");
        EXPECT_EQ(harness::textAfter(t, "Risultato"), "1.079,50");
        const QStringList righe = {"Uscita",
                                   "12/04/2026",
                                   "PR0002/2026 - Cliente Due",
                                   ",00",
                                   "11/04/2026",
                                   "0001/2026 - Cliente Tre",
                                   "200,00",
                                   "10/04/2026",
                                   "0001/2026 - Cliente Due",
                                   "1.000,00",
                                   "Ingresso",
                                   "04/04/2026",
                                   "F-2 - Fornitore Uno",
                                   "50,00",
                                   "03/04/2026",
                                   "NC-1 - Fornitore Uno",
                                   "-30,00",
                                   "02/04/2026",
                                   "F-1 - Fornitore Uno",
                                   "100,50"};
        const qsizetype at = t.indexOf("Uscita");
        ASSERT_GE(at, 0);
        EXPECT_EQ(t.mid(at, righe.size()), righe);
    }

    // Only incoming documents: a negative result.
    periodo({2026, 4, 1}, {2026, 4, 5});
    clicca("doc");
    const QString rtf = esportato("Fatturato_01_apr_2026___05_apr_2026.rtf");
    EXPECT_EQ(avvisi, QStringList{"Report esportato in " + rtf});
    EXPECT_TRUE(QFile::exists(rtf));
    const QStringList t = harness::printedTexts(Fatturato1::instance().report());
    EXPECT_EQ(harness::textAfter(t, "Risultato"), "-120,50");

    periodo({2026, 4, 1}, {2026, 4, 30});
    clicca("pdf");
    const QString pdf = esportato("Fatturato_01_apr_2026___30_apr_2026.pdf");
    EXPECT_EQ(QDir(programma.path() + "/Export").entryList(QDir::Files),
              (QStringList{"Fatturato_01_apr_2026___05_apr_2026.rtf",
                           "Fatturato_01_apr_2026___30_apr_2026.pdf"}));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString testo = testoPdf(pdf);
    EXPECT_LT(testo.indexOf("Ingresso"), testo.indexOf("Uscita"));
    EXPECT_TRUE(testo.contains("NC-1 - Fornitore Uno"));
    EXPECT_TRUE(testo.contains("1.079,50"));
}

// Covers both formats and both statements: the turnover as PDF, then VAT as RTF.
TEST_F(FinestraIvaFatturato, AnExportThatCannotBeWrittenShowsTheErrorAndNoNotice)
{
    documento(1, "F-1", "Ingresso", {2026, 4, 2}, 1);
    riga(1, "A", 22, 100);
    // The folder made in SetUp() is removed, so the exports have nowhere to write.
    QDir(programma.path() + "/Export").removeRecursively();
    apri();
    periodo({2026, 4, 1}, {2026, 4, 30});
    clicca("pdf");
    clicca("CalcolaIVA");
    clicca("doc");
    // One error box for each failed export. TearDown() also requires that no error report was
    // made, so the failure must show only as a box.
    EXPECT_EQ(critici.size(), 2);
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join("\n").toStdString();
    // A failed export must not create the folder by itself.
    EXPECT_FALSE(QDir(programma.path() + "/Export").exists());
}

} // namespace
