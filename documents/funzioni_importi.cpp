/*
 * Computes the amounts of a document line in two directions: from list price to total with VAT,
 * and from a typed total back to net, VAT and unit price. A text operand is parsed only when a
 * step needs it, and each result is brought to cents by looking at its decimal text. Failures
 * travel as db::DbError, and the ErrorMode of the enclosing function decides whether they are
 * shown, passed on or dropped. Results stored before a failure therefore survive it.
 */
#include "funzioni_importi.h"

#include "core/errormode.h"
#include "core/gestioneerrore.h"
#include "platform/base/currency.h"
#include "platform/db/dberror.h"

#include <cfenv>
#include <cmath>

namespace {

// Six decimal places, halves to the even neighbour. From 10^15 on a double has no
// sixth decimal left to round.
double arrotondaSeiCifre(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 1e15)
        return x;
    // nearbyint follows the current floating-point rounding mode, so halves go to even only while
    // the default mode is set.
    return std::nearbyint(x * 1e6) / 1e6;
}

// The six-place amount written positionally in at most 15 significant digits, with
// "." as the separator, or empty when it cannot be written. Very small and very
// large amounts, which the plain form writes with an exponent, are written out:
// below 0.0001 their digits are all decimals, from 10^15 on they have none.
QString testoDecimale(double seiCifre)
{
    if (!std::isfinite(seiCifre))
        return QString();
    // Fifteen digits hide the binary tail of a double: 2.675 is stored slightly lower, yet its
    // text is "2.675", so ArrotondaEuro sees a 5 as third decimal.
    QString testo = QString::number(seiCifre, 'g', 15);
    if (testo.contains(QLatin1Char('e'))) {
        testo = QString::number(seiCifre, 'f', std::fabs(seiCifre) < 1 ? 6 : 0);
        // Only a text with a point loses zeros: "5e-05" becomes "0.000050" and then "0.00005",
        // while the zeros of 1000000000000000 belong to the number.
        if (testo.contains(QLatin1Char('.'))) {
            while (testo.endsWith(QLatin1Char('0')))
                testo.chop(1);
            if (testo.endsWith(QLatin1Char('.')))
                testo.chop(1);
        }
    }
    return testo;
}

[[noreturn]] void tipoNonCorrispondente()
{
    throw db::DbError(db::err::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
}

// Stops an infinite or NaN intermediate value before ArrotondaEuro gets it, which would show its
// message box instead of raising an error.
double finito(double x)
{
    if (!std::isfinite(x))
        throw db::DbError(db::err::Overflow, QStringLiteral("Overflow"));
    return x;
}

} // namespace

double ArrotondaEuro(double Importo, const QLocale &locale)
{
    ErrorMode onError(OnError::Box, "Funzioni", "ArrotondaEuro", "Euro Conversion Error");
    // The digits are examined without the sign, so negative amounts mirror positive ones: -2.675
    // gives -2.68.
    const bool negativo = Importo < 0;
    const double seiCifre = arrotondaSeiCifre(std::fabs(Importo));
    double risultato = seiCifre;
    const bool riuscito = onError.run([&] {
        const QString testo = testoDecimale(seiCifre);
        if (testo.isEmpty())
            throw db::DbError(db::err::InvalidCall,
                              QStringLiteral("Error rounding to € (euro)\rNot converted: (") +
                                  qz::plainNumber(seiCifre, locale) + QLatin1Char(')'));
        const qsizetype punto = testo.indexOf(QLatin1Char('.'));
        const QString decimali = punto < 0 ? QString() : testo.mid(punto + 1);
        if (decimali.size() < 3)
            return;
        if (decimali.startsWith(QLatin1String("000"))) {
            risultato = std::trunc(seiCifre);
            return;
        }
        // Keeps the point and two decimals; the third decimal alone then decides. 1.2349 is cut to
        // 1.23 and stays there because 4 does not round up.
        risultato = QStringView(testo).left(punto + 3).toDouble();
        if (decimali.at(2) > QLatin1Char('4'))
            risultato += 0.01;
    });
    if (!riuscito)
        return seiCifre;
    return negativo ? risultato * -1 : risultato;
}

