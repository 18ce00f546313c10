/*
 * Checks the money arithmetic of a document line, from rounding one amount to the cent up to whole
 * sets of text boxes. The forward path leads from price, discount, quantity and tax rate to unit
 * price, net, tax and gross; the reverse path starts from the gross and ends at the unit price.
 * Typed and expected texts are in the Italian locale, so the comma is the decimal mark. A Boxes
 * object has to exist before the calls whose error boxes are checked.
 */
#include "documents/funzioni_importi.h"

#include "core/gestioneerrore.h"
#include "platform/db/dberror.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QLocale it(QLocale::Italian, QLocale::Italy);

// Collects critical boxes as "title|text" while it lives. The sink keeps a pointer to this object,
// so the destructor must take it out again, or a later report would write into a dead object.
struct Boxes
{
    QStringList reports;
    Boxes()
    {
        setCriticalBoxSink([this](const QString &title, const QString &text) {
            reports << title + QLatin1Char('|') + text;
        });
    }
    ~Boxes() { setCriticalBoxSink({}); }
};

} // namespace

TEST(ArrotondaEuro, ThirdDecimalDecides)
{
    struct Case
    {
        double importo;
        const char *testo; // the result as a box shows it
    };
    // The third decimal place decides alone: 1.2349 has a 4 there and stays at 1.23, while 1.235
    // goes up to 1.24. Rounding works on the size without the sign, so -1.235 becomes -1.24.
    const Case cases[] = {
        {2.675, "2,68"}, // its double lies just below 2.675
        {1.235, "1,24"},
        {1.2349, "1,23"},
        {1.2301, "1,23"},
        {1.1001, "1,1"},
        {1.0101, "1,01"},
        {5.005, "5,01"},
        {5.0004, "5"},
        {1.25, "1,25"},
        {12, "12"},
        {0.0005, "0"},
        {0.0095, "0,01"},
        {-1.235, "-1,24"},
        {-0.001, "0"},
        {0, "0"},
        {2.9999999, "3"},   // six places first: 3.000000
        {0.1 + 0.2, "0,3"}, // 0.30000000000000004 written in 15 digits
        {123456789.125, "123456789,13"},
        // Written with an exponent in the plain form: the digit rule still applies.
        {0.00005, "0"},
        {-0.00009, "0"},
        {1e15, "1E+15"},
        {2e16, "2E+16"},
    };
    Boxes boxes;
    for (const Case &c : cases)
        EXPECT_EQ(qz::plainNumber(ArrotondaEuro(c.importo, it), it), QString::fromUtf8(c.testo))
            << c.importo;
    EXPECT_TRUE(boxes.reports.isEmpty());

    // The cent is added, not rounded again.
    EXPECT_EQ(ArrotondaEuro(2.675, it), 2.67 + 0.01);
    EXPECT_EQ(ArrotondaEuro(1.25, it), 1.25);
}

TEST(ArrotondaEuro, AmountThatCannotBeWrittenShowsTheBox)
{
    Boxes boxes;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ArrotondaEuro(-inf, it), inf); // the sign is not put back
    EXPECT_TRUE(std::isnan(ArrotondaEuro(std::nan(""), it)));
    ASSERT_EQ(boxes.reports.size(), 2);
    EXPECT_TRUE(boxes.reports[0].startsWith(
        QString::fromUtf8("Euro Conversion Error|Error rounding to € (euro)\rNot converted: (")))
        << boxes.reports[0].toStdString();
    EXPECT_TRUE(boxes.reports[0].endsWith(QLatin1Char(')')));
}

TEST(CalcolaRiga, StopsAtTheFirstStepThatFails)
{
    std::optional<double> U, V, F, N;
    // 12.5 less 5 % is 11.875, rounded to 11.88; times 3 is 35.64; 22 % of that is 7.8408, rounded
    // to 7.84; the sum is 43.48. Steps go on from the rounded value: from 11.875 the net would be
    // 35.63. The results are passed as U, V, F, N, although N is needed before V.
    CalcolaRiga(12.5, 5.0, 3.0, 22.0, U, V, F, N, it);
    EXPECT_EQ(qz::plainNumber(*U, it), "11,88");
    EXPECT_EQ(qz::plainNumber(*N, it), "35,64");
    EXPECT_EQ(qz::plainNumber(*V, it), "7,84");
    EXPECT_EQ(qz::plainNumber(*F, it), "43,48");

    std::optional<double> u, v, f, n;
    try {
        // Discount and quantity are worked out before "abc" fails as a rate, so u and n keep their
        // values while v and f stay unset.
        CalcolaRiga("100", "10", "3", "abc", u, v, f, n, it);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::err::TypeMismatch);
    }
    EXPECT_EQ(*u, 90);
    EXPECT_EQ(*n, 270);
    EXPECT_FALSE(v.has_value());
    EXPECT_FALSE(f.has_value());

    std::optional<double> u2, v2, f2, n2;
    try {
        // The first step already leaves the range of a double, so not even the unit price is set.
        CalcolaRiga(1e300, -1e300, 1.0, 1.0, u2, v2, f2, n2, it);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::err::Overflow);
    }
    EXPECT_FALSE(u2.has_value());
}

