/*
 * Builds a SQLite file for a requested number of documents and hands back its path, so that a
 * benchmark can open it as an ordinary database. The caller takes the document counts from the
 * command line and asks for one database per count. A missing file is created under a temporary
 * name, given the schema, filled in a single transaction, closed, and only then renamed. Row
 * values are computed from loop counters, with nothing random, so two generations of the same size
 * hold the same data.
 */
#pragma once

// The generated database the benchmarks run on: the delivered schema, 10,000
// contacts and a given number of documents over 25 years (to the start of
// 2027), each with 10 lines and 3 instalments. A file already there is used as
// it is, so that the large one is generated once.

#include "bench_sqlite.h"
#include "platform/base/format.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace bench {

// The same at every size: 10,000 documents give each contact one, 1,000,000 give each a hundred.
constexpr int Contacts = 10000;
constexpr int LinesPerDocument = 10;
constexpr int InstalmentsPerDocument = 3;
// The dates run from here over 9,131 days.
inline QDate firstDate()
{
    return QDate(2002, 1, 1);
}

// Expects the schema loaded and the tables empty, because documents refer to contacts, types and
// causals by ids counted from 1.
inline void fill(sqlite3 *db, int documents)
{
    // One transaction for all the rows; otherwise each insert would be a commit of its own.
    exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto, Città, PartitaIVA) "
        "VALUES (?1, ?2, 'Forlì', ?3)",
        -1, &st, nullptr);
    // Every third contact is a supplier. Contact 17 becomes "Contatto 00017 Srl", IT00000000017, a
    // "Cliente", which bench_db looks up by exactly these values.
    for (int i = 1; i <= Contacts; ++i) {
        const QByteArray name =
            QStringLiteral("Contatto %1 Srl").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray vat = QStringLiteral("IT%1").arg(i, 11, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, i % 3 ? "Cliente" : "Fornitore", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, vat.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The order matters: documents below use ids 1 and 2 of both tables, so none has the third
    // type.
    exec(db, "INSERT INTO [Elenco Causali] (Causale) VALUES ('Vendita'), ('Acquisto');"
             "INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('Fattura'), ('DDT'), "
             "('Preventivo');");
    sqlite3_prepare_v2(
        db,
        "INSERT INTO [Fatture Dati] (Numero, IDTipoDocumento, IDContatto, Data, IDCausale, "
        "[Proprietà], Preventivo, TotaleFattura, Posizione, Ora, DirezioneContabile, Scadenza) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, '1899-12-30 10:00:00', 1, ?9)",
        -1, &st, nullptr);
    sqlite3_stmt *line = nullptr;
    // Each line is 2 x 10 = 20 plus 22% VAT, 4.4, making 24.4; ten of them give the document's
    // total of 244.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, Quantità, "
        "PubblicosenzaIVA, Sconto, IVA, PrezzoUnitario, IVA_calcolata, Prezzofinalenoiva, "
        "Prezzofinaleivato) VALUES (?1, ?2, ?3, 2, 10, 0, 22, 10, 4.4, 20, 24.4)",
        -1, &line, nullptr);
    sqlite3_stmt *instalment = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, "
                       "ScadenzaPagamentoFrazionato, Pagamento, Posizione) VALUES (?1, 81.33, ?2, "
                       "'Bonifico', 'non saldata')",
                       -1, &instalment, nullptr);
    const QDate start = firstDate();
    for (int i = 1; i <= documents; ++i) {
        const bool out = i % 4 != 0;
        // Widened to 64 bits because 1,000,000 x 9131 overflows an int. Dates never go backwards
        // as i grows, and only the last document reaches day 9131, 1 January 2027.
        const QDate date = start.addDays(qint64(i) * 9131 / documents);
        // The counter runs from 0001 to 9999 and wraps: document 9998 gets 9999, document 9999
        // gets 0001. Large databases therefore repeat numbers within a year.
        const QByteArray numero = QStringLiteral("%1/%2")
                                      .arg(i % 9999 + 1, 4, 10, QLatin1Char('0'))
                                      .arg(date.year())
                                      .toUtf8();
        const QByteArray when = qz::toStorageText(date).toUtf8();
        const QByteArray due = qz::toStorageText(date.addDays(30)).toUtf8();
        sqlite3_bind_text(st, 1, numero.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1 + i % 2);
        sqlite3_bind_int(st, 3, 1 + i % Contacts);
        sqlite3_bind_text(st, 4, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, out ? 1 : 2);
        sqlite3_bind_text(st, 6, out ? "Uscita" : "Ingresso", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 7, 244.0);
        sqlite3_bind_text(st, 8, i % 3 ? "saldata" : "non saldata", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, due.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
        // Read before the lines go in, since each later insert changes the last row id.
        const qint64 id = sqlite3_last_insert_rowid(db);
        for (int l = 0; l < LinesPerDocument; ++l) {
            // About 2,000 different codes and descriptions, as a real catalogue.
            const int article = (i * 7 + l * 131) % 2000;
            // Steps of 131 reach at most 1179 within a document, so its ten codes all differ;
            // document 1 runs from ART-0007 to ART-1186.
            const QByteArray code =
                QStringLiteral("ART-%1").arg(article, 4, 10, QLatin1Char('0')).toUtf8();
            const QByteArray text = QStringLiteral("Articolo di prova %1").arg(article).toUtf8();
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_text(line, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 3, text.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        for (int k = 1; k <= InstalmentsPerDocument; ++k) {
            // Due 30, 60 and 90 days after the document; the first matches its Scadenza.
            const QByteArray when = qz::toStorageText(date.addDays(30 * k)).toUtf8();
            sqlite3_bind_int64(instalment, 1, id);
            sqlite3_bind_text(instalment, 2, when.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(instalment);
            sqlite3_reset(instalment);
        }
    }
    // A connection with unfinalized statements refuses sqlite3_close, which the caller runs next.
    sqlite3_finalize(st);
    sqlite3_finalize(line);
    sqlite3_finalize(instalment);
    // ANALYZE stores the statistics that SQLite's planner uses to choose indexes.
    exec(db, "COMMIT; ANALYZE;");
}

// The database of `documents` documents in `dir`, generated when missing.
inline QString database(const QString &dir, int documents, const QString &schemaFile)
{
    const QString path = QDir(dir).filePath(QStringLiteral("bench_%1.db").arg(documents));
    // Only the document count is in the name, so after a change to the schema or to the filling an
    // old file must be deleted by hand.
    if (QFile::exists(path))
        return path;
    QFile f(schemaFile);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the schema file cannot be read");
    // An interrupted generation leaves just the .part file, which the next run removes and starts
    // afresh, so it is never taken for a finished database.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open(partial.toUtf8().constData(), &db);
    exec(db, f.readAll().constData());
    fill(db, documents);
    sqlite3_close(db);
    QFile::rename(partial, path);
    std::printf("generated %d documents, %d lines, %d instalments, %d contacts in %.1f s\n",
                documents, documents * LinesPerDocument, documents * InstalmentsPerDocument,
                Contacts, t.elapsed() / 1000.0);
    return path;
}

// The database sizes named after the folder on the command line, or the three
// sizes every benchmark runs at.
inline std::vector<int> sizesFromArguments(int argc, char **argv)
{
    std::vector<int> sizes;
    // Starts after the program name and the folder. A text that is not a number counts as 0.
    for (int i = 2; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    return sizes;
}

} // namespace bench
