// The two default document layouts, filled as the document printing fills
// them, on a fresh copy of the delivered database.
#include "core/globals.h"
#include "core/upgradedb.h"
#include "platform/report/report.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using report::Report;

namespace {

// Glues the folder macro to the slash at compile time, so QUARZEL_LAYOUT_DIR has to expand to a
// quoted string; only the bare file name is joined at run time.
QString layoutPath(const char *name)
{
    return QStringLiteral(QUARZEL_LAYOUT_DIR "/") + QLatin1String(name);
}

// Hands the PDF to the external pdftotext and returns what it prints; the "-" sends the text to
// standard output instead of a file. If the tool does not start, the result is an empty string, so
// the test looks for the program first.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The captions the document printing gives the named labels of a layout.
const std::pair<const char *, const char *> headerCaptions[] = {
    {"Intestazione1", "Officine Meccaniche Bernasconi S.r.l."},
    {"Intestazione2", "Via dell'Artigianato 14 - 24030 Brembate di Sopra (BG)"},
    {"Intestazione3", "Tel. 035 620118 - Fax 035 620119"},
    {"Intestazione4", "info@officinebernasconi.it"},
    {"Intestazione5", "P. IVA e C.F. 02914870163"},
    {"Intestazione6", "R.E.A. BG-331245 - Capitale sociale € 50.000,00 i.v."},
    {"Intestazione7", " "},
    {"Intestazione8", " "},
    {"Intestazione9", " "},
    {"Intestazione10", " "},
    {"n_doc_data", "Fattura  N° 0001/2004  del 05/03/2004"},
    {"Mitt1", "Ferramenta Colombo & Figli S.n.c."},
    {"Mitt2", "Corso Italia 221"},
    {"Mitt3", "20122 Milano (MI)"},
    {"Aggiuntiva_RagioneSociale", "Cantiere di Sesto"},
    {"Aggiuntiva_Indirizzo", "Via Gramsci 8"},
    {"Aggiuntiva_Luogo", "20099 Sesto San Giovanni (MI)"},
    {"PIVA", "P. IVA: 07865430965"},
    {"RIF", "Riferimento: 0003/2004,0007/2004"},
    {"Causale", "Causale: Vendita"},
    {"Pagamento", "Pagamento: Bonifico bancario 30 gg d.f."},
};
// These are looked up in the ReportFooter section and the ones above in ReportHeader, so a label
// moved from one section to the other in a layout has to move between the tables too.
const std::pair<const char *, const char *> footerCaptions[] = {
    {"Aspetto", "Aspetto esteriore: Scatole di cartone"},
    {"Colli", "N° Colli: 3"},
    {"Corriere", "Consegna o inizio trasporto a mezzo: Corriere espresso"},
    {"Costospedizione", "Spese di trasporto: 12,5"},
    {"Porto", "Porto: Franco"},
};

// Runs once per layout file name. SetUp writes document 7 with its rows, fill puts the captions
// and the query on the loaded layout, and the test then runs and exports it.
class ReportLayouts : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // The global connection is assigned before UpgradeDB, which takes no argument saying which
        // database to work on; the inserts below come after the upgrade.
        Connessione = db.connect();
        UpgradeDB();
        // The number 7 ties three places together: this header row, the IDFattura of each line
        // below and the WHERE clause set in fill.
        db.exec(QStringLiteral(
            "INSERT INTO [Fatture Dati] (IDFattura, Numero, Data, [Proprietà], TotaleFattura, "
            "DirezioneContabile) VALUES (7, '0001/2004', '2004-03-05 00:00:00', 'Uscita', 0, 1);"));
        QString lines;
        // Quantities cycle through 2, 3, 4, 1 and prices grow by 3.5. For i = 1 that is 2 x 3.5 =
        // 7 net, 1.4 of VAT at 20% and 8.4 gross. The number of rows decides the page count the
        // test expects.
        for (int i = 1; i <= 46; ++i) {
            const double qty = i % 4 + 1, price = 3.5 * i, vat = 20;
            const double net = qty * price;
            // Each chained arg call replaces the lowest marker left, so the calls must stay in the
            // order %1 to %8. %4 stands twice in the statement, so one price fills both
            // PubblicosenzaIVA and PrezzoUnitario.
            lines +=
                QStringLiteral("INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, "
                               "[Quantità], PubblicosenzaIVA, Sconto, IVA, PrezzoUnitario, "
                               "IVA_calcolata, Prezzofinalenoiva, Prezzofinaleivato) VALUES "
                               "(7, 'ART%1', '%2', %3, %4, 0, %5, %4, %6, %7, %8);")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(i == 1 ? QStringLiteral(
                                      "Guarnizione in gomma ø 40 mm, perché è più resistente")
                                : QStringLiteral("Raccordo filettato ottone %1/4\"").arg(i))
                    .arg(qty)
                    .arg(price)
                    .arg(vat)
                    .arg(net * vat / 100)
                    .arg(net)
                    .arg(net * (1 + vat / 100));
        }
        db.exec(lines);
    }

    // Runs before the members are destroyed, so the global lets go of its connection while the
    // database object still exists.
    void TearDown() override { Connessione = db::Connection(); }

    // Fills the layout as the printing does; false when a named label is missing.
    bool fill(Report &r)
    {
        // The &= does not short-circuit: after a missing label the remaining ones are still set,
        // and the result stays false.
        bool all = true;
        for (const auto &[name, caption] : headerCaptions)
            all &= r.setProperty("ReportHeader", name, "Caption", QString::fromUtf8(caption));
        for (const auto &[name, caption] : footerCaptions)
            all &= r.setProperty("ReportFooter", name, "Caption", QString::fromUtf8(caption));
        all &= r.setProperty("Detail", "DAODataControl1", "DataSourceName", "Quarzel");
        all &= r.setProperty("Detail", "DAODataControl1", "Source",
                             "SELECT * FROM [VistaSullePrestazioniInFattura] WHERE IDFattura = 7");
        // The top and bottom margins help decide where the rows break, so the expected two pages
        // depend on these numbers as well as on the row count.
        r.pageSettings().leftMargin = 500;
        r.pageSettings().rightMargin = 500;
        r.pageSettings().topMargin = 1000;
        r.pageSettings().bottomMargin = 1000;
        return all;
    }

    testdb::DeliveredDb db;
    QTemporaryDir out;
};

