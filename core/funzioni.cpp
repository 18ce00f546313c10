/*
 * Reads and writes the program's settings through one shared settings store, and holds the small
 * text, number and SQL date helpers used around them. The readers ignore errors, so a read that
 * fails leaves the starting value of the result. Writers of a single key let the error reach the
 * caller. Writers of several keys try each of them and answer a reason text, empty on success,
 * which AvvisoImpostazioniNonSalvate can show.
 */
#include "funzioni.h"

#include "errormode.h"
#include "sharedform.h"

#include "platform/base/apppaths.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"

#include <cfloat>
#include <cmath>

namespace {

const QString Modulo = QStringLiteral("Funzioni");
const QString SezioneStampa = QStringLiteral("Stampa");
const QString SezioneReportPath = QStringLiteral("Report_Path");
const QString SezioneDatiFattura = QStringLiteral("Dati_Fattura");
const QString SezioneSetUp = QStringLiteral("SetUp");

// Runs in step with CampiMargini: index i must name the same margin in both, because the loops
// pair key and field by i alone.
const QString ChiaviMargini[4] = {QStringLiteral("margineSx"), QStringLiteral("margineDx"),
                                  QStringLiteral("margineSup"), QStringLiteral("margineInf")};

qint16 Margini::*const CampiMargini[4] = {&Margini::margineSx, &Margini::margineDx,
                                          &Margini::margineSup, &Margini::margineInf};

QString RigaKey(int numero)
{
    return QStringLiteral("Riga") + QString::number(numero);
}

// The leading number of a margin text taken to the nearest integer, halves to
// the even neighbour; a number outside the 16-bit range is an overflow.
qint16 MargineDaTesto(const QString &testo)
{
    const double rounded = std::nearbyint(qz::val(testo));
    // The negated test also refuses NaN, for which both comparisons are false. Rounding comes
    // first, so 32767.4 passes as 32767 while 32767.5 becomes 32768 and overflows.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw db::DbError(db::err::Overflow, QStringLiteral("Overflow"));
    return qint16(rounded);
}

// ApriDatabase gives this store its file name, so settings are read and written after that step.
ini::IniFile &Ini()
{
    return SharedForm::VX_ini_1();
}

} // namespace

QString &RigheIntestazione::riga(int numero)
{
    // Shares the switch of the const overload. Casting const away is allowed because the reference
    // leads back into this non-const object.
    return const_cast<QString &>(std::as_const(*this).riga(numero));
}

const QString &RigheIntestazione::riga(int numero) const
{
    switch (numero) {
    case 1:
        return Riga1;
    case 2:
        return Riga2;
    case 3:
        return Riga3;
    case 4:
        return Riga4;
    case 5:
        return Riga5;
    case 6:
        return Riga6;
    case 7:
        return Riga7;
    case 8:
        return Riga8;
    case 9:
        return Riga9;
    case 10:
        return Riga10;
    }
    // Reached for any number outside 1 to 10.
    throw db::DbError(db::err::InvalidCall,
                      QStringLiteral("Chiamata di routine o argomento non validi"));
}

Margini LeggiMargini()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiMargini"));
    Margini valori;
    for (int i = 0; i < 4; ++i) {
        // One run() for each margin: a text such as "40000" overflows in MargineDaTesto, that
        // field keeps its initial value and the other margins are still read.
        onError.run([&] {
            valori.*CampiMargini[i] =
                MargineDaTesto(Ini().readKey(SezioneStampa, ChiaviMargini[i]));
        });
    }
    return valori;
}

// Answers an empty text when the margins are in the file, otherwise the reason of the first failed
// write. A failure alone does not decide it: the margins are read back, and if all four equal
// Valori nothing was lost and the answer is empty.
QString ScriviMargini(const Margini &Valori)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("ScriviMargini"));
    for (int i = 0; i < 4; ++i) {
        onError.run([&] {
            Ini().writeKey(SezioneStampa, ChiaviMargini[i],
                           QString::number(Valori.*CampiMargini[i]));
        });
    }
    if (onError.failed()) {
        // Margins the file holds already are not lost.
        const Margini salvati = LeggiMargini();
        bool uguali = true;
        for (qint16 Margini::*campo : CampiMargini)
            uguali &= salvati.*campo == Valori.*campo;
        if (uguali)
            return QString();
    }
    return MotivoNonSalvato(onError);
}

