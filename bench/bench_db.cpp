// Times the program's own SQL and save paths through the database layer on
// generated databases of 10,000, 100,000 and 1,000,000 documents (10 lines and
// 3 instalments each, 10,000 contacts), beside the same work done straight on
// sqlite3 (the VAT statement's run: beside the same layout fed by one query).
// Layer and sqlite3 runs alternate; each operation prints the best and
// the median of both and one "ratio" line (median over median).
//   bench_db FOLDER [documents...]
// The databases are generated into FOLDER once and kept there (the largest
// takes a few minutes and about 2 GB): run it again on the same folder.

#include "bench_data.h"
#include "bench_stats.h"
#include "bench_vat.h"
#include "contacts/funzionianagrafica.h"
#include "core/globals.h"
#include "core/upgradedb.h"
#include "documents/costanti.h"
#include "documents/funzionidocumenti.h"
#include "platform/base/format.h"
#include "platform/db/connection.h"
#include "platform/db/jetsql.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitehandle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using bench::exec;
using bench::median;
using bench::peakKilobytes;

sqlite3_stmt *prepareRaw(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

// What the reading loops read, kept so that no read is left out.
volatile qint64 g_sink = 0;

// Reads every value of the statement's current row, each as its type.
void readRow(sqlite3_stmt *st, int columns)
{
    qint64 sum = 0;
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            sum += sqlite3_column_int64(st, c);
            break;
        case SQLITE_FLOAT:
            sum += qint64(sqlite3_column_double(st, c));
            break;
        case SQLITE_NULL:
            break;
        default:
            sum += *sqlite3_column_text(st, c) + sqlite3_column_bytes(st, c);
        }
    }
    g_sink = g_sink + sum;
}

// Steps a prepared statement to its end, reading every value of every row.
int readAll(sqlite3_stmt *st)
{
    int rows = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        readRow(st, n);
        ++rows;
    }
    return rows;
}

// Runs SQLite SQL straight on sqlite3, reading every column of every row.
int rawSql(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = prepareRaw(db, sql.toUtf8());
    const int rows = readAll(st);
    sqlite3_finalize(st);
    return rows;
}

// The same for a query in the program's dialect, translated as the layer does.
// The sqlite3 side's handle: the translation reads its columns, as the layer's does.
db::detail::Handle *g_raw = nullptr;

QString translated(const QString &jetSql)
{
    return db::detail::translate(g_raw, jetSql).sql;
}

int rawQuery(sqlite3 *db, const QString &jetSql)
{
    return rawSql(db, translated(jetSql));
}

double nowMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Timing
{
    std::vector<double> layer, raw;
};

double bestOf(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Runs the layer and the sqlite3 side in turn, `runs` times each, the first of
// each pair changing every run; a side whose run takes over 20 s is run once.
// `after`, untimed, follows every run of either side (taking away what it added).
Timing compare(const std::function<void()> &layer, const std::function<void()> &raw, int runs = 7,
               const std::function<void()> &after = {})
{
    Timing t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        // Which side goes first changes every run, so that neither always finds
        // the caches as the other left them.
        if (i % 2) {
            clock.start();
            raw();
            t.raw.push_back(nowMs(clock));
            if (after)
                after();
            clock.restart();
            layer();
            t.layer.push_back(nowMs(clock));
            if (after)
                after();
        } else {
            clock.start();
            layer();
            t.layer.push_back(nowMs(clock));
            if (after)
                after();
            clock.restart();
            raw();
            t.raw.push_back(nowMs(clock));
            if (after)
                after();
        }
        if (t.layer.back() > 20000 || t.raw.back() > 20000)
            break;
    }
    return t;
}

int g_documents = 0;

