#pragma once

// Shared by the documents window's source files only.

#include <QDateTime>
#include <QString>

#include <optional>

namespace documenti {

inline const QString Modulo = QStringLiteral("Documenti");
inline const QString TerminarePrima = QStringLiteral("Terminare prima l'altro documento");

// Every notice of the window: ten seconds, the ordinary mode.
void Avviso(const QString &Testo);

// A date or a time as Basic reads one typed in a box ("9:5" is 09:05); nullopt
// for a text that is neither.
std::optional<QDateTime> OraDigitata(const QString &Testo);

} // namespace documenti
