#pragma once

#include "costanti.h"

#include "core/funzioni.h"
#include "platform/base/currency.h"
#include "platform/base/format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace db {
class Recordset;
}

// One document header as read back from VistaSuiDocumenti. A plain value: the
// fields of a column that is Null keep their initial value (date-times start at
// the date-time 0, as the database's own zero date).
struct Documento
{
    qint32 IDFattura = 0;
    QString Numero;
    CodiceProprieta Proprieta = Ingresso;
    QString TipoDocumento;
    QDateTime Data = qz::naiveDateTime(qz::zeroDate(), QTime(0, 0));
    QString Causale;
    QDateTime DataSpedizione = qz::naiveDateTime(qz::zeroDate(), QTime(0, 0));
    QDateTime Scadenza = qz::naiveDateTime(qz::zeroDate(), QTime(0, 0));
    QString Stato;
    qz::Currency Costospedizione;
    QString Pagamento;
    qint16 Colli = 0;
    QDateTime Ora = qz::naiveDateTime(qz::zeroDate(), QTime(0, 0));
    QString Corriere;
    QString Porto;
    QString Riferimento;
    bool Preventivo = false;
    CodicePosizione Posizione = Nessuna;
    qz::Currency TotaleFattura;
    QString RagioneSociale;
    QString PartitaIVA;
    QString Indirizzo;
    QString Citta;
    QString Provincia;
    QString CAP;
    QString Luogo; // Citta + " (" + Provincia + ") " + CAP
    QString DestinazioneAggiuntiva_RagioneSociale;
    QString DestinazioneAggiuntiva_Indirizzo;
    QString DestinazioneAggiuntiva_Citta;
    QString DestinazioneAggiuntiva_Provincia;
    QString DestinazioneAggiuntiva_CAP;
    QString DestinazioneAggiuntiva_Luogo;
    RigheIntestazione Intestazione;
    bool DirezioneContabile = false; // true: normal sign (stored 1 or Null), false: inverted
};

// The document of that id; the empty record (IDFattura 0) when the view has no
// such row. A failing read is reported and the record comes back filled as far
// as the reading got.
Documento get_DocumentoBYid(qint32 IDFattura);

// The id of the first document with that number and direction; for incoming
// documents with a supplier name, only that supplier's. 0 when none or on error.
qint32 get_IDDocumento(QString Numero, qint32 Proprieta, QString RagioneSociale,
                       QString PartitaIVA);

// By id when it is not 0, otherwise by number, direction and counterparty.
Documento get_Documento(QString Numero, qint32 Proprieta, QString RagioneSociale,
                        QString PartitaIVA, qint32 IDFattura);

// The two catalogs grow when a document is saved with a new causal or type; the
// inserts do not test for an existing row, the callers test first.
// A new type whose name holds a comma is refused (reported, nothing added): the
// settings keep the types printed with each layout as a comma list.
void Aggiungi_Causale(QString Causale);
void Aggiungi_Tipodocumento(QString TipoDocumento);
bool TipoDocumentoAmmesso(const QString &TipoDocumento);
QString AvvisoTipoConVirgola();
bool exist_TipoDocumento(QString TipoDocumento);
bool exist_Causale(QString Causale);
qint32 Restituisce_IDTipoDocumento(QString TipoDocumento);
qint32 get_IDCausale(QString Causale);

// The types offered on screen: the sorted distinct types of the catalog, then
// the built-in names that it lacks (compared case-sensitively), alphabetically.
// An empty catalog gives one empty entry first.
void get_ElencoTipiDocumento(QStringList &Elenco);
bool exist_TipoDocumentoInElenco(db::Recordset &rs, const QString &TipoDocumento);

// Whether the number is used in that direction; with a counterparty name or VAT
// number, only by a document of that counterparty.
bool exist_documento(QString Numero, qint32 Proprieta, QString RagioneSociale, QString PartitaIVA);

// Whether a document of that id is stored; false for 0. Errors pass to the
// caller, so that a check that could not run never lets a write through.
bool exist_documentoBYid(qint32 IDFattura);

// Whether an outgoing document that is not a quote, other than the one of id
// IDFatturaEsclusa (0: none), has the number, whatever its customer: outgoing
// invoice numbers are unique. Errors pass to the caller, so that a check that
// could not run never lets a number through.
bool exist_NumeroInUscita(QString Numero, qint32 IDFatturaEsclusa);

// Sums of the document's line amounts; 0 without lines, when the document is not
// found or for a direction other than 0 and 1. Mind the argument orders.
qz::Currency get_TotaleIvato(QString Numero, QString RagioneSociale, QString PartitaIVA,
                             qint32 Proprieta);
qz::Currency get_TotaleNoIva(QString Numero, qint32 Proprieta, QString RagioneSociale,
                             QString PartitaIVA);

// The sum of the line amounts with VAT of the document of that id; 0 without
// lines or on error.
qz::Currency get_TotaleIvatoBYid(qint32 IDFattura);

// The counterparty's id of a document; 0 when there is no such document.
qint32 get_IDcontattoFattura(qint32 IDFattura);
