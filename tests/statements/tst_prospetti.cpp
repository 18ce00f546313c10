// The figures a business files, on one small set of documents whose expected
// values are worked out by hand below: the VAT position and the turnover of a
// period (statement window) and the rows and amounts of the payment schedule.
// The set holds what real data holds: both directions, a quote, credit notes
// (sign -1), a discount line, a mistyped far due date, a document whose
// position was never chosen (Null) and directions stored as "uscita", "" and Null.
#include "statements/iva_fatturato.h"
#include "statements/scadenzario.h"

#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "documents/costanti.h"
#include "documents/funzionidocumenti_articoli.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/calendar.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/toolbar.h"
#include "tests/statements/statementtest.h"
#include "tests/support/harness.h"
#include "tests/support/reportwindows.h"
#include "tests/support/windowtest.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace {

using harness::Oggi;

// The schedule's rows as number|days|amount.
QStringList righeDelloScadenzario(Scadenzario *finestra)
{
    QStringList out;
    const kit::RecordsetModel *m = finestra->griglia()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->cellText(r, 0) + "|" + m->cellText(r, 4) + "|" + m->cellText(r, 5);
    return out;
}

// A tool of the schedule clicked, and the rows it then lists.
struct CasoScadenzario
{
    const char *tool;
    QStringList righe;
};

void verificaScadenzario(Scadenzario *finestra, std::span<const CasoScadenzario> casi)
{
    for (const CasoScadenzario &c : casi) {
        SCOPED_TRACE(c.tool);
        harness::clickTool(finestra->toolbar(), c.tool);
        EXPECT_EQ(righeDelloScadenzario(finestra), c.righe);
        EXPECT_EQ(finestra->griglia()->caption(), "Trovati: " + QString::number(c.righe.size()));
    }
}

class Prospetti : public harness::StatementTest
{
protected:
    void SetUp() override
    {
        StatementTest::SetUp();
        QDir(programma.path()).mkdir(QStringLiteral("Export"));
        // id, number, direction, date, days to the due date from today, position,
        // typed total, sign, quote; then the lines (without VAT, VAT).
        // April 2026, incoming:
        documento(1, "F-1", "'Ingresso'", {2026, 4, 2}, 10, "'non saldata'", 244, 1, 0);
        riga(1, 200, 44);
        documento(2, "F-2", "'Ingresso'", {2026, 4, 5}, -2, "NULL", 0, 1, 0);
        riga(2, 100, 22);
        riga(2, -10, -2.2); // discount
        documento(3, "NC-F1", "'Ingresso'", {2026, 4, 8}, 30, "'saldata'", 0, -1, 0);
        riga(3, 40, 8.8);
        // April 2026, outgoing (no typed total, as the documents window leaves it):
        documento(4, "0001/2026", "'Uscita'", {2026, 4, 10}, 5, "'non saldata'", 0, 1, 0);
        riga(4, 1000, 220);
        riga(4, -100, -22); // discount
        documento(5, "0002/2026", "'Uscita'", {2026, 4, 12}, 0, "'parziale'", 0, 1, 0);
        db.exec("UPDATE [Fatture Dati] SET Scadenza = '2206-05-10 00:00:00' WHERE IDFattura = 5");
        riga(5, 500, 110);
        documento(6, "NC0001/2026", "'Uscita'", {2026, 4, 15}, 3, "NULL", 0, -1, 0);
        riga(6, 300, 66);
        documento(7, "PR0003/2026", "'Uscita'", {2026, 4, 18}, 7, "'non saldata'", 0, 1, 1);
        riga(7, 5000, 1100);
        documento(8, "0004/2026", "'uscita'", {2026, 4, 20}, 8, "'saldata'", 0, 1, 0);
        riga(8, 50, 11);
        documento(9, "X-1", "''", {2026, 4, 21}, 9, "'non saldata'", 0, 1, 0);
        riga(9, 70, 15.4);
        documento(10, "X-2", "NULL", {2026, 4, 22}, 9, "'non saldata'", 0, 1, 0);
        riga(10, 80, 17.6);
        // March 2026: an outgoing credit note outweighs the incoming invoice.
        documento(11, "NC0000/2026", "'Uscita'", {2026, 3, 10}, 40, "'saldata'", 0, -1, 0);
        riga(11, 250, 50);
        documento(12, "F-0", "'Ingresso'", {2026, 3, 12}, 40, "'saldata'", 0, 1, 0);
        riga(12, 50, 10);
    }