double Operando::numero(const QLocale &locale) const
{
    if (const double *n = std::get_if<double>(&m_valore))
        return *n;
    const auto letto = qz::parseNumber(std::get<QString>(m_valore), locale);
    if (!letto)
        tipoNonCorrispondente();
    return *letto;
}

// Later steps build on the rounded U and N, but F adds the unrounded VAT. With P 9.99, S 10, Q 10
// and A 22, U is 8.991 cut to 8.99, N is 89.90 (not 89.91), V is 19.778 rounded to 19.78 and F is
// 109.678 rounded to 109.68.
void CalcolaRiga(const Operando &P, const Operando &S, const Operando &Q, const Operando &A,
                 std::optional<double> &U, std::optional<double> &V, std::optional<double> &F,
                 std::optional<double> &N, const QLocale &locale)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        const double p = P.numero(locale);
        U = ArrotondaEuro(finito(p - p * (S.numero(locale) / 100)), locale);
        N = ArrotondaEuro(finito(Q.numero(locale) * *U), locale);
        const double iva = finito(*N * (A.numero(locale) / 100));
        V = ArrotondaEuro(iva, locale);
        F = ArrotondaEuro(finito(*N + iva), locale);
    });
}

ImportiRiga CalcolaImporti(const QString &Pubblico, const QString &Sconto, const QString &Quantita,
                           const QString &IVA, const QLocale &locale)
{
    ErrorMode onError(OnError::Ignore);
    std::optional<double> U, V, F;
    std::optional<double> N = 0.0;
    onError.run([&] { CalcolaRiga(Pubblico, Sconto, Quantita, IVA, U, V, F, N, locale); });

    const auto testo = [&](const std::optional<double> &x) {
        return x ? qz::plainNumber(*x, locale) : QString();
    };
    ImportiRiga r;
    r.PrezzoUnitario = testo(U);
    r.Prezzofinalenoiva = testo(N);
    r.IVA_calcolata = testo(V);
    r.Prezzofinaleivato = testo(F);
    return r;
}

ImportiRiga ScorporaFinale(const QString &Finale, const QString &IVA, const QString &Quantita,
                           const QLocale &locale)
{
    // Each step on its own: a failing one leaves its own result at its start value.
    ErrorMode onError(OnError::Ignore);
    // A rate that cannot be read leaves a at 0, so k is 1 and the whole total counts as net.
    double a = 0;
    onError.run([&] { a = Operando(IVA).numero(locale) / 100; });
    const Operando F(Finale);
    qint16 q = 0;
    onError.run([&] {
        const double quantita = std::nearbyint(Operando(Quantita).numero(locale));
        // The range is tested before the cast, because converting an out-of-range double to qint16
        // is undefined.
        if (quantita < -32768 || quantita > 32767)
            throw db::DbError(db::err::Overflow, QStringLiteral("Overflow"));
        q = qint16(quantita);
    });
    const double k = 1 + a;

    const auto importo = [](double x) {
        const auto c = qz::Currency::fromDouble(x);
        if (!c)
            throw db::DbError(db::err::Overflow, QStringLiteral("Overflow"));
        return *c;
    };
    std::optional<double> N;
    qz::Currency V, U;
    onError.run([&] { N = ArrotondaEuro(finito(F.numero(locale) / k), locale); });
    // The VAT comes from the unrounded net. A total of 122 at 22 percent with quantity 4 gives k
    // 1.22, net 100, VAT 22 and unit price 25.
    onError.run([&] {
        const double f = F.numero(locale);
        V = importo(ArrotondaEuro(finito(f - finito(f / k)), locale));
    });
    onError.run([&] {
        // A quantity that is 0, unreadable or out of range ends up here as 0; the error ends this
        // step alone and U keeps its 0.
        if (q == 0)
            throw db::DbError(11, QStringLiteral("Division by zero"));
        U = importo(ArrotondaEuro(finito(finito(F.numero(locale) / k) / q), locale));
    });

    ImportiRiga r;
    r.Prezzofinalenoiva = N ? qz::plainNumber(*N, locale) : QString();
    r.IVA_calcolata = qz::plainCurrency(V, locale);
    r.PrezzoUnitario = qz::plainCurrency(U, locale);
    return r;
}
