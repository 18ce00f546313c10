#pragma once

#include <QString>
#include <QtGlobal>

// The contact registry: how documents and statements find, test, add and read the
// customers and suppliers of [Elenco Contatti]. A contact is identified by name
// and type, plus the VAT number when one is given. Nothing here changes or
// deletes a contact.

// One contact, the fields in the order of the table's columns.
struct Contatto
{
    qint32 IDContatto = 0;
    QString RagioneSociale;
    QString TipoContatto;
    QString IndirizzoWEB;
    QString IndirizzoPostaElettronica;
    QString Indirizzo;
    QString Citta;
    QString Provincia;
    QString CAP;
    QString Nazione;
    QString PartitaIVA;
    QString NumeroTelefono;
    QString NumeroFax;
    QString Nota;
};

// The two built-in contact types; any other text is a type of its own.
QString get_Cliente();   // "Cliente": counterparty of outgoing documents
QString get_Fornitore(); // "Fornitore": counterparty of incoming documents

// Adds a contact with name and type (always written, even empty) and those of the
// other five that are not empty. Errors are reported; the row is then not written.
void Aggiungi_Contatto(const QString &RagioneSociale, const QString &TipoContatto,
                       const QString &PartitaIVA, const QString &Indirizzo, const QString &Citta,
                       const QString &Provincia, const QString &CAP);

// The id of the first contact with this identity; 0 when none or on any error,
// with no message.
qint32 get_IDContatto(const QString &RagioneSociale, const QString &TipoContatto,
                      const QString &PartitaIVA);

// Type, name, address, town, province, postal code and VAT number of a contact:
// only these seven are read, IDContatto stays 0. Empty columns stay empty; a
// missing contact gives an empty record with no message; other errors are
// reported and the record comes back as filled so far.
Contatto get_Contatto(qint32 IDContatto);

// Whether a contact with this identity exists. Errors are reported and the test
// goes on; when the answer cannot be read it is true, so that callers treat the
// contact as existing and add no duplicate.
bool exist_Contatto(const QString &RagioneSociale, const QString &TipoContatto,
                    const QString &PartitaIVA);
