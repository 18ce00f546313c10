#pragma once

#include "platform/base/format.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <variant>

// Line amounts. The derived amounts of a line are doubles brought to whole cents
// by ArrotondaEuro; the lines window passes its boxes' texts, read and written
// as plain numbers in the user's format.

// Brings an amount to whole cents by the third decimal of its six-place value
// written in at most 15 significant digits (2.675 gives 2.68, 1.2349 gives 1.23).
// An amount that cannot be written that way (infinite, NaN) shows the critical
// box "Euro Conversion Error" and comes back rounded to six places, made positive.
double ArrotondaEuro(double Importo, const QLocale &locale = qz::userLocale());

// An input of CalcolaRiga: a number, or a box's text read in the user's format.
class Operando
{
public:
    Operando(double numero)
        : m_valore(numero)
    {}
    Operando(const QString &testo)
        : m_valore(testo)
    {}
    Operando(const char *testo)
        : m_valore(QString::fromUtf8(testo))
    {}
    // The number; a text that is no number raises a type mismatch (13).
    double numero(const QLocale &locale) const;

private:
    std::variant<double, QString> m_valore;
};

// Forward calculation of a line: from list price P, discount percent S, quantity Q
// and VAT rate percent A to unit price U, total without VAT N, VAT amount V and
// total with VAT F, set in this order. An operand that is no number (13) or an
// overflow (6) raises db::DbError at the step that first needs it; the results of
// the earlier steps have been set by then.
void CalcolaRiga(const Operando &P, const Operando &S, const Operando &Q, const Operando &A,
                 std::optional<double> &U, std::optional<double> &V, std::optional<double> &F,
                 std::optional<double> &N, const QLocale &locale = qz::userLocale());

// What the lines window writes into its four result boxes.
struct ImportiRiga
{
    QString PrezzoUnitario;    // txtField(3)
    QString Prezzofinalenoiva; // txtField(5)
    QString IVA_calcolata;     // txtField(7)
    QString Prezzofinaleivato; // Finale
};

// The forward calculation over the boxes' texts (list price, discount, quantity,
// VAT rate). Never raises: a result not reached stays empty, the total without
// VAT shows 0.
ImportiRiga CalcolaImporti(const QString &Pubblico, const QString &Sconto, const QString &Quantita,
                           const QString &IVA, const QLocale &locale = qz::userLocale());

// The reverse calculation run while the total with VAT is typed: from that total,
// the VAT rate and the quantity (rounded to a 16-bit whole number, halves to even)
// back to the total without VAT, the VAT amount and the unit price. Never raises:
// a total that is no number leaves the total without VAT empty, and an amount
// that cannot be computed (no total, a quantity of 0) shows 0. Prezzofinaleivato
// is left empty: the total with VAT is the user's.
ImportiRiga ScorporaFinale(const QString &Finale, const QString &IVA, const QString &Quantita,
                           const QLocale &locale = qz::userLocale());
