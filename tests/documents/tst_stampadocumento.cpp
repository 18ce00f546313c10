// Printing and exporting documents: the layout chosen by the document type,
// the captions and margins put into it, the preview and the exported files.
#include "documents/stampadocumento.h"

#include "core/funzioni.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "core/upgradedb.h"
#include "platform/base/apppaths.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "tests/support/harness.h"
#include "tests/support/reportwindows.h"
#include "tests/support/windowtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the document printing and export calls against a temporary program folder and database, and
// checks what they leave behind: captions, page text, previews, notices and files. Each test
// starts from the fixture's three documents, changes settings, layout files or rows, then calls
// StampaDocumento or EsportaDocumento. Outgoing documents are read back from CustomReport() and
// incoming ones from FattureInputReport(). Notices gather in avvisi and critical boxes in critici,
// so a test that makes several calls clears them in between. Layouts, settings and exported files
// live under programma, which ends with each test.
const QString Layouts = QStringLiteral(QUARZEL_LAYOUT_DIR);

// Joins the text items in page order and then item order, one per line. The newline keeps
// neighbouring items apart, so a search for "Scrivania" cannot match across the end of one item
// and the start of the next.
QString TestoPagine(const report::Pages &pagine)
{
    QStringList testi;
    for (const report::Page &p : pagine.pages)
        for (const report::PageItem &item : p.items)
            if (item.kind == report::PageItem::Text)
                testi << item.text;
    return testi.join(QLatin1Char('\n'));
}

// Reads the caption held by the report object, not the printed text, so it shows what was put into
// the layout even where nothing is looked up on the pages. An empty caption compares equal to
// QString(), since Qt treats null and empty strings as equal.
QString Caption(report::Report &r, const QString &sezione, const QString &nome)
{
    return r.property(sezione, nome, QStringLiteral("Caption")).toString();
}

// A layout of one label named after it, to tell which file was loaded.
QByteArray LayoutDiProva(const QString &marca, bool conPiede)
{
    // marca goes into the XML unescaped and must therefore be plain text without quotes, "<" or
    // "&". The n_doc_data label gives the document title a place to go, and the Descrizione field
    // makes the lines of the document visible on the page.
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><report version=\"1\">"
        "<section type=\"reportHeader\" height=\"600\">"
        "<label name=\"n_doc_data\" left=\"0\" top=\"0\" width=\"8000\" height=\"300\"/>"
        "<label name=\"" +
        marca.toUtf8() +
        "\" left=\"0\" top=\"300\" width=\"2000\" height=\"300\"/></section>"
        "<section type=\"detail\" height=\"300\"><dataControl/>"
        "<field name=\"d\" left=\"0\" top=\"0\" width=\"8000\" height=\"300\" "
        "dataField=\"Descrizione\"/></section>";
    // Without the footer section there is no Colli label, which is the case of a layout that lacks
    // a place for the footer captions.
    if (conPiede)
        xml += "<section type=\"reportFooter\" height=\"300\"><label name=\"Colli\" left=\"0\" "
               "top=\"0\" width=\"4000\" height=\"300\"/></section>";
    return xml + "</report>";
}

// Outgoing 1 "0001/2004" (Fattura, Rossi, two lines) and 2 "0002/2004" (DDT,
// Rossi), incoming 3 "F-77" (Fattura, Verdi, one line). The program folder and
// the settings file are temporary; the two delivered layouts are in its Report.
class StampaDocumentoTest : public harness::WindowTest
{
protected:
    // GoogleTest builds a new fixture for each test, so settings, layouts and exports written here
    // do not reach the next test.
    QTemporaryDir programma;