// QZ_BENCH_ONLY=vat,save runs only those groups (save, probe, start, list, vat, schedule,
// lines).
bool want(const char *group)
{
    const QString only = qEnvironmentVariable("QZ_BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(group));
}

void report(const char *what, const Timing &t)
{
    const double ml = median(t.layer), mr = median(t.raw);
    std::printf(
        "%-7d %-46s layer best %9.2f med %9.2f ms | sqlite3 best %9.2f med %9.2f ms | ratio "
        "%5.2f\n",
        g_documents, what, bestOf(t.layer), ml, bestOf(t.raw), mr, mr > 0 ? ml / mr : 0.0);
    std::fflush(stdout);
}

// The saved document's number (the generated ones end in 2027 only for the last
// day's document, numbered by its place in the run) and its counterparty, type
// and causal, all in the generated tables.
const QString SavedNumber = QStringLiteral("9999/2027");
const QString SavedContact = QStringLiteral("Contatto 00017 Srl");
const QString SavedVat = QStringLiteral("IT00000000017");
const QString SavedType = QStringLiteral("Fattura");
const QString SavedCausal = QStringLiteral("Vendita");

// The document columns the program's save writes, with values of the kind it gives them.
struct Assignment
{
    QString column;
    db::Value value;
};

std::vector<Assignment> documentValues()
{
    const QDateTime day = qz::naiveDateTime(QDate(2026, 12, 21), QTime(0, 0));
    std::vector<Assignment> v = {
        {"Numero", SavedNumber},
        {"IDTipoDocumento", 1},
        {"IDContatto", 17},
        {"Data", day},
        {"IDCausale", 1},
        {"DataSpedizione", day},
        {"Corriere", QString()},
        {"Scadenza", day},
        {"Stato", QString()},
        {"Costospedizione", qz::Currency()},
        {QString::fromUtf8("Proprietà"), QStringLiteral("Uscita")},
        {"Indirizzo", QStringLiteral("Via Roma 1")},
        {QString::fromUtf8("Città"), QString::fromUtf8("Forlì")},
        {"Provincia", QStringLiteral("FC")},
        {"CAP", QStringLiteral("47121")},
        {"PartitaIVA", QStringLiteral("IT00000000017")},
        {"Pagamento", QStringLiteral("Bonifico")},
        {"Colli", QStringLiteral("0")},
        {"Ora", qz::naiveDateTime(qz::zeroDate(), QTime(10, 0))},
        {"Porto", QString()},
        {"Riferimento", QString()},
        {"Preventivo", 0},
        {"TotaleFattura", QStringLiteral("1234,56")},
        {"Posizione", QStringLiteral("non saldata")},
        {"DestinazioneAggiuntiva_RagioneSociale", QString()},
        {"DestinazioneAggiuntiva_Indirizzo", QString()},
        {QString::fromUtf8("DestinazioneAggiuntiva_Cittá"), QString()},
        {"DestinazioneAggiuntiva_Provincia", QString()},
        {"DestinazioneAggiuntiva_CAP", QString()},
        {"DirezioneContabile", 1},
    };
    for (int riga = 1; riga <= 10; ++riga)
        v.push_back(
            {QStringLiteral("Intestazione%1").arg(riga), QStringLiteral("Riga di intestazione")});
    return v;
}

// The amount columns of a line, as the lines window writes them (texts in the user's format).
const char *const LineAmounts[] = {"Quantità",      "PubblicosenzaIVA",  "IVA",
                                   "Sconto",        "Prezzofinaleivato", "PrezzoUnitario",
                                   "IVA_calcolata", "Prezzofinalenoiva"};
const char *const LineAmountTexts[] = {"2", "10,5", "22", "0", "25,62", "10,5", "4,62", "21"};

int linesPerSave()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QZ_BENCH_LINES", &ok);
    return ok && n > 0 ? n : 50;
}