    void TearDown() override
    {
        harness::closePreviews();
        StatementTest::TearDown();
        SharedForm::VX_ini_1().setFileName(QString());
    }

    void documento(int id, const QString &numero, const QString &proprieta, const QDate &data,
                   int giorni, const QString &posizione, double totale, int segno, int preventivo)
    {
        const int contatto = proprieta == "'Ingresso'" ? 1 : 2;
        db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (IDFattura, Numero, IDTipoDocumento, "
                               "IDContatto, IDCausale, Data, Scadenza, [Proprietà], Posizione, "
                               "TotaleFattura, DirezioneContabile, Preventivo) VALUES (%1, '%2', "
                               "1, %3, 1, '%4 00:00:00', '%5 00:00:00', %6, %7, %8, %9, %10)")
                    .arg(id)
                    .arg(numero)
                    .arg(contatto)
                    .arg(data.toString("yyyy-MM-dd"), Oggi.addDays(giorni).toString("yyyy-MM-dd"),
                         proprieta, posizione)
                    .arg(totale)
                    .arg(segno)
                    .arg(preventivo));
    }
    // A line: its amount without VAT and its VAT; the amount with VAT is their sum.
    void riga(int documento, double noIva, double iva)
    {
        db.exec(QStringLiteral("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, "
                               "IVA_calcolata, Prezzofinalenoiva, Prezzofinaleivato) VALUES (%1, "
                               "'C%1', %2, %3, %4)")
                    .arg(documento)
                    .arg(iva)
                    .arg(noIva)
                    .arg(noIva + iva));
    }
};

