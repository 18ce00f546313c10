// The report engine: layouts, pagination, fields, the per-row handler and the exports.
#include "platform/base/format.h"
#include "platform/report/pagepainter.h"
#include "platform/report/report.h"
#include "platform/report/reporterror.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Twelve rows in three groups; Importo is a fixed-point amount.
const char *const rowsSql =
    "CREATE TABLE Righe (N INT, Gruppo TEXT, Testo TEXT, Importo CURRENCY, Prezzo DOUBLE,"
    " Giorno DATETIME);";

// A4 with a top margin that leaves exactly 14000 twips between the page
// header and the page footer: fourteen rows of 1000.
QByteArray listingLayout(int rowHeight = 1000, const QByteArray &extra = QByteArray())
{
    // The extra sections go in after the page footer, so callers can add headers, footers or
    // groups without regard to page order. The height follows from A4's 16838 twips: 16838 - 838 -
    // 1000 for the margins, less 500 each for page header and footer, leaves 14000. The field Dati
    // has no dataField, so it stays empty unless a handler or a property fills it.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page paper="A4" leftMargin="1000" rightMargin="1000" topMargin="838" bottomMargin="1000"/>
  <section type="pageHeader" height="500">
    <label name="Testata" left="0" top="0" width="5000" height="300" caption="Elenco"/>
  </section>
  <section type="detail" height=")") +
           QByteArray::number(rowHeight) + R"(">
    <dataControl name="DAODataControl1"/>
    <field name="Numero" left="0" top="0" width="1000" height="300" dataField="N"/>
    <field name="Dati" left="1000" top="0" width="4000" height="300"/>
  </section>
  <section type="pageFooter" height="500">
    <label name="LabelPagina" left="0" top="0" width="1000" height="300" caption="Pagina"/>
    <field name="Pagina" left="1000" top="0" width="500" height="300" summary="pageNumber"/>
    <label name="LabelDi" left="1500" top="0" width="500" height="300" caption="di"/>
    <field name="Pagine" left="2000" top="0" width="500" height="300" summary="pageCount"/>
  </section>
)" + extra +
           "</report>\n";
}

// Google Test builds a new fixture for each test, so each one starts with its own database, an
// empty Righe table and its own folder.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override { db.exec(QString::fromLatin1(rowsSql)); }

    void addRows(int count, int perGroup = 1000)
    {
        // All inserts go to the database as one batch. Row n belongs to group (n - 1) / perGroup +
        // 1, so with perGroup 6 rows 1 to 6 are G1 and row 7 starts G2; the default of 1000 keeps
        // the small listings in one group. The day is n % 28 + 1, padded to two digits, which
        // stays valid in any month: row 27 gives 28 and row 28 gives 01.
        QString sql;
        for (int n = 1; n <= count; ++n) {
            sql += QStringLiteral("INSERT INTO Righe VALUES (%1, 'G%2', 'riga %1', %3, %4, "
                                  "'2004-03-%5 00:00:00');")
                       .arg(n)
                       .arg((n - 1) / perGroup + 1)
                       .arg(n * 10.25)
                       .arg(n * 0.5)
                       .arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
        }
        db.exec(sql);
    }

    void bind(Report &r, const QString &sql = QStringLiteral("SELECT * FROM Righe ORDER BY N"))
    {
        // The data control belongs to the design, so a layout must be loaded, or a data control
        // added by code, before this is called.
        r.dataControl()->setDataSourceName(QStringLiteral("Quarzel"));
        r.dataControl()->setSource(sql);
    }

    static QStringList texts(const Report &r, int page)
    {
        // Keeps the order of the page's items, which the tests rely on when they compare slices.
        // Empty texts are left out, so an unfilled Dati field does not shift the positions.
        QStringList out;
        for (const PageItem &item : r.pages()->pages.at(page).items) {
            if (item.kind == PageItem::Text && !item.text.isEmpty())
                out << item.text;
        }
        return out;
    }

    // The top of the first text item with that text on that page, or -1.
    static int topOf(const Report &r, int page, const QString &text)
    {
        // The first match wins, so a row number that equals the page number is found at whichever
        // item comes first on the page.
        for (const PageItem &item : r.pages()->pages.at(page).items) {
            if (item.kind == PageItem::Text && item.text == text)
                return item.y;
        }
        return -1;
    }

    testdb::DeliveredDb db;
    // The folder and all that a test wrote into it are deleted with the fixture.
    QTemporaryDir out;
};

// --- Layouts -------------------------------------------------------------------------------

