// Times the report engine: a 1,000-line document through the default invoice
// layout to PDF and to RTF, and a 100,000-row listing with a group header and
// a per-row handler to PDF; prints the times, pages per second and the peak
// memory (getrusage), after a 10,000-row listing for comparison. Then the VAT
// statement of a year (40,000 lines) on the generated 100,000-document
// database, through its own layout and per-row handler to PDF, beside the same
// layout fed by one query that brings the contact's name along (the limit).
// Last, the loading of layout files of 10,000 to 40,000 labels.
//   bench_report [folder for the generated databases and files]

#include "bench_data.h"
#include "bench_sqlite.h"
#include "bench_vat.h"
#include "core/globals.h"
#include "core/upgradedb.h"
#include "platform/base/format.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"
#include "statements/iva_fatturato.h"

#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace report;

namespace {

using bench::exec;
using bench::peakKilobytes;

// Builds the two tables that document() and listing() read. The tables must not exist yet: CREATE
// TABLE on an existing one makes exec throw, so main removes the old file before it calls this.
void generate(const QString &path, int listingRows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "CREATE TABLE Righe (IDFattura INT, Codice TEXT, Descrizione TEXT, [Quantità] DOUBLE, "
             "PubblicosenzaIVA DOUBLE, Sconto DOUBLE, IVA DOUBLE, PrezzoUnitario DOUBLE, "
             "IVA_calcolata DOUBLE, Prezzofinalenoiva DOUBLE, Prezzofinaleivato DOUBLE);"
             "CREATE TABLE Elenco (Numero TEXT, RagioneSociale TEXT, Tipo TEXT, Data DATETIME, "
             "Importo CURRENCY);");
    // One transaction holds all the inserts. Without it SQLite would commit after each row,
    // 101,000 times for the large listing.
    exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    // ?4 is bound once and fills both PubblicosenzaIVA and PrezzoUnitario, which agree because the
    // discount is 0.
    sqlite3_prepare_v2(db, "INSERT INTO Righe VALUES (1, ?1, ?2, ?3, ?4, 0, 22, ?4, ?5, ?6, ?7)",
                       -1, &st, nullptr);
    for (int i = 1; i <= 1000; ++i) {
        const QByteArray code = QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray text = QStringLiteral("Articolo numero %1, qualità extra").arg(i).toUtf8();
        // Row 10 gives quantity 10 % 7 + 1 = 4, price 12.50 and net 50.00, hence VAT 11.00 and
        // gross 61.00.
        const double qty = i % 7 + 1, price = 1.25 * i, net = qty * price;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the arrays die at the end of each pass;
        // the length -1 means up to the terminating null.
        sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, qty);
        sqlite3_bind_double(st, 4, price);
        sqlite3_bind_double(st, 5, net * 0.22);
        sqlite3_bind_double(st, 6, net);
        sqlite3_bind_double(st, 7, net * 1.22);
        sqlite3_step(st);
        // A stepped statement must be reset before it takes new values. The old bindings survive
        // the reset, but each pass overwrites all seven.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO Elenco VALUES (?1, ?2, ?3, ?4, ?5)", -1, &st, nullptr);
    for (int i = 1; i <= listingRows; ++i) {
        const QByteArray number =
            QStringLiteral("%1/2004").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray name = QStringLiteral("Cliente %1 S.r.l.").arg(i % 997).toUtf8();
        // The day runs from 1 to 28, so it exists in every month: row 12 gives month 1 and day 13,
        // 2004-01-13.
        const QByteArray date = QStringLiteral("2004-%1-%2 00:00:00")
                                    .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        sqlite3_bind_text(st, 1, number.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        // About a third of the rows are credits: with 10,000 rows the last one is 3,333 (9,999 <
        // 10,000) and the other 6,667 are debits. The literals outlive the statement, so
        // SQLITE_STATIC spares the copy.
        sqlite3_bind_text(st, 3, i * 3 < listingRows ? "Iva a credito" : "Iva a debito", -1,
                          SQLITE_STATIC);
        sqlite3_bind_text(st, 4, date.constData(), -1, SQLITE_TRANSIENT);
        // The product is taken in 64 bits. Row 100,000 gives 1,234,500,000, which would still fit
        // 32 bits, but from row 173,956 on it would not.
        sqlite3_bind_int64(st, 5, qint64(i) * 12345);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// What the page list holds: items and the texts they carry.
double pageListMegabytes(const Pages &pages)
{
    // This is an estimate from capacities, so room reserved but not filled counts too. A text
    // costs two bytes per character plus 24 if it is not empty: capacity 10 adds 44 bytes. A text
    // shared by several items is counted for each of them.
    double bytes = 0;
    for (const Page &p : pages.pages) {
        bytes += double(p.items.capacity()) * sizeof(PageItem);
        for (const PageItem &item : p.items)
            bytes += item.text.capacity() * 2.0 + (item.text.isEmpty() ? 0 : 24);
    }
    return bytes / (1024.0 * 1024.0);
}

// Loading the layout and setting the captions stay outside the times. One run feeds both exports,
// so the printed sums for PDF and for RTF contain the same run time.
void document(const QString &dir)
{
    Report r(QStringLiteral("Fattura"));
    r.loadLayout(QStringLiteral(QUARZEL_LAYOUT_DIR "/FATTURA_modello_default.rpx"));
    r.dataControl()->setDataSourceName(QStringLiteral("Bench"));
    r.dataControl()->setSource(QStringLiteral("SELECT * FROM Righe WHERE IDFattura = 1"));
    for (const char *name : {"n_doc_data", "Mitt1", "Mitt2", "Mitt3", "Causale", "Pagamento"})
        r.setProperty(QStringLiteral("ReportHeader"), QLatin1String(name),
                      QStringLiteral("Caption"), QStringLiteral("Testo di prova àèìòù €"));

    QElapsedTimer t;
    t.start();
    r.run();
    // restart() returns the time since the last start and begins again from zero, so each figure
    // covers its own step alone.
    const qint64 run = t.restart();
    r.exportPdf(dir + QStringLiteral("/documento.pdf"));
    const qint64 pdf = t.restart();
    r.exportRtf(dir + QStringLiteral("/documento.rtf"));
    const qint64 rtf = t.elapsed();
    std::printf(
        "1,000-line document: %d pages; run %lld ms, PDF %lld ms (run + PDF %lld ms, %lld KB), "
        "RTF %lld ms (run + RTF %lld ms, %lld KB)\n",
        r.pageCount(), run, pdf, run + pdf,
        QFileInfo(dir + QStringLiteral("/documento.pdf")).size() / 1024, rtf, run + rtf,
        QFileInfo(dir + QStringLiteral("/documento.rtf")).size() / 1024);
}

// Builds the listing's layout in code instead of loading one, then times the run and the PDF
// export. The rows come from the database generated last, whatever its size; the row count passed
// in is only printed.
void listing(const QString &dir, int rows)
{
    Report r(QStringLiteral("Riepilogo IVA..."));
    r.pageSettings().leftMargin = 500;
    r.pageSettings().rightMargin = 500;
    r.pageSettings().topMargin = 1000;
    r.pageSettings().bottomMargin = 1000;
    Section &header = r.addSection(SectionType::PageHeader, QString(), 700);
    header.addLabel(QStringLiteral("Data_banco"), QRect(0, 0, 10800, 400),
                    QStringLiteral("Situazione IVA dal 1 gennaio 2004 al 31 dicembre 2004"));
    header.addLine(QStringLiteral("Line1"), QPoint(0, 450), QPoint(10800, 450));
    Section &group = r.addSection(SectionType::GroupHeader, QString(), 450);
    group.setGroupBy(QStringLiteral("Tipo"));
    group.addField(QStringLiteral("Field9"), QRect(0, 0, 6000, 400), QStringLiteral("Tipo"));
    Section &detail = r.addSection(SectionType::Detail, QString(), 260);
    DataControl &data = detail.addDataControl();
    data.setDataSourceName(QStringLiteral("Bench"));
    // Sorting by Tipo first keeps the rows of a group together: all of "Iva a credito", then all
    // of "Iva a debito". In another order the value would change back and forth and the group
    // header with it.
    data.setSource(QStringLiteral("SELECT * FROM Elenco ORDER BY Tipo, Data DESC, Numero"));
    detail.addField(QStringLiteral("Field2"), QRect(0, 0, 1500, 250), QStringLiteral("Data"),
                    QStringLiteral("dd/mm/yyyy"));
    // This field names no column; the handler set below writes its text for each row. It spans
    // 1500 to 8000, between the date and the amount, which ends at 10800 like the line in the page
    // header.
    Field &dati = detail.addField(QStringLiteral("Dati"), QRect(1500, 0, 6500, 250));
    detail.addField(QStringLiteral("Field5"), QRect(8000, 0, 2800, 250), QStringLiteral("Importo"),
                    QStringLiteral("#,##0.00"));
    Section &footer = r.addSection(SectionType::PageFooter, QString(), 500);
    footer.addLabel(QStringLiteral("Label8"), QRect(8000, 100, 1000, 250),
                    QStringLiteral("Pagina"));
    footer.addField(QStringLiteral("Field1"), QRect(9000, 100, 600, 250))
        .setSummary(Summary::PageNumber);
    footer.addLabel(QStringLiteral("Label15"), QRect(9600, 100, 400, 250), QStringLiteral("di"));
    footer.addField(QStringLiteral("Field8"), QRect(10000, 100, 800, 250))
        .setSummary(Summary::PageCount);
    Section &end = r.addSection(SectionType::ReportFooter, QString(), 500);
    end.addField(QStringLiteral("Totale"), QRect(8000, 100, 2800, 300), QStringLiteral("Importo"),
                 QStringLiteral("#,##0.00"))
        .setSummary(Summary::Sum);
    // The handler refers to the field and the data control inside the report, so it may only run
    // while the report lives. Both references were taken before more sections and fields were
    // added, so the report has to keep its controls at fixed addresses.
    r.setDetailFormat([&] {
        dati.setText(data.field(QStringLiteral("Numero")).toString() + QStringLiteral(" - ") +
                     data.field(QStringLiteral("RagioneSociale")).toString());
    });

    QElapsedTimer t;
    t.start();
    r.run();
    const qint64 run = t.restart();
    r.exportPdf(dir + QStringLiteral("/elenco.pdf"));
    const qint64 pdf = t.elapsed();
    const int pages = r.pageCount();
    // The divisor is at least 1 ms, so a run too short to measure does not divide by zero: 500
    // pages in 250 ms print as 2000 pages/s.
    std::printf("%d-row listing: %d pages; run %lld ms (%.0f pages/s), PDF %lld ms; run + PDF %.0f "
                "pages/s; page list %.1f MB; peak memory %.1f MB\n",
                rows, pages, run, pages * 1000.0 / qMax<qint64>(1, run), pdf,
                pages * 1000.0 / qMax<qint64>(1, run + pdf), pageListMegabytes(*r.pages()),
                peakKilobytes() / 1024.0);
}

// The VAT statement of 2010 to PDF, beside the one-query limit.
void vatStatement(const QString &dir)
{
    const QString path = bench::database(dir, 100000, QStringLiteral(QUARZEL_SCHEMA_SQL));
    // The resolver stays installed after this function returns, so it holds its own copy of the
    // path.
    db::setDsnResolver([path](const QString &) { return std::optional<QString>(path); });
    // prepareVatStatement hands this name to both reports, so it is set before either is prepared.
    NomeDSN = QStringLiteral("Quarzel");
    Connessione.open(QStringLiteral("DBQ=%1;").arg(path));
    UpgradeDB();
    struct Times
    {
        qint64 run = 0, pdf = 0;
        qint64 total() const { return run + pdf; }
    };
    // Runs a report and exports it, timing the two steps apart. A second call does the whole work
    // again and overwrites the file of the same name.
    const auto time = [&](report::Report &rep, const QString &file) {
        QElapsedTimer t;
        t.start();
        rep.run();
        Times times;
        times.run = t.restart();
        rep.exportPdf(dir + file);
        times.pdf = t.elapsed();
        return times;
    };
    // The first report belongs to the window's shared instance and is only borrowed here; the
    // second is owned by the pointer below, which must live until the last pass.
    report::Report &r = bench::vatStatement();
    const std::unique_ptr<report::Report> limitReport = bench::vatOneQueryStatement();
    report::Report &limit = *limitReport;
    // Alternating, seven runs each, the side that goes first changing every run;
    // the median of each side.
    std::vector<Times> layer, one;
    // Even passes time the program's report first and odd passes the one-query report. The count
    // is tied to the printout below, where index 3 is the middle of seven sorted passes.
    for (int i = 0; i < 7; ++i) {
        if (i % 2)
            one.push_back(time(limit, QStringLiteral("/iva_limite.pdf")));
        layer.push_back(time(r, QStringLiteral("/iva.pdf")));
        if (i % 2 == 0)
            one.push_back(time(limit, QStringLiteral("/iva_limite.pdf")));
    }
    // Whole passes are sorted by their total, so the run and PDF times printed for the median come
    // from one pass and add up to it.
    const auto byTotal = [](const Times &a, const Times &b) { return a.total() < b.total(); };
    std::sort(layer.begin(), layer.end(), byTotal);
    std::sort(one.begin(), one.end(), byTotal);
    std::printf(
        "VAT statement of a year at 100,000 documents: %d pages; run + PDF best %lld ms, median "
        "%lld "
        "ms (run %lld + PDF %lld); one query best %lld ms, median %lld ms (run %lld + PDF %lld); "
        "ratio %.2f\n",
        r.pageCount(), layer[0].total(), layer[3].total(), layer[3].run, layer[3].pdf,
        one[0].total(), one[3].total(), one[3].run, one[3].pdf,
        double(layer[3].total()) / double(qMax<qint64>(1, one[3].total())));
    Connessione.close();
}

// A layout of `labels` labels in the detail section, as a file.
void layoutLoading(const QString &dir)
{
    // The sizes double, so a loading time that grows in line with the labels doubles at each step,
    // while a quadratic one quadruples.
    for (int labels : {10000, 20000, 40000}) {
        QByteArray xml = "<report version=\"1\">\n<section type=\"detail\" height=\"400\">\n";
        // The names are unique and the left edge starts over every hundred labels: label 250 sits
        // at 5000.
        for (int i = 0; i < labels; ++i)
            xml += "<label name=\"Etichetta" + QByteArray::number(i) + "\" left=\"" +
                   QByteArray::number(i % 100 * 100) +
                   "\" top=\"0\" width=\"100\" height=\"200\" "
                   "caption=\"Testo " +
                   QByteArray::number(i) + "\"/>\n";
        xml += "</section>\n</report>\n";
        const QString path = dir + QStringLiteral("/etichette_%1.rpx").arg(labels);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            throw std::runtime_error("cannot write the layout");
        // Closing flushes what QFile still buffers; loadLayout opens the path anew and could
        // otherwise find the end missing.
        file.close();
        Report r;
        QElapsedTimer t;
        t.start();
        r.loadLayout(path);
        std::printf("layout of %d labels (%lld KB): loaded in %lld ms\n", labels,
                    qint64(xml.size() / 1024), t.elapsed());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so the variable has to be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qz::setUserLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // The temporary folder is deleted with its content when main returns; files written to a
    // folder given as an argument stay.
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // The small listing goes first because peak memory never falls: after the large one its figure
    // would only repeat the larger peak.
    const int rows[] = {10000, 100000};
    // QZ_BENCH_ONLY=vat runs the VAT statement alone.
    const bool all = qEnvironmentVariable("QZ_BENCH_ONLY") != QLatin1String("vat");
    // For the VAT statement alone the list is empty, so no listing database is generated.
    for (int n : all ? std::vector<int>(std::begin(rows), std::end(rows)) : std::vector<int>()) {
        const QString path = dir + QStringLiteral("/bench_report_%1.db").arg(n);
        QFile::remove(path);
        generate(path, n);
        db::setDsnResolver([path](const QString &) { return std::optional<QString>(path); });
        // Both databases hold the same 1,000 document lines, so the document is timed on the first
        // one only.
        if (n == rows[0])
            document(dir);
        listing(dir, n);
    }
    vatStatement(dir);
    if (all)
        layoutLoading(dir);
    std::printf("peak memory of the process: %.1f MB\n", peakKilobytes() / 1024.0);
    return 0;
}
