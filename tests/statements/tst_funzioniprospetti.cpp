// The statements' figures without their windows: the VAT totals, the rows and
// amounts of the turnover and the schedule's days and rows, on one month of
// documents whose figures are worked out by hand below.
#include "statements/funzioniprospetti.h"
#include "statements/funzioniscadenzario.h"

#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "documents/costanti.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/recordset.h"
#include "tests/support/programdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FunzioniProspetti : public testdb::ProgramDbTest
{
protected:
    QTemporaryDir cartella;

    void SetUp() override
    {
        ProgramDbTest::SetUp();
        qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2026, 6, 1), QTime(9, 0)); });
        SharedForm::VX_ini_1().setFileName(cartella.filePath("quarzel.ini"));
        UpgradeDB();
        // id, number, direction, type, day of June, due day of June, typed total, sign, quote.
        db.exec(QStringLiteral(R"(
            INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto) VALUES
                (1, 'Fornitore Uno', 'Fornitore'), (2, 'Cliente Due', 'Cliente');
            INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita');
            INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) VALUES
                (1, 'Fattura'), (2, 'ddt'), (3, 'Contratto'), (4, 'Nota di credito');
            INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDTipoDocumento, IDContatto,
                    IDCausale, Data, Scadenza, TotaleFattura, DirezioneContabile, Preventivo,
                    Posizione) VALUES
                (1, '0001/2026', 'Uscita', 1, 2, 1, '2026-06-02 00:00:00', '2026-06-05 00:00:00', 0, NULL, 0, 'non saldata'),
                (2, 'NC0001/2026', 'Uscita', 4, 2, 1, '2026-06-03 00:00:00', '2026-06-06 00:00:00', 61, -1, 0, NULL),
                (3, 'PR0002/2026', 'Uscita', 1, 2, 1, '2026-06-04 00:00:00', '2026-06-07 00:00:00', 0, 1, 1, 'non saldata'),
                (4, 'DT0001/2026', 'Uscita', 2, 2, 1, '2026-06-05 00:00:00', '2026-06-08 00:00:00', 0, 1, NULL, 'non saldata'),
                (5, 'CO0001/2026', 'Uscita', 3, 2, 1, '2026-06-06 00:00:00', '2026-06-09 00:00:00', 0, 1, 0, 'non saldata'),
                (6, 'A-1', 'Ingresso', 1, 1, 1, '2026-06-07 00:00:00', '2026-06-10 00:00:00', 0, 1, NULL, 'parziale'),
                (7, 'A-2', 'Ingresso', 4, 1, 1, '2026-06-08 00:00:00', '2026-06-11 00:00:00', 0, -1, 0, 'saldata');
            INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, IVA_calcolata, Prezzofinalenoiva,
                    Prezzofinaleivato) VALUES
                (1, 'A', 22, 100, 122), (1, 'B', 1.1, 5.0049, 6.1049), (2, 'C', 11, 50, 61),
                (3, 'D', 220, 1000, 1220), (4, 'E', 66, 300, 366), (5, 'F', 88, 400, 488),
                (6, 'G', 44, 200, 244), (7, 'H', 4.4, 20, 24.4);
        )"));
    }

    void TearDown() override
    {
        SharedForm::VX_ini_1().setFileName(QString());
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
        ProgramDbTest::TearDown();
    }

    QStringList righe(const QString &sql, const QStringList &colonne)
    {
        db::Recordset rs;
        rs.open(sql, Connessione);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList riga;
            for (const QString &c : colonne)
                riga << rs.field(c).textOrEmpty();
            out << riga.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

// By hand, June:
//   VAT credit   A-1 44 - A-2 4,40                              =   39,60
//   VAT debit   -(0001/2026 22 + 1,10, no sign: normal) + NC0001 11 = -12,10
//   turnover     0001/2026 105,0049, NC0001 -50, A-1 200, A-2 -20
// The quote, the delivery note ("ddt") and the contract are in neither.
TEST_F(FunzioniProspetti, OnlySalesAndPurchasesCountEachWithItsSign)
{
    qz::Currency credito, debito, saldo;
    CalcolaIVA_Periodo("#06/01/2026#", "#06/30/2026#", credito, debito, saldo);
    EXPECT_EQ(credito, qz::Currency::fromRaw(396000));
    EXPECT_EQ(debito, qz::Currency::fromRaw(-121000));
    EXPECT_EQ(saldo, qz::Currency::fromRaw(275000));

    EXPECT_EQ(
        righe(QueryListaIVA("#06/01/2026#", "#06/30/2026#", "IDFattura, Codice"),
              {"numero", "IVA_Storno"}),
        (QStringList{"0001/2026|-22", "0001/2026|-1,1", "NC0001/2026|11", "A-1|44", "A-2|-4,4"}));

    db::Recordset rs;
    rs.open(QueryFatturato("#06/01/2026#", "#06/30/2026#", "[Data]"), Connessione);
    QStringList importi;
    for (; !rs.eof(); rs.moveNext())
        importi << rs.field("Numero").textOrEmpty() + "|" +
                       qz::plainCurrency(get_ImportoFatturato(rs.field("IDFattura").toInt32(),
                                                              rs.field("DirezioneContabile")),
                                         QLocale(QLocale::Italian));
    EXPECT_EQ(importi,
              (QStringList{"0001/2026|105,0049", "NC0001/2026|-50", "A-1|200", "A-2|-20"}));
    // A document without lines is worth nothing; a sign that is no number leaves the row at zero.
    EXPECT_EQ(get_ImportoFatturato(99, db::Value(1)), qz::Currency());
    EXPECT_EQ(get_ImportoFatturato(6, db::Value(QStringLiteral("x"))), qz::Currency());
}

// By hand, today 1 June: amounts are the typed total, else the lines with VAT,
// times the sign; a document marked "saldata" never falls due.
TEST_F(FunzioniProspetti, ScheduleListsWhatIsPaidForWithItsSign)
{
    const QStringList colonne = {"Numero", "GG mancanti", "TotaleFattura"};
    EXPECT_EQ(righe(QueryScadenzario(Uscita, 15, false, false), colonne),
              (QStringList{"0001/2026|4|128,1049", "NC0001/2026|5|-61"}));
    EXPECT_EQ(righe(QueryScadenzario(Uscita, 4, false, false), colonne),
              QStringList{"0001/2026|4|128,1049"});
    EXPECT_EQ(righe(QueryScadenzario(Ingresso, 0, false, true), colonne), QStringList{"A-1|9|244"});

    const struct
    {
        const char *salvato;
        qint16 giorni;
    } casi[] = {{"", 15}, {"abc", 15}, {"0", 15}, {"40000", 15}, {"7", 7}, {"6,5", 6}, {"-3", -3}};
    for (const auto &c : casi) {
        SharedForm::VX_ini_1().writeKey("SetUp", "UltimaScadenzagg", c.salvato);
        EXPECT_EQ(GiorniScadenzarioSalvati(), c.giorni) << c.salvato;
        EXPECT_EQ(SharedForm::VX_ini_1().readKey("SetUp", "UltimaScadenzagg"), c.salvato);
    }
    EXPECT_EQ(TestoGiorni(15), " 15");
    EXPECT_EQ(TestoGiorni(-3), "-3");
}