TEST_F(ReportTest, LoadsALayoutFile)
{
    const QString path = out.filePath(QStringLiteral("elenco.rpx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The report header comes last in this text, after the page footer, so the order checked below
    // can only come from the loader's sorting. The caption holds an XML entity and characters
    // outside ASCII to show that both are decoded.
    f.write(listingLayout(1000, R"(  <section type="reportHeader" height="800">
    <label name="Titolo" left="100" top="50" width="6000" height="400" caption="Città &amp; € fatture"
           fontName="DejaVu Serif" fontSize="14.5" fontBold="true" foreColor="#ff0000"
           backColor="#e0e0e0" alignment="center"/>
    <line name="Riga" x1="0" y1="700" x2="9000" y2="700" lineWidth="20"/>
    <rectangle name="Cornice" left="0" top="0" width="9000" height="750" backColor="transparent"/>
    <picture name="Logo" left="7000" top="0" width="500" height="500">iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==</picture>
  </section>
)"));
    // Closing flushes the buffered bytes; the loader opens the file by its path and would
    // otherwise find it incomplete.
    f.close();

    Report r(QStringLiteral("Elenco"));
    r.loadLayout(path);
    ASSERT_EQ(r.sections().size(), 4u);
    EXPECT_EQ(r.sections()[0]->name(), "ReportHeader"); // page order, whatever the file's order
    EXPECT_EQ(r.sections()[3]->name(), "PageFooter");
    EXPECT_EQ(r.pageSettings().topMargin, 838.0f);
    // The layout spells the name Titolo, so this lookup also shows that control names are matched
    // without regard to case.
    const Label *titolo = r.label(QStringLiteral("titolo"));
    ASSERT_NE(titolo, nullptr);
    EXPECT_EQ(titolo->caption(), QStringLiteral("Città & € fatture"));
    EXPECT_EQ(titolo->style().fontName, "DejaVu Serif");
    EXPECT_EQ(titolo->style().fontSize, 14.5);
    EXPECT_TRUE(titolo->style().bold);
    EXPECT_EQ(titolo->style().foreColor, QColor(255, 0, 0));
    EXPECT_EQ(titolo->style().alignment, Qt::AlignHCenter);
    // The layout's left, top, width and height are kept in twips as they stand, with no
    // conversion.
    EXPECT_EQ(titolo->geometry(), QRect(100, 50, 6000, 400));
    EXPECT_EQ(r.property("ReportHeader", "Riga", "X2").toInt(), 9000);
    // Must be a fatal check: the next line casts the pointer to Picture and dereferences it.
    ASSERT_NE(r.control(QStringLiteral("Logo")), nullptr);
    EXPECT_FALSE(static_cast<Picture *>(r.control(QStringLiteral("Logo")))->image().isNull());
    ASSERT_NE(r.dataControl(), nullptr);
    EXPECT_EQ(r.dataControl()->name(), "DAODataControl1");
    EXPECT_EQ(r.caption(), "Elenco"); // the caption is the report's own
}

TEST_F(ReportTest, AFailedLoadKeepsThePreviousDesign)
{
    const QByteArray good = listingLayout();
    // Returns a changed copy, so each case is the good layout with a single defect. If the
    // searched text ever vanished from listingLayout, the copy would stay valid, load, and be
    // reported as a failure instead of passing unnoticed.
    auto replace = [&](const char *from, const char *to) {
        QByteArray x = good;
        x.replace(from, to);
        return x;
    };
    struct Case
    {
        const char *what;
        QByteArray text;
        int number;
    };
    // The cases go from text that is no layout at all to well-formed XML with one forbidden or
    // contradictory part. The unclosed one drops 12 bytes: the 10 of the closing report tag with
    // its line break, then the line break and the last bracket of the section's end tag.
    const Case cases[] = {
        {"not XML", "PK\x03\x04 this is a zip", err::InvalidLayout},
        {"empty", "", err::InvalidLayout},
        {"another XML", "<html><body/></html>", err::InvalidLayout},
        {"unknown element", replace("<dataControl", "<script>x</script><dataControl"),
         err::InvalidLayout},
        {"unknown attribute", replace("caption=\"Elenco\"", "caption=\"Elenco\" onload=\"x\""),
         err::InvalidLayout},
        {"credentials in the data control",
         replace("<dataControl name=\"DAODataControl1\"",
                 "<dataControl name=\"DAODataControl1\" password=\"Kp4mVeq\""),
         err::InvalidLayout},
        {"SQL in the data control",
         replace("<dataControl name=\"DAODataControl1\"",
                 "<dataControl name=\"DAODataControl1\" source=\"DELETE FROM Righe\""),
         err::InvalidLayout},
        {"bad value", replace("width=\"5000\"", "width=\"tanto\""), err::InvalidLayout},
        {"name used twice", replace("name=\"Dati\"", "name=\"Numero\""), err::InvalidLayout},
        {"section twice", replace("<section type=\"pageFooter\"", "<section type=\"detail\""),
         err::InvalidLayout},
        {"unclosed", good.left(good.size() - 12), err::InvalidLayout},
        {"entity declaration", "<!DOCTYPE report [<!ENTITY x \"y\">]><report/>",
         err::InvalidLayout},
    };

    Report r;
    // This small design is the one that must survive. Its margin of 123, single section and
    // caption differ from those in listingLayout, so a partly applied load would show in one of
    // the checks below.
    r.loadLayoutText(R"(<report><page topMargin="123"/><section type="detail" height="400">
        <label name="Vecchio" left="0" top="0" width="100" height="100" caption="prima"/></section></report>)");
    // Loading is all or nothing: after each refusal the control, its caption, the number of
    // sections and the page settings are checked again. The same report is used throughout, so
    // damage from one case would also show in the next.
    for (const Case &c : cases) {
        try {
            r.loadLayoutText(c.text);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            EXPECT_FALSE(e.description().isEmpty());
        }
        ASSERT_NE(r.label(QStringLiteral("Vecchio")), nullptr) << c.what;
        EXPECT_EQ(r.label(QStringLiteral("Vecchio"))->caption(), "prima") << c.what;
        EXPECT_EQ(r.sections().size(), 1u) << c.what;
        EXPECT_EQ(r.pageSettings().topMargin, 123.0f) << c.what;
    }

    // A missing file, an empty path and a folder all count as a file that was not found, not as an
    // invalid layout.
    for (const QString &missing :
         {out.filePath(QStringLiteral("nessuno.rpx")), QString(), out.path()}) {
        try {
            r.loadLayout(missing);
            ADD_FAILURE() << "loaded " << missing.toStdString();
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), err::FileNotFound);
        }
        EXPECT_NE(r.label(QStringLiteral("Vecchio")), nullptr);
    }

    // The failed load stays with the report: it does not run with the old design.
    EXPECT_FALSE(r.layoutError().isEmpty());
    // The run repeats the error of the latest failed load. The last attempts were on paths, so the
    // number is FileNotFound and not the InvalidLayout of the earlier texts.
    try {
        r.run();
        ADD_FAILURE() << "ran after a failed load";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
        EXPECT_EQ(e.description(), r.layoutError());
    }
    // A successful load is what clears the stored error.
    r.loadLayoutText(good);
    EXPECT_TRUE(r.layoutError().isEmpty());
}

TEST_F(ReportTest, TheExampleOfTheLayoutDocumentLoads)
{
    // QUARZEL_DOCS_DIR has to be a string literal set by the build, since it is joined to the file
    // name at compile time.
    QFile doc(QStringLiteral(QUARZEL_DOCS_DIR "/report-layouts.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QByteArray text = doc.readAll();
    const qsizetype example = text.indexOf("## Example");
    // Searching from the heading skips any XML block earlier in the document. The 7 is the length
    // of the opening fence with its line break, so the slice starts at the first character of the
    // XML.
    const qsizetype begin = text.indexOf("```xml\n", example) + 7;
    const qsizetype end = text.indexOf("```", begin);
    ASSERT_GT(example, 0);
    Report r;
    r.loadLayoutText(text.mid(begin, end - begin));
    EXPECT_EQ(r.sections().size(), 5u);
    EXPECT_EQ(r.section(QStringLiteral("GroupHeader1"))->groupBy(), "Tipo_IVA_IO");
}

// --- Pagination ----------------------------------------------------------------------------

TEST_F(ReportTest, ARowThatDoesNotFitGoesWholeToTheNextPage)
{
    // At fourteen rows a page, thirty rows give pages of 14, 14 and 2.
    addRows(30);
    Report r;
    r.loadLayoutText(listingLayout());
    bind(r);
    r.run();
    ASSERT_EQ(r.pageCount(), 3);
    // The fourteenth row ends exactly at the page footer and stays; the fifteenth opens page 2
    // right under the page header.
    EXPECT_EQ(topOf(r, 0, QStringLiteral("14")), 838 + 500 + 13 * 1000);
    EXPECT_EQ(topOf(r, 0, QStringLiteral("15")), -1);
    EXPECT_EQ(topOf(r, 1, QStringLiteral("15")), 838 + 500);
    EXPECT_EQ(topOf(r, 2, QStringLiteral("30")), 838 + 500 + 1000);
    // The page footer sits on the bottom margin, the header on every page.
    EXPECT_EQ(topOf(r, 1, QStringLiteral("Pagina")), 16838 - 1000 - 500);
    EXPECT_EQ(topOf(r, 2, QStringLiteral("Elenco")), 838);

    // A row of 1001 twips leaves the fourteenth for page 2.
    Report taller;
    // One twip more per row is enough to move the break: 14 x 1001 = 14014 exceeds the 14000
    // available, while 13 x 1001 = 13013 fits.
    taller.loadLayoutText(listingLayout(1001));
    bind(taller);
    taller.run();
    EXPECT_EQ(topOf(taller, 0, QStringLiteral("13")), 838 + 500 + 12 * 1001);
    EXPECT_EQ(topOf(taller, 1, QStringLiteral("14")), 838 + 500);
}

TEST_F(ReportTest, PageNumberOfPagesOnEveryPage)
{
    addRows(30);
    Report r;
    r.loadLayoutText(listingLayout());
    bind(r);
    r.run();
    ASSERT_EQ(r.pageCount(), 3);
    // The total is only known once the last row is placed, yet page 1 must already show 3, so the
    // page count has to be filled in after pagination.
    for (int page = 0; page < 3; ++page) {
        const QStringList t = texts(r, page);
        const int at = int(t.indexOf(QStringLiteral("Pagina")));
        ASSERT_GE(at, 0);
        // The four footer items follow each other in the order of the layout, so the slice from
        // Pagina reads as the whole phrase, such as Pagina 2 di 3.
        EXPECT_EQ(t.mid(at, 4), (QStringList{"Pagina", QString::number(page + 1), "di", "3"}));
    }
}

TEST_F(ReportTest, EmptyDataGivesOnePageWithHeadersAndFooters)
{
    Report r;
    r.loadLayoutText(listingLayout(1000, R"(  <section type="reportHeader" height="600">
    <label name="Titolo" left="0" top="0" width="5000" height="300" caption="Titolo"/></section>
  <section type="reportFooter" height="600">
    <field name="Totale" left="0" top="0" width="5000" height="300" dataField="Importo"
           summary="sum" outputFormat="#,##0.00"/></section>
)"));
    // The query is valid but the table has no rows, since addRows was not called.
    bind(r);
    r.run();
    ASSERT_EQ(r.pageCount(), 1);
    // No detail row appears, and the sum over no rows is printed as a formatted zero, not left
    // blank. On the first page the report header comes before the page header, and the report
    // footer before the page footer.
    EXPECT_EQ(texts(r, 0), (QStringList{"Titolo", "Elenco", "0,00", "Pagina", "1", "di", "1"}));
}

TEST_F(ReportTest, GroupHeadersStartEachGroupAndKeepWithTheirFirstRow)
{
    addRows(12, 6); // G1: 1-6, G2: 7-12
    const QByteArray group = R"(  <section type="reportHeader" height="7500"/>
  <section type="groupHeader" height="800" groupBy="Gruppo">
    <field name="NomeGruppo" left="0" top="0" width="3000" height="300" dataField="Gruppo"/></section>
  <section type="groupFooter" height="500">
    <field name="UltimaRiga" left="0" top="0" width="3000" height="300" dataField="N"/></section>
)";
    Report r;
    r.loadLayoutText(listingLayout(1000, group));
    bind(r);
    r.run();
    // Page 1: report header 7500, G1 header, rows 1-5 (8800 + 5000 = 13800 of 14000).
    // Row 6 opens page 2; G1's footer follows it, then G2's header and rows 7-12.
    ASSERT_EQ(r.pageCount(), 2);
    // The report header and G1's header take 7500 + 800 = 8300 twips; five rows bring this to
    // 13300, and a sixth would reach 14300, over the 14000 available. The slice starts at 1 to
    // skip the page header's Elenco.
    EXPECT_EQ(texts(r, 0).mid(1, 6), (QStringList{"G1", "1", "2", "3", "4", "5"}));
    // The second 6 is G1's footer. It must show the last row of the group it closes, although the
    // group change only becomes known when row 7 is read.
    EXPECT_EQ(texts(r, 1).mid(1, 9),
              (QStringList{"6", "6", "G2", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(texts(r, 1).at(texts(r, 1).indexOf("12") + 1), "12"); // the last group's footer

    // With room for the header but not for its row, both move to the next page.
    Report kept;
    // Here 12800 + 800 = 13600 would still fit, but the first row would end at 14600. The header
    // must not stay behind alone at the foot of the page. The group text is copied first because
    // replace changes its object.
    kept.loadLayoutText(
        listingLayout(1000, QByteArray(group).replace("height=\"7500\"", "height=\"12800\"")));
    bind(kept);
    kept.run();
    EXPECT_FALSE(texts(kept, 0).contains("G1"));
    EXPECT_EQ(topOf(kept, 1, QStringLiteral("G1")), 838 + 500);
    EXPECT_EQ(topOf(kept, 1, QStringLiteral("1")), 838 + 500 + 800);
}

// --- Fields and the per-row handler --------------------------------------------------------

TEST_F(ReportTest, OutputFormatsWithItalianSettings)
{
    // The second row is Null except for N and Prezzo, to show what each format does with a missing
    // value. Testo in the first row holds a number written with a decimal comma.
    db.exec(QStringLiteral("INSERT INTO Righe VALUES (1, 'G', '12,5', 1234.5, 0.125, "
                           "'2004-03-05 00:00:00'), (2, NULL, NULL, NULL, 2.25, NULL);"));
    Report r;
    // This design is built in code, with no layout file. The data control must be added before
    // bind uses it.
    Section &detail = r.addSection(SectionType::Detail, QString(), 400);
    detail.addDataControl();
    struct Column
    {
        const char *field;
        const char *format;
        const char *first;
        const char *second;
    };
    // Halves round away from zero: 0.125 becomes 0,13 and 2.25 becomes 2,3, where rounding to even
    // would give 0,12 and 2,2. A numeric format on the text 12,5 reads it with the Italian comma
    // and gives 12,50. With no format the value keeps all its decimals, and Null prints as an
    // empty text.
    const Column columns[] = {
        {"Importo", "#,##0.00", "1.234,50", ""}, {"Prezzo", "0.00", "0,13", "2,25"},
        {"Prezzo", "0.0", "0,1", "2,3"},         {"Giorno", "dd/mm/yyyy", "05/03/2004", ""},
        {"Testo", "#,##0.00", "12,50", ""},      {"Prezzo", "", "0,125", "2,25"},
    };
    int x = 0;
    for (const Column &c : columns) {
        detail.addField(QStringLiteral("F%1").arg(x), QRect(x * 1500, 0, 1500, 300),
                        QLatin1String(c.field), QLatin1String(c.format));
        ++x;
    }
    Section &footer = r.addSection(SectionType::ReportFooter, QString(), 400);
    footer
        .addField(QStringLiteral("Somma"), QRect(0, 0, 2000, 300), QStringLiteral("Importo"),
                  QStringLiteral("#,##0.00"))
        .setSummary(Summary::Sum);
    bind(r);
    r.run();
    QStringList first, second;
    for (const Column &c : columns) {
        first << QString::fromUtf8(c.first);
        second << QString::fromUtf8(c.second);
    }
    // Collected without texts(), because the blanks of the Null columns must keep their places:
    // items 0 to 5 are the first row, 6 to 11 the second, and 12 is the sum.
    QStringList all;
    for (const PageItem &item : r.pages()->pages[0].items)
        all << item.text;
    EXPECT_EQ(all.mid(0, 6), first);
    EXPECT_EQ(all.mid(6, 6), second);
    EXPECT_EQ(all.at(12), "1.234,50"); // a Null adds nothing to the sum
}

TEST_F(ReportTest, DetailFormatRunsOnceForEachRowInOrderBeforeItIsPrinted)
{
    addRows(20);
    Report r;
    r.loadLayoutText(listingLayout(1000, R"(  <section type="reportFooter" height="600">
    <field name="Totale" left="0" top="0" width="3000" height="300" text="P"/></section>
)"));
    // The filter leaves rows 20 down to 5, sixteen in all, so the fifteenth crosses a page break.
    // The descending order shows that the handler follows the query and not the table.
    bind(r, QStringLiteral("SELECT * FROM Righe WHERE N > 4 ORDER BY N DESC"));
    QList<int> seen;
    qz::Currency total;
    // The handler captures local variables by reference, so they must live until run() returns.
    r.setDetailFormat([&] {
        const DataControl *data = r.dataControl();
        // The column was created as N; field names are found without regard to case.
        seen << data->field(QStringLiteral("n")).toInt32();
        total += data->field(QStringLiteral("Importo")).toCurrency();
        // The bound field already holds the row's value and can be replaced.
        r.field(QStringLiteral("Dati"))
            ->setText(r.field(QStringLiteral("Numero"))->text() + " - " +
                      data->field(QStringLiteral("Testo")).toString());
        // The running total is overwritten on each row. The report footer is printed after the
        // last one, so it shows the final sum.
        r.field(QStringLiteral("Totale"))
            ->setText(qz::formatCurrency(total, QStringLiteral("#,###.00")));
    });
    r.run();
    QList<int> expected;
    for (int n = 20; n > 4; --n)
        expected << n;
    // A row that is moved to the next page must not be offered to the handler twice. Otherwise the
    // list would hold a number twice and the total would count its amount twice.
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(texts(r, 0).mid(1, 4), (QStringList{"20", "20 - riga 20", "19", "19 - riga 19"}));
    // The numbers from 5 to 20 add up to 200, hence 2050.
    EXPECT_TRUE(texts(r, 1).contains(QStringLiteral("2.050,00"))); // 10.25 * (5 + ... + 20)
    EXPECT_EQ(r.dataControl()->recordset(), nullptr);              // the run's connection is closed

    // Outside a run there is no current row.
    EXPECT_THROW(r.dataControl()->field(QStringLiteral("N")), db::DbError);
}

TEST_F(ReportTest, PropertiesSetByNameBeforeTheRun)
{
    addRows(2);
    Report r;
    r.loadLayoutText(listingLayout());
    EXPECT_TRUE(r.setProperty("PageHeader", "Testata", "Caption", "Fatture di marzo"));
    // Section, control and property names all ignore case.
    EXPECT_TRUE(r.setProperty("pageheader", "TESTATA", "fontsize", 12));
    // Dati is bound to no column, so this text is not replaced during the run and is repeated on
    // each row.
    EXPECT_TRUE(r.setProperty("Detail", "Dati", "Text", "fisso"));
    EXPECT_TRUE(r.setProperty("Detail", "DAODataControl1", "DataSourceName", "Quarzel"));
    EXPECT_TRUE(
        r.setProperty("Detail", "DAODataControl1", "Source", "SELECT * FROM Righe ORDER BY N"));

    struct Refused
    {
        const char *section, *control, *property;
        QVariant value;
    };
    // The last three are a property that does not exist, a value that is not a number, and the
    // name, which cannot be set this way. A refusal is reported by the return value, not by an
    // exception.
    const Refused refused[] = {
        {"ReportHeader", "Testata", "Caption", "x"},     // no such section
        {"PageHeader", "Intestazione1", "Caption", "x"}, // no such control
        {"Detail", "Dati", "Caption", "x"},              // a field has no caption
        {"PageHeader", "Testata", "Colore", "x"},
        {"PageHeader", "Testata", "FontSize", "grande"},
        {"PageHeader", "Testata", "Name", "Altro"},
    };
    for (const Refused &x : refused)
        EXPECT_FALSE(r.setProperty(x.section, x.control, x.property, x.value))
            << x.control << x.property;
    // The refused value grande must not have reset the size set before.
    EXPECT_EQ(r.property("PageHeader", "Testata", "FontSize").toDouble(), 12.0);

    r.run();
    EXPECT_TRUE(r.isCurrent());
    EXPECT_EQ(texts(r, 0).mid(0, 5), (QStringList{"Fatture di marzo", "1", "fisso", "2", "fisso"}));
    // An item does not carry its style but an index into the table shared by all pages.
    EXPECT_EQ(r.pages()->textStyles[r.pages()->pages[0].items[0].style].fontSize, 12.0);

    // A change after the run makes the pages stale; margins count too.
    r.setProperty("PageHeader", "Testata", "Caption", "Aprile");
    EXPECT_FALSE(r.isCurrent());
    // The new run is needed so that the next check sees staleness caused by the margin alone and
    // not left over from the caption.
    r.run();
    r.pageSettings().leftMargin = 500;
    EXPECT_FALSE(r.isCurrent());
}

TEST_F(ReportTest, TheDataControlOpensItsConnectionThroughTheProvider)
{
    addRows(3);
    QStringList asked;
    // The provider is set for the whole program, not for this report. The lambda holds a reference
    // to the local list, so it must be removed before the test returns.
    setConnectionStringProvider([&](const QString &name) {
        asked << name;
        return QStringLiteral("DSN=") + name + QStringLiteral(";pwd=segreta;");
    });
    Report r;
    r.loadLayoutText(listingLayout());
    bind(r);
    r.run();
    // One run asks for the connection string once, under the name given to the data control.
    EXPECT_EQ(asked, QStringList{"Quarzel"});
    EXPECT_EQ(r.pageCount(), 1);

    // A query that fails reaches the caller; the earlier pages stay.
    const auto before = r.pages();
    r.dataControl()->setSource(QStringLiteral("SELECT * FROM Nessuna"));
    EXPECT_THROW(r.run(), db::DbError);
    EXPECT_EQ(r.pages(), before);
    // The query is one that works again, so this failure comes from the data source name.
    r.dataControl()->setDataSourceName(QStringLiteral("Altra"));
    r.dataControl()->setSource(QStringLiteral("SELECT * FROM Righe"));
    EXPECT_THROW(r.run(), db::DbError);
    setConnectionStringProvider({});
}

TEST_F(ReportTest, MarginsThatLeaveNoRoomAreAnError)
{
    Report r;
    r.loadLayoutText(listingLayout());
    // The two margins take 12000 of A4's 11906 twips, so the width left would be -94.
    r.pageSettings().leftMargin = 6000;
    r.pageSettings().rightMargin = 6000;
    try {
        r.run();
        ADD_FAILURE() << "ran";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), err::PageTooSmall);
    }
    // Negative margins from the settings put the text at the paper's edge.
    r.pageSettings().leftMargin = -300;
    r.pageSettings().rightMargin = 0;
    // A negative margin counts as zero: the page header lands at 0, not above the paper. The run
    // succeeds although no query was bound.
    r.pageSettings().topMargin = -32768;
    r.run();
    EXPECT_EQ(topOf(r, 0, QStringLiteral("Elenco")), 0);
}

// --- Exports -------------------------------------------------------------------------------

class ReportExport : public ReportTest
{
protected:
    void SetUp() override
    {
        // The base class creates the table that the inserts below need.
        ReportTest::SetUp();
        // The first two rows hold the characters an export can get wrong: braces and a backslash,
        // which are syntax in RTF, accented letters, the euro sign, a dash and a fraction. With
        // the 28 plain rows that follow, the listing has thirty rows and so three pages.
        db.exec(
            QStringLiteral("INSERT INTO Righe VALUES (1, 'G', 'Perché l''Università è {chiusa}\\', "
                           "10, 1, NULL), (2, 'G', 'Caffè € 1,20 – ½ porzione', 20, 2, NULL);"));
        for (int n = 3; n <= 30; ++n)
            db.exec(QStringLiteral("INSERT INTO Righe VALUES (%1, 'G', 'riga %1', 1, 1, NULL);")
                        .arg(n));
        r.loadLayoutText(listingLayout());
        bind(r);
        // The report is a member of this fixture, so the captured pointer stays valid for as long
        // as the handler can be called.
        r.setDetailFormat([this] {
            r.field(QStringLiteral("Dati"))
                ->setText(r.dataControl()->field(QStringLiteral("Testo")).toString());
        });
    }

    Report r{QStringLiteral("Prova àèìòù")};
};

TEST_F(ReportExport, PdfHasTheTextOfEveryPage)
{
    const QString pdf = out.filePath(QStringLiteral("0001_2004.pdf"));
    // There is no call to run() here or in the other export tests: the export produces the pages
    // itself.
    r.exportPdf(pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    // The export and the existence of the file are checked before this point, so they are covered
    // even without the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Perché l'Università è {chiusa}\\")));
    EXPECT_TRUE(text.contains(QStringLiteral("Caffè € 1,20 – ½ porzione")));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3); // one form feed per page
    EXPECT_TRUE(text.contains(QStringLiteral("riga 30")));
}

// Texts of one line are placed at their baseline without the general text
// layout: they land on exactly the pixels that layout gives them, and the
// texts that need it (tabs, line breaks, trailing blanks, too large for their
// box, a decorated font) still go through it.
TEST(PagePainter, OneLineTextsLandWhereTheGeneralLayoutPutsThem)
{
    Pages pages;
    // The pages are built by hand, so neither a database nor a report run is involved. The paper
    // is in twips.
    pages.paper = QSize(12000, 6000);
    pages.pages.resize(1);
    TextStyle left, right, centre, bold;
    right.alignment = Qt::AlignRight;
    centre.alignment = Qt::AlignHCenter;
    bold.bold = true;
    bold.italic = true;
    bold.fontSize = 14;
    bold.alignment = Qt::AlignRight;
    pages.textStyles = {left, right, centre, bold};
    const QStringList texts = {
        QStringLiteral("Caffè € 1,20 – ½ porzione"), QStringLiteral("1.234.567,89"),
        QStringLiteral("FA0001/2026 - Rossi & C. S.n.c."), QStringLiteral("ÀÈÌÒÙ àèìòù ç")};
    // Every text in every style, in boxes of odd sizes and positions; the last
    // box of a row is exactly as wide as its text.
    int y = 100;
    for (quint16 style = 0; style < pages.textStyles.size(); ++style) {
        const QFontMetrics m(twipsFont(pages.textStyles[style]));
        for (const QString &text : texts) {
            pages.pages[0].items.push_back({PageItem::Text, style, 137, y, 5111, 333, text});
            // The smallest box the text still fits in: its own width with padding on both sides,
            // and its line height, each plus one twip. A fitting check that is slightly too
            // strict, or a rounding slip in right or centred alignment, would show here.
            pages.pages[0].items.push_back({PageItem::Text, style, 6003, y,
                                            m.horizontalAdvance(text) + 2 * TextPadding + 1,
                                            m.height() + 1, text});
            y += m.height() + 17;
        }
    }
    const auto draw = [&pages](bool general) {
        // At 144 dots per inch one pixel covers 1440 / 144 = 10 twips, so the paper of 12000 x
        // 6000 fills exactly 1200 x 600 pixels.
        QImage image(1200, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter::beginTwips(painter, 144, 144);
        if (!general) {
            PagePainter(pages).paint(painter, 0);
            return image;
        }
        // The reference drawing must repeat the font, pen, padding and alignment of the real one,
        // since any of them changes the pixels.
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const PageItem &item : pages.pages[0].items) {
            const TextStyle &s = pages.textStyles[item.style];
            painter.setFont(twipsFont(s));
            painter.setPen(s.foreColor);
            painter.drawText(
                QRect(item.x, item.y, item.w, item.h).adjusted(TextPadding, 0, -TextPadding, 0),
                int(s.alignment) | Qt::AlignTop | Qt::TextSingleLine, item.text);
        }
        return image;
    };
    // The images must be equal in each pixel; there is no tolerance.
    EXPECT_TRUE(draw(false) == draw(true));

    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    QFont font = twipsFont(left);
    // The fitter is made for one font and one device. Nothing is drawn on the small image, so it
    // need not be as large as the boxes.
    const TextFitter fitter(font, &device);
    const QRect box(0, 0, 5000, 400);
    for (const QString &text : texts)
        EXPECT_TRUE(fitter.baselineStart(text, box, Qt::AlignRight)) << text.toStdString();
    // An empty result means that the text has to take the general layout. The empty string gets
    // one too, as there is no line to place.
    for (const QString &text : {QStringLiteral("a\tb"), QStringLiteral("a\nb"),
                                QStringLiteral("riga "), QStringLiteral("")})
        EXPECT_FALSE(fitter.baselineStart(text, box, Qt::AlignLeft)) << text.toStdString();
    // The first box is too narrow and the second too low for the text; justified text is refused
    // even in a box with ample room.
    EXPECT_FALSE(fitter.baselineStart(texts[0], QRect(0, 0, 100, 400), Qt::AlignLeft));
    EXPECT_FALSE(fitter.baselineStart(texts[0], QRect(0, 0, 5000, 50), Qt::AlignLeft));
    EXPECT_FALSE(fitter.baselineStart(texts[0], box, Qt::AlignJustify));
    font.setUnderline(true);
    // A new fitter is made after the underline is set, because the earlier one was built from the
    // plain font.
    EXPECT_FALSE(TextFitter(font, &device).baselineStart(texts[0], box, Qt::AlignLeft));
}

// A caption longer than its one-line box is drawn smaller or wrapped, never cut.
TEST_F(ReportExport, PdfShowsLongTextsWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString a = QStringLiteral("Pagamento: Bonifico bancario a 30 giorni");
    const QString b =
        a + QStringLiteral(" data fattura fine mese, IBAN IT60X0542811101000000123456");
    // Both rounds use the same report. Changing the caption makes the pages of the first export
    // stale, so the second export has to lay them out again.
    for (const QString &caption : {a, b}) {
        SCOPED_TRACE(caption.toStdString());
        r.label(QStringLiteral("Testata"))->setCaption(caption);
        const QString pdf = out.filePath(QStringLiteral("lungo.pdf"));
        r.exportPdf(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        // A wrapped caption comes back with line breaks in it. Collapsing all white space to
        // single blanks lets it be compared with the original.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        EXPECT_TRUE(text.contains(caption)) << text.left(300).toStdString();
        // U+2026 is the ellipsis, the mark of a text that was cut short.
        EXPECT_FALSE(text.contains(QChar(0x2026)));
    }
}

TEST_F(ReportExport, RtfIsBalancedAsciiWithEscapedAccents)
{
    const QString path = out.filePath(QStringLiteral("0001_2004.rtf"));
    r.exportRtf(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // Groups balance, and the outermost one closes only at the end of the file.
    int depth = 0;
    qsizetype closedAt = -1;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        EXPECT_LE(uchar(c), 0x7F) << "a byte that is not ASCII at " << i;
        if (c == '\\') {
            // Skipping one character is enough even for control words: after \par only the p is
            // passed over, and the remaining letters do not affect the depth.
            ++i; // an escaped brace or backslash is text
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        ASSERT_GE(depth, 0) << "a group closed twice at " << i;
        // Only the first return to depth zero is recorded. Had the outer group never closed,
        // closedAt would stay -1, and the check below would look at the whole file and fail.
        if (depth == 0 && closedAt < 0 && c == '}')
            closedAt = i;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(rtf.mid(closedAt + 1).trimmed(), QByteArray());
    // Accented letters are written as their two-digit code in code page 1252, such as e9 for é.
    // Braces and backslashes of the text get a backslash so that they are not read as syntax.
    EXPECT_TRUE(rtf.contains("Perch\\'e9 l'Universit\\'e0 \\'e8 \\{chiusa\\}\\\\"));
    // The euro sign is U+20AC, decimal 8364, and the dash U+2013, decimal 8211. The question mark
    // after each is what a reader without Unicode support shows instead.
    EXPECT_TRUE(rtf.contains("Caff\\'e8 \\u8364? 1,20 \\u8211? \\'bd porzione"));
    EXPECT_TRUE(rtf.contains("{\\title Prova \\'e0\\'e8\\'ec\\'f2\\'f9}"));
    // The first page needs no break before it, so three pages give two.
    EXPECT_EQ(rtf.count("\\sect\\sectd\\sbkpage"), 2); // three pages, a section each
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838"));
}

TEST_F(ReportExport, RtfTextsAreTextBoxesFilledOnlyWithTheirGround)
{
    // Word processors give positioned frames a white ground, which hides the bands and
    // boxes drawn beneath: every text is a text box, transparent unless it has a ground.
    ASSERT_TRUE(r.setProperty(QStringLiteral("PageHeader"), QStringLiteral("Testata"),
                              QStringLiteral("BackColor"), QStringLiteral("#1f3864")));
    const QString path = out.filePath(QStringLiteral("band.rtf"));
    r.exportRtf(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    const qsizetype caption = rtf.indexOf(" Elenco\\par");
    ASSERT_GT(caption, 0);
    // Searching backwards from the caption finds the start of the shape that holds it, so the
    // properties checked are those of this text and not of a neighbour.
    const qsizetype box = rtf.lastIndexOf("{\\shp{", caption);
    ASSERT_GE(box, 0);
    const QByteArray shape = rtf.mid(box, caption - box);
    EXPECT_TRUE(shape.contains("{\\sn shapeType}{\\sv 202}"));
    // RTF stores a colour with red in the lowest byte: for 1f, 38 and 64 this is 31 + 56 x 256 +
    // 100 x 65536 = 6567967.
    EXPECT_TRUE(shape.contains("{\\sn fillColor}{\\sv 6567967}"));
    EXPECT_TRUE(shape.contains("\\shptxt"));
    EXPECT_FALSE(rtf.contains("\\pvpg"));
    const qsizetype plain = rtf.indexOf(" Pagina\\par");
    ASSERT_GT(plain, 0);
    // The label Pagina was given no ground, so its shape must switch the fill off. The property
    // has to appear within the first 400 bytes of the shape.
    const QByteArray plainShape = rtf.mid(rtf.lastIndexOf("{\\shp{", plain), 400);
    EXPECT_TRUE(plainShape.contains("{\\sn fFilled}{\\sv 0}"));
}

TEST_F(ReportExport, RtfOpensInLibreOffice)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    const QString path = out.filePath(QStringLiteral("0001_2004.rtf"));
    r.exportRtf(path);
    QProcess p;
    p.start(office,
            {QStringLiteral("-env:UserInstallation=file://") + out.filePath(QStringLiteral("lo")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
             QStringLiteral("--outdir"), out.path(), path});
    ASSERT_TRUE(p.waitForFinished(120000));
    // The converter keeps the base name of its input and changes only the extension.
    const QString converted = out.filePath(QStringLiteral("0001_2004.pdf"));
    ASSERT_TRUE(QFile::exists(converted));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {converted, QStringLiteral("-")});
    ASSERT_TRUE(t.waitForFinished(60000));
    const QString text = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Caffè € 1,20")));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3);
}

TEST_F(ReportExport, AFailedExportLeavesNoFile)
{
    const QString existing = out.filePath(QStringLiteral("0001_2004.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier export");
    }
    QDir(out.path()).mkdir(QStringLiteral("cartella.pdf"));
    const QString targets[] = {out.filePath(QStringLiteral("manca/0001_2004.pdf")),
                               out.filePath(QStringLiteral("cartella.pdf"))};
    for (const QString &target : targets) {
        for (int format = 0; format < 2; ++format) {
            try {
                format == 0 ? r.exportPdf(target) : r.exportRtf(target);
                ADD_FAILURE() << "exported to " << target.toStdString();
            } catch (const ReportError &e) {
                EXPECT_EQ(e.number(), err::FileAccess);
                EXPECT_TRUE(e.description().contains(target));
                // The system's reason, in Italian.
                EXPECT_TRUE(e.description().endsWith(target.contains(QLatin1String("manca"))
                                                         ? "il file o la cartella non esiste"
                                                         : "è una cartella"))
                    << e.description().toStdString();
            }
        }
    }
    // Nothing but the earlier file and the folder: no temporary file left over.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"0001_2004.pdf", "cartella.pdf"}));
    // A new export replaces the file whole.
    r.exportPdf(existing);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

} // namespace
