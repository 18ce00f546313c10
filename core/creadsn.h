#pragma once

#include <QString>

#include <functional>
#include <optional>

// Creating the data source when it is missing. The driver's own setup dialog
// is ours here: the window layer installs it, and it answers the database file
// the user chose, or nothing when the user cancelled.
using FinestraImpostazioneDSN = std::function<std::optional<QString>(
    qint32 owner, const QString &dsn, const QString &descrizione)>;
void setFinestraImpostazioneDSN(FinestraImpostazioneDSN finestra);

// Asks the user for the database file and registers the data source for it.
// An error (the driver is missing, the path is refused, the configuration
// cannot be written) shows its description in a critical box.
void CreaConnessioneODBC(qint32 hwndParent, const QString &NomeDSN);
