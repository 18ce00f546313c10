#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The general module: typed access to the settings file and the helpers that
// put values into SQL text.

// Print margins in twips (1/1440 inch), [Stampa] margineSx, margineDx, margineSup, margineInf.
struct Margini
{
    qint16 margineSx = 0;
    qint16 margineDx = 0;
    qint16 margineSup = 0;
    qint16 margineInf = 0;
};

// The ten letterhead lines of the business, [Dati_Fattura] Riga1 to Riga10.
struct RigheIntestazione
{
    QString Riga1, Riga2, Riga3, Riga4, Riga5, Riga6, Riga7, Riga8, Riga9, Riga10;

    // Riga1 to Riga10 by number, 1 to 10.
    QString &riga(int numero);
    const QString &riga(int numero) const;
};

// Errors ignored: a key that cannot be read leaves its margin at 0.
Margini LeggiMargini();
// Errors ignored: each margin is written. Answers why the file does not hold
// them, in a sentence for the user; "" when it holds all four.
QString ScriviMargini(const Margini &Valori);

// Errors ignored. A line that reads as empty is one blank.
RigheIntestazione LeggiIntestazione();
// Errors ignored. The caller's empty lines become one blank before they are
// written. Answers why the file does not hold them, "" when it holds all ten.
QString ScriviIntestazione(RigheIntestazione &Righe);

// The default VAT rate in percent, [SetUp] IVA; 0 when missing or not a number.
// Errors ignored.
float LeggiIVA_Default();
// Errors pass to the caller.
void ScriviIVA_Default(float Aliquota);
// Italy's ordinary VAT rate (22% since October 2013): written at the first start and by the
// settings window's "Default"; a rate already stored is never changed to it.
constexpr float AliquotaIVAOrdinaria = 22;

// Layout file of a report name ("DocumentoDefault", "Documento1"), [Report_Path].
// Writing passes errors to the caller; reading ignores them.
void ScriviReportPath(const QString &NomeReport, const QString &Percorso);
QString LeggiReportPath(const QString &NomeReport);

// Comma lists of the document types printed with each layout, [Stampa]
// DocumentoDefault and Documento1, as stored. Writing passes errors to the
// caller; reading ignores them.
void ScriviDocumentiDefault(const QString &Elenco);
void ScriviDocumenti1(const QString &Elenco);
QString LeggiDocumentiDefault();
QString LeggiDocumenti1();

// Whether the type list of a report names the document type: the stored list,
// blanks trimmed at both ends, split at every "," with its items neither
// trimmed nor dropped when empty, matched exactly. Errors ignored.
bool exist_TipoInReport(const QString &NomeReport, const QString &TipoDocumento);

// The print settings of a first start, also the settings window's "Default":
// both layout paths under the program's "Report" folder, ",Fattura" appended to
// the list of DocumentoDefault, margins 500, 500, 1000, 1000 and a VAT rate of 20.
// Errors ignored: each step runs. Answers why a setting could not be kept, ""
// when all were.
QString ScriviReportInfoDefault();

class ErrorMode;
// Why the writes of a procedure that ignores its errors did not all succeed,
// in a sentence for the user; "" when none failed.
QString MotivoNonSalvato(const ErrorMode &onError);
// What the user asked to keep and the settings file could not take, said in
// one notice for the whole action: "Impostazioni non salvate (<what>, ...): <why>".
// Nothing is shown when the list or the reason is empty (all was kept).
void AvvisoImpostazioniNonSalvate(const QStringList &Cosa, const QString &Motivo);

// A single-precision number as the settings file and the settings window hold
// it: the user's number format, no thousands separators, at most 7 significant
// digits ("22,5" with Italian settings); and back: nullopt for a text that is
// not a number or does not fit a single.
QString TestoSingolo(float Valore);
std::optional<float> ConvertiSingolo(const QString &Testo);

// A text value for SQL text between single quotes: every "'" doubled. Errors ignored.
QString Raddoppia_Apici(const QString &Testo);

// A date as "mm/dd/yyyy" whatever the user's format, for a "#...#" literal;
// the time of day is dropped. An invalid date raises a type mismatch to the caller.
QString DataSQL(const QDate &Data);
QString DataSQL(const QDateTime &Data);

// Basic's Trim: the blanks at both ends removed; tabs and other white space stay.
QString TrimBlanks(const QString &Testo);
