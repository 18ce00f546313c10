#include "upgradedb.h"

#include "gestioneerrore.h"
#include "globals.h"
#include "schema.h"

#include "platform/db/dberror.h"
#include "platform/db/recordset.h"

#include <QStringList>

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

} // namespace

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