// By hand, April (1-30):
//   credit  F-1 44 + F-2 (22 - 2,20) + NC-F1 (sign -1) -8,80          =   55,00
//   debit  -(220 - 22) - 110 + NC0001 (sign -1) 66 - "uscita" 11     = -253,00
//          (the quote, and the documents of direction "" and Null, are in neither)
//   balance 55 - 253 = -198: VAT owed
//   turnover in   200 + (100 - 10) - 40                              =  250,00
//   turnover out  (1000 - 100) + 500 - 300 + "uscita" 50             = 1150,00
// March: credit 10, debit +50 (the credit note), balance +60: VAT to recover;
// turnover in 50, out -250.
TEST_F(Prospetti, VatAndTurnoverOfAPeriod)
{
    auto *finestra = openInNewHost<Iva_Fatturato>();
    const struct
    {
        QDate inizio, fine;
        const char *credito, *debito, *esito, *saldo;
        const char *ingresso, *uscita, *risultato;
    } casi[] = {
        {{2026, 4, 1},
         {2026, 4, 30},
         "55,00",
         "-253,00",
         "Totale IVA a debito :",
         "198,00",
         "250,00",
         "1.150,00",
         "900,00"},
        {{2026, 3, 1},
         {2026, 3, 31},
         "10,00",
         "50,00",
         "Totale IVA a credito :",
         "60,00",
         "50,00",
         "-250,00",
         "-300,00"},
        {{2026, 3, 1},
         {2026, 4, 30},
         "65,00",
         "-203,00",
         "Totale IVA a debito :",
         "138,00",
         "300,00",
         "900,00",
         "600,00"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.inizio.toString().toStdString());
        finestra->calendario1()->setValue(c.inizio);
        finestra->calendario2()->setValue(c.fine);

        finestra->set_CalcolaIVA(true);
        finestra->set_CalcolaFatturato(false);
        harness::clickTool(finestra->toolbar(), "Stampa");
        EXPECT_EQ(harness::closePreviews().size(), 1);
        QStringList t = harness::printedTexts(Iva_1::instance().report());
        EXPECT_EQ(harness::textAfter(t, "IVA a credito"), c.credito);
        EXPECT_EQ(harness::textAfter(t, "IVA a debito"), c.debito);
        EXPECT_EQ(harness::textAfter(t, c.esito), c.saldo);
        for (const char *assente : {"PR0003/2026", "X-1", "X-2"})
            EXPECT_TRUE(t.filter(assente).isEmpty()) << assente;

        finestra->set_CalcolaIVA(false);
        finestra->set_CalcolaFatturato(true);
        harness::clickTool(finestra->toolbar(), "Stampa");
        EXPECT_EQ(harness::closePreviews().size(), 1);
        t = harness::printedTexts(Fatturato1::instance().report());
        EXPECT_EQ(harness::textAfter(t, "Fatture in ingresso"), c.ingresso);
        EXPECT_EQ(harness::textAfter(t, "Fatture in uscita"), c.uscita);
        EXPECT_EQ(harness::textAfter(t, "Risultato"), c.risultato);
        for (const char *assente : {"PR0003/2026", "X-1", "X-2"})
            EXPECT_TRUE(t.filter(assente).isEmpty()) << assente;
    }

    // April's discount lines are listed in the VAT statement, each lowering its side.
    finestra->calendario1()->setValue(QDate(2026, 4, 1));
    finestra->calendario2()->setValue(QDate(2026, 4, 30));
    finestra->set_CalcolaIVA(true);
    finestra->set_CalcolaFatturato(false);
    harness::clickTool(finestra->toolbar(), "Stampa");
    harness::closePreviews();
    const QStringList t = harness::printedTexts(Iva_1::instance().report());
    EXPECT_EQ(t.count("0001/2026 - Cliente Due"), 2);
    EXPECT_EQ(t.count("F-2 - Fornitore Uno"), 2);
    EXPECT_TRUE(t.contains("22,00"));  // the outgoing discount: -(-22)
    EXPECT_TRUE(t.contains("-2,20"));  // the incoming discount
    EXPECT_TRUE(t.contains("-11,00")); // direction "uscita"

    qz::Currency credito, debito, saldo;
    CalcolaIVA_Periodo("#03/01/2026#", "#03/31/2026#", credito, debito, saldo);
    EXPECT_EQ(credito, qz::Currency::fromUnits(10));
    EXPECT_EQ(debito, qz::Currency::fromUnits(50));
    EXPECT_EQ(saldo, qz::Currency::fromUnits(60));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// By hand, today 10 May 2026. Amount: the typed total, else the lines with VAT
// times the sign. Not paid: "non saldata", "parziale" and Null.
//   incoming  F-2  -2 days  (Null)   122 - 12,20             =   109,8
//             F-1  10 days           typed                   =   244
//   outgoing  NC0001/2026  3 days (Null)  -(300 + 66)        =  -366
//             0001/2026    5 days  (1000 + 220) - (100 + 22) =  1098
//             (PR0003/2026, a quote, falls due to no one)
//             0002/2026    due 2206: 65.743 days, shown as 32767;  610
TEST_F(Prospetti, ScheduleRowsAndAmounts)
{
    auto *finestra = openInNewHost<Scadenzario>();
    const CasoScadenzario casi[] = {
        {"Documenti_in_ingresso", {"F-1|10|244"}},
        {"Tutti", {"F-2|-2|109,8", "F-1|10|244"}},
        {"Documenti_in_uscita", {"NC0001/2026|3|-366", "0001/2026|5|1098"}},
        {"Tutti", {"NC0001/2026|3|-366", "0001/2026|5|1098", "0002/2026|32767|610"}},
    };
    verificaScadenzario(finestra, casi);

    // The printout shows the same amounts.
    harness::clickTool(finestra->toolbar(), "Stampa");
    EXPECT_EQ(harness::closePreviews(), QStringList{"Scadenzario"});
    const QStringList t = harness::printedTexts(Scadenzari::instance().report());
    const qsizetype at = t.indexOf("0001/2026 - Cliente Due");
    ASSERT_GE(at, 0);
    EXPECT_EQ(t.mid(at, 5),
              (QStringList{"0001/2026 - Cliente Due", "Uscita", "10/04/2026", "5", "1.098,00"}));
    EXPECT_TRUE(t.contains("-366,00"));
    // The far due date's days are printed whole, not cut to "327…".
    const report::Pages &pagine = *Scadenzari::instance().report().pages();
    bool giorni = false;
    for (const report::PageItem &item : pagine.pages.at(0).items) {
        if (item.kind != report::PageItem::Text || item.text != "32767")
            continue;
        const report::TextStyle &stile = pagine.textStyles.at(item.style);
        QFont font(stile.fontName);
        font.setPixelSize(int(std::lround(stile.fontSize * 20.0)));
        font.setBold(stile.bold);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(item.text), item.w - 40);
        giorni = true;
    }
    EXPECT_TRUE(giorni);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// A query that cannot run (here a due date that is no date) is reported, and
// the grid does not pass its emptiness off as "nothing falls due".
TEST_F(Prospetti, AFailingScheduleIsReported)
{
    db.exec("UPDATE [Fatture Dati] SET Scadenza = 'non è una data' WHERE IDFattura = 1");
    auto *finestra = openInNewHost<Scadenzario>();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Scadenzario.AggiornaScadenzario"));
    EXPECT_EQ(finestra->griglia()->model()->rowCount(), 0);
    EXPECT_EQ(finestra->griglia()->caption(), "Scadenzario non disponibile: errore nella lettura");

    harness::clickTool(finestra->toolbar(), "Stampa");
    EXPECT_TRUE(harness::closePreviews().isEmpty());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains("Scadenzario.StampaScadenzario"));

    // Mended, the next reload lists again.
    db.exec("UPDATE [Fatture Dati] SET Scadenza = '2026-05-20 00:00:00' WHERE IDFattura = 1");
    harness::clickTool(finestra->toolbar(), "Documenti_in_ingresso");
    EXPECT_EQ(finestra->griglia()->caption(), "Trovati: 1");
    EXPECT_EQ(reports.size(), 2);
}

} // namespace

