#pragma once

// The common ground of the statement and schedule tests: a program folder
// with the schema upgraded, notices accepted, the clock at 9:15 on Oggi, and
// the two contacts, the causal and the document type their documents use.

#include "core/globals.h"
#include "core/upgradedb.h"
#include "platform/base/clock.h"
#include "tests/support/windowtest.h"

#include <QDate>
#include <QTemporaryDir>

namespace harness {

inline const QDate Oggi(2026, 5, 10);

class StatementTest : public WindowTest
{
protected:
    QTemporaryDir programma;

    void SetUp() override
    {
        WindowTest::SetUp();
        qz::setClockForTesting([] { return qz::naiveDateTime(Oggi, QTime(9, 15)); });
        useProgramDir(programma.path(), "quarzel.ini");
        NomeDSN = QStringLiteral("Quarzel");
        UpgradeDB();
        connectDataControls();
        acceptAnyNotice();

        db.exec("INSERT INTO [Elenco Contatti] (IDContatto, RagioneSociale, TipoContatto) VALUES "
                "(1, 'Fornitore Uno', 'Fornitore'), (2, 'Cliente Due', 'Cliente');"
                "INSERT INTO [Elenco Causali] (IDCausale, Causale) VALUES (1, 'Vendita');"
                "INSERT INTO [Elenco Documenti] (IDTipoDocumento, TipoDocumento) "
                "VALUES (1, 'Fattura');");
    }
};

} // namespace harness
