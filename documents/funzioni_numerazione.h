#pragma once

#include <QString>
#include <QtGlobal>

// Proposed numbers of outgoing documents: prefix, four-digit progressive (five or
// more digits unpadded), "/" and the current year. Nothing is reserved: the
// proposal binds only once the document is saved.

// The type's number prefix ("FA", "DT"...); empty for "Fattura" and for unknown codes.
QString get_PrefissoTipoDocumento(qint32 TipoDocumento);

// The progressive after UltimoProgressivo, padded, then "/" and this year.
QString FormattaProgressivo(qint32 UltimoProgressivo);

// The highest progressive used in Anno by outgoing documents of the type: the
// quotes when Preventivi is true, the other documents (Preventivo 0 or Null)
// otherwise; 0 when there is none or the query fails (reported). An Anno of 0
// is first replaced by this year, which the caller's variable then receives.
qint32 get_NuovoNumeroDocumento(qint32 TipoDocumento, qint16 &Anno, bool Preventivi = false);

// The next number of the type in this year, among the quotes or among the
// other documents; never one that an outgoing document already holds.
QString FormattaNuovoNumero(qint32 TipoDocumento, bool Preventivi = false);