    void SetUp() override
    {
        // The base class goes first, then the schema: the INSERT statements further down need the
        // tables to be there. The program folder is set before the layouts are copied and the
        // report settings written, as both belong in it.
        WindowTest::SetUp();
        UpgradeDB();
        // The same name must come back as the data source name of the filled report.
        NomeDSN = QStringLiteral("Quarzel");
        useProgramDir(programma.path(), "Quarzel.ini");
        harness::copyDeliveredLayouts(Layouts, programma.path());
        ScriviReportInfoDefault();
        // Written after the default settings, so that type DDT is in the second list from the
        // start. The lists are comma-led text, hence ",DDT" and not "DDT".
        ScriviDocumenti1(QStringLiteral(",DDT"));
        acceptAnyNotice();
        recordCriticalBoxes();

        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto, "
                "PartitaIVA, Indirizzo) VALUES (1, 'Rossi Srl', 'Cliente', 'IT001', "
                "'Via Roma 1'), (2, 'Verdi Spa', 'Fornitore', 'IT003', 'Via Po 9')");
        db.exec("INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
                "VALUES (1, 'Fattura'), (2, 'DDT')");
        db.exec("INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita')");
        // Document 1 has a typed total of 244 while its lines come to 120 + 122 = 242, so a
        // printout tells which of the two it used. Document 2 has 0 typed against lines of 240.
        // Document 3 agrees with its line at 61. Changing these figures breaks the tests on
        // totals.
        db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
                "IDTipoDocumento, IDCausale, Data, Indirizzo, [Città], Provincia, CAP, "
                "PartitaIVA, Pagamento, Colli, Costospedizione, Porto, Stato, Corriere, "
                "Riferimento, TotaleFattura, Intestazione1, Intestazione2) VALUES "
                "(1, '0001/2004', 'Uscita', 1, 1, 1, '2004-03-15 00:00:00', 'Via Roma 1', "
                "'Milano', 'MI', '20100', 'IT001', 'Rimessa diretta', 3, 12.5, 'Franco', "
                "'Scatole', 'Vettore', 'Ordine 7', 244, 'Ditta Bianchi', 'Via Larga 2'), "
                "(2, '0002/2004', 'Uscita', 1, 2, 1, '2004-03-16 00:00:00', 'Via Roma 1', "
                "'Milano', 'MI', '20100', 'IT001', '', 1, 0, '', '', '', '', 0, '', ''), "
                "(3, 'F-77', 'Ingresso', 2, 1, 1, '2004-02-10 00:00:00', 'Via Po 9', "
                "'Torino', 'TO', '10100', 'IT003', 'Bonifico', 0, 0, '', '', '', 'Rif 1', "
                "61, '', '')");
        // The figures of a line are stored, not worked out here, and have to agree with each
        // other: 2 chairs at 50 make 100, VAT at 20% adds 20, final price 120. The paper is 10 at
        // 5, so 50, plus 22% or 11, giving 61.
        db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, [Quantità], "
                "PubblicosenzaIVA, Sconto, IVA, PrezzoUnitario, IVA_calcolata, "
                "Prezzofinalenoiva, Prezzofinaleivato) VALUES "
                "(1, 'A1', 'Sedia da ufficio', 2, 50, 0, 20, 50, 20, 100, 120), "
                "(1, 'B2', 'Scrivania', 1, 100, 0, 22, 100, 22, 100, 122), "
                "(2, 'A1', 'Sedia da ufficio', 4, 50, 0, 20, 50, 40, 200, 240), "
                "(3, 'C3', 'Carta A4', 10, 5, 0, 22, 5, 11, 50, 61)");
    }

    void TearDown() override
    {
        // Previews a test has left open are closed while the fixture is still whole; its temporary
        // folder goes later, when the fixture object is destroyed.
        harness::closePreviews();
        WindowTest::TearDown();
    }

    // Writes xml under the program folder and returns its full path, ready for ScriviReportPath. A
    // file of the same name is replaced, which lets a loop reuse one name.
    QString percorsoLayout(const QString &nome, const QByteArray &xml)
    {
        const QString percorso = programma.filePath(nome);
        QFile f(percorso);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
        // does not compile in a function that returns one. The file is closed when f goes out of
        // scope, so the caller finds the bytes on disk.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        return percorso;
    }
};

