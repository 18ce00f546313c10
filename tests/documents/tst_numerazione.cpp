#include "documents/funzioni_numerazione.h"

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "tests/support/programdb.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Doc
{
    QString numero;
    const char *proprieta = "Uscita";
    int preventivo = 0;
};

// Numbers n1..n2 of a year, as outgoing invoices.
QList<Doc> fatture(int n1, int n2, int anno, const QString &prefisso = QString())
{
    QList<Doc> docs;
    for (int n = n1; n <= n2; ++n)
        docs.append({prefisso + QString::asprintf("%04d/%d", n, anno)});
    return docs;
}

class Numerazione : public testdb::ProgramDbTest
{
protected:
    void SetUp() override
    {
        ProgramDbTest::SetUp();
        oggiNel(2004);
    }

    static void oggiNel(int anno)
    {
        qz::setClockForTesting(
            [anno] { return qz::naiveDateTime(QDate(anno, 6, 15), QTime(10, 0)); });
    }

    // Pastes the values into the SQL text, so a number must not contain an apostrophe. A prefix
    // has to be part of numero already.
    void add(const QList<Doc> &docs)
    {
        for (const Doc &d : docs) {
            db.exec(QStringLiteral("INSERT INTO [Fatture Dati] (Numero, [Proprietà], Preventivo) "
                                   "VALUES ('%1', '%2', %3)")
                        .arg(d.numero, QString::fromUtf8(d.proprieta))
                        .arg(d.preventivo));
        }
    }
};

} // namespace

