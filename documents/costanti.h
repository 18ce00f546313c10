#pragma once

#include <QString>
#include <QtGlobal>

// The three closed codes of the documents. In memory the program works with the
// codes; the database stores their texts. The conversions take any 32-bit value
// and give the defaults below for a value outside the table.

// Direction of a document (column Proprietà).
enum CodiceProprieta : qint32 {
    Ingresso = 0, // received from a supplier ("Fornitore")
    Uscita = 1,   // issued to a customer ("Cliente")
};

// The built-in document types; the types table may hold others, which have no code.
enum CodiceTipoDocumento : qint32 {
    Fattura = 0,
    FatturaAccompagnatoria = 1,
    FatturaDifferita = 2,
    DDT = 3,
    Contratto = 4,
    NotaDiCredito = 5,
    NotaDiDebito = 6,
    Preventivo = 7,
};

// Payment position of a document or an instalment (column Posizione).
enum CodicePosizione : qint32 {
    Nessuna = 0,
    Parziale = 1,
    Saldata = 2,
    NonSaldata = 3,
};

QString get_Ingresso();   // "Ingresso"
QString get_Uscita();     // "Uscita"
QString get_Saldata();    // "saldata"
QString get_NonSaldata(); // "non saldata"
QString get_Parziale();   // "parziale"

// Code to text: empty text for a code outside the table.
QString get_NomeProprieta(qint32 Codice);
QString get_NomeTipoDocumento(qint32 Codice);
QString get_NomePosizione(qint32 Codice);

// Text to code: exact, case-sensitive, whole-text comparison; 0 for any other text,
// so an unknown direction reads as incoming and an unknown type as "Fattura".
CodiceProprieta get_CodiceProprieta(const QString &Nome);
CodiceTipoDocumento get_CodiceTipoDocumento(const QString &Nome);
CodicePosizione get_CodicePosizione(const QString &Nome);
