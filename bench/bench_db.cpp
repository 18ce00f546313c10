// Times the database layer on a database of 100,000 documents with 10 lines
// each, 300,000 instalments and 10,000 contacts, beside the same translated SQL
// run straight on sqlite3, and prints each pair with its ratio.
//   bench_db [folder for the generated database]

#include "bench_sqlite.h"
#include "core/globals.h"
#include "core/upgradedb.h"
#include "platform/base/format.h"
#include "platform/db/jetsql.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitehandle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int Documents = 100000;
constexpr int LinesPerDocument = 10;
constexpr int Instalments = 300000;
constexpr int Contacts = 10000;

using bench::exec;

void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto, Città, PartitaIVA) "
                           "VALUES (?1, ?2, 'Forlì', ?3)", -1, &st, nullptr);
    for (int i = 1; i <= Contacts; ++i) {
        const QByteArray name = QStringLiteral("Contatto %1 Srl").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray vat = QStringLiteral("IT%1").arg(i, 11, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, i % 3 ? "Cliente" : "Fornitore", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, vat.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "INSERT INTO [Elenco Causali] (Causale) VALUES ('Vendita'), ('Acquisto');"
             "INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('Fattura'), ('DDT'), ('Preventivo');");
    sqlite3_prepare_v2(db, "INSERT INTO [Fatture Dati] (Numero, IDTipoDocumento, IDContatto, Data, IDCausale, "
                           "[Proprietà], Preventivo, TotaleFattura, Posizione, Ora, DirezioneContabile, Scadenza) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, '1899-12-30 10:00:00', 1, ?4)",
                       -1, &st, nullptr);
    sqlite3_stmt *line = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, Quantità, "
                           "PubblicosenzaIVA, Sconto, IVA, PrezzoUnitario, IVA_calcolata, Prezzofinalenoiva, "
                           "Prezzofinaleivato) VALUES (?1, ?2, 'Articolo di prova', 2, 10, 0, 22, 10, 4.4, 20, 24.4)",
                       -1, &line, nullptr);
    const QDate start(2000, 1, 1);
    for (int i = 1; i <= Documents; ++i) {
        const bool out = i % 4 != 0;
        const QDate date = start.addDays(i * 9131 / Documents); // 25 years
        const QByteArray numero = QStringLiteral("%1/%2").arg(i % 9999 + 1, 4, 10, QLatin1Char('0'))
                                      .arg(date.year()).toUtf8();
        const QByteArray when = qz::toStorageText(date).toUtf8();
        sqlite3_bind_text(st, 1, numero.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1 + i % 2);
        sqlite3_bind_int(st, 3, 1 + i % Contacts);
        sqlite3_bind_text(st, 4, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, out ? 1 : 2);
        sqlite3_bind_text(st, 6, out ? "Uscita" : "Ingresso", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 7, 244.0);
        sqlite3_bind_text(st, 8, i % 3 ? "saldata" : "non saldata", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
        const qint64 id = sqlite3_last_insert_rowid(db);
        for (int l = 0; l < LinesPerDocument; ++l) {
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_text(line, 2, l % 2 ? "ART-1" : "ART-2", -1, SQLITE_STATIC);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(st);
    sqlite3_finalize(line);
    sqlite3_prepare_v2(db, "INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, "
                           "ScadenzaPagamentoFrazionato, Pagamento, Posizione) VALUES (?1, 81.33, ?2, "
                           "'Bonifico', 'non saldata')", -1, &st, nullptr);
    for (int i = 0; i < Instalments; ++i) {
        const QByteArray when = qz::toStorageText(start.addDays(i % 9000)).toUtf8();
        sqlite3_bind_int(st, 1, 1 + i % Documents);
        sqlite3_bind_text(st, 2, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT; ANALYZE;");
    sqlite3_close(db);
}

// Runs a translated query straight on sqlite3, reading every column of every row.
int rawQuery(sqlite3 *db, const QString &jetSql)
{
    const QByteArray sql = db::jet::translate(jetSql).sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rows = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                (void) sqlite3_column_text(st, c);
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

double best(const std::function<void()> &f, int runs = 5)
{
    double bestMs = 1e99;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        bestMs = std::min(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

void report(const char *what, double layerMs, double rawMs)
{
    std::printf("%-44s layer %9.2f ms   sqlite3 %9.2f ms   ratio %5.2f\n", what, layerMs, rawMs,
                rawMs > 0 ? layerMs / rawMs : 0.0);
}

// Times a query opened through the layer and the same run straight on sqlite3,
// and prints the pair.
void compareQuery(const char *what, const QString &jetSql, sqlite3 *raw)
{
    const double layerMs = best([&] {
        db::Recordset rs;
        rs.open(jetSql, Connessione);
    });
    const double rawMs = best([&] { rawQuery(raw, jetSql); });
    report(what, layerMs, rawMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qz::setUserLocale(QLocale(QLocale::Italian, QLocale::Italy));
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("bench.db"));
    if (!QFile::exists(path)) {
        const QString schema = QStringLiteral(QUARZEL_SCHEMA_SQL);
        QFile f(schema);
        f.open(QIODevice::ReadOnly);
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, f.readAll().constData());
        sqlite3_close(db);
        QElapsedTimer t;
        t.start();
        generate(path);
        std::printf("generated %d documents, %d lines, %d instalments, %d contacts in %.1f s\n", Documents,
                    Documents * LinesPerDocument, Instalments, Contacts, t.elapsed() / 1000.0);
    }
    Connessione.open(QStringLiteral("DBQ=%1;").arg(path));
    UpgradeDB();
    // The straight sqlite3 side registers the same SQL functions (Val, Left...), so the
    // pairs differ only by what the layer adds: translation, reading the rows, values.
    db::detail::Handle rawHandle;
    sqlite3_open_v2(path.toUtf8().constData(), &rawHandle.db, SQLITE_OPEN_READWRITE, nullptr);
    db::detail::registerFunctions(&rawHandle);
    sqlite3 *raw = rawHandle.db;

    const QString list = QString::fromUtf8(
        "SELECT [Numero], [TipoDocumento], [RagioneSociale], [Data], [CAUSALE], [Proprietà], [IDFattura] "
        "FROM [VistaSuiDocumenti] WHERE [Proprietà] = 'Uscita' AND [Preventivo] = 0 ORDER BY [Data] DESC, [Ora] desc");
    int layerRows = 0;
    const double listLayer = best([&] {
        db::Recordset rs;
        rs.open(list, Connessione);
        layerRows = rs.recordCount();
    });
    int rawRows = 0;
    const double listRaw = best([&] { rawRows = rawQuery(raw, list); });
    report("documents list (75,000 rows) + record count", listLayer, listRaw);
    if (layerRows != rawRows)
        std::printf("  row counts differ: %d and %d\n", layerRows, rawRows);

    {
        db::Recordset rs;
        rs.open(list, Connessione);
        const QString criterion = QStringLiteral("Numero = '0007/2000'");
        const double findLayer = best([&] {
            rs.moveFirst();
            rs.find(criterion);
        });
        const double findRaw = best([&] {
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = db::jet::translate(list).sql.toUtf8();
            sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "0007/2000") == 0)
                    break;
            }
            sqlite3_finalize(st);
        });
        report("find of a number near the end of the list", findLayer, findRaw);
    }

    const QString numbering = QString::fromUtf8(
        "SELECT Max(Val((Left(Numero,4)))) AS Ultimo, Val(Right(Numero,4)) AS Anno FROM [Fatture Dati] "
        "WHERE (Preventivo=False) GROUP BY Val(Right(Numero,4)), Proprietà HAVING (Proprietà='Uscita') "
        "ORDER BY Val(Right(Numero,4)) DESC;");
    compareQuery("numbering query", numbering, raw);

    const QString vat = QString::fromUtf8(
        "SELECT Sum(IVA_Partita.IVA_Storno) AS SommaIVA, IVA_Partita.Tipo_IVA_IO From IVA_Partita Where "
        "IVA_Partita.Data BETWEEN #01/01/2010# And #12/31/2010# GROUP BY IVA_Partita.Tipo_IVA_IO ORDER BY "
        "IVA_Partita.Tipo_IVA_IO;");
    compareQuery("VAT totals of a year", vat, raw);

    const double saveLayer = best([&] {
        db::Recordset doc;
        doc.open(QStringLiteral("Select * FROM [Fatture Dati] WHERE IDFattura = 0"), Connessione);
        doc.addNew();
        doc.setField(QStringLiteral("Numero"), QStringLiteral("9999/2026"));
        doc.setField(QString::fromUtf8("Proprietà"), QStringLiteral("Uscita"));
        doc.setField(QStringLiteral("Data"), QStringLiteral("21/12/2026"));
        doc.setField(QStringLiteral("TotaleFattura"), QStringLiteral("1234,56"));
        doc.update();
        const int id = doc.field(QStringLiteral("IDFattura")).toInt32();
        db::Recordset lines;
        lines.open(QStringLiteral("SELECT * FROM [Fatture Prestazioni] WHERE IDProdottuUscita = 0"), Connessione);
        for (int l = 0; l < 50; ++l) {
            lines.addNew();
            lines.setField(QStringLiteral("IDFattura"), id);
            lines.setField(QStringLiteral("Codice"), QStringLiteral("ART-%1").arg(l));
            lines.setField(QStringLiteral("Descrizione"), QStringLiteral("Articolo"));
            lines.setField(QString::fromUtf8("Quantità"), QStringLiteral("2"));
            lines.setField(QStringLiteral("PubblicosenzaIVA"), QStringLiteral("10,5"));
            lines.setField(QStringLiteral("IVA"), 22);
            lines.setField(QStringLiteral("Prezzofinaleivato"), 25.62);
            lines.update();
        }
    }, 3);
    const double saveRaw = best([&] {
        exec(raw, "INSERT INTO [Fatture Dati] (Numero, [Proprietà], Data, TotaleFattura) VALUES "
                  "('9999/2026', 'Uscita', '2026-12-21 00:00:00', 1234.56)");
        const qint64 id = sqlite3_last_insert_rowid(raw);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, Quantità, "
                                "PubblicosenzaIVA, IVA, Prezzofinaleivato) VALUES (?1, ?2, 'Articolo', 2, 10.5, "
                                "22, 25.62)", -1, &st, nullptr);
        for (int l = 0; l < 50; ++l) {
            const QByteArray code = QStringLiteral("ART-%1").arg(l).toUtf8();
            sqlite3_bind_int64(st, 1, id);
            sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }, 3);
    report("one document and 50 lines (add-new/update)", saveLayer, saveRaw);
    return 0;
}
