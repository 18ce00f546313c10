#pragma once

#include "platform/base/currency.h"
#include "platform/db/value.h"

#include <QString>
#include <QtGlobal>

// The figures of the VAT and turnover statements, read from the database: the
// VAT totals of a period, the rows each statement lists and the amount of a
// turnover row. Only sales and purchases count: quotes, delivery notes and
// contracts are left out (the invoice that follows them counts), as the VAT
// views and the schedule's view leave them out. A document without a sign has
// the normal one.
//
// Periods are complete date literals ("#mm/dd/yyyy#").

// The VAT position of a period. Credito and Debito become the sums of
// IVA_Storno of the "Iva a credito" and "Iva a debito" lines dated in the
// period (a side without lines keeps what the caller passed), Saldo = Credito +
// Debito (Debito is below zero when VAT is owed).
// Errors are ignored: the function always returns.
void CalcolaIVA_Periodo(const QString &DataInizio, const QString &DataFine, qz::Currency &Credito,
                        qz::Currency &Debito, qz::Currency &Saldo);

// The VAT statement's listing of a period: the ledger's lines in the given order.
QString QueryListaIVA(const QString &DataInizio, const QString &DataFine, const QString &Ordine);

// The turnover statement's rows of a period: the documents of either direction
// that are sales or purchases, in the given order.
QString QueryFatturato(const QString &DataInizio, const QString &DataFine, const QString &Ordine);

// The amount of one turnover row: the document's lines without VAT, times its
// sign (Null: the normal one). Errors are ignored: a sum that cannot be read
// is zero, and so is the amount when the sign cannot be.
qz::Currency get_ImportoFatturato(qint32 IDFattura, const db::Value &DirezioneContabile);