namespace {

// One month of a business, June 2026, with what real books hold besides
// invoices: a quote, a delivery note and the deferred invoice made from it by
// association, a contract (its type stored in small letters), credit notes
// (sign -1), an invoice of older data without a sign (Null) and one line with
// four decimals. Only sales and purchases count, each with its sign.
class MeseDiGiugno : public harness::StatementTest
{
protected:
    void SetUp() override
    {
        StatementTest::SetUp();
        db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) VALUES "
                "(2, 'DDT'), (3, 'Fattura differita'), (4, 'contratto'), "
                "(5, 'Nota di credito'), (6, 'Preventivo')");
        // id, number, direction, type, date in June, days to the due date from
        // today, position, typed total, sign (0 for Null), quote; then the
        // lines (without VAT, VAT).
        documento(1, "0010/2026", "Uscita", 1, 3, 5, "non saldata", 0, 0, 0);
        riga(1, "A", 100, 22);
        riga(1, "B", 10.2949, 2.2649);
        documento(2, "NC0002/2026", "Uscita", 5, 4, 6, "non saldata", 61, -1, 0);
        riga(2, "C", 50, 11);
        documento(3, "PR0011/2026", "Uscita", 6, 5, 7, "non saldata", 0, 1, 1);
        riga(3, "D", 1000, 220);
        documento(4, "DT0001/2026", "Uscita", 2, 6, 8, "non saldata", 0, 1, 0);
        riga(4, "E", 300, 66);
        documento(5, "CO0001/2026", "Uscita", 4, 7, 9, "non saldata", 0, 1, 0);
        riga(5, "F", 400, 88);
        documento(10, "A-201", "Ingresso", 1, 8, 12, "non saldata", 0, 1, 0);
        riga(10, "G", 200, 44);
        documento(11, "A-202", "Ingresso", 5, 9, 13, "parziale", 61, -1, 0);
        riga(11, "H", 50, 11);
        documento(12, "DDT-77", "Ingresso", 2, 10, 15, "non saldata", 0, 1, 0);
        riga(12, "K", 100, 22);
        documento(13, "FD-78", "Ingresso", 3, 11, 14, "non saldata", 0, 1, 0);
        // The deferred invoice takes the delivery note's lines as the
        // association dialog gives them.
        EXPECT_TRUE(SostituisciArticoli("FD-78", Ingresso, "Fornitore Uno", "", {12}, "DDT-77"));
    }

    void TearDown() override
    {
        harness::closePreviews();
        StatementTest::TearDown();
        SharedForm::VX_ini_1().setFileName(QString());
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    }

    void documento(int id, const QString &numero, const QString &proprieta, int tipo, int giorno,
                   int giorni, const QString &posizione, double totale, int segno, int preventivo)
    {
        db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (IDFattura, Numero, IDTipoDocumento, "
                               "IDContatto, IDCausale, Data, Scadenza, [Proprietà], Posizione, "
                               "TotaleFattura, DirezioneContabile, Preventivo) VALUES (%1, '%2', "
                               "%3, %4, 1, '2026-06-%5 00:00:00', '%6 00:00:00', '%7', '%8', %9, "
                               "%10, %11)")
                    .arg(id)
                    .arg(numero)
                    .arg(tipo)
                    .arg(proprieta == "Ingresso" ? 1 : 2)
                    .arg(giorno, 2, 10, QLatin1Char('0'))
                    .arg(Oggi.addDays(giorni).toString("yyyy-MM-dd"), proprieta, posizione)
                    .arg(totale)
                    .arg(segno == 0 ? QStringLiteral("NULL") : QString::number(segno))
                    .arg(preventivo));
    }
    void riga(int documento, const QString &codice, double noIva, double iva)
    {
        db.addLine(documento, codice, noIva, iva);
    }

    // The texts of the statement chosen, previewed for June.
    QStringList stampa(bool iva)
    {
        auto *finestra = openInNewHost<Iva_Fatturato>();
        finestra->calendario1()->setValue(QDate(2026, 6, 1));
        finestra->calendario2()->setValue(QDate(2026, 6, 30));
        finestra->set_CalcolaIVA(iva);
        finestra->set_CalcolaFatturato(!iva);
        harness::clickTool(finestra->toolbar(), "Stampa");
        EXPECT_EQ(harness::closePreviews().size(), 1);
        return harness::printedTexts(iva ? Iva_1::instance().report()
                                         : Fatturato1::instance().report());
    }

    static constexpr const char *Esclusi[] = {"PR0011/2026", "DT0001/2026", "CO0001/2026",
                                              "DDT-77"};
};

