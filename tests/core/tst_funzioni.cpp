/*
 * Checks the settings functions that keep print margins, letterhead, VAT rate, report paths and
 * type lists in an ini file, and two helpers that build SQL text. The fixture points the shared
 * ini object at a path in a temporary directory. The tests then either put raw bytes there and
 * call a reader, or call a writer and compare the raw bytes, so both parsing and file layout are
 * pinned. Two tests switch the user locale, which outlives a test, and therefore put the first one
 * back.
 */
#include "core/funzioni.h"
#include "core/sharedform.h"

#include "platform/base/apppaths.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, but the ini object reached through SharedForm is
// shared. SetUp has to point it at the new directory, or a test would go on working with the
// previous test's path.
class FunzioniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is written when
        // the directory could not be made.
        ASSERT_TRUE(dir.isValid());
        // FirstStartDefaults expects report paths below this directory, so the application
        // directory has to be the temporary one as well.
        qz::setAppDirForTesting(dir.path());
        // The path is set but no file is created. Tests that read before writing rely on this to
        // see the result for a missing file.
        path = dir.filePath(u"quarzel.ini"_s);
        SharedForm::VX_ini_1().setFileName(path);
    }
    void TearDown() override
    {
        // Undoes makeReadOnly. When the test left no file, the call fails and its result is
        // ignored.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        qz::setAppDirForTesting(QString());
    }

    // Replaces the whole content, so keys from an earlier call are gone. The file is closed, and
    // so flushed, when f goes out of scope, before the caller's next read. The ASSERT leaves only
    // this helper, not the test that called it.
    void put(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array. The content is read raw, so
    // comparisons cover order, blanks and line ends too.
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Changes the file's own permission and leaves the directory writable. A writer that swaps in
    // a new file must therefore heed the old file's permission for the read-only tests to pass.
    void makeReadOnly() { QFile::setPermissions(path, QFile::ReadOwner); }

    QTemporaryDir dir;
    QString path;
};

