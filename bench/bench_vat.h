#pragma once

// The VAT statement of 2010 as the statements window prepares it for a preview
// or an export: the program's own layout with its per-row handler, and the same
// layout fed by one query that brings the contact's name along (the limit the
// program's run is measured against).

#include "core/globals.h"
#include "platform/base/format.h"
#include "platform/report/report.h"
#include "statements/iva_fatturato.h"

#include <QFile>
#include <QString>

#include <memory>

namespace bench {

inline const QString &vatFrom()
{
    static const QString from = QStringLiteral("#01/01/2010#");
    return from;
}

inline const QString &vatTo()
{
    static const QString to = QStringLiteral("#12/31/2010#");
    return to;
}

// The totals in the footer and the rows' source, as the statements window sets them.
inline void prepareVatStatement(report::Report &rep, const QString &source)
{
    qz::Currency credito, debito, saldo;
    CalcolaIVA_Periodo(vatFrom(), vatTo(), credito, debito, saldo);
    rep.field(QStringLiteral("IVACredito"))
        ->setText(qz::formatCurrency(credito, QStringLiteral("#,##0.00")));
    rep.field(QStringLiteral("IVADebito"))
        ->setText(qz::formatCurrency(debito, QStringLiteral("#,##0.00")));
    rep.dataControl()->setDataSourceName(NomeDSN);
    rep.dataControl()->setSource(source);
}

// The program's statement, ready to run.
inline report::Report &vatStatement()
{
    report::Report &r = Iva_1::instance().report();
    prepareVatStatement(r, "SELECT * from [IVA_Partita_non_ordinata] WHERE [Data] Between " +
                               vatFrom() + " And " + vatTo() +
                               " Order by Tipo_IVA_IO Desc, [Data] Desc, [Codice] ASC");
    return r;
}

// The same layout, its rows and the contact's name from one query.
inline std::unique_ptr<report::Report> vatOneQueryStatement()
{
    QFile layout(QStringLiteral(":/Prospetti/Iva_1.xml"));
    layout.open(QIODevice::ReadOnly);
    auto limit = std::make_unique<report::Report>(QStringLiteral("Riepilogo IVA..."));
    limit->loadLayoutText(layout.readAll());
    prepareVatStatement(
        *limit,
        QStringLiteral(
            "SELECT v.*, c.RagioneSociale FROM [IVA_Partita_non_ordinata] v LEFT JOIN [Fatture "
            "Dati] d ON d.IDFattura = v.IDFattura LEFT JOIN [Elenco Contatti] c ON c.IDContatto = "
            "d.IDContatto WHERE v.[Data] Between ") +
            vatFrom() + " And " + vatTo() +
            " Order by v.Tipo_IVA_IO Desc, v.[Data] Desc, v.[Codice] ASC");
    report::Report *r = limit.get();
    limit->setDetailFormat([r] {
        const report::DataControl *riga = r->dataControl();
        r->field(QStringLiteral("Dati"))
            ->setText(riga->field(QStringLiteral("Numero")).textOrEmpty() + " - " +
                      riga->field(QStringLiteral("RagioneSociale")).textOrEmpty());
    });
    return limit;
}

} // namespace bench
