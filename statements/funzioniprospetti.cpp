/*
 * Builds the SQL of the VAT and turnover statements and reads their figures through the shared
 * Connessione. The two query functions only return text for the caller to hand to a report; the
 * other two open a recordset of their own, read it and close it. There each database step has its
 * own guarded run, so a failed step leaves the value set before it and the later steps still take
 * place.
 */
#include "funzioniprospetti.h"

#include "core/errormode.h"
#include "core/globals.h"
#include "platform/db/recordset.h"

void CalcolaIVA_Periodo(const QString &DataInizio, const QString &DataFine, qz::Currency &Credito,
                        qz::Currency &Debito, qz::Currency &Saldo)
{
    ErrorMode onError(OnError::Ignore);
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT Sum(IVA_Partita.IVA_Storno) AS SommaIVA, IVA_Partita.Tipo_IVA_IO From "
                "IVA_Partita Where IVA_Partita.Data BETWEEN " +
                    DataInizio + " And " + DataFine +
                    " GROUP BY IVA_Partita.Tipo_IVA_IO ORDER BY IVA_Partita.Tipo_IVA_IO;",
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] {
        // After a failed open, or for a period without lines, there is nothing to read and the
        // caller's Credito and Debito stay untouched.
        if (!rs.isOpen() || rs.eof())
            return;
        rs.moveFirst();
        while (!rs.eof()) {
            // A row that cannot be read is skipped on its own and the loop still moves on; an
            // error in moveNext leaves the outer run and so ends the loop.
            onError.run([&] {
                const QString lato = rs.field(QStringLiteral("Tipo_IVA_IO")).textOrEmpty();
                if (lato == QLatin1String("Iva a debito"))
                    Debito = rs.field(QStringLiteral("SommaIVA")).toCurrency();
                else if (lato == QLatin1String("Iva a credito"))
                    Credito = rs.field(QStringLiteral("SommaIVA")).toCurrency();
            });
            rs.moveNext();
        }
    });
    onError.run([&] { rs.close(); });
    // Debito is signed already (below zero when VAT is owed, above zero when
    // outgoing credit notes outweigh the invoices): the balance is the plain sum.
    Saldo = Credito + Debito;
}

QString QueryListaIVA(const QString &DataInizio, const QString &DataFine, const QString &Ordine)
{
    return "SELECT * from [IVA_Partita_non_ordinata] WHERE [Data] Between " + DataInizio + " And " +
           DataFine + " Order by " + Ordine;
}

// A document of neither direction (hand-edited data) is in neither statement.
QString QueryFatturato(const QString &DataInizio, const QString &DataFine, const QString &Ordine)
{
    // A Null Preventivo needs its own test, because Null <> 1 is not true in SQL. NOT EXISTS also
    // keeps a document whose type has no row in [Elenco Documenti].
    return "SELECT * from [Fatture Dati] WHERE [Data] Between " + DataInizio + " And " + DataFine +
           " AND ([Proprietà] = 'Ingresso' OR [Proprietà] = 'Uscita')"
           " AND ([Preventivo] <> 1 OR [Preventivo] Is Null)"
           " AND NOT EXISTS (SELECT IDTipoDocumento FROM [Elenco Documenti] WHERE"
           " [Elenco Documenti].IDTipoDocumento = [Fatture Dati].IDTipoDocumento"
           " AND [Elenco Documenti].TipoDocumento IN ('DDT', 'Contratto'))"
           " Order by " +
           Ordine;
}

// The lines are found by the document's own id: two documents may share a
// number, and each must show its own amount.
qz::Currency get_ImportoFatturato(qint32 IDFattura, const db::Value &DirezioneContabile)
{
    ErrorMode onError(OnError::Ignore);
    qz::Currency N;
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT sum (Prezzofinalenoiva) as Totale  FROM [VistaSullePrestazioniInFattura] "
                "WHERE IDFattura = " +
                    QString::number(IDFattura),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] {
        const db::Value totale = rs.field(QStringLiteral("Totale"));
        // Sum over no rows gives Null, and N then stays zero.
        if (!totale.isNull())
            N = totale.toCurrency();
    });
    onError.run([&] { rs.close(); });

    qz::Currency A;
    onError.run([&] {
        // The sign multiplies the raw integer, so no rounding comes in: lines of 100 and 20 with
        // sign -1 give -120.
        A = qz::Currency::fromRaw(N.raw() *
                                  (DirezioneContabile.isNull() ? 1 : DirezioneContabile.toInt32()));
    });
    return A;
}
