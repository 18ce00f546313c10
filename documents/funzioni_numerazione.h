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

// The highest progressive used in Anno by outgoing non-quote documents of the
// type; 0 when there is none or the query fails (reported). An Anno of 0 is
// first replaced by this year, which the caller's variable then receives.
qint32 get_NuovoNumeroDocumento(qint32 TipoDocumento, qint16 &Anno);

// The next number of the type in this year.
QString FormattaNuovoNumero(qint32 TipoDocumento);