// A new outgoing document saved as the documents window saves it, then its
// lines as the lines window saves each. The document: the check of the
// counterparty and of the number, the lookups of contact, type and causal, and
// under the write lock the number's check again and the row. Each line: the
// check that its document is there, the row, and the lines' grid read again.
void saveLayer(int lines)
{
    const QString customer = get_Cliente();
    exist_Contatto(SavedContact, customer, SavedVat);
    exist_NumeroInUscita(SavedNumber, 0);
    exist_documento(SavedNumber, Uscita, SavedContact, SavedVat);
    if (!TipoDocumentoAmmesso(SavedType))
        exist_TipoDocumento(SavedType);
    exist_Contatto(SavedContact, customer, SavedVat);
    const qint32 contact = get_IDContatto(SavedContact, customer, SavedVat);
    exist_TipoDocumento(SavedType);
    const qint32 type = Restituisce_IDTipoDocumento(SavedType);
    exist_Causale(SavedCausal);
    const qint32 causal = get_IDCausale(SavedCausal);
    qint32 id = 0;
    {
        Connessione.execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
        if (exist_NumeroInUscita(SavedNumber, 0) ||
            exist_documento(SavedNumber, Uscita, SavedContact, SavedVat))
            throw std::runtime_error("the saved document's number is taken");
        db::Recordset rs;
        rs.open(QStringLiteral("select * from [Fatture Dati]"), Connessione, db::adOpenKeyset,
                db::adLockOptimistic);
        rs.addNew();
        for (const Assignment &a : documentValues())
            rs.setField(a.column, a.value);
        rs.setField(QStringLiteral("IDContatto"), contact);
        rs.setField(QStringLiteral("IDTipoDocumento"), type);
        rs.setField(QStringLiteral("IDCausale"), causal);
        rs.update();
        id = rs.field(QStringLiteral("IDFattura")).toInt32();
        rs.close();
        Connessione.execute(QStringLiteral("COMMIT TRANSACTION"));
    }
    for (int l = 0; l < lines; ++l) {
        if (!exist_documentoBYid(id))
            throw std::runtime_error("the saved document is not there");
        {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT * FROM [Fatture Prestazioni]"), Connessione,
                    db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
            rs.addNew();
            rs.setField(QStringLiteral("IDFattura"), id);
            rs.setField(QStringLiteral("Codice"), QStringLiteral("ART-%1").arg(l));
            rs.setField(QStringLiteral("Descrizione"), QStringLiteral("Articolo"));
            for (size_t c = 0; c < std::size(LineAmounts); ++c)
                rs.setField(QString::fromUtf8(LineAmounts[c]),
                            QString::fromUtf8(LineAmountTexts[c]));
            rs.update();
            rs.close();
        }
        db::Recordset grid;
        grid.open(QStringLiteral("SELECT * FROM [VistaSullePrestazioniInFattura] WHERE "
                                 "[IDFattura] = %1")
                      .arg(id),
                  Connessione);
        grid.recordCount();
    }
}

// Runs a statement with text parameters straight on sqlite3, reading every
// value of its rows; true when it gave a row.
bool rawLookup(sqlite3 *raw, const char *sql, std::initializer_list<QByteArray> texts,
               qint64 number = 0)
{
    sqlite3_stmt *st = prepareRaw(raw, sql);
    int i = 0;
    for (const QByteArray &t : texts)
        sqlite3_bind_text(st, ++i, t.constData(), int(t.size()), SQLITE_STATIC);
    if (number)
        sqlite3_bind_int64(st, ++i, number);
    const bool found = readAll(st) > 0;
    sqlite3_finalize(st);
    return found;
}

qint64 rawId(sqlite3 *raw, const char *sql, std::initializer_list<QByteArray> texts)
{
    sqlite3_stmt *st = prepareRaw(raw, sql);
    int i = 0;
    for (const QByteArray &t : texts)
        sqlite3_bind_text(st, ++i, t.constData(), int(t.size()), SQLITE_STATIC);
    const qint64 id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return id;
}

