/*
 * Registers a data source after asking an installed callback for the database file. The callback
 * lives in a function-local static, which keeps widget code out of here. It has to be installed
 * before the first request; without it the request ends in an error box.
 */
#include "creadsn.h"

#include "apridatabase.h"
#include "errormode.h"

#include "platform/db/dberror.h"

namespace {
FinestraImpostazioneDSN &finestraInstallata()
{
    static FinestraImpostazioneDSN finestra;
    return finestra;
}
} // namespace

void setFinestraImpostazioneDSN(FinestraImpostazioneDSN finestra)
{
    finestraInstallata() = std::move(finestra);
}

void CreaConnessioneODBC(qint32 hwndParent, const QString &NomeDSN)
{
    ErrorMode onError(OnError::Box, QStringLiteral("CreaDSN"),
                      QStringLiteral("CreaConnessioneODBC"));
    onError.run([&] {
        const QString descrizione = QLatin1String("Connessione per il software ") + NomeDSN;
        if (!finestraInstallata())
            throw db::DbError(db::err::Fail,
                              QStringLiteral("Finestra di configurazione dell'origine dati "
                                             "non disponibile."));
        const std::optional<QString> database =
            finestraInstallata()(hwndParent, NomeDSN, descrizione);
        // Leaving the body without an exception counts as success, so cancelling shows no box and
        // registers nothing.
        if (!database)
            return;
        RegistraDSNUtente(NomeDSN, descrizione, *database);
    });
}
