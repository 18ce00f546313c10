/*
 * Checks how numbers, currency amounts and dates turn into text and back, by comparing each
 * conversion with a fixed expected result. Most checks pass a locale explicitly, so the expected
 * separators and month names come from that argument and not from the machine. Tables of cases
 * feed most tests, and the failure message carries the input so a broken row can be found. Several
 * tests close the loop: what the formatting functions write is given to the parser, which must
 * return the same value. A change to rounding, grouping or separators on one side therefore
 * usually has to be matched on the other.
 */
#include "platform/base/currency.h"
#include "platform/base/format.h"
#include "tests/support/regione.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace qz;

namespace {
// Shared by nearly all the tests: "," marks the decimals and "." the thousands.
const QLocale it(QLocale::Italian, QLocale::Italy);
}

TEST(Format, NumberPatternsWithItalianSettings)
{
    struct Case
    {
        double value;
        const char *pattern;
        const char *expected;
    };
    // In the pattern "#" shows a digit only when there is one, while "0" forces it: 0.5 gives
    // ",50" with "#,###.00" but would keep its zero with "#,##0.00". Rounding has to come before
    // grouping and before the sign is chosen: 999.995 becomes 1000.00 and only then needs a
    // thousands separator, and -0.001 becomes zero and loses its minus. The double nearest 2.675
    // lies slightly below it, so "2,68" requires rounding the decimal form, not the binary value.
    const Case cases[] = {
        {1234.5, "#,###.00", "1.234,50"},
        {0.5, "#,###.00", ",50"}, // no digit before the separator
        {0.0, "#,###.00", ",00"},
        {-1234567.125, "#,###.00", "-1.234.567,13"},
        {0.125, "#,##0.00", "0,13"}, // a half rounds away from zero
        {2.675, "0.00", "2,68"},
        {12.25, "0.0", "12,3"},
        {999.995, "#,##0.00", "1.000,00"},
        {-0.001, "0.00", "0,00"}, // no minus sign on a zero
        {1e15, "#,##0.00", "1.000.000.000.000.000,00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern), it),
                  QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

TEST(Format, CurrencyIsExact)
{
    // The raw value counts ten-thousandths: 127500 is 12.7500.
    EXPECT_EQ(formatCurrency(Currency::fromRaw(127500), QStringLiteral("#,###.00"), it), "12,75");
    EXPECT_EQ(formatCurrency(Currency::fromRaw(-12345678905), QStringLiteral("#,##0.00"), it),
              "-1.234.567,89");
    // 5 is 0.0005, far below the half cent, so it shows as zero.
    EXPECT_EQ(formatCurrency(Currency::fromRaw(5), QStringLiteral("0.00"), it), "0,00");
    // Without a pattern the trailing zeros of the four decimals are dropped: 12.5000 gives "12,5",
    // and a default amount gives a bare "0".
    EXPECT_EQ(plainCurrency(Currency::fromRaw(125000), it), "12,5");
    EXPECT_EQ(plainCurrency(Currency(), it), "0");
}

// An amount is rounded once, from its four stored decimals to the places the
// pattern shows, halves away from zero.
TEST(Format, CurrencyIsRoundedOnceAroundTheHalfCent)
{
    struct Case
    {
        // An integer count of ten-thousandths, so the halves in the table are exact and no binary
        // error can tip them.
        qint64 raw;
        const char *pattern;
        const char *expected;
    };
    const Case cases[] = {
        {100049, "#,###.00", "10,00"}, // 10,0049: not 10,005 then 10,01
        {100050, "#,###.00", "10,01"}, // the half cent
        {100051, "#,###.00", "10,01"},
        {-100049, "#,###.00", "-10,00"}, // below zero the same, mirrored
        {-100050, "#,###.00", "-10,01"},
        {-132649, "#,##0.00", "-13,26"},
        {1102949, "#,###.00", "110,29"},
        {9999949, "#,##0.00", "999,99"},
        {9999950, "#,##0.00", "1.000,00"},
        {49, "#,###.00", ",00"},    // 0,0049
        {-49, "#,##0.00", "0,00"},  // no minus sign on a zero
        {-50, "#,##0.00", "-0,01"}, // 0,005 below zero
        {449, "0.0", "0,0"},        // 0,0449: not 0,045 then 0,05 then 0,1
        {125000, "0.0", "12,5"},
        {4999, "0", "0"}, // 0,4999: not 0,5 then 1
        {-15000, "0", "-2"},
        {123456, "0.000", "12,346"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatCurrency(Currency::fromRaw(c.raw), QString::fromLatin1(c.pattern), it),
                  QString::fromUtf8(c.expected))
            << c.raw << " " << c.pattern;
}

// Conversion into an amount breaks ties differently from display: a half in the fifth decimal goes
// to the even neighbour, while the formatting tests round halves away from zero.
TEST(Format, CurrencyFromDoubleRoundsTheDecimalHalfToEven)
{
    struct Case
    {
        double value;
        qint64 raw;
    };
    // 2.00005 is 20000.5 ten-thousandths and goes down to the even 20000; 2.00015 is 20001.5 and
    // goes up to 20002. The last row, times 10000, is still just under the largest 64-bit integer,
    // 9223372036854775807.
    const Case cases[] = {
        {12.75, 127500},
        {0.1 + 0.2, 3000},
        {2.00005, 20000},
        {2.00015, 20002},
        {-2.00015, -20002},
        {1e-9, 0},
        {922337203685477.0, 9223372036854770000LL},
    };
    for (const Case &c : cases) {
        const auto r = Currency::fromDouble(c.value);
        // Stops the test here on an empty result, because the next line dereferences it.
        ASSERT_TRUE(r.has_value()) << c.value;
        EXPECT_EQ(r->raw(), c.raw) << c.value;
    }
    // Values that don't fit, and NaN, give an empty result instead of a wrapped or arbitrary
    // amount.
    EXPECT_FALSE(Currency::fromDouble(1e300).has_value());
    EXPECT_FALSE(Currency::fromDouble(std::nan("")).has_value());
}

TEST(Format, PlainNumbers)
{
    EXPECT_EQ(plainNumber(12.5, it), "12,5");
    EXPECT_EQ(plainNumber(270.0, it), "270");
    EXPECT_EQ(plainNumber(0.0, it), "0");
    EXPECT_EQ(plainNumber(-0.0, it), "0");
    // The sum is held as 0.30000000000000004; cutting it to 15 digits removes the tail.
    EXPECT_EQ(plainNumber(0.1 + 0.2, it), "0,3");         // 15 significant digits
    EXPECT_EQ(plainNumber(1234567.25, it), "1234567,25"); // no thousands separator
    EXPECT_EQ(plainSingle(22.5f, it), "22,5");
    EXPECT_EQ(plainSingle(1234.5f, it), "1234,5");
    // Widened to double, 0.1f is about 0.100000001490116, which 15 digits would still show; this
    // is why singles have their own function.
    EXPECT_EQ(plainSingle(0.1f, it), "0,1"); // 7 digits hide the single's binary tail
}

TEST(Format, ParsesTypedNumbersInEveryRegion)
{
    // A lone "," or "." is the decimal separator everywhere; text holding both
    // reads with the region's separators; anything else is no number.
    const QLocale regions[] = {QLocale::c(), it, QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Switzerland)};
    const std::optional<double> no;
    struct Case
    {
        const char *text;
        // The order must match the regions array above, since both are read with the same index.
        std::optional<double> expected[4]; // C, it_IT, en_US, de_CH
    };
    // Swiss German groups with an apostrophe and uses "." for decimals, so it refuses both
    // "1.234,50" and "1,234.50". In "12,5,3" the repeated comma can't be a decimal separator: C
    // and en_US drop it as grouping and get 1253, while Italian, where it marks decimals, finds no
    // number. "1e400" overflows a double and is refused, not returned as infinity.
    const Case cases[] = {
        {"12,50", {12.5, 12.5, 12.5, 12.5}},
        {"19.99", {19.99, 19.99, 19.99, 19.99}},
        {",50", {0.5, 0.5, 0.5, 0.5}},
        {"-3,5", {-3.5, -3.5, -3.5, -3.5}},
        {"1,5E+07", {1.5e7, 1.5e7, 1.5e7, 1.5e7}},
        {" 270 ", {270.0, 270.0, 270.0, 270.0}},
        {"1.234,50", {no, 1234.5, no, no}},
        {"1,234.50", {1234.5, no, 1234.5, no}},
        {"1.234.567,5", {no, 1234567.5, no, no}},
        {"12,5,3", {1253.0, no, 1253.0, no}},
        {"12,5%", {no, no, no, no}},
        {"", {no, no, no, no}},
        {"-", {no, no, no, no}},
        {"abc", {no, no, no, no}},
        {"1e400", {no, no, no, no}},
    };
    for (const Case &c : cases) {
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(parseNumber(QString::fromLatin1(c.text), regions[r]), c.expected[r])
                << c.text << " in " << regions[r].name().toStdString();
    }
    // What the program writes reads back as the same number in every region.
    for (const QLocale &written : regions) {
        for (const QLocale &read : regions) {
            // Crossing regions works here because plainNumber writes no thousands separator and
            // 1234.25 can't be mistaken for grouped text. A value with three decimals would not
            // survive: 1.234 written in Italian is "1,234", which en_US reads as 1234.
            EXPECT_EQ(parseNumber(plainNumber(1234.25, written), read), 1234.25);
            EXPECT_EQ(parseNumber(plainSingle(22.5f, written), read), 22.5);
        }
        // A total as the documents window shows it (",00" for zero) reads back as itself.
        for (const double amount : {0.0, 0.5, -0.5, 12.5, 1234.5, -1234.5, 1234567.89}) {
            // Grouped text is read back in the region that wrote it, as its separators can mean
            // something else elsewhere. The amounts also cover text with no digit before the
            // separator, such as ",00" and "-,50".
            EXPECT_EQ(
                parseNumber(formatNumber(amount, QStringLiteral("#,###.00"), written), written),
                amount)
                << amount << " in " << written.name().toStdString();
            EXPECT_EQ(parseNumber(formatCurrency(*Currency::fromDouble(amount),
                                                 QStringLiteral("#,###.00"), written),
                                  written),
                      amount)
                << amount << " in " << written.name().toStdString();
        }
    }
}

TEST(Format, LeadingNumberOfATypedText)
{
    // Text after the number is dropped, where parseNumber would refuse the whole string. Text with
    // no leading number gives 0, so a caller can't tell "abc" from a typed zero.
    EXPECT_EQ(leadingNumber(QStringLiteral("12abc"), it), 12.0);
    EXPECT_EQ(leadingNumber(QStringLiteral("13,5"), QLocale::c()), 13.5);
    EXPECT_EQ(leadingNumber(QStringLiteral("12,5cm"), it), 12.5);
    EXPECT_EQ(leadingNumber(QStringLiteral("abc"), it), 0.0);
}

TEST(Format, ThousandsSeparatorsTypedInTheRegionsFormatAreGrouping)
{
    // Grouped only when every group after the first has exactly three digits
    // and the first has one to three, not starting with 0.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const struct
    {
        // A reference, so the locales named in the table must outlive it.
        const QLocale &region;
        const char *text;
        double expected;
    } table[] = {
        {it, "1.234", 1234.0},   {it, "12.345.678", 12345678.0}, {it, "1.234,5", 1234.5},
        {it, "-1.234", -1234.0}, {it, " 123.456 ", 123456.0},    {it, "12.5", 12.5},
        {it, "19.99", 19.99},    {it, "0.123", 0.123},           {it, "1.2345", 1.2345},
        {it, "1.23", 1.23},      {it, "1234.567", 1234.567},     {it, "1,234", 1.234},
        {us, "1,234", 1234.0},   {us, "12,345,678", 12345678.0}, {us, "1,234.5", 1234.5},
        {us, "12,5", 12.5},      {us, "0,123", 0.123},           {us, "1.234", 1.234},
    };
    // In Italian "12.345.678" meets the grouping rule. "1234.567" fails it with four digits in
    // front, "0.123" with its leading 0 and "1.2345" with four digits behind, so there the point
    // marks decimals.
    for (const auto &c : table)
        EXPECT_EQ(parseNumber(QString::fromLatin1(c.text), c.region), c.expected)
            << c.text << " in " << c.region.name().toStdString();
    // The amounts the program writes itself still read back unchanged.
    EXPECT_EQ(parseNumber(plainNumber(1.234, it), it), 1.234);
    // Written for en_US this is "1.234", whose point is not that region's thousands separator, so
    // it stays a decimal.
    EXPECT_EQ(parseNumber(plainNumber(1.234, us), us), 1.234);
}

TEST(Format, RegionlessSystemsSpeakItalian)
{
    // The C and POSIX locales name no region, so Italian takes their place; a real region such as
    // the Swiss one passes through unchanged.
    EXPECT_EQ(regionalLocale(QLocale::c()).language(), QLocale::Italian);
    EXPECT_EQ(regionalLocale(QLocale(QStringLiteral("POSIX"))).language(), QLocale::Italian);
    const QLocale swiss(QLocale::German, QLocale::Switzerland);
    EXPECT_EQ(regionalLocale(swiss), swiss);
    EXPECT_EQ(formatDate(QDate(2026, 1, 1), QStringLiteral("dddd, d mmmm yyyy"),
                         regionalLocale(QLocale::c())),
              QStringLiteral("giovedì, 1 gennaio 2026"));
}

TEST(Format, ValReadsLeadingDigits)
{
    struct Case
    {
        const char *text;
        double expected;
    };
    // Reading stops at the first character that can't continue the number: "0040/2003" gives 40.
    // Blanks are skipped even between digits, so "  12 34" is 1234, and an exponent without digits
    // is left out, so "3e" is 3. No number at the start gives 0.
    const Case cases[] = {
        {"0040/2003", 40}, {"2004", 2004}, {"FA0003/2004", 0}, {"  12 34", 1234}, {"12.5kg", 12.5},
        {"", 0},           {"-7", -7},     {"1e2", 100},       {"3e", 3},         {"'", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(val(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// QApplication sets the C library's locale from the system: on an Italian
// system its numbers are written and read with ",". The conversions keep
// their own separators whatever it is.
TEST(Format, NumbersDoNotDependOnTheCLibrarysLocale)
{
    RegioneDiProva regione;
    ASSERT_TRUE(regione.numeriDelC("it_IT.UTF-8"))
        << "the locale it_IT.UTF-8 is missing: ./quarzel.sh test generates it";
    // Proves the C library really uses "," now; otherwise the checks below would pass without
    // testing anything.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    EXPECT_EQ(parseNumber(QStringLiteral("12,5"), it), 12.5);
    EXPECT_EQ(parseNumber(QStringLiteral("1.234,50"), it), 1234.5);
    EXPECT_EQ(parseNumber(QStringLiteral("19.99"), QLocale::c()), 19.99);
    EXPECT_EQ(parseNumber(QStringLiteral("+1,5E+07"), it), 1.5e7);
    EXPECT_EQ(parseNumber(QStringLiteral("1e400"), it), std::nullopt);
    // A conversion that followed the C library's locale would stop at the point and return 12.
    EXPECT_DOUBLE_EQ(val(QStringLiteral("12.5kg")), 12.5);
    EXPECT_DOUBLE_EQ(val(QStringLiteral("-.5")), -0.5);
    EXPECT_EQ(plainNumber(12.5, it), "12,5");
    EXPECT_EQ(plainNumber(12.5, QLocale::c()), "12.5");
    // 1e16 needs 17 digits, more than the 15 that are shown, so it is written with an exponent, a
    // form parseNumber also accepts.
    EXPECT_EQ(plainNumber(1e16, QLocale::c()), "1E+16");
    EXPECT_EQ(formatNumber(1234.5, QStringLiteral("#,###.00"), it), "1.234,50");
}

TEST(Format, DatesFollowBasicPatterns)
{
    const QDateTime dt = naiveDateTime(QDate(2004, 3, 5), QTime(9, 7, 0));
    // "mm" is the month here but the minutes after "hh" in the next pattern, so its meaning
    // depends on what comes before it.
    EXPECT_EQ(formatDate(dt, QStringLiteral("dd/mm/yyyy"), it), "05/03/2004");
    EXPECT_EQ(formatDate(dt, QStringLiteral("hh:mm"), it), "09:07");
    EXPECT_EQ(formatDate(dt, QStringLiteral("hh.mm"), it), "09.07");
    EXPECT_EQ(formatDate(dt, QStringLiteral("d mmmm yyyy"), it), "5 marzo 2004");
    EXPECT_EQ(formatDate(dt, QStringLiteral("dd_mmm_yyyy"), it), "05_mar_2004");
}

TEST(Format, ParsesAndStoresDates)
{
    const auto d = parseDateTime(QStringLiteral("05/03/2004"), it);
    ASSERT_TRUE(d);
    EXPECT_EQ(toStorageText(*d), "2004-03-05 00:00:00");
    EXPECT_EQ(toStorageText(*parseDateTime(QStringLiteral("05/03/2004 09:07"), it)),
              "2004-03-05 09:07:00");
    // A time without a date gets the day 1899-12-30, the zero date of OLE Automation.
    EXPECT_EQ(toStorageText(*parseDateTime(QStringLiteral("09:07"), it)), "1899-12-30 09:07:00");
    EXPECT_FALSE(parseDateTime(QStringLiteral("31/02/2004"), it));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The region decides the order, so en_US reads the month first. In the next check 14 can't be
    // a month, and the text is read day first instead of being refused.
    EXPECT_EQ(parseDateTime(QStringLiteral("03/05/2004"), us)->date(), QDate(2004, 3, 5));
    EXPECT_EQ(parseDateTime(QStringLiteral("14/03/2026"), us)->date(), QDate(2026, 3, 14));
    EXPECT_FALSE(parseDateTime(QStringLiteral("ieri"), it));
    // A daylight-saving gap is no gap for a wall-clock value.
    EXPECT_TRUE(parseDateTime(QStringLiteral("28/03/2004 02:30"), it));
    EXPECT_EQ(fromStorageText(QStringLiteral("2004-03-05 09:07:00"))->time(), QTime(9, 7));
    EXPECT_FALSE(fromStorageText(QStringLiteral("2004-13-05")));
    // The stored form read field by field, and the forms left to the general parser.
    const struct
    {
        const char *text;
        QDateTime expected; // invalid: not a date
    } cases[] = {
        {"2010-12-31 23:59:58", naiveDateTime(QDate(2010, 12, 31), QTime(23, 59, 58))},
        {"0001-01-01 00:00:00", naiveDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"2004-03-05", naiveDateTime(QDate(2004, 3, 5), QTime(0, 0))},
        {"2004-03-05 09:07", naiveDateTime(QDate(2004, 3, 5), QTime(9, 7))},
        {"2004-03-05T09:07:01", naiveDateTime(QDate(2004, 3, 5), QTime(9, 7, 1))},
        {"2004-02-30 00:00:00", {}},
        {"2004-03-05 25:00:00", {}},
        {"2004-03-05 09:07:0x", {}},
        {"2004-03-05 09:07:00 ", {}},
        {"2004-03-05 09-07-00", {}},
    };
    // A missing time becomes midnight, missing seconds become 0, and "T" is accepted between date
    // and time. An impossible day or hour, a stray letter, a trailing blank or wrong time
    // separators make the whole text invalid; no part of it is kept.
    for (const auto &c : cases) {
        const auto dt = fromStorageText(QString::fromLatin1(c.text));
        EXPECT_EQ(dt.has_value(), c.expected.isValid()) << c.text;
        // Compares values only when both exist: a mismatch in presence has already been reported
        // above, and an empty result must not be dereferenced.
        if (dt && c.expected.isValid()) {
            EXPECT_EQ(*dt, c.expected) << c.text;
        }
    }
}
