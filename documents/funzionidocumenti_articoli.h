#pragma once

#include "funzionidocumenti.h"

#include <QList>
#include <QString>
#include <QVector>

// The lines of one document copied into another, as the associable-documents
// dialog replaces a document's lines by those of the documents it refers to.

// The documents of that direction, newest first, quotes left out. Without
// documents the array is left as it was; an error is reported and the array
// keeps what it had.
void get_Documenti(qint32 Proprieta, QVector<Documento> &DocumentiTrovati);

// Appends to the receiving document a copy of each line of the source, its
// amounts as stored; ModoCopia 1 copies nothing. An error is reported and the
// copy stops; answers whether it ran to the end.
bool set_CopiaArticoli(qint32 IDSorgente, qint32 IDDestinazione, qint32 ModoCopia);

// Replaces all lines of the document of that number, direction and
// counterparty by copies of the lines of the sources, in their order, and
// stores Riferimento as the document's reference, as one change: when a step
// fails, the document keeps the lines and the reference it had. Sources given
// as 0 add nothing. Answers whether the change was made.
bool SostituisciArticoli(const QString &Numero, qint32 Proprieta, const QString &RagioneSociale,
                         const QString &PartitaIVA, const QList<qint32> &IDSorgenti,
                         const QString &Riferimento);