TEST_P(ReportLayouts, CarryTheNamedLabelsAndPrintTheDocument)
{
    Report r(QStringLiteral("CustomReport"));
    r.loadLayout(layoutPath(GetParam()));
    // A layout that lacks one of the named labels stops here, before anything is run or exported.
    ASSERT_TRUE(fill(r));
    r.run();
    EXPECT_EQ(r.pageCount(), 2);

    const QString pdf = out.filePath(QStringLiteral("documento.pdf"));
    r.exportPdf(pdf);
    r.exportRtf(out.filePath(QStringLiteral("documento.rtf")));
    // Set QUARZEL_SAMPLE_DIR to keep the pages for a look at them.
    if (const QString keep = qEnvironmentVariable("QUARZEL_SAMPLE_DIR"); !keep.isEmpty()) {
        // Keeps what stands before the first dot: FATTURA_modello_1.rpx gives the base name
        // FATTURA_modello_1 for both samples.
        const QString base =
            keep + QLatin1Char('/') + QString::fromLatin1(GetParam()).section('.', 0, 0);
        // QFile::copy refuses to overwrite an existing file, so samples kept from an earlier run
        // are removed first.
        QFile::remove(base + QStringLiteral(".pdf"));
        QFile::remove(base + QStringLiteral(".rtf"));
        QFile::copy(pdf, base + QStringLiteral(".pdf"));
        QFile::copy(out.filePath(QStringLiteral("documento.rtf")), base + QStringLiteral(".rtf"));
    }
    // Skipping only at this point means the layout, the page count and both exports are still
    // exercised on a machine without the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The comparison below uses simplified(), which folds runs of blanks and line breaks into one
    // space. That is why the caption with two spaces around the number is expected with one.
    // ART046 is the last row, so finding it shows the rows were printed to the end.
    const QString text = pdfText(pdf);
    for (const char *expected :
         {"Officine Meccaniche Bernasconi S.r.l.", "Fattura N° 0001/2004 del 05/03/2004",
          "Ferramenta Colombo & Figli S.n.c.", "20099 Sesto San Giovanni (MI)", "Causale: Vendita",
          "Porto: Franco", "Spese di trasporto: 12,5", "Guarnizione in gomma ø 40 mm", "ART046",
          "Pagina 2 di 2"})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(expected))) << expected;
}

INSTANTIATE_TEST_SUITE_P(Default, ReportLayouts,
                         ::testing::Values("FATTURA_modello_default.rpx", "FATTURA_modello_1.rpx"),
                         [](const auto &caso) {
                             // A test name may hold only letters, digits and underscores, so the
                             // extension and its dot are cut from the parameter.
                             const std::string file = caso.param;
                             return file.substr(0, file.find('.'));
                         });

} // namespace