// The same lookups and rows straight on sqlite3: each text compared under the
// columns' own NOCASE, so that their indexes serve it.
void saveRaw(sqlite3 *raw, int lines)
{
    const QByteArray number = SavedNumber.toUtf8(), contactName = SavedContact.toUtf8(),
                     vat = SavedVat.toUtf8(), typeName = SavedType.toUtf8(),
                     causalName = SavedCausal.toUtf8(), customer = QByteArrayLiteral("Cliente");
    const char *contactSql = "SELECT IDContatto FROM [Elenco Contatti] WHERE RagioneSociale = ?1 "
                             "AND TipoContatto = ?2 AND PartitaIVA = ?3";
    const char *numberSql = "SELECT IDFattura FROM [Fatture Dati] WHERE Numero = ?1 AND "
                            "[Proprietà] = 'Uscita' AND (Preventivo = 0 OR Preventivo IS NULL) "
                            "AND IDFattura <> 0";
    const char *documentSql = "SELECT Numero FROM [Fatture Dati] WHERE Numero = ?1 AND "
                              "[Proprietà] = 'Uscita' AND IDContatto = ?2";
    const char *typeSql = "SELECT IDTipoDocumento FROM [Elenco Documenti] WHERE TipoDocumento = ?1";
    const char *causalSql = "SELECT IDCausale FROM [Elenco Causali] WHERE Causale = ?1";
    const auto numberTaken = [&] {
        const bool taken = rawLookup(raw, numberSql, {number});
        const qint64 contact = rawId(raw, contactSql, {contactName, customer, vat});
        return rawLookup(raw, documentSql, {number}, contact) || taken;
    };
    rawLookup(raw, contactSql, {contactName, customer, vat});
    numberTaken();
    rawLookup(raw, contactSql, {contactName, customer, vat});
    const qint64 contact = rawId(raw, contactSql, {contactName, customer, vat});
    rawLookup(raw, typeSql, {typeName});
    const qint64 type = rawId(raw, typeSql, {typeName});
    rawLookup(raw, causalSql, {causalName});
    const qint64 causal = rawId(raw, causalSql, {causalName});
    exec(raw, "BEGIN IMMEDIATE");
    if (numberTaken())
        throw std::runtime_error("the saved document's number is taken");
    // The same rows inserted straight on sqlite3, one statement (and commit) each.
    sqlite3_stmt *doc = prepareRaw(
        raw,
        QString::fromUtf8(
            "INSERT INTO [Fatture Dati] (Numero, IDTipoDocumento, IDContatto, Data, IDCausale, "
            "DataSpedizione, Corriere, Scadenza, Stato, Costospedizione, [Proprietà], Indirizzo, "
            "[Città], Provincia, CAP, PartitaIVA, Pagamento, Colli, Ora, Porto, Riferimento, "
            "Preventivo, TotaleFattura, Posizione, DestinazioneAggiuntiva_RagioneSociale, "
            "DestinazioneAggiuntiva_Indirizzo, [DestinazioneAggiuntiva_Cittá], "
            "DestinazioneAggiuntiva_Provincia, DestinazioneAggiuntiva_CAP, DirezioneContabile, "
            "Intestazione1, Intestazione2, Intestazione3, Intestazione4, Intestazione5, "
            "Intestazione6, Intestazione7, Intestazione8, Intestazione9, Intestazione10) VALUES "
            "(?2, ?3, ?4, '2026-12-21 00:00:00', ?5, '2026-12-21 00:00:00', '', "
            "'2026-12-21 00:00:00', '', 0, 'Uscita', 'Via Roma 1', 'Forlì', 'FC', '47121', "
            "'IT00000000017', 'Bonifico', 0, '1899-12-30 10:00:00', '', '', 0, 1234.56, "
            "'non saldata', '', '', '', '', '', 1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1)")
            .toUtf8());
    sqlite3_bind_text(doc, 1, "Riga di intestazione", -1, SQLITE_STATIC);
    sqlite3_bind_text(doc, 2, number.constData(), int(number.size()), SQLITE_STATIC);
    sqlite3_bind_int64(doc, 3, type);
    sqlite3_bind_int64(doc, 4, contact);
    sqlite3_bind_int64(doc, 5, causal);
    sqlite3_step(doc);
    sqlite3_finalize(doc);
    const qint64 id = sqlite3_last_insert_rowid(raw);
    exec(raw, "COMMIT");
    sqlite3_stmt *st = prepareRaw(
        raw, QString::fromUtf8(
                 "INSERT INTO [Fatture Prestazioni] (IDFattura, Codice, Descrizione, Quantità, "
                 "PubblicosenzaIVA, IVA, Sconto, Prezzofinaleivato, PrezzoUnitario, "
                 "IVA_calcolata, Prezzofinalenoiva) VALUES (?1, ?2, 'Articolo', 2, 10.5, "
                 "22, 0, 25.62, 10.5, 4.62, 21)")
                 .toUtf8());
    for (int l = 0; l < lines; ++l) {
        if (!rawLookup(raw, "SELECT IDFattura FROM [Fatture Dati] WHERE IDFattura = ?1", {}, id))
            throw std::runtime_error("the saved document is not there");
        const QByteArray code = QStringLiteral("ART-%1").arg(l).toUtf8();
        sqlite3_bind_int64(st, 1, id);
        sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
        rawLookup(raw, "SELECT * FROM [VistaSullePrestazioniInFattura] WHERE IDFattura = ?1", {},
                  id);
    }
    sqlite3_finalize(st);
}

