/*
 * Ties the name of each tool to a function that returns the address of that window's single
 * instance. The functions are only stored here: instance() is reached when one of them is called,
 * so registering asks for no window yet.
 */
#include "finestre.h"

#include "contacts/anagrafica.h"
#include "core/main.h"
#include "documents/documenti.h"
#include "statements/configura.h"
#include "statements/iva_fatturato.h"
#include "statements/scadenzario.h"

void RegistraFinestre()
{
    Main::setFinestraDelTool(QStringLiteral("Documenti"), [] { return &Documenti::instance(); });
    Main::setFinestraDelTool(QStringLiteral("Scadenzario"),
                             [] { return &Scadenzario::instance(); });
    Main::setFinestraDelTool(QStringLiteral("Fatturato IVA"),
                             [] { return &Iva_Fatturato::instance(); });
    Main::setFinestraDelTool(QStringLiteral("Anagrafica"), [] { return &Anagrafica::instance(); });
    Main::setFinestraDelTool(QStringLiteral("Configurazione"),
                             [] { return &Configura::instance(); });
}
