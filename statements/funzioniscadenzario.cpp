/*
 * Reads, checks and stores the number of days ahead for the payment schedule, and builds the query
 * that lists the documents. The stored setting and the typed answer both end as a qint16, which
 * QueryScadenzario writes into its SQL through TestoGiorni.
 */
#include "funzioniscadenzario.h"

#include "core/errormode.h"
#include "core/sharedform.h"
#include "documents/costanti.h"
#include "platform/base/format.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QString Sezione = QStringLiteral("SetUp");
const QString Chiave = QStringLiteral("UltimaScadenzagg");
constexpr qint16 GiorniPredefiniti = 15;

// A number rounded as Basic's CInt does (halves to the even integer);
// nullopt outside the 16-bit range.
std::optional<qint16> Intero16(double Valore)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked before the
    // cast, since converting an out-of-range double to an integer is undefined.
    const double arrotondato = std::nearbyint(Valore);
    if (!std::isfinite(arrotondato) || arrotondato < std::numeric_limits<qint16>::min() ||
        arrotondato > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(arrotondato);
}

} // namespace

qint16 GiorniScadenzarioSalvati()
{
    ErrorMode onError(OnError::Ignore);
    qint16 giorni = 0;
    onError.run([&] {
        const std::optional<double> numero =
            qz::parseNumber(SharedForm::VX_ini_1().readKey(Sezione, Chiave));
        // Zero is tested before rounding: a stored 0 gives 15, while 0.4 passes this test and is
        // rounded to 0.
        if (!numero || *numero == 0) {
            giorni = GiorniPredefiniti;
            return;
        }
        giorni = Intero16(*numero).value_or(GiorniPredefiniti);
    });
    return giorni;
}

void ScriviGiorniScadenzario(qint16 Giorni)
{
    SharedForm::ScriviPreferenza(Sezione, Chiave, QString::number(Giorni));
}

std::optional<qint16> GiorniDellaRisposta(const QString &Risposta)
{
    static const QRegularExpression intero(QStringLiteral("^[+-]?[0-9]{1,6}$"));
    if (!intero.match(Risposta).hasMatch())
        return std::nullopt;
    // At most six digits get this far, so toInt cannot overflow; 99999 matches the pattern and is
    // turned down by the range check.
    const int valore = Risposta.toInt();
    if (valore < std::numeric_limits<qint16>::min() || valore > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(valore);
}

QString TestoGiorni(qint16 Giorni)
{
    return Giorni < 0 ? QString::number(Giorni) : QLatin1Char(' ') + QString::number(Giorni);
}

// The direction is one of the two fixed words, so it needs no quote doubling.
QString QueryScadenzario(qint32 Proprieta, qint16 Giorni, bool Scaduti, bool Tutti)
{
    const QString W = get_NomeProprieta(Proprieta);
    const QString NonSaldato = QStringLiteral(" AND (Posizione <> 'saldata' OR Posizione Is Null)");
    // Tutti returns first, so Giorni and Scaduti play no part in that query.
    if (Tutti)
        return "SELECT * FROM [Scadenzario] WHERE [Proprietà]= '" + W + "'" + NonSaldato +
               " ORDER BY [GG mancanti]";
    QString sql = "SELECT * FROM [Scadenzario] WHERE [GG mancanti] <= " + TestoGiorni(Giorni) +
                  " AND [Proprietà]= '" + W + "'" + NonSaldato;
    // With Giorni 15 and Scaduti false, the rows left have [GG mancanti] above 0 and up to 15.
    if (!Scaduti)
        sql += " AND [GG mancanti] > 0";
    return sql + " ORDER BY [GG mancanti]";
}