// A margin is read from the number at the start of the text, and halves go to the even neighbour:
// 12.5 gives 12, 13.5 gives 14, -2.5 gives -2. A comma ends the number, so "1,5" gives 1. A result
// outside qint16 becomes 0 and is not clamped: 32767.5 rounds to 32768, one too many, and gives 0.
TEST_F(FunzioniTest, MarginsTakeTheLeadingNumberRoundedToEven)
{
    const struct
    {
        QByteArray stored;
        qint16 expected;
    } cases[] = {
        {"12.5", 12}, {"13.5", 14},     {"500abc", 500},    {"40000", 0},
        {"1e400", 0}, {"", 0},          {"abc", 0},         {"  -7", -7},
        {"1,5", 1},   {"32767", 32767}, {"-32768", -32768}, {"32767.5", 0},
        {"-2.5", -2}, {"1e3", 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        // The same text goes under the four keys, so that a margin parsed differently from the
        // others would show.
        put("[Stampa]\nmargineSx=" + c.stored + "\nmargineDx=" + c.stored +
            "\nmargineSup=" + c.stored + "\nmargineInf=" + c.stored + "\n");
        const Margini m = LeggiMargini();
        EXPECT_EQ(m.margineSx, c.expected);
        EXPECT_EQ(m.margineDx, c.expected);
        EXPECT_EQ(m.margineSup, c.expected);
        EXPECT_EQ(m.margineInf, c.expected);
    }
}

TEST_F(FunzioniTest, MarginsGoToTheirOwnKeys)
{
    // Four different values, so that two swapped keys could not cancel out between writing and
    // reading.
    ScriviMargini({-1, 2, 300, 32767});
    EXPECT_EQ(bytes(), "[Stampa]\nmargineSx=-1\nmargineDx=2\nmargineSup=300\nmargineInf=32767\n");
    const Margini m = LeggiMargini();
    EXPECT_EQ(m.margineSx, -1);
    EXPECT_EQ(m.margineDx, 2);
    EXPECT_EQ(m.margineSup, 300);
    EXPECT_EQ(m.margineInf, 32767);
    // put drops the four values written above, so the zeros below come from missing keys and not
    // from old content.
    put("[Stampa]\nmargineDx=7\n"); // the others missing
    const Margini partial = LeggiMargini();
    EXPECT_EQ(partial.margineSx, 0);
    EXPECT_EQ(partial.margineDx, 7);
    EXPECT_EQ(partial.margineInf, 0);
}

// A blank stands for an empty letterhead line in both directions: a missing file reads as ten
// blanks, and writing an empty line stores one.
TEST_F(FunzioniTest, EmptyLetterheadLineIsOneBlank)
{
    RigheIntestazione vuote = LeggiIntestazione(); // no file
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(vuote.riga(n), u" "_s) << n;

    RigheIntestazione righe;
    // riga(n) counts from 1 and gives access to the same fields as Riga1 to Riga10, which is why
    // the named fields can change and check what this loop fills.
    for (int n = 1; n <= 10; ++n)
        righe.riga(n) = u"Riga %1, D'Angelo"_s.arg(n);
    righe.Riga3.clear();
    // Blanks at both ends have to survive the round trip, so neither writer nor reader may trim.
    righe.Riga10 = u"  spazi  "_s;
    ScriviIntestazione(righe);
    EXPECT_EQ(righe.Riga3, u" "_s); // the caller's record changes too
    // The line breaks on both sides make sure the stored value is exactly one blank, with nothing
    // after it.
    EXPECT_TRUE(bytes().contains("\nRiga3= \n"));
    EXPECT_TRUE(bytes().startsWith("[Dati_Fattura]\nRiga1=Riga 1, D'Angelo\nRiga2="));

    const RigheIntestazione lette = LeggiIntestazione();
    EXPECT_EQ(lette.Riga1, u"Riga 1, D'Angelo"_s);
    EXPECT_EQ(lette.Riga3, u" "_s);
    EXPECT_EQ(lette.Riga9, u"Riga 9, D'Angelo"_s);
    EXPECT_EQ(lette.Riga10, u"  spazi  "_s);
}

// The rate is written with the user's decimal separator, without group separators, and with at
// most seven significant digits.
TEST_F(FunzioniTest, VatRateUsesTheUserNumberFormat)
{
    EXPECT_EQ(LeggiIVA_Default(), 0.0f); // missing

    // The expected texts hold a decimal comma, so the user locale in force at the start must use
    // one; the test does not set it. 12345678 is stored as 1,234568E+07 and comes back as
    // 12345680, two float steps away, within the four that EXPECT_FLOAT_EQ accepts.
    const struct
    {
        float rate;
        QByteArray stored;
    } cases[] = {{20.0f, "20"}, {22.5f, "22,5"},     {4.0f, "4"},
                 {0.1f, "0,1"}, {1234.5f, "1234,5"}, {12345678.0f, "1,234568E+07"},
                 {-5.0f, "-5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        ScriviIVA_Default(c.rate);
        EXPECT_EQ(bytes(), "[SetUp]\nIVA=" + c.stored + "\n");
        EXPECT_FLOAT_EQ(LeggiIVA_Default(), c.rate);
    }

    // Unlike a margin, a rate must be a number as a whole: "22,5%" gives 0 and not 22.5. Blanks
    // around it are accepted, and 1e40, beyond the range of float, gives 0.
    const struct
    {
        QByteArray stored;
        float expected;
    } texts[] = {{"abc", 0}, {"", 0}, {"22,5%", 0}, {" 21 ", 21}, {"1e40", 0}};
    for (const auto &t : texts) {
        SCOPED_TRACE(t.stored.constData());
        put("[SetUp]\nIVA=" + t.stored + "\n");
        EXPECT_EQ(LeggiIVA_Default(), t.expected);
    }

    // The rate reads back the same after a change of region: 22,5 never becomes 225.
    const QLocale italian = qz::userLocale();
    ScriviIVA_Default(22.5f);
    // These locales have a point as decimal separator, so the stored "22,5" is not in their own
    // format and the reader still has to take the comma as decimal.
    for (const QLocale &altra : {QLocale(QLocale::English, QLocale::UnitedStates),
                                 QLocale(QLocale::German, QLocale::Switzerland), QLocale::c()}) {
        qz::setUserLocale(altra);
        EXPECT_FLOAT_EQ(LeggiIVA_Default(), 22.5f) << altra.name().toStdString();
    }
    // The opposite direction: a point is written, then read under a locale where it can separate
    // groups. 1234.5 must not turn into 12345.
    qz::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    ScriviIVA_Default(1234.5f);
    EXPECT_EQ(bytes(), "[SetUp]\nIVA=1234.5\n");
    qz::setUserLocale(italian);
    EXPECT_FLOAT_EQ(LeggiIVA_Default(), 1234.5f);
}

// The stored text is trimmed as a whole and then split at commas, and items are compared exactly,
// case included. "  ,Fattura  " gives an empty item and "Fattura"; ",DDT ,Preventivo" holds "DDT "
// with its blank, so "DDT" is not found. The leading comma is why an empty type is found in
// ",Fattura", while a blank text has no items at all.
TEST_F(FunzioniTest, TypeListsSplitAtCommasWithoutTrimmingItems)
{
    const struct
    {
        const char *report;
        QByteArray stored;
        QString type;
        bool expected;
    } cases[] = {
        {"DocumentoDefault", ",Fattura", u"Fattura"_s, true},
        {"DocumentoDefault", ",Fattura", u"fattura"_s, false},
        {"DocumentoDefault", ",Fattura", QString(), true},
        {"DocumentoDefault", ",Fattura,Fattura", u"Fattura"_s, true},
        {"DocumentoDefault", "  ,Fattura  ", u"Fattura"_s, true},
        {"DocumentoDefault", "Fattura accompagnatoria", u"Fattura"_s, false},
        {"Documento1", ",DDT ,Preventivo", u"DDT"_s, false},
        {"Documento1", ",DDT ,Preventivo", u"DDT "_s, true},
        {"Documento1", ",DDT ,Preventivo", u"Preventivo"_s, true},
        {"Documento1", "DDT", u"DDT"_s, true},
        {"Documento1", "   ", QString(), false},
        {"Documento1", "", QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.report) + " [" + c.stored.constData() + "] " +
                     c.type.toStdString());
        put("[Stampa]\n" + QByteArray(c.report) + "=" + c.stored + "\n");
        EXPECT_EQ(exist_TipoInReport(QString::fromLatin1(c.report), c.type), c.expected);
    }
    // Only the default report has a list here. A report without its own key holds no types and
    // does not fall back on that list.
    put("[Stampa]\nDocumentoDefault=,Fattura\n");
    EXPECT_FALSE(exist_TipoInReport(u"Documento1"_s, u"Fattura"_s));
}

TEST_F(FunzioniTest, PathsAndListsAreKeptAsGiven)
{
    // A missing path or list reads as empty text, not as the single blank of a letterhead line.
    EXPECT_EQ(LeggiReportPath(u"DocumentoDefault"_s), QString());
    EXPECT_EQ(LeggiDocumentiDefault(), QString());
    ScriviReportPath(u"DocumentoDefault"_s, u"/home/anna/Report/Fattura à.rpx"_s);
    ScriviReportPath(u"Documento1"_s, u" "_s);
    ScriviDocumentiDefault(u",Fattura,DDT"_s);
    ScriviDocumenti1(u",DDT ,Preventivo"_s);
    EXPECT_EQ(LeggiReportPath(u"DocumentoDefault"_s), u"/home/anna/Report/Fattura à.rpx"_s);
    EXPECT_EQ(LeggiReportPath(u"Documento1"_s), u" "_s);
    EXPECT_EQ(LeggiDocumentiDefault(), u",Fattura,DDT"_s);
    EXPECT_EQ(LeggiDocumenti1(), u",DDT ,Preventivo"_s);
    // Documento1 names a key in two sections, its type list in Stampa and its path in Report_Path,
    // so the section decides what goes. The other list in Stampa must stay.
    SharedForm::Ini_DeleteKey(u"Stampa"_s, u"Documento1"_s);
    EXPECT_EQ(LeggiDocumenti1(), QString());
    EXPECT_EQ(LeggiDocumentiDefault(), u",Fattura,DDT"_s);
}

// On a file that cannot be written, the margins, letterhead and first-start writers return
// quietly, while the others let ini::IniError out. Callers depend on which kind they use.
TEST_F(FunzioniTest, UnwritableFileSilencesSomeWritersAndNotOthers)
{
    const QByteArray original = "[SetUp]\nIVA=20\n[Stampa]\nmargineSx=500\nDocumento1=,DDT\n";
    put(original);
    makeReadOnly();

    RigheIntestazione righe;
    EXPECT_NO_THROW(ScriviMargini({1, 2, 3, 4}));
    EXPECT_NO_THROW(ScriviIntestazione(righe));
    // This one also stores the VAT rate and the default list, whose own writers throw below, yet
    // the call as a whole stays silent.
    EXPECT_NO_THROW(ScriviReportInfoDefault());
    EXPECT_THROW(ScriviIVA_Default(22), ini::IniError);
    EXPECT_THROW(ScriviReportPath(u"Documento1"_s, u"x"_s), ini::IniError);
    EXPECT_THROW(ScriviDocumentiDefault(u",Fattura"_s), ini::IniError);
    EXPECT_THROW(ScriviDocumenti1(u",DDT"_s), ini::IniError);
    EXPECT_THROW(SharedForm::Ini_DeleteKey(u"Stampa"_s, u"Documento1"_s), ini::IniError);
    // A failed write or deletion must leave the old bytes complete, with no partial change.
    EXPECT_EQ(bytes(), original);

    EXPECT_EQ(LeggiIVA_Default(), 20.0f);
    EXPECT_EQ(LeggiMargini().margineSx, 500);
    EXPECT_TRUE(exist_TipoInReport(u"Documento1"_s, u"DDT"_s));
}

// A preference the file holds already leaves the file as it is (not replaced:
// same inode); any other value, or a key that is missing, is written.
TEST_F(FunzioniTest, APreferenceIsWrittenOnlyWhenTheFileDoesNotHoldIt)
{
    // Gives 0 when stat fails. A changed number shows that the file was replaced by a new one,
    // which comparing contents could not tell.
    const auto inode = [this] {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    };
    // The field after is the line expected in the file. It is null when nothing is to be written,
    // and is read only when written is true.
    struct Case
    {
        const char *key;
        const char *value;
        bool written;
        const char *after;
    };
    const QByteArray original = "; nota\n[Preferences]\nLastTypeDocument=1\nLastCausale= x\n";
    // Keys match without regard to case or outer blanks, but values match exactly: "x" differs
    // from the stored " x" and is written. A missing key is not the same as an empty value, so
    // LastPagamento is written although its value is empty.
    const Case cases[] = {
        {"LastTypeDocument", "1", false, nullptr},
        {" lasttypedocument ", "1", false, nullptr},
        {"LastTypeDocument", "0", true, "LastTypeDocument=0\n"},
        {"LastCausale", "x", true, "LastCausale=x\n"},
        {"LastPagamento", "", true, "LastPagamento=\n"},
    };
    for (const Case &c : cases) {
        put(original);
        // Taken after put, because the case before may have replaced the file and so changed its
        // inode.
        const auto before = inode();
        EXPECT_TRUE(SharedForm::ScriviPreferenza(u"Preferences"_s, QString::fromUtf8(c.key),
                                                 QString::fromUtf8(c.value)))
            << c.key;
        if (c.written) {
            EXPECT_NE(inode(), before) << c.key;
            EXPECT_TRUE(bytes().contains(c.after)) << c.key << bytes().constData();
        } else {
            EXPECT_EQ(inode(), before) << c.key;
            EXPECT_EQ(bytes(), original) << c.key;
        }
    }

    // A file that cannot be written keeps a value it holds already, not another one.
    put(original);
    makeReadOnly();
    EXPECT_TRUE(SharedForm::ScriviPreferenza(u"Preferences"_s, u"LastTypeDocument"_s, u"1"_s));
    // Failure is reported by the return value here, where the deletion of a key on a read-only
    // file throws.
    EXPECT_FALSE(SharedForm::ScriviPreferenza(u"Preferences"_s, u"LastTypeDocument"_s, u"0"_s));
    EXPECT_EQ(bytes(), original);
}

TEST_F(FunzioniTest, FirstStartDefaults)
{
    // Written first so that the section exists already: the defaults must join it after this key
    // and leave the key's value alone.
    ScriviDocumenti1(u",DDT"_s);
    ScriviReportInfoDefault();
    const QString report = dir.path() + u"/Report/"_s;
    // The default type is appended with a comma in front, so an empty list becomes ",Fattura". New
    // sections are set off by an empty line.
    EXPECT_EQ(bytes(), "[Stampa]\nDocumento1=,DDT\nDocumentoDefault=,Fattura\n"
                       "margineSx=500\nmargineDx=500\nmargineSup=1000\nmargineInf=1000\n\n"
                       "[Report_Path]\nDocumentoDefault=" +
                           report.toUtf8() + "FATTURA_modello_default.rpx\nDocumento1=" +
                           report.toUtf8() + "FATTURA_modello_1.rpx\n\n[SetUp]\nIVA=22\n");
    EXPECT_TRUE(exist_TipoInReport(u"DocumentoDefault"_s, u"Fattura"_s));

    // Each reset appends once more; the list of Documento1 is left alone.
    ScriviDocumentiDefault(u"  ,Fattura,DDT  "_s);
    // Values other than the defaults, so that the checks below show the reset overwriting them: 1
    // becomes 1000 and 4 becomes 22.
    ScriviMargini({1, 1, 1, 1});
    ScriviIVA_Default(4);
    ScriviReportInfoDefault();
    // The outer blanks are dropped before appending, and Fattura is added although the list holds
    // it already.
    EXPECT_EQ(LeggiDocumentiDefault(), u",Fattura,DDT,Fattura"_s);
    EXPECT_EQ(LeggiDocumenti1(), u",DDT"_s);
    EXPECT_EQ(LeggiMargini().margineSup, 1000);
    EXPECT_EQ(LeggiIVA_Default(), 22.0f);
}

// Only the straight apostrophe is doubled; the typographic one stays. No enclosing quotes are
// added, so that is left to the caller.
TEST(SqlHelpers, QuotesAreDoubled)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"D'Angelo"_s, u"D''Angelo"_s},
        {u"Rossi"_s, u"Rossi"_s},
        {QString(), QString()},
        {u"''"_s, u"''''"_s},
        {u"a'; DROP TABLE x; --"_s, u"a''; DROP TABLE x; --"_s},
        {u"l’apostrofo tipografico"_s, u"l’apostrofo tipografico"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Raddoppia_Apici(c.in), c.out) << c.in.toStdString();
}

// The text is month/day/year with fixed slashes, two-digit month and day and a four-digit year, so
// year 999 gives 0999. A time of day is dropped.
TEST(SqlHelpers, DatesAreMonthDayYearWhateverTheLocale)
{
    const QLocale italian = qz::userLocale();
    for (const QLocale &locale : {italian, QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        qz::setUserLocale(locale);
        EXPECT_EQ(DataSQL(QDate(2004, 3, 5)), u"03/05/2004"_s);
        EXPECT_EQ(DataSQL(qz::naiveDateTime(QDate(2004, 3, 5), QTime(14, 30))), u"03/05/2004"_s);
        EXPECT_EQ(DataSQL(QDate(2024, 12, 31)), u"12/31/2024"_s);
        EXPECT_EQ(DataSQL(QDate(999, 1, 2)), u"01/02/0999"_s);
    }
    qz::setUserLocale(italian);
    // Written as try and catch because the error's number is checked as well as its type.
    try {
        DataSQL(QDate());
        FAIL() << "no error for an invalid date";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::err::TypeMismatch);
    }
}

} // namespace
