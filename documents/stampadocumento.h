#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace report {
class Report;
}

// Printing and export of one document.
//
// The documents window calls two entry points with the IDFattura of its
// list's current row:
//
//     // tool "Stampa"; while InInserimento it refuses with the notice
//     // "Terminare prima l'altro documento" and does not call this
//     StampaDocumento(IDFattura, this);
//     // tools "pdf" and "doc"; also while a new document is being entered
//     EsportaDocumento(IDFattura, QStringLiteral("pdf"), this);   // or "doc" (RTF)
//
// An id of 0 means that no document is selected. The document is read whole
// by its id, so header and lines always belong to the same document.
//
// An outgoing document is rendered through the layout file of the report its
// type belongs to ([Stampa] DocumentoDefault / Documento1), with the print
// margins of the settings; an incoming one is previewed through the fixed
// layout FattureInputReport and is never exported. Exports are written to the
// folder "Export" beside the program, which is created when missing.

// Preview, not modal: returns while the preview stays open. Errors ignored.
void StampaDocumento(qint32 IDFattura, QWidget *parent);
// "pdf": PDF, "doc": RTF. Errors show their description in a critical box.
void EsportaDocumento(qint32 IDFattura, const QString &Formato, QWidget *parent);

// "DocumentoDefault" or "Documento1" when the type is in that report's list
// (DocumentoDefault first), otherwise "".
QString get_ReportAssociato(const QString &TipoDocumento);
// The layout file of a report; when it has none, a notice and the file of DocumentoDefault.
QString get_FileReport(const QString &NomeReport);
// Discards CustomReport and creates it afresh with the report's layout file,
// the print margins when Margini is true, and the data source name.
void PreparaReport(const QString &NomeReport, bool Margini);

// The file name of a document's export, without extension: the number with its
// first "/" made "_", and every other character that a file name cannot hold
// (path separators, ":*?\"<>|", control characters) made "_" as well, so the
// file always lands in the export folder itself.
QString NomeFileEsportazione(const QString &Numero);

// The report objects, created on first use. CustomReport holds the user's
// layout (its own design: page header, detail and page footer, no controls);
// FattureInputReport is the program's layout of incoming documents.
report::Report &CustomReport();
report::Report &FattureInputReport();
// Discards CustomReport: the next use gets its own design again, with nothing
// of an earlier layout, caption or data source left.
void ScartaCustomReport();