// By hand, June:
//   credit  A-201 44 - A-202 11 (sign -1) + FD-78 22 (the delivery note's goods, once) =  55
//   debit  -(0010/2026 22 + 2,2649, no sign: normal) + NC0002 11 (sign -1)       = -13,2649
//   balance 55 - 13,2649 = 41,7351: VAT to recover
// Printed once rounded: -13,26 (not -13,27 through -13,265) and 41,74.
TEST_F(MeseDiGiugno, VatStatementCountsSalesAndPurchasesOnce)
{
    qz::Currency credito, debito, saldo;
    CalcolaIVA_Periodo("#06/01/2026#", "#06/30/2026#", credito, debito, saldo);
    EXPECT_EQ(credito, qz::Currency::fromUnits(55));
    EXPECT_EQ(debito, qz::Currency::fromRaw(-132649));
    EXPECT_EQ(saldo, qz::Currency::fromRaw(417351));

    const QStringList t = stampa(true);
    EXPECT_EQ(harness::textAfter(t, "IVA a credito"), "55,00");
    EXPECT_EQ(harness::textAfter(t, "IVA a debito"), "-13,26");
    EXPECT_EQ(harness::textAfter(t, "Totale IVA a credito :"), "41,74");
    EXPECT_EQ(t.count("0010/2026 - Cliente Due"), 2);
    EXPECT_EQ(t.count("FD-78 - Fornitore Uno"), 1);
    for (const char *escluso : Esclusi)
        EXPECT_TRUE(t.filter(escluso).isEmpty()) << escluso;
}