// An instalment as the instalments window adds it.
void instalmentLayer(qint32 document)
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [Fatture Pagamenti]"), Connessione, db::adOpenKeyset,
            db::adLockOptimistic, db::adCmdText);
    rs.addNew();
    rs.setField(QStringLiteral("IDFattura"), document);
    rs.setField(QStringLiteral("ImportoFrazionato"), qz::Currency::fromDouble(81.33).value());
    rs.setField(QStringLiteral("ScadenzaPagamentoFrazionato"),
                qz::naiveDateTime(QDate(2027, 1, 31), QTime(0, 0)));
    rs.setField(QStringLiteral("Pagamento"), QStringLiteral("Bonifico"));
    rs.setField(QStringLiteral("Note"), QStringLiteral("rata"));
    rs.update();
    rs.close();
}

void instalmentRaw(sqlite3 *raw, qint32 document)
{
    sqlite3_stmt *st =
        prepareRaw(raw, "INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, "
                        "ScadenzaPagamentoFrazionato, Pagamento, Note) VALUES (?1, 81.33, "
                        "'2027-01-31 00:00:00', 'Bonifico', 'rata')");
    sqlite3_bind_int(st, 1, document);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

// The rows a benchmark run added, taken away between runs (not timed), and
// copied from the log into the file, so that no timed run copies them.
void removeAdded(sqlite3 *raw)
{
    exec(raw, "DELETE FROM [Fatture Prestazioni] WHERE IDFattura IN (SELECT IDFattura FROM "
              "[Fatture Dati] WHERE Numero = '9999/2027');"
              "DELETE FROM [Fatture Dati] WHERE Numero = '9999/2027';"
              "DELETE FROM [Fatture Pagamenti] WHERE Note = 'rata';");
    sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// The documents list as the documents window first reads it.
QString documentsList()
{
    return QString::fromUtf8("SELECT [Numero], [TipoDocumento], [RagioneSociale], "
                             "[Data], [CAUSALE], [Proprietà], [IDFattura] "
                             "FROM [VistaSuiDocumenti] WHERE [Proprietà] = 'Uscita' "
                             "AND [Preventivo] = 0 ORDER BY [Data] DESC, [Ora] desc");
}

// This process's resident memory, in kilobytes.
long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// "bench_db --hold layer|bare FILE": reads the documents list of FILE and prints
// the process's resident memory (kB) while it holds every row, read through a
// recordset or by a bare program keeping each value (texts in one buffer).
int holdList(const QString &side, const QString &path)
{
    if (side == QLatin1String("layer")) {
        Connessione.open(QStringLiteral("DBQ=%1;").arg(path));
        db::Recordset rs;
        rs.open(documentsList(), Connessione);
        const int rows = rs.recordCount();
        std::printf("%ld\n", residentKilobytes());
        rs.close();
        Connessione.close();
        return rows > 0 ? 0 : 1;
    }
    db::detail::Handle handle;
    sqlite3_open_v2(path.toUtf8().constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr);
    db::detail::registerFunctions(&handle);
    sqlite3_stmt *st =
        prepareRaw(handle.db, db::detail::translate(&handle, documentsList()).sql.toUtf8());
    const int n = sqlite3_column_count(st);
    std::vector<qint64> values; // whole numbers, or where a text lies in `texts`
    std::string texts;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                values.push_back(sqlite3_column_int64(st, c));
            } else {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                const int length = sqlite3_column_bytes(st, c);
                values.push_back(qint64(texts.size()) << 16 | length);
                texts.append(text ? text : "", size_t(length));
            }
        }
    }
    sqlite3_finalize(st);
    std::printf("%ld\n", residentKilobytes());
    return values.empty() ? 1 : 0;
}