TEST(CalcolaImporti, ForwardOverTheBoxes)
{
    struct Case
    {
        const char *P, *S, *Q, *A;
        const char *U, *N, *V, *F;
    };
    // An unreadable price or discount empties the unit price, tax and gross but gives a net of
    // "0". An empty quantity spares the unit price, whereas a quantity of 0 is a valid number and
    // gives 0 in all three totals.
    const Case cases[] = {
        {"12,5", "5", "3", "22", "11,88", "35,64", "7,84", "43,48"},
        {"100", "10", "3", "22", "90", "270", "59,4", "329,4"},
        {" 1.234,5 ", "0", "1", "22", "1234,5", "1234,5", "271,59", "1506,09"},
        {"", "10", "3", "22", "", "0", "", ""},
        {"abc", "10", "3", "22", "", "0", "", ""},
        {"100", "", "3", "22", "", "0", "", ""},
        {"100", "-", "3", "22", "", "0", "", ""},
        {"1e400", "0", "3", "22", "", "0", "", ""},
        {"100", "10", "", "22", "90", "0", "", ""},
        {"100", "10", "0", "22", "90", "0", "0", "0"},
        {"100", "10", "2,5", "22", "90", "225", "49,5", "274,5"},
        {"100", "10", "3", "", "90", "270", "", ""},
        {"100", "10", "3", "0", "90", "270", "0", "270"},
        {"-100", "0", "1", "22", "-100", "-100", "-22", "-122"},
    };
    Boxes boxes;
    for (const Case &c : cases) {
        const ImportiRiga r = CalcolaImporti(QString::fromUtf8(c.P), QString::fromUtf8(c.S),
                                             QString::fromUtf8(c.Q), QString::fromUtf8(c.A), it);
        const QString where = QStringLiteral("%1 %2 %3 %4").arg(c.P, c.S, c.Q, c.A);
        EXPECT_EQ(r.PrezzoUnitario, c.U) << where.toStdString();
        EXPECT_EQ(r.Prezzofinalenoiva, c.N) << where.toStdString();
        EXPECT_EQ(r.IVA_calcolata, c.V) << where.toStdString();
        EXPECT_EQ(r.Prezzofinaleivato, c.F) << where.toStdString();
    }
    EXPECT_TRUE(boxes.reports.isEmpty());
}

TEST(ScorporaFinale, ReverseOverTheBoxes)
{
    struct Case
    {
        const char *F, *A, *Q;
        const char *N, *V, *U;
    };
    // 100 / 1.22 is 81.967, so the net is 81.97, and a third of that is 27.32. An unreadable rate
    // counts as 0; an unreadable quantity gives a unit price of 0. The quantity becomes a 16-bit
    // whole number, halves going to the even neighbour, whereas the forward path multiplies by 2.5
    // as typed.
    const Case cases[] = {
        {"122", "22", "2", "100", "22", "50"},
        {"100", "22", "3", "81,97", "18,03", "27,32"},
        {"100", "22", "0", "81,97", "18,03", "0"},
        {"100", "22", "", "81,97", "18,03", "0"},
        {"100", "22", "abc", "81,97", "18,03", "0"},
        {"100", "22", "40000", "81,97", "18,03", "0"}, // outside 16 bits
        {"122", "22", "2,5", "100", "22", "50"},       // 2.5 divides by 2
        {"122", "22", "3,5", "100", "22", "25"},       // 3.5 divides by 4
        {"122", "", "2", "122", "0", "61"},
        {"122", "abc", "2", "122", "0", "61"},
        {"", "22", "2", "", "0", "0"},
        {"-", "22", "2", "", "0", "0"},
        {"abc", "22", "2", "", "0", "0"},
        {"1e400", "22", "2", "", "0", "0"},
        {"100", "-100", "2", "", "0", "0"}, // 1 + a is 0
        {"1,1", "0", "1", "1,1", "0", "1,1"},
    };
    Boxes boxes;
    for (const Case &c : cases) {
        const ImportiRiga r = ScorporaFinale(QString::fromUtf8(c.F), QString::fromUtf8(c.A),
                                             QString::fromUtf8(c.Q), it);
        const QString where = QStringLiteral("%1 %2 %3").arg(c.F, c.A, c.Q);
        EXPECT_EQ(r.Prezzofinalenoiva, c.N) << where.toStdString();
        EXPECT_EQ(r.IVA_calcolata, c.V) << where.toStdString();
        EXPECT_EQ(r.PrezzoUnitario, c.U) << where.toStdString();
        // The reverse path leaves the gross empty even for good input, so this field does not
        // repeat what was typed.
        EXPECT_EQ(r.Prezzofinaleivato, "") << where.toStdString();
    }
    EXPECT_TRUE(boxes.reports.isEmpty());
}