RigheIntestazione LeggiIntestazione()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiIntestazione"));
    RigheIntestazione righe;
    for (int n = 1; n <= 10; ++n) {
        onError.run([&] {
            const QString riga = Ini().readKey(SezioneDatiFattura, RigaKey(n));
            // An empty line is handed out as one blank, the same form ScriviIntestazione gives it,
            // so that the two can be compared.
            righe.riga(n) = riga.isEmpty() ? QStringLiteral(" ") : riga;
        });
    }
    return righe;
}

QString ScriviIntestazione(RigheIntestazione &Righe)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("ScriviIntestazione"));
    for (int n = 1; n <= 10; ++n) {
        // Changes the caller's Righe. It must come before the comparison below: LeggiIntestazione
        // never gives an empty line, so one left empty here would always look different from what
        // was read back.
        if (Righe.riga(n).isEmpty())
            Righe.riga(n) = QStringLiteral(" ");
    }
    for (int n = 1; n <= 10; ++n)
        onError.run([&] { Ini().writeKey(SezioneDatiFattura, RigaKey(n), Righe.riga(n)); });
    if (onError.failed()) {
        const RigheIntestazione salvate = LeggiIntestazione();
        bool uguali = true;
        for (int n = 1; n <= 10; ++n)
            uguali &= salvate.riga(n) == Righe.riga(n);
        if (uguali)
            return QString();
    }
    return MotivoNonSalvato(onError);
}

QString TestoSingolo(float Valore)
{
    return qz::plainSingle(Valore);
}

std::optional<float> ConvertiSingolo(const QString &Testo)
{
    const std::optional<double> value = qz::parseNumber(Testo);
    // The range is tested on the double, since converting a value beyond the float range is
    // undefined: 1e39 gives nullopt.
    if (!value || std::fabs(*value) > double(FLT_MAX))
        return std::nullopt;
    return float(*value);
}

float LeggiIVA_Default()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiIVA_Default"));
    float aliquota = 0;
    onError.run([&] {
        // Text that is not a number gives 0, the same answer as a stored rate of 0 or a failed
        // read.
        aliquota = ConvertiSingolo(Ini().readKey(SezioneSetUp, QStringLiteral("IVA"))).value_or(0);
    });
    return aliquota;
}

void ScriviIVA_Default(float Aliquota)
{
    ErrorMode onError(OnError::Pass, Modulo, QStringLiteral("ScriviIVA_Default"));
    onError.run(
        [&] { Ini().writeKey(SezioneSetUp, QStringLiteral("IVA"), TestoSingolo(Aliquota)); });
}

// The error is passed on: ScriviReportInfoDefault relies on this to notice a failed write.
void ScriviReportPath(const QString &NomeReport, const QString &Percorso)
{
    ErrorMode onError(OnError::Pass, Modulo, QStringLiteral("ScriviReportPath"));
    onError.run([&] { Ini().writeKey(SezioneReportPath, NomeReport, Percorso); });
}

QString LeggiReportPath(const QString &NomeReport)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiReportPath"));
    QString percorso;
    onError.run([&] { percorso = Ini().readKey(SezioneReportPath, NomeReport); });
    return percorso;
}

// Elenco replaces the whole stored list. Its items are separated by commas, as exist_TipoInReport
// splits them.
void ScriviDocumentiDefault(const QString &Elenco)
{
    ErrorMode onError(OnError::Pass, Modulo, QStringLiteral("ScriviDocumentiDefault"));
    onError.run([&] { Ini().writeKey(SezioneStampa, QStringLiteral("DocumentoDefault"), Elenco); });
}

void ScriviDocumenti1(const QString &Elenco)
{
    ErrorMode onError(OnError::Pass, Modulo, QStringLiteral("ScriviDocumenti1"));
    onError.run([&] { Ini().writeKey(SezioneStampa, QStringLiteral("Documento1"), Elenco); });
}

QString LeggiDocumentiDefault()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiDocumentiDefault"));
    QString elenco;
    onError.run([&] { elenco = Ini().readKey(SezioneStampa, QStringLiteral("DocumentoDefault")); });
    return elenco;
}

QString LeggiDocumenti1()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiDocumenti1"));
    QString elenco;
    onError.run([&] { elenco = Ini().readKey(SezioneStampa, QStringLiteral("Documento1")); });
    return elenco;
}

// NomeReport is the key of the list, such as "Documento1". Whole items are compared, case
// included: in ",Fattura" the type "Fattura" is found, "fattura" and "Fatt" are not. Blanks are
// trimmed only at the ends of the list, so "A, B" holds " B" and not "B".
bool exist_TipoInReport(const QString &NomeReport, const QString &TipoDocumento)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("exist_TipoInReport"));
    bool trovato = false;
    onError.run([&] {
        const QString elenco = TrimBlanks(Ini().readKey(SezioneStampa, NomeReport));
        // Splitting an empty text would still give one empty item, which an empty TipoDocumento
        // would match.
        if (elenco.isEmpty())
            return;
        const QStringList voci = elenco.split(QLatin1Char(','), Qt::KeepEmptyParts);
        trovato = voci.contains(TipoDocumento, Qt::CaseSensitive);
    });
    return trovato;
}