TEST_F(Numerazione, ProposalsOverFixtureDocuments)
{
    EXPECT_EQ(FormattaNuovoNumero(0), "0001/2004");
    EXPECT_EQ(FormattaNuovoNumero(3), "DT0001/2004");

    // Quotes do not count among the other documents, whatever their prefix;
    // a number a quote holds is skipped, as the save would refuse it.
    add({{"PR0001/2004", "Uscita", 1}, {"PR0002/2004", "Uscita", 1}});
    EXPECT_EQ(FormattaNuovoNumero(0), "0001/2004");
    EXPECT_EQ(FormattaNuovoNumero(7), "PR0003/2004");

    add(fatture(1, 40, 2003));
    add(fatture(1, 9, 2004));
    EXPECT_EQ(FormattaNuovoNumero(0), "0010/2004");

    // Incoming documents keep the supplier's number and never count.
    add({{"0100/2004", "Ingresso"}});
    EXPECT_EQ(FormattaNuovoNumero(0), "0010/2004");

    // A prefixed number reads as progressive 0 for plain invoices.
    add({{"FA0003/2004"}});
    EXPECT_EQ(FormattaNuovoNumero(0), "0010/2004");
    EXPECT_EQ(FormattaNuovoNumero(1), "FA0004/2004");
    EXPECT_EQ(FormattaNuovoNumero(2), "FD0001/2004");

    // Unknown codes are numbered in the sequence of plain invoices.
    EXPECT_EQ(FormattaNuovoNumero(9), "0010/2004");
    EXPECT_EQ(FormattaNuovoNumero(-1), "0010/2004");

    oggiNel(2005);
    EXPECT_EQ(FormattaNuovoNumero(0), "0001/2005");
    EXPECT_EQ(FormattaNuovoNumero(1), "FA0001/2005");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(Numerazione, PrefixAndDirectionMatchWithoutRegardToCase)
{
    // Typed in small letters, or stored by another program: the number is taken.
    add({{"fa0003/2004"}, {"Fd0002/2004", "USCITA"}});
    EXPECT_EQ(FormattaNuovoNumero(1), "FA0004/2004");
    EXPECT_EQ(FormattaNuovoNumero(2), "FD0003/2004");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// Quotes are numbered among the quotes of their prefix, every other document
// among the others; a Null Preventivo is no quote, as the save reads it.
TEST_F(Numerazione, QuotesAndOtherDocumentsEachCountAmongTheirOwn)
{
    add(fatture(1, 5, 2004));
    EXPECT_EQ(FormattaNuovoNumero(7, true), "PR0001/2004");
    add({{"PR0001/2004", "Uscita", 1},
         {"PR0002/2004", "Uscita", -1},
         {"PR0009/2004", "Ingresso", 1}});
    EXPECT_EQ(FormattaNuovoNumero(7, true), "PR0003/2004");
    EXPECT_EQ(FormattaNuovoNumero(0), "0006/2004");
    // A quote numbered as a plain invoice skips the numbers the invoices hold.
    EXPECT_EQ(FormattaNuovoNumero(0, true), "0006/2004");

    add({{"FA0003/2004"}});
    db.exec("INSERT INTO [Fatture Dati] (Numero, [Proprietà], Preventivo) "
            "VALUES ('FA0004/2004', 'Uscita', NULL), ('PR0007/2004', 'Uscita', NULL)");
    EXPECT_EQ(FormattaNuovoNumero(1), "FA0005/2004");
    EXPECT_EQ(FormattaNuovoNumero(1, true), "FA0001/2004");
    EXPECT_EQ(FormattaNuovoNumero(7), "PR0008/2004");
    EXPECT_EQ(FormattaNuovoNumero(7, true), "PR0003/2004");
    qint16 anno = 0;
    EXPECT_EQ(get_NuovoNumeroDocumento(1, anno), 4);
    EXPECT_EQ(get_NuovoNumeroDocumento(7, anno, true), 2);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(Numerazione, ProgressiveIsReadFromFourCharacters)
{
    add({{"10000/2004"}});
    EXPECT_EQ(FormattaNuovoNumero(0), "1001/2004");
    add({{"9999/2004"}});
    // 10000/2004 reads back as 1000 and is taken: the next free number is proposed.
    EXPECT_EQ(FormattaNuovoNumero(0), "10001/2004");
}

TEST_F(Numerazione, YearVariable)
{
    add(fatture(1, 40, 2003));
    add(fatture(1, 9, 2004));
    // Zero asks for the current year and is replaced by it, while a given year such as 2003 is
    // kept. The result is the last number used, not the next one.
    qint16 anno = 0;
    EXPECT_EQ(get_NuovoNumeroDocumento(0, anno), 9);
    EXPECT_EQ(anno, 2004);
    anno = 2003;
    EXPECT_EQ(get_NuovoNumeroDocumento(0, anno), 40);
    EXPECT_EQ(anno, 2003);
    anno = 2002;
    EXPECT_EQ(get_NuovoNumeroDocumento(0, anno), 0);
}

TEST_F(Numerazione, DatabaseErrorIsReportedAndStartsAtOne)
{
    Connessione = db::Connection(); // never opened: every statement fails
    qint16 anno = 0;
    EXPECT_EQ(get_NuovoNumeroDocumento(3, anno), 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Funzioni.Documenti.get_NuovoNumeroDocumento"));
    // The cast makes the code negative, so the report is searched for the decimal text
    // -2147467259.
    EXPECT_TRUE(reports[0].contains(QString::number(int(0x80004005u))));

    // The failed lookup gives 0 and the proposal carries on from there to 1; the failure shows in
    // the additional report.
    EXPECT_EQ(FormattaNuovoNumero(3), "DT0001/2004");
    EXPECT_EQ(reports.size(), 2);
}

TEST(FormattaProgressivo, Padding)
{
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 1, 2), QTime(9, 0)); });
    struct Case
    {
        qint32 ultimo;
        const char *atteso;
    };
    // One is added to the last number and zeros fill it up to four digits. The sum may pass the
    // 32-bit limit, as 2147483647 gives 2147483648. A negative result is not filled: -5 gives -4,
    // not -004.
    const Case cases[] = {
        {0, "0001/2004"},
        {8, "0009/2004"},
        {9, "0010/2004"},
        {98, "0099/2004"},
        {99, "0100/2004"},
        {998, "0999/2004"},
        {999, "1000/2004"},
        {9998, "9999/2004"},
        {9999, "10000/2004"},
        {123456, "123457/2004"},
        {-1, "0000/2004"},
        {-5, "-4/2004"},
        {2147483647, "2147483648/2004"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormattaProgressivo(c.ultimo), c.atteso) << c.ultimo;
    // This test has no fixture, so it puts the clock back itself; otherwise the fixed date would
    // stay for tests that run later.
    qz::setClockForTesting({});
}

TEST(PrefissoTipoDocumento, Table)
{
    const char *prefissi[] = {"", "FA", "FD", "DT", "CO", "NC", "ND", "PR"};
    // The type code is the index into the list. Code 0 has an empty prefix, and so have the codes
    // tried outside 0 to 7, which fits their being numbered like plain invoices.
    for (qint32 c = 0; c <= 7; ++c)
        EXPECT_EQ(get_PrefissoTipoDocumento(c), prefissi[c]);
    EXPECT_EQ(get_PrefissoTipoDocumento(8), "");
    EXPECT_EQ(get_PrefissoTipoDocumento(9), "");
    EXPECT_EQ(get_PrefissoTipoDocumento(-1), "");
}
