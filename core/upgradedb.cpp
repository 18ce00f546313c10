#include "upgradedb.h"

#include "errormode.h"
#include "gestioneerrore.h"
#include "globals.h"
#include "schema.h"

#include "platform/db/dberror.h"
#include "platform/db/jetsql.h"
#include "platform/db/recordset.h"

#include <QStringList>

#include <optional>

namespace {

// A probe answers whether its query opens; any error means no.
bool probe(const QString &sql)
{
    try {
        db::Recordset rs;
        rs.open(sql, Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        rs.close();
        return true;
    } catch (...) {
        return false;
    }
}

// Each statement on its own: a missing object is the normal outcome of the
// drops and passes silently; any other error is reported and the next runs.
void esegui(const QString &sql)
{
    try {
        Connessione.execute(sql, -1);
    } catch (const db::DbError &e) {
        if (e.number() != db::err::NoSuchTable)
            GestioneErrore(QStringLiteral("Funzioni"), QStringLiteral("UpgradeDB"), e);
    } catch (const std::exception &e) {
        GestioneErrore(QStringLiteral("Funzioni"), QStringLiteral("UpgradeDB"), db::err::Fail,
                       db::DbError::defaultSource(), QString::fromLocal8Bit(e.what()));
    }
}

struct VistaDelProgramma
{
    const char *nome;
    QString (*creazione)();
};

// In the order they build on one another.
const VistaDelProgramma VisteDelProgramma[] = {
    {"VistaSuiDocumenti", Schema::VistaSuiDocumenti},
    {"Scadenzario_Documenti", Schema::Scadenzario_Documenti},
    {"VistaSullePrestazioniInFattura", Schema::VistaSullePrestazioniInFattura},
    {"IVA_Documenti_Articoli_Ingresso", Schema::IVA_Documenti_Articoli_Ingresso},
    {"IVA_Documenti_Articoli_Uscita", Schema::IVA_Documenti_Articoli_Uscita},
    {"IVA_Partita_non_ordinata", Schema::IVA_Partita_non_ordinata},
};

// A statement's text with its blanks and final semicolons evened out, so that
// the text stored with a view compares with the one the program runs.
QString testoNormale(const QString &sql)
{
    QString testo = sql.simplified();
    while (testo.endsWith(QLatin1Char(';')))
        testo = testo.chopped(1).trimmed();
    return testo;
}

// The text the database keeps for a view (empty when there is none).
QString definizioneSalvata(const QString &vista)
{
    try {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = '%1' "
                               "COLLATE NOCASE")
                    .arg(vista),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        const QString sql = rs.eof() ? QString() : rs.field(QStringLiteral("sql")).textOrEmpty();
        rs.close();
        return sql;
    } catch (...) {
        return QString();
    }
}

// The error that keeps a table or view from being read (a missing table or
// column under a view), if any. Its query is made ready, no row is read.
std::optional<db::DbError> erroreLettura(const QString &vista)
{
    try {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [%1] WHERE 0 = 1").arg(vista), Connessione,
                db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        rs.close();
        return std::nullopt;
    } catch (const db::DbError &e) {
        return e;
    } catch (const std::exception &e) {
        return db::DbError(db::err::Fail, QString::fromLocal8Bit(e.what()));
    }
}

void eliminaVista(const QString &vista)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("UpgradeDB"), QStringLiteral("eliminaVista"));
    onError.run([&] { Connessione.execute(QStringLiteral("DROP TABLE [%1]").arg(vista), -1); });
}

