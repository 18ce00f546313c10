#include "funzioni_numerazione.h"

#include "costanti.h"

#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/globals.h"
#include "platform/base/clock.h"
#include "platform/db/recordset.h"

QString get_PrefissoTipoDocumento(qint32 TipoDocumento)
{
    switch (TipoDocumento) {
    case FatturaAccompagnatoria:
        return QStringLiteral("FA");
    case FatturaDifferita:
        return QStringLiteral("FD");
    case DDT:
        return QStringLiteral("DT");
    case Contratto:
        return QStringLiteral("CO");
    case NotaDiCredito:
        return QStringLiteral("NC");
    case NotaDiDebito:
        return QStringLiteral("ND");
    case Preventivo:
        return QStringLiteral("PR");
    default:
        return QString();
    }
}

QString FormattaProgressivo(qint32 UltimoProgressivo)
{
    ErrorMode onError(OnError::Ignore);
    // 64-bit so that the last 32-bit progressive still has a successor.
    const qint64 n = qint64(UltimoProgressivo) + 1;
    // A last progressive of 41 makes n 42, which takes two zeros and gives 0042; from 1000 on no
    // zeros are added.
    QString zeri;
    if (n >= 0 && n <= 9)
        zeri = QStringLiteral("000");
    else if (n >= 10 && n <= 99)
        zeri = QStringLiteral("00");
    else if (n >= 100 && n <= 999)
        zeri = QStringLiteral("0");
    QString anno;
    // Only the year is guarded, so if it cannot be read the number still comes out, ending in the
    // slash.
    onError.run([&] { anno = QString::number(qz::today().year()); });
    return zeri + QString::number(n) + QLatin1Char('/') + anno;
}

namespace {

// The documents of the kind counted: quotes, or all the others. A Null
// Preventivo is not a quote, as the save's own check reads it.
QString CondizionePreventivo(bool Preventivi)
{
    return Preventivi ? QStringLiteral("Preventivo<>False")
                      : QStringLiteral("(Preventivo=False OR Preventivo IS NULL)");
}

// Whether an outgoing document, of either kind, already holds the number:
// the save refuses a number that another document of the same customer has.
bool NumeroOccupato(const QString &Numero)
{
    db::Recordset rs;
    rs.open("SELECT IDFattura FROM [Fatture Dati] WHERE [Numero] = '" + Raddoppia_Apici(Numero) +
                "' AND [Proprietà] = '" + get_Uscita() + "'",
            Connessione);
    return rs.recordCount() > 0;
}

} // namespace

qint32 get_NuovoNumeroDocumento(qint32 TipoDocumento, qint16 &Anno, bool Preventivi)
{
    ErrorMode onError(OnError::ReportStop, "Funzioni", "Documenti.get_NuovoNumeroDocumento");
    qint32 risultato = 0;
    onError.run([&] {
        if (Anno == 0)
            Anno = qint16(qz::today().year());

        // A code without a prefix (an unknown one too) counts in the plain invoices'
        // sequence: matching an empty prefix would find nothing and repeat 0001.
        const QString prefisso = get_PrefissoTipoDocumento(TipoDocumento);
        const QString tipo = CondizionePreventivo(Preventivi);
        QString sql;
        if (prefisso.isEmpty()) {
            sql = "SELECT Max(Val((Left(Numero,4)))) AS Ultimo, Val(Right(Numero,4)) AS Anno"
                  " FROM [Fatture Dati]"
                  " WHERE (" +
                  tipo +
                  ")"
                  " GROUP BY Val(Right(Numero,4)), Proprietà"
                  " HAVING (Proprietà='" +
                  get_Uscita() +
                  "')"
                  " ORDER BY Val(Right(Numero,4)) DESC;";
        } else {
            sql = "SELECT Max(Val((Mid(Numero,3,4)))) AS Ultimo, Val(Right(Numero,4)) AS Anno"
                  " FROM [Fatture Dati]"
                  " WHERE (" +
                  tipo + " AND (Left([Numero],2))='" + prefisso +
                  "')"
                  " GROUP BY Val(Right(Numero,4)), Proprietà"
                  " HAVING (Proprietà='" +
                  get_Uscita() +
                  "')"
                  " ORDER BY Val(Right(Numero,4)) DESC;";
        }

        db::Recordset rs;
        rs.open(sql, Connessione);
        if (rs.recordCount() == 0)
            return;
        rs.moveFirst();
        if (rs.field("Ultimo").isNull())
            return;
        while (!rs.eof()) {
            // A year read from a number without one (Null) matches no year.
            const db::Value anno = rs.field("Anno");
            if (!anno.isNull() && anno.toDouble() == Anno) {
                risultato = rs.field("Ultimo").toInt32();
                return;
            }
            rs.moveNext();
        }
    });
    return onError.failed() ? 0 : risultato;
}

QString FormattaNuovoNumero(qint32 TipoDocumento, bool Preventivi)
{
    ErrorMode onError(OnError::Ignore);
    QString numero;
    onError.run([&] {
        qint16 anno = 0;
        const QString prefisso = get_PrefissoTipoDocumento(TipoDocumento);
        qint32 ultimo = get_NuovoNumeroDocumento(TipoDocumento, anno, Preventivi);
        numero = prefisso + FormattaProgressivo(ultimo);
        // A number already taken is refused by the save: one of five digits,
        // since the progressive is read back from four (10000/2004), or one
        // that a document of the other kind was given by hand.
        for (int prova = 0; prova < 100 && NumeroOccupato(numero); ++prova)
            numero = prefisso + FormattaProgressivo(++ultimo);
    });
    return numero;
}