// Each step has its own run(), so one failed write does not keep the others from being tried; the
// answer is the reason of the first failure.
QString ScriviReportInfoDefault()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Configura"),
                      QStringLiteral("ScriviReportInfo"));
    const QString cartella = qz::appDir() + QStringLiteral("/Report/");
    onError.run([&] {
        ScriviReportPath(QStringLiteral("DocumentoDefault"),
                         cartella + QStringLiteral("FATTURA_modello_default.rpx"));
    });
    // Appends to what is there: each reset adds one more ",Fattura" (type code 0).
    onError.run([&] {
        // From an empty list the first call stores ",Fattura", the second ",Fattura,Fattura"; the
        // repeated item does not change what exist_TipoInReport answers.
        ScriviDocumentiDefault(TrimBlanks(LeggiDocumentiDefault()) + QStringLiteral(",Fattura"));
    });
    onError.run([&] {
        ScriviReportPath(QStringLiteral("Documento1"),
                         cartella + QStringLiteral("FATTURA_modello_1.rpx"));
    });
    // In the order of ChiaviMargini.
    const QString margini[4] = {QStringLiteral("500"), QStringLiteral("500"),
                                QStringLiteral("1000"), QStringLiteral("1000")};
    for (int i = 0; i < 4; ++i)
        onError.run([&] { Ini().writeKey(SezioneStampa, ChiaviMargini[i], margini[i]); });
    onError.run([&] { ScriviIVA_Default(AliquotaIVAOrdinaria); });
    return MotivoNonSalvato(onError);
}

QString MotivoNonSalvato(const ErrorMode &onError)
{
    if (!onError.failed())
        return QString();
    const QString motivo = onError.firstError();
    // An error can have an empty description. The fixed text stands in for it, because callers
    // take an empty answer as success.
    return motivo.isEmpty() ? QStringLiteral("il file delle impostazioni non può essere scritto")
                            : motivo;
}

void AvvisoImpostazioniNonSalvate(const QStringList &Cosa, const QString &Motivo)
{
    // An empty reason means that all was saved, so a writer's answer can be passed here without
    // testing it first.
    if (Cosa.isEmpty() || Motivo.isEmpty())
        return;
    SharedForm::ShowPopUpMessage(QStringLiteral("Impostazioni non salvate (") +
                                     Cosa.join(QStringLiteral(", ")) + QStringLiteral("): ") +
                                     Motivo,
                                 10, 0);
}

QString Raddoppia_Apici(const QString &Testo)
{
    // Works on a copy, as replace() changes the string in place. "L'Aquila" becomes "L''Aquila";
    // the enclosing quotes are left to the caller.
    return QString(Testo).replace(QLatin1Char('\''), QLatin1String("''"));
}

// Month first, whatever the locale: 5 March 2010 gives "03/05/2010", without the # marks of a date
// literal. An invalid date raises TypeMismatch to the caller.
QString DataSQL(const QDate &Data)
{
    ErrorMode onError(OnError::Pass, Modulo, QStringLiteral("DataSQL"));
    QString testo;
    onError.run([&] {
        if (!Data.isValid())
            throw db::DbError(db::err::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
        testo = QStringLiteral("%1/%2/%3")
                    .arg(Data.month(), 2, 10, QLatin1Char('0'))
                    .arg(Data.day(), 2, 10, QLatin1Char('0'))
                    .arg(Data.year(), 4, 10, QLatin1Char('0'));
    });
    return testo;
}

QString DataSQL(const QDateTime &Data)
{
    // The time of day is dropped; an invalid value raises as above.
    return DataSQL(Data.date());
}

// Removes only the space character, unlike QString::trimmed(): tabs and line breaks stay.
QString TrimBlanks(const QString &Testo)
{
    qsizetype inizio = 0;
    qsizetype fine = Testo.size();
    while (inizio < fine && Testo.at(inizio) == QLatin1Char(' '))
        ++inizio;
    // With nothing but blanks, inizio has already reached fine, so this loop does not run and the
    // result is empty.
    while (fine > inizio && Testo.at(fine - 1) == QLatin1Char(' '))
        --fine;
    return Testo.mid(inizio, fine - inizio);
}