// Each view missing, unreadable or other than the program's own is made again.
// SQLite makes a view over a missing table (Jet refuses to): such a view is
// taken away again, so that no later start finds its name taken. The views
// that could not be made are reported together, once.
void AllineaViste()
{
    QStringList fallite;
    std::optional<db::DbError> primo;
    for (const VistaDelProgramma &vista : VisteDelProgramma) {
        const QString nome = QString::fromLatin1(vista.nome);
        const QString creazione = vista.creazione();
        const QString salvata = definizioneSalvata(nome);
        if (!salvata.isEmpty() &&
            testoNormale(salvata) == testoNormale(db::jet::translate(creazione).sql) &&
            !erroreLettura(nome))
            continue;
        if (!salvata.isEmpty())
            eliminaVista(nome);
        std::optional<db::DbError> errore;
        try {
            Connessione.execute(creazione, -1);
            errore = erroreLettura(nome);
            if (errore)
                eliminaVista(nome);
        } catch (const db::DbError &e) {
            errore = e;
        } catch (const std::exception &e) {
            errore = db::DbError(db::err::Fail, QString::fromLocal8Bit(e.what()));
        }
        if (errore) {
            fallite << nome + QLatin1String(": ") + errore->description();
            if (!primo)
                primo = errore;
        }
    }
    if (primo)
        GestioneErrore(QStringLiteral("Funzioni"), QStringLiteral("UpgradeDB"), primo->number(),
                       primo->source(), fallite.join(QLatin1String("; ")));
}

} // namespace

bool exist_TabelleDelProgramma()
{
    static const char *const tabelle[] = {"Fatture Dati",      "Fatture Prestazioni",
                                          "Fatture Pagamenti", "Elenco Contatti",
                                          "Elenco Causali",    "Elenco Documenti"};
    for (const char *tabella : tabelle) {
        const std::optional<db::DbError> errore = erroreLettura(QString::fromUtf8(tabella));
        if (!errore || errore->number() != db::err::NoSuchTable)
            return true;
    }
    return false;
}

bool exist_DirezioneContabile()
{
    return probe(QStringLiteral("SELECT TOP 1 DirezioneContabile FROM [Fatture Dati]"));
}

bool exist_DirezioneContabileInVista()
{
    return probe(QStringLiteral("SELECT TOP 1 DirezioneContabile FROM [VistaSuiDocumenti]"));
}

bool exist_VistaPrestazioni()
{
    return probe(QStringLiteral("SELECT TOP 1 * FROM [VistaSullePrestazioniInFattura]"));
}

void UpgradeDB()
{
    // Start-up has said that the file cannot be changed, or is another
    // program's: nothing is tried on it.
    if (Connessione.isOpen() && (Connessione.isReadOnly() || !exist_TabelleDelProgramma()))
        return;
    if (!exist_DirezioneContabile()) {
        esegui(QStringLiteral("ALTER TABLE [Fatture Dati] ADD [DirezioneContabile] INT"));
        esegui(QStringLiteral("UPDATE [Fatture Dati] SET [Fatture Dati].DirezioneContabile = 1;"));
    }
    if (!exist_DirezioneContabileInVista()) {
        esegui(QStringLiteral("DROP TABLE [Vista sui documenti]"));
        esegui(Schema::VistaSuiDocumenti());
        esegui(QStringLiteral("DROP TABLE [Scadenzario_Documenti]"));
        esegui(Schema::Scadenzario_Documenti());
    }
    if (!exist_VistaPrestazioni()) {
        esegui(QStringLiteral("DROP TABLE [Vista sulle prestazioni in fattura]"));
        esegui(Schema::VistaSullePrestazioniInFattura());
        esegui(QStringLiteral("DROP TABLE [IVA_Documenti_Articoli_Ingresso]"));
        esegui(Schema::IVA_Documenti_Articoli_Ingresso());
        esegui(QStringLiteral("DROP TABLE [IVA_Documenti_Articoli_Uscita]"));
        esegui(Schema::IVA_Documenti_Articoli_Uscita());
        esegui(QStringLiteral("DROP TABLE [IVA_Partita_non_ordinata]"));
        esegui(Schema::IVA_Partita_non_ordinata());
    }
    if (Connessione.isOpen())
        AllineaViste();
    const QStringList obsolete{
        QStringLiteral("DROP TABLE [Restituisce MAX n_fattura]"),
        QStringLiteral("DROP TABLE [Elenco Clienti]"),
        QStringLiteral("DROP TABLE [Elenco Fornitori]"),
        QStringLiteral("DROP TABLE [Fatture non saldate]"),
        QStringLiteral("DROP TABLE [Fatture parziali]"),
        QStringLiteral("DROP TABLE [Fatture saldate]"),
        QStringLiteral("DROP TABLE [Elenco Unità di misura]"),
    };
    for (const QString &sql : obsolete)
        esegui(sql);
}