// By hand, June, the lines without VAT times the sign:
//   in   A-201 200 - A-202 50 + FD-78 100                 = 250
//   out  0010/2026 (no sign: normal) 100 + 10,2949 - NC0002 50 =  60,2949
//   result 60,2949 - 250 = -189,7051
// Printed once rounded: 110,29 and 60,29 (not 110,30 and 60,30).
TEST_F(MeseDiGiugno, TurnoverCountsSalesAndPurchasesWithTheirSign)
{
    const QStringList t = stampa(false);
    EXPECT_EQ(harness::textAfter(t, "Fatture in ingresso"), "250,00");
    EXPECT_EQ(harness::textAfter(t, "Fatture in uscita"), "60,29");
    EXPECT_EQ(harness::textAfter(t, "Risultato"), "-189,71");
    EXPECT_EQ(harness::textAfter(t, "0010/2026 - Cliente Due"), "110,29");
    EXPECT_EQ(harness::textAfter(t, "NC0002/2026 - Cliente Due"), "-50,00");
    EXPECT_EQ(harness::textAfter(t, "A-202 - Fornitore Uno"), "-50,00");
    EXPECT_EQ(harness::textAfter(t, "FD-78 - Fornitore Uno"), "100,00");
    for (const char *escluso : Esclusi)
        EXPECT_TRUE(t.filter(escluso).isEmpty()) << escluso;
}

// By hand, the amounts due: the typed total, else the lines with VAT, times the sign.
//   out  0010/2026  5 days  122 + 12,5598 (no sign: normal) = 134,5598
//        NC0002/2026 6 days typed 61, sign -1             = -61
//   in   A-201 12 days 244; A-202 13 days typed 61, sign -1 = -61; FD-78 14 days 122
TEST_F(MeseDiGiugno, ScheduleListsWhatIsPaidForWithItsSign)
{
    auto *finestra = openInNewHost<Scadenzario>();
    const CasoScadenzario casi[] = {
        {"Documenti_in_ingresso", {"A-201|12|244", "A-202|13|-61", "FD-78|14|122"}},
        {"Tutti", {"A-201|12|244", "A-202|13|-61", "FD-78|14|122"}},
        {"Documenti_in_uscita", {"0010/2026|5|134,5598", "NC0002/2026|6|-61"}},
        {"Tutti", {"0010/2026|5|134,5598", "NC0002/2026|6|-61"}},
    };
    verificaScadenzario(finestra, casi);
    harness::clickTool(finestra->toolbar(), "Stampa");
    EXPECT_EQ(harness::closePreviews(), QStringList{"Scadenzario"});
    const QStringList t = harness::printedTexts(Scadenzari::instance().report());
    EXPECT_EQ(t.mid(t.indexOf("0010/2026 - Cliente Due"), 5),
              (QStringList{"0010/2026 - Cliente Due", "Uscita", "03/06/2026", "5", "134,56"}));
    EXPECT_EQ(t.mid(t.indexOf("NC0002/2026 - Cliente Due"), 5),
              (QStringList{"NC0002/2026 - Cliente Due", "Uscita", "04/06/2026", "6", "-61,00"}));
}

} // namespace