void run(const QString &folder, int documents)
{
    g_documents = documents;
    const QString path = bench::database(folder, documents, QStringLiteral(QUARZEL_SCHEMA_SQL));
    Connessione.open(QStringLiteral("DBQ=%1;").arg(path));
    UpgradeDB();
    // The straight sqlite3 side registers the same SQL functions (Val, Left...), so the
    // pairs differ only by what the layer adds: translation, reading the rows, values.
    db::detail::Handle rawHandle;
    sqlite3_open_v2(path.toUtf8().constData(), &rawHandle.db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(rawHandle.db, 5000);

    db::detail::registerFunctions(&rawHandle);
    sqlite3 *raw = rawHandle.db;
    g_raw = &rawHandle;
    removeAdded(raw);

    if (want("save")) {
        // --- Adding rows -------------------------------------------------------------------
        const int lines = linesPerSave();
        const long memoryBefore = peakKilobytes();
        // Each side ends as the action ends: the layer's work for the end of an
        // action (the event loop runs), sqlite3's copy of its log into the file.
        Timing save = compare(
            [&] {
                saveLayer(lines);
                QCoreApplication::processEvents();
            },
            [&] {
                saveRaw(raw, lines);
                sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                          nullptr);
            },
            15, [&] { removeAdded(raw); });
        const QByteArray saveLabel =
            QStringLiteral("new outgoing document + %1 lines (whole save)").arg(lines).toUtf8();
        report(saveLabel.constData(), save);
        std::printf("%-7d   peak memory grew by %.1f MB over the saves\n", documents,
                    (peakKilobytes() - memoryBefore) / 1024.0);
        removeAdded(raw);
        Timing instalment = compare([&] { instalmentLayer(documents / 2); },
                                    [&] { instalmentRaw(raw, documents / 2); }, 9);
        report("one instalment (add-new)", instalment);
        removeAdded(raw);
    }
    if (want("probe")) {
        // --- The start-up probe ------------------------------------------------------------
        const QString probe =
            QStringLiteral("SELECT TOP 1 DirezioneContabile FROM [VistaSuiDocumenti]");
        // The probe asks whether the view has the column: the layer opens it
        // without reading a row, sqlite3 prepares it.
        report("start-up probe of the documents view",
               compare(
                   [&] {
                       db::Recordset rs;
                       rs.open(probe, Connessione);
                       rs.close();
                   },
                   [&] {
                       sqlite3_stmt *st = prepareRaw(raw, translated(probe).toUtf8());
                       sqlite3_finalize(st);
                   }));
        // The upgrade's read check of each VAT view at every start: its first row.
        for (const char *view : {"IVA_Documenti_Articoli_Ingresso", "IVA_Documenti_Articoli_Uscita",
                                 "IVA_Partita_non_ordinata"}) {
            const QString check = QStringLiteral("SELECT TOP 1 * FROM [%1]").arg(view);
            const QByteArray label =
                QStringLiteral("read check, first row of %1").arg(view).toUtf8();
            report(label.constData(), compare(
                                          [&] {
                                              db::Recordset rs;
                                              rs.open(check, Connessione, db::adOpenKeyset,
                                                      db::adLockOptimistic, db::adCmdText);
                                              (void)rs.eof();
                                              rs.close();
                                          },
                                          [&] {
                                              sqlite3_stmt *st =
                                                  prepareRaw(raw, translated(check).toUtf8());
                                              sqlite3_step(st);
                                              sqlite3_finalize(st);
                                          }));
        }
    }
    if (want("start")) {
        // --- Start-up ----------------------------------------------------------------------
        // The program's start: its connection, the check that it works, the
        // upgrade's checks, then the documents list on the list's own connection,
        // read to its count as the grid reads it. Beside it a bare program opening
        // the file and reading the same rows.
        const QString connection = QStringLiteral("DBQ=%1;").arg(path);
        const QByteArray listSql = translated(documentsList()).toUtf8();
        int layerRows = 0, rawRows = 0;
        report("start: connection, upgrade checks, documents list",
               compare(
                   [&] {
                       Connessione.close();
                       Connessione.open(connection);
                       {
                           db::Recordset rs;
                           rs.open(QStringLiteral("SELECT TOP 1 [Elenco Contatti].[RagioneSociale] "
                                                  "FROM [Elenco Contatti]"),
                                   Connessione, db::adOpenKeyset, db::adLockOptimistic,
                                   db::adCmdText);
                       }
                       if (Connessione.isReadOnly())
                           throw std::runtime_error("the database opened read-only");
                       UpgradeDB();
                       db::Connection listConnection;
                       listConnection.open(connection);
                       db::Recordset rs;
                       rs.open(documentsList(), listConnection);
                       layerRows = rs.recordCount();
                   },
                   [&] {
                       db::detail::Handle bare;
                       sqlite3_open_v2(path.toUtf8().constData(), &bare.db, SQLITE_OPEN_READWRITE,
                                       nullptr);
                       db::detail::registerFunctions(&bare);
                       sqlite3_stmt *st = prepareRaw(bare.db, listSql);
                       rawRows = readAll(st);
                       sqlite3_finalize(st);
                   }));
        if (layerRows != rawRows)
            std::printf("  row counts differ: %d and %d\n", layerRows, rawRows);
    }
    if (want("list")) {
        // --- The documents list ------------------------------------------------------------
        const QString list = documentsList();
        int layerRows = 0, rawRows = 0;
        report("documents list + record count", compare(
                                                    [&] {
                                                        db::Recordset rs;
                                                        rs.open(list, Connessione);
                                                        layerRows = rs.recordCount();
                                                    },
                                                    [&] { rawRows = rawQuery(raw, list); }, 5));
        if (layerRows != rawRows)
            std::printf("  row counts differ: %d and %d\n", layerRows, rawRows);
        // The memory of a process holding the list: the layer's recordset, and a
        // bare program keeping every value as sqlite3 gives it.
        {
            std::vector<double> layerMb, bareMb;
            // The sides take turns at going first.
            const char *const order[] = {"layer", "bare", "bare", "layer", "layer", "bare"};
            for (const char *side : order) {
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--hold"), QLatin1String(side), path});
                child.waitForFinished(-1);
                const double mb = child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
                (qstrcmp(side, "layer") == 0 ? layerMb : bareMb).push_back(mb);
            }
            std::printf("%-7d %-46s layer best %9.1f med %9.1f MB | bare    best %9.1f med %9.1f "
                        "MB | ratio %5.2f\n",
                        g_documents, "documents list held (resident memory)", bestOf(layerMb),
                        median(layerMb), bestOf(bareMb), median(bareMb),
                        median(layerMb) / median(bareMb));
            std::fflush(stdout);
        }
        {
            db::Recordset rs;
            rs.open(list, Connessione);
            rs.moveLast();
            const QString number = rs.field(QStringLiteral("Numero")).toString();
            const QString criterion = "Numero = '" + number + "'";
            const QByteArray numberBytes = number.toUtf8();
            report(
                "find of the last document's number",
                compare(
                    [&] {
                        rs.moveFirst();
                        rs.find(criterion);
                    },
                    [&] {
                        sqlite3_stmt *st = prepareRaw(raw, translated(list).toUtf8());
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                        numberBytes.constData()) == 0)
                                break;
                        }
                        sqlite3_finalize(st);
                    },
                    5));
        }

        const QString numbering = QString::fromUtf8(
            "SELECT Max(Val((Left(Numero,4)))) AS Ultimo, Val(Right(Numero,4)) AS "
            "Anno FROM [Fatture Dati] "
            "WHERE (Preventivo=False) GROUP BY Val(Right(Numero,4)), Proprietà "
            "HAVING (Proprietà='Uscita') "
            "ORDER BY Val(Right(Numero,4)) DESC;");
        report("numbering query", compare(
                                      [&] {
                                          db::Recordset rs;
                                          rs.open(numbering, Connessione);
                                          rs.recordCount();
                                      },
                                      [&] { rawQuery(raw, numbering); }, 5));
    }
    if (want("vat")) {
        // --- The VAT statement of 2010 -----------------------------------------------------
        const QString vatTotals = QString::fromUtf8(
            "SELECT Sum(IVA_Partita.IVA_Storno) AS SommaIVA, IVA_Partita.Tipo_IVA_IO "
            "From IVA_Partita Where "
            "IVA_Partita.Data BETWEEN #01/01/2010# And #12/31/2010# GROUP BY "
            "IVA_Partita.Tipo_IVA_IO ORDER BY "
            "IVA_Partita.Tipo_IVA_IO;");
        report("VAT totals of a year", compare(
                                           [&] {
                                               db::Recordset rs;
                                               rs.open(vatTotals, Connessione);
                                               rs.recordCount();
                                           },
                                           [&] { rawQuery(raw, vatTotals); }, 5));
        // The statement's run as a preview or an export starts it: its rows through
        // the layout and its per-row handler (the document's contact, then the
        // contact's record), against the same layout fed by one query that joins
        // the contact's name in.
        db::setDsnResolver([path](const QString &) { return std::optional<QString>(path); });
        NomeDSN = QStringLiteral("Quarzel");
        report::Report &statement = bench::vatStatement();
        const std::unique_ptr<report::Report> oneQuery = bench::vatOneQueryStatement();
        Timing vat = compare([&] { statement.run(); }, [&] { oneQuery->run(); }, 5);
        const QByteArray vatLabel = QStringLiteral("VAT statement run (%1 pages) vs one query")
                                        .arg(statement.pageCount())
                                        .toUtf8();
        report(vatLabel.constData(), vat);
    }
    if (want("schedule")) {
        // --- The 15-day schedule -----------------------------------------------------------
        const QString schedule = QString::fromUtf8(
            "SELECT * FROM [Scadenzario] WHERE [GG mancanti] <= 15 AND [Proprietà]= "
            "'Uscita' AND Posizione "
            "<> 'saldata' AND [GG mancanti] > 0 ORDER BY [GG mancanti]");
        // The same filter with SQLite's own date functions, over the same documents
        // (quotes, delivery notes and contracts do not fall due).
        const QString julian =
            QString::fromUtf8("SELECT * FROM (SELECT Numero, RagioneSociale, Data, "
                              "Scadenza, CAST(julianday(substr(Scadenza, 1, "
                              "10)) - julianday('now', 'localtime', 'start of day') "
                              "AS INTEGER) AS [GG mancanti], TotaleFattura, "
                              "TipoDocumento, Pagamento, Posizione, Proprietà FROM "
                              "VistaSuiDocumenti WHERE (Preventivo <> 1 OR Preventivo Is "
                              "Null) AND (TipoDocumento Is Null OR TipoDocumento NOT IN "
                              "('DDT', 'Contratto')) ORDER BY Scadenza) WHERE "
                              "[GG mancanti] <= 15 AND [Proprietà]= 'Uscita' AND "
                              "Posizione <> 'saldata' AND [GG mancanti] > 0 "
                              "ORDER BY [GG mancanti]");
        int scheduleRows = 0, julianRows = 0;
        report("15-day schedule (julianday form)",
               compare(
                   [&] {
                       db::Recordset rs;
                       rs.open(schedule, Connessione);
                       scheduleRows = rs.recordCount();
                   },
                   [&] { julianRows = rawSql(raw, julian); }, 5));
        if (scheduleRows != julianRows)
            std::printf("  row counts differ: %d and %d\n", scheduleRows, julianRows);
    }
    if (want("lines")) {
        // --- The lines window --------------------------------------------------------------
        const QString documentLines =
            QStringLiteral("SELECT * FROM [VistaSullePrestazioniInFattura] WHERE "
                           "[IDFattura] = %1")
                .arg(documents / 2);
        const QString codes = QStringLiteral(
            "SELECT DISTINCT Codice FROM [Fatture Prestazioni] where Codice <> '' order by Codice");
        const QString texts =
            QStringLiteral("SELECT DISTINCT Descrizione FROM [Fatture Prestazioni] where "
                           "Descrizione <> '' order by Descrizione");
        const auto readList = [](const QString &sql, const QString &column) {
            db::Recordset rs;
            rs.open(sql, Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
            int n = 0;
            while (!rs.eof()) {
                n += int(rs.field(column).toString().size());
                rs.moveNext();
            }
            return n;
        };
        // Opening: the lines of one document in the grid; the code and description
        // pickers are filled when first used.
        report("lines window: opening (grid)", compare(
                                                   [&] {
                                                       db::Recordset rs;
                                                       rs.open(documentLines, Connessione);
                                                       rs.recordCount();
                                                   },
                                                   [&] { rawQuery(raw, documentLines); }, 7));
        report("lines window: pickers filled at first use",
               compare(
                   [&] {
                       readList(codes, QStringLiteral("Codice"));
                       readList(texts, QStringLiteral("Descrizione"));
                   },
                   [&] {
                       rawQuery(raw, codes);
                       rawQuery(raw, texts);
                   },
                   5));
    }
    Connessione.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The VAT statement is laid out on pages, with the fonts of a desktop session.
    QGuiApplication app(argc, argv);
    qz::setUserLocale(QLocale(QLocale::Italian, QLocale::Italy));
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_db FOLDER [documents...]\n");
        return 2;
    }
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0)
        return holdList(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const std::vector<int> sizes = bench::sizesFromArguments(argc, argv);
    try {
        for (int n : sizes)
            run(folder, n);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
