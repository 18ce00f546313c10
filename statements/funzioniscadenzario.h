#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The schedule of payments falling due, as data: the days ahead kept in the
// settings ([SetUp] UltimaScadenzagg), the days a user answers, and the query
// of the documents listed (its rules in the view behind the saved query
// Scadenzario: only what is paid for, each amount with its sign).

// The stored days ahead; 15 for a missing, empty, non-numeric or zero setting
// and for one outside the 16-bit range; a fraction goes to the nearest whole
// day, halves to the even one. Nothing is written back; a settings store
// that cannot be read gives 0.
qint16 GiorniScadenzarioSalvati();

// Keeps the days ahead for the next opening, as a preference of the program's
// own: a settings file that cannot be written stops nothing.
void ScriviGiorniScadenzario(qint16 Giorni);

// An answer to "Entro quanti giorni?": a whole number, its sign optional,
// within the 16-bit range; nullopt for anything else.
std::optional<qint16> GiorniDellaRisposta(const QString &Risposta);

// The days as Basic's Str writes them: a blank where a negative number has its
// sign (" 15", "-3").
QString TestoGiorni(qint16 Giorni);

// The documents of direction Proprieta (a CodiceProprieta) not marked
// "saldata" (a position never chosen is not paid), nearest due date first:
// those due within Giorni days from today, already past due too when Scaduti;
// with Tutti, whatever the due date.
QString QueryScadenzario(qint32 Proprieta, qint16 Giorni, bool Scaduti, bool Tutti);
