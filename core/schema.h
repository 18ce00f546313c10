#pragma once

#include <QString>

// The statements that create the program's six views, in the Jet dialect.
namespace Schema {
QString VistaSuiDocumenti();
QString Scadenzario_Documenti();
QString VistaSullePrestazioniInFattura();
QString IVA_Documenti_Articoli_Ingresso();
QString IVA_Documenti_Articoli_Uscita();
QString IVA_Partita_non_ordinata();
} // namespace Schema