// One row sets both type lists and the second layout's path, then names the layout that must be
// loaded and the notices that must appear.
struct SceltaLayout
{
    const char *caso;
    qint32 id;
    const char *elencoDefault;
    const char *elenco1;
    // False writes an empty path for Documento1, so the second list still claims the type but has
    // no file to offer.
    bool percorso1;
    // The label that must be found in the loaded report; the other of the two marks must be
    // absent.
    const char *marcaAttesa;
    // Compared as a whole list, so the wording, the number and the order of the notices all count.
    QStringList avvisiAttesi;
};

// Document 1 is a Fattura and document 2 a DDT, so the id selects the type that is looked up in
// the two lists. A type in both lists gets the default layout. A type in neither, or one whose
// second report has no file, is still previewed with LayoutA, after the notices.
TEST_F(StampaDocumentoTest, TheDocumentTypeChoosesTheLayout)
{
    // The trailing line break is part of the notice, and the comparison is exact.
    const QString nonAssociato =
        QStringLiteral("Nessun report è stato associato a questo tipo di documento (DDT)!\r\n");
    const SceltaLayout casi[] = {
        {"type in the default list", 1, ",Fattura", ",DDT", true, "LayoutA", {}},
        {"type in the second list", 2, ",Fattura", ",DDT", true, "LayoutB", {}},
        {"type in both lists", 2, ",DDT", ",DDT", true, "LayoutA", {}},
        {"type in no list",
         2,
         ",Fattura",
         "",
         true,
         "LayoutA",
         {nonAssociato, QStringLiteral("Nessun file report trovato per: Fattura")}},
        {"second report without a file",
         2,
         ",Fattura",
         ",DDT",
         false,
         "LayoutA",
         {QStringLiteral("Nessun file report trovato per: Documento1")}},
    };
    // The two files differ in the name of one label, and that label is how the loaded one is
    // recognised.
    const QString a = percorsoLayout("a.rpx", LayoutDiProva("LayoutA", true));
    const QString b = percorsoLayout("b.rpx", LayoutDiProva("LayoutB", true));
    for (const SceltaLayout &c : casi) {
        SCOPED_TRACE(c.caso);
        // Notices of the row before would otherwise be counted in this one.
        avvisi.clear();
        ScriviReportPath("DocumentoDefault", a);
        ScriviReportPath("Documento1", c.percorso1 ? b : QString());
        ScriviDocumentiDefault(QString::fromLatin1(c.elencoDefault));
        ScriviDocumenti1(QString::fromLatin1(c.elenco1));

        StampaDocumento(c.id, nullptr);

        EXPECT_EQ(avvisi, c.avvisiAttesi);
        report::Report &r = CustomReport();
        EXPECT_NE(r.label(QString::fromLatin1(c.marcaAttesa)), nullptr);
        // Comparing with a QLatin1String compares the characters; two plain const char pointers
        // would be compared by address.
        EXPECT_EQ(r.label(c.marcaAttesa == QLatin1String("LayoutA") ? "LayoutB" : "LayoutA"),
                  nullptr);
        EXPECT_EQ(harness::shownPreviews().size(), 1);
        // Closing the preview here is what lets the next row expect exactly one again.
        for (report::ReportPreview *p : harness::shownPreviews())
            p->close();
    }
    // Neither list is cleared inside the loop, so these two checks cover all five rows.
    EXPECT_TRUE(critici.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(StampaDocumentoTest, PreviewOfAnOutgoingDocumentFillsTheDeliveredLayout)
{
    // Four different values, in the order left, right, top, bottom: a mix-up of two sides would
    // show in the checks on the page settings.
    ScriviMargini({700, 800, 900, 1000});

    StampaDocumento(1, nullptr);

    report::Report &r = CustomReport();
    EXPECT_EQ(r.pageSettings().leftMargin, 700);
    EXPECT_EQ(r.pageSettings().rightMargin, 800);
    EXPECT_EQ(r.pageSettings().topMargin, 900);
    EXPECT_EQ(r.pageSettings().bottomMargin, 1000);
    EXPECT_EQ(r.dataControl()->dataSourceName(), QStringLiteral("Quarzel"));
    // The id is part of the query itself, so the detail section receives the lines of document 1
    // and no others.
    EXPECT_EQ(r.dataControl()->source(),
              QStringLiteral("SELECT * FROM [VistaSullePrestazioniInFattura] WHERE IDFattura = 1"));

    const QString rh = QStringLiteral("ReportHeader");
    const QString rf = QStringLiteral("ReportFooter");
    // The stored 2004-03-15 00:00:00 is printed as day/month/year without the time. The double
    // spaces belong to the caption and must be kept.
    EXPECT_EQ(Caption(r, rh, "n_doc_data"),
              QStringLiteral("Fattura  N° 0001/2004  del 15/03/2004"));
    EXPECT_EQ(Caption(r, rh, "Intestazione1"), QStringLiteral("Ditta Bianchi"));
    // The column Intestazione3 is given no value by the fixture; the label must end up empty and
    // not keep any text of the layout.
    EXPECT_EQ(Caption(r, rh, "Intestazione3"), QString());
    // The name comes from the contact, as the document row has no column filled with it, while
    // town, province and postcode are joined from the document row.
    EXPECT_EQ(Caption(r, rh, "Mitt1"), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(Caption(r, rh, "Mitt2"), QStringLiteral("Via Roma 1"));
    EXPECT_EQ(Caption(r, rh, "Mitt3"), QStringLiteral("Milano (MI) 20100"));
    // No additional destination: its place prints nothing, not "()".
    EXPECT_EQ(Caption(r, rh, "Aggiuntiva_Luogo"), QString());
    EXPECT_EQ(Caption(r, rh, "PIVA"), QStringLiteral("P. IVA: IT001"));
    EXPECT_EQ(Caption(r, rh, "RIF"), QStringLiteral("Riferimento: Ordine 7"));
    EXPECT_EQ(Caption(r, rh, "Causale"), QStringLiteral("Causale: Vendita"));
    EXPECT_EQ(Caption(r, rh, "Pagamento"), QStringLiteral("Pagamento: Rimessa diretta"));
    EXPECT_EQ(Caption(r, rf, "Aspetto"), QStringLiteral("Aspetto esteriore: Scatole"));
    EXPECT_EQ(Caption(r, rf, "Colli"), QStringLiteral("N° Colli: 3"));
    EXPECT_EQ(Caption(r, rf, "Corriere"),
              QStringLiteral("Consegna o inizio trasporto a mezzo: Vettore"));
    // The amount 12.5 is printed with a decimal comma and without being padded to two decimals,
    // unlike the totals in the detail lines, which read like 61,00.
    EXPECT_EQ(Caption(r, rf, "Costospedizione"), QStringLiteral("Spese di trasporto: 12,5"));
    EXPECT_EQ(Caption(r, rf, "Porto"), QStringLiteral("Porto: Franco"));

    ASSERT_EQ(harness::shownPreviews().size(), 1);
    EXPECT_EQ(harness::shownPreviews().front()->windowTitle(), QStringLiteral("Fattura 0001/2004"));
    EXPECT_EQ(r.pages()->title, QStringLiteral("Fattura 0001/2004"));
    ASSERT_TRUE(r.pages());
    // Captions prove the header was filled; the page text proves that the query ran and both lines
    // were laid out.
    const QString testo = TestoPagine(*r.pages());
    EXPECT_TRUE(testo.contains(QStringLiteral("Sedia da ufficio")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Scrivania")));
    EXPECT_TRUE(avvisi.isEmpty());
}

TEST_F(StampaDocumentoTest, RefusalsAndLayoutsThatDoNotFit)
{
    // Id 0 stands for nothing selected and gets its own notice, while 99 is an id with no row.
    // Neither may open a preview.
    StampaDocumento(0, nullptr);
    StampaDocumento(99, nullptr);
    EXPECT_EQ(avvisi, QStringList({"Selezionare un documento!", "Documento inesistente!"}));
    EXPECT_TRUE(harness::shownPreviews().isEmpty());

    // A file that is not a layout: the preview's page says why, in place of an empty page.
    avvisi.clear();
    // The text also lacks its closing tag, yet the message expected below is the one about the
    // unknown element.
    const QString rotto = percorsoLayout("rotto.rpx", "<report><nonsense/>");
    ScriviReportPath("DocumentoDefault", rotto);
    StampaDocumento(1, nullptr);
    EXPECT_TRUE(avvisi.isEmpty());
    // The failed load leaves a report with three sections and no n_doc_data control, so filling
    // the captions has to cope with labels that are not there.
    EXPECT_EQ(CustomReport().sections().size(), 3u);
    EXPECT_EQ(CustomReport().control(QStringLiteral("n_doc_data")), nullptr);
    ASSERT_EQ(harness::shownPreviews().size(), 1);
    // Read from the preview window's own pages, because the explanation must be what the user
    // sees. It has to name the cause as well as the path of the file.
    const QString pagina = TestoPagine(harness::shownPreviews().front()->pages());
    EXPECT_TRUE(pagina.contains(QStringLiteral("Il layout del report non può essere caricato")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("elemento sconosciuto <nonsense>")));
    EXPECT_TRUE(pagina.contains(rotto)) << pagina.toStdString();
    harness::closePreviews();

    // No report footer: the footer captions are skipped, the header is filled.
    ScriviReportPath("DocumentoDefault", percorsoLayout("senza.rpx", LayoutDiProva("X", false)));
    StampaDocumento(1, nullptr);
    EXPECT_EQ(Caption(CustomReport(), "ReportHeader", "n_doc_data"),
              QStringLiteral("Fattura  N° 0001/2004  del 15/03/2004"));
    EXPECT_TRUE(TestoPagine(*CustomReport().pages()).contains(QStringLiteral("Scrivania")));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(critici.isEmpty());
}

// An incoming document goes through a report object of its own. The user is first told that the
// printout merely represents the original, then the header is filled and the preview opened.
TEST_F(StampaDocumentoTest, IncomingDocumentIsPreviewedThroughTheProgramsLayout)
{
    StampaDocumento(3, nullptr);

    EXPECT_EQ(avvisi, QStringList({"Il documento che sta per essere visualizzato è solo una "
                                   "rappresentazione del documento originale!"}));
    report::Report &r = FattureInputReport();
    const QString rh = QStringLiteral("ReportHeader");
    EXPECT_EQ(Caption(r, rh, "n_doc_data"),
              QStringLiteral("Fattura in ingresso N° F-77  del 10/02/2004"));
    EXPECT_EQ(Caption(r, rh, "Label6"), QStringLiteral("Spett."));
    EXPECT_EQ(Caption(r, rh, "Cliente"), QStringLiteral("Verdi Spa"));
    EXPECT_EQ(Caption(r, rh, "DEST1"), QStringLiteral("Via Po 9"));
    EXPECT_EQ(Caption(r, rh, "DEST2"), QStringLiteral("Torino (TO) 10100"));
    // The fixture stores no further destination for document 3, so this line stays empty.
    EXPECT_EQ(Caption(r, rh, "DEST3"), QString());
    EXPECT_EQ(Caption(r, rh, "Label7"), QString());
    EXPECT_EQ(Caption(r, rh, "RIF"), QStringLiteral("Riferimento: Rif 1"));

    ASSERT_EQ(harness::shownPreviews().size(), 1);
    EXPECT_EQ(harness::shownPreviews().front()->windowTitle(),
              QStringLiteral("Fattura in ingresso F-77"));
    const QString testo = TestoPagine(*r.pages());
    // The header was filled before the report ran.
    EXPECT_TRUE(testo.contains(QStringLiteral("Fattura in ingresso N° F-77  del 10/02/2004")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Carta A4")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Pagina")));
    EXPECT_TRUE(testo.contains(QStringLiteral("61,00")));
    // CustomReport() must not have received the incoming layout, whose Cliente label was just read
    // from the other report.
    EXPECT_TRUE(CustomReport().label(QStringLiteral("Cliente")) == nullptr);

    // The layout is kept; the next incoming document shows only its own header and lines.
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
            "IDTipoDocumento, IDCausale, Data, PartitaIVA) VALUES (4, 'G-1', 'Ingresso', 2, 2, 1, "
            "'2004-02-11 00:00:00', 'IT003')");
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Descrizione, Prezzofinalenoiva) "
            "VALUES (4, 'Toner', 80)");
    StampaDocumento(4, nullptr);
    // Compares addresses: the same report object must serve both documents, so r stays valid and a
    // leftover of the first document would be seen.
    EXPECT_EQ(&FattureInputReport(), &r);
    // The first preview has not been closed, so the second one adds to it.
    ASSERT_EQ(harness::shownPreviews().size(), 2);
    const QString secondo = TestoPagine(*r.pages());
    EXPECT_TRUE(secondo.contains(QStringLiteral("DDT in ingresso N° G-1  del 11/02/2004")));
    EXPECT_TRUE(secondo.contains(QStringLiteral("Toner")));
    EXPECT_FALSE(secondo.contains(QStringLiteral("Carta A4")));
    // Document 4 has no reference; the caption falls back to its bare prefix and must not still
    // say "Rif 1".
    EXPECT_EQ(Caption(r, rh, "RIF"), QStringLiteral("Riferimento: "));
}

// The text printed right after a label of that text, "" when there is none.
QString DopoEtichetta(const report::Report &r, const QString &etichetta)
{
    const QStringList testi = harness::printedTexts(r);
    const qsizetype i = testi.lastIndexOf(etichetta);
    return i >= 0 && i + 1 < testi.size() ? testi.at(i + 1) : QString();
}

// Where no total was typed, the printout's total is that of the lines with VAT.
TEST_F(StampaDocumentoTest, ATotalLeftAtZeroPrintsTheLinesTotalWithVat)
{
    // The typed total is 0, so the expected 244,00 can come from nothing but the line: 200 net
    // plus 44 VAT.
    db.exec("INSERT INTO [Fatture Dati] (IDFattura, Numero, [Proprietà], IDContatto, "
            "IDTipoDocumento, IDCausale, Data, TotaleFattura) VALUES (5, 'F-200', 'Ingresso', 2, "
            "1, 1, '2004-02-12 00:00:00', 0)");
    db.exec("INSERT INTO [Fatture Prestazioni] (IDFattura, Descrizione, PubblicosenzaIVA, IVA, "
            "IVA_calcolata, Prezzofinalenoiva, Prezzofinaleivato) VALUES "
            "(5, 'Consulenza', 200, 22, 44, 200, 244)");
    report::Report &ingresso = FattureInputReport();
    StampaDocumento(5, nullptr);
    EXPECT_EQ(DopoEtichetta(ingresso, "Totale Imponibile"), "200,00");
    EXPECT_EQ(DopoEtichetta(ingresso, "Totale IVA"), "44,00");
    EXPECT_EQ(DopoEtichetta(ingresso, "Totale"), "244,00");
    // The layout is kept: the next document's typed total is printed as typed.
    StampaDocumento(3, nullptr);
    EXPECT_EQ(DopoEtichetta(ingresso, "Totale"), "61,00");

    // A user's layout that prints the typed total in its report footer.
    const QByteArray layout =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><report version=\"1\">"
        "<section type=\"detail\" height=\"300\"><dataControl/>"
        "<field name=\"d\" left=\"0\" top=\"0\" width=\"8000\" height=\"300\" "
        "dataField=\"Descrizione\"/></section>"
        "<section type=\"reportFooter\" height=\"600\">"
        "<label name=\"t\" left=\"0\" top=\"0\" width=\"2000\" height=\"300\" "
        "caption=\"Totale documento\"/>"
        "<field name=\"tot\" left=\"2000\" top=\"0\" width=\"2000\" height=\"300\" "
        "dataField=\"TotaleFattura\" outputFormat=\"#,##0.00\"/></section></report>";
    // Both settings get the same layout because the two documents are of different types: the DDT
    // is in the second list and takes Documento1, the Fattura takes DocumentoDefault.
    ScriviReportPath("DocumentoDefault", percorsoLayout("totale.rpx", layout));
    ScriviReportPath("Documento1", percorsoLayout("totale1.rpx", layout));
    StampaDocumento(2, nullptr); // no total typed, lines 240,00
    // The field is bound to TotaleFattura, which is stored as 0 for document 2, yet it must print
    // the lines' 240,00.
    EXPECT_EQ(DopoEtichetta(CustomReport(), "Totale documento"), "240,00");
    StampaDocumento(1, nullptr); // 244 typed, lines 242,00
    EXPECT_EQ(DopoEtichetta(CustomReport(), "Totale documento"), "244,00");
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(StampaDocumentoTest, ExportWritesTheNamedFileIntoExport)
{
    EsportaDocumento(1, QStringLiteral("pdf"), nullptr);

    // The slash in 0001/2004 becomes an underscore, or it would name a subfolder. Native
    // separators are needed since the path is compared with the one in the notice.
    const QString pdf =
        QDir::toNativeSeparators(programma.filePath(QStringLiteral("Export/0001_2004.pdf")));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(avvisi, QStringList({"Report 0001/2004 esportato in " + pdf}));
    EXPECT_TRUE(harness::shownPreviews().isEmpty());

    QProcess pdftotext;
    // The final "-" sends the text to standard output. The program pdftotext must be on the path:
    // if it cannot start, waitForFinished returns false and the test stops here.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(testo.contains(QStringLiteral("0001/2004"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Rossi Srl")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Sedia da ufficio")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Spese di trasporto: 12,5")));

    avvisi.clear();
    // Asking for "doc" produces a file with the extension rtf, and its content is RTF with the
    // type and number as the title.
    EsportaDocumento(2, QStringLiteral("doc"), nullptr);
    const QString rtf = programma.filePath(QStringLiteral("Export/0002_2004.rtf"));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray testoRtf = f.readAll();
    EXPECT_TRUE(testoRtf.startsWith("{\\rtf"));
    EXPECT_TRUE(testoRtf.contains("{\\title DDT 0002/2004}"));
    EXPECT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(critici.isEmpty());
}

TEST_F(StampaDocumentoTest, ExportRefusalsAndFailures)
{
    // An incoming document of a type in no list: the missing report first.
    ScriviDocumentiDefault(QString());
    EsportaDocumento(3, QStringLiteral("pdf"), nullptr);
    EXPECT_EQ(avvisi, QStringList({"Nessun report è stato associato a questo tipo di documento "
                                   "(Fattura)!\r\n",
                                   "Non è possible esportare un documento in ingresso!"}));
    avvisi.clear();
    EsportaDocumento(0, QStringLiteral("pdf"), nullptr);
    EsportaDocumento(99, QStringLiteral("pdf"), nullptr);
    // One notice for two calls: id 0 is passed over in silence on export, whereas the preview asks
    // the user to select a document.
    EXPECT_EQ(avvisi, QStringList({"Documento inesistente!"}));
    // Holds for the three refused calls above: the folder is not created before the document has
    // been accepted.
    EXPECT_FALSE(QDir(programma.filePath("Export")).exists());

    // "Export" is a file: nothing can be written there.
    avvisi.clear();
    ScriviDocumentiDefault(QStringLiteral(",Fattura"));
    // An empty file takes the name, so the folder of that name cannot be made and the export must
    // fail on writing.
    QFile blocco(programma.filePath(QStringLiteral("Export")));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    EsportaDocumento(1, QStringLiteral("pdf"), nullptr);
    ASSERT_EQ(critici.size(), 1);
    EXPECT_TRUE(critici.front().startsWith(QStringLiteral("|"))) << critici.front().toStdString();
    // More than the leading bar: the box has to carry some text about the failure.
    EXPECT_GT(critici.front().size(), 1);
    EXPECT_TRUE(avvisi.isEmpty());
}

// A layout file that does not load: its message in the critical box, no file
// in Export and no success notice, whatever is wrong with it.
TEST_F(StampaDocumentoTest, ExportOfALayoutThatDoesNotLoadWritesNothing)
{
    QFile consegnato(programma.filePath(QStringLiteral("Report/FATTURA_modello_default.rpx")));
    ASSERT_TRUE(consegnato.open(QIODevice::ReadOnly));
    const QByteArray buono = consegnato.readAll();
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // contenuto is written first, then the file is stretched to dimensione when that is above 0.
    // messaggio is a part of the expected text, not the whole of it.
    struct Caso
    {
        const char *caso;
        QByteArray contenuto; // empty with a size: a sparse file of that size
        qint64 dimensione;
        const char *messaggio;
    };
    const Caso casi[] = {
        {"empty", "", 0, "Layout non valido"},
        {"zero-filled", QByteArray(4096, '\0'), 0, "Layout non valido"},
        {"cut in half", buono.left(buono.size() / 2), 0, "Layout non valido"},
        {"a PNG", png, 0, "Layout non valido"},
        {"a DTD", "<!DOCTYPE report [<!ENTITY a \"b\">]><report version=\"1\"/>", 0,
         "dichiarazioni di tipo"},
        {"another XML", "<html><body>Fattura</body></html>", 0, "non è un layout di report"},
        {"another version", "<report version=\"2\"/>", 0, "versione del layout"},
        {"33 MB", "", 33 * 1024 * 1024, "troppo grande per un layout"},
    };
    const QString pdf = programma.filePath(QStringLiteral("Export/0001_2004.pdf"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        avvisi.clear();
        critici.clear();
        // One file name serves every row, so each export has to read the file again and cannot
        // rely on what it found there before.
        const QString percorso = percorsoLayout(QStringLiteral("guasto.rpx"), c.contenuto);
        if (c.dimensione > 0) {
            ASSERT_TRUE(QFile::resize(percorso, c.dimensione));
        }
        ScriviReportPath("DocumentoDefault", percorso);
        EsportaDocumento(1, QStringLiteral("pdf"), nullptr);
        EsportaDocumento(1, QStringLiteral("doc"), nullptr);
        // One box for each format: the pdf and the doc export both have to fail, and the messages
        // are counted from empty lists in each row.
        ASSERT_EQ(critici.size(), 2);
        EXPECT_TRUE(critici[0].contains(QString::fromUtf8(c.messaggio)))
            << critici[0].toStdString();
        EXPECT_TRUE(critici[0].contains(percorso)) << critici[0].toStdString();
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join('|').toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(QFile::exists(programma.filePath(QStringLiteral("Export/0001_2004.rtf"))));
    }
    // A layout path that names nothing says so too.
    critici.clear();
    ScriviReportPath("DocumentoDefault", programma.filePath(QStringLiteral("manca.rpx")));
    EsportaDocumento(1, QStringLiteral("pdf"), nullptr);
    ASSERT_EQ(critici.size(), 1);
    EXPECT_TRUE(critici[0].startsWith(QStringLiteral("|File non trovato")))
        << critici[0].toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Once the layout loads again, the export works.
    ScriviReportPath("DocumentoDefault", consegnato.fileName());
    // Also gives weight to the checks above that no pdf exists, since the same path does get a
    // file as soon as the layout is good.
    EsportaDocumento(1, QStringLiteral("pdf"), nullptr);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST(NomeFileEsportazione, StaysInTheExportFolder)
{
    // Characters are replaced one for one: the six after c in the sixth row give six underscores.
    // Dots stay in F.1 and in "../x", which becomes one harmless name, ".._x". A name of just ".."
    // would still mean the parent folder, so there the dots are replaced too.
    const std::pair<const char *, const char *> casi[] = {
        {"0001/2004", "0001_2004"},
        {"12", "12"},
        {"a/b/c", "a_b_c"},
        {"..", "__"},
        {"../x", ".._x"},
        {"a\\b:c*?\"<>|", "a_b_c______"},
        {"F.1", "F.1"},
        {"tab\there", "tab_here"},
    };
    for (const auto &[numero, atteso] : casi)
        EXPECT_EQ(NomeFileEsportazione(QString::fromUtf8(numero)), QString::fromUtf8(atteso))
            << numero;
}

} // namespace
