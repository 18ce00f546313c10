/*
 * Turns one stored document into a print preview or an exported RTF or PDF file. Outgoing
 * documents use a layout loaded from a file chosen by document type, while incoming ones use a
 * layout built here in code and can only be previewed. Both paths read the document, point the
 * report's data control at the query for its lines, write the header captions, settle which total
 * is printed, and then run the report. The two reports live in function-local statics: the
 * outgoing one is replaced for each print or export, the incoming one is built once and reused.
 * The order matters, since loading a layout replaces the outgoing report, and everything written
 * into it before that would be lost.
 */
#include "stampadocumento.h"

#include "costanti.h"
#include "funzionidocumenti.h"

#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "platform/base/apppaths.h"
#include "platform/base/format.h"
#include "platform/db/value.h"
#include "platform/report/report.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportpreview.h"
#include "platform/report/section.h"

#include <QDir>

#include <memory>

namespace {

// Given to ErrorMode as the module name, except by get_FileReport and PreparaReport, which report
// under "Funzioni".
const QString Modulo = QStringLiteral("Documenti");
// Deliberately ends at the equals sign: callers append the id in decimal, so document 42 gives
// "... WHERE IDFattura = 42". The id is a qint32, so it needs no quoting.
const QString SorgenteRighe =
    QStringLiteral("SELECT * FROM [VistaSullePrestazioniInFattura] WHERE IDFattura = ");

void Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

// Uses the text conversion of db::Value, so printed dates take its format and no format is chosen
// here.
QString DataComeTesto(const QDateTime &Data)
{
    return db::Value(Data).toString();
}

// Returns the owning pointer by reference, so that CustomReport() can fill it when empty and
// ScartaCustomReport() can swap the object. Code that only needs the report goes through
// CustomReport(), which never hands out an empty one.
std::unique_ptr<report::Report> &CustomReportObject()
{
    static std::unique_ptr<report::Report> oggetto;
    return oggetto;
}

// A bare skeleton to load a layout into. It creates no ReportHeader or ReportFooter, although
// set_IntestazioneReport writes to both, and ImpostaTotaleStampato returns at once when there is
// no footer.
std::unique_ptr<report::Report> NuovoCustomReport()
{
    auto r = std::make_unique<report::Report>(QStringLiteral("CustomReport"));
    r->addSection(report::SectionType::PageHeader);
    r->addSection(report::SectionType::Detail);
    r->addSection(report::SectionType::PageFooter);
    return r;
}

// Styles of the incoming layout.
const QColor Grigio(224, 224, 224);
const QColor Giallo(255, 255, 192);
const QColor Blu(0, 0, 255);
const QColor Rosso(255, 0, 0);

// Leaving out Sfondo passes an invalid QColor, which is distinct from every real colour, white
// included; the plain data fields are styled this way.
report::TextStyle Stile(double Punti, QColor Sfondo = QColor(), QColor Testo = QColor(0, 0, 0),
                        Qt::Alignment Allineamento = Qt::AlignLeft)
{
    report::TextStyle stile;
    stile.fontSize = Punti;
    stile.backColor = Sfondo;
    stile.foreColor = Testo;
    stile.alignment = Allineamento;
    return stile;
}

// The label names are keys: set_IntestazioneReportIngresso and ImpostaEstremi find the labels by
// them, so a rename has to be made in both places. Most texts here are placeholders overwritten
// for each document; Label6, Label7 and DEST3 are not touched by those two functions.
void CreaIntestazioneIngresso(report::Report &r)
{
    auto &rh = r.addSection(report::SectionType::ReportHeader, QString(), 2775);
    struct Etichetta
    {
        const char *Nome;
        QRect Posto;
        const char *Testo;
        double Punti;
    };
    // Each QRect is left, top, width, height in twips. The right-hand boxes end where the closing
    // line does: DEST2 starts at 5102 and is 4252 wide, which gives 9354.
    const Etichetta etichette[] = {
        {"n_doc_data", {142, 142, 9212, 425}, "Estremi fattura", 14},
        {"Label6", {142, 709, 4110, 425}, "Spett.", 11.5},
        {"Label7", {5102, 709, 4252, 425}, "", 11.5},
        {"Cliente", {142, 1134, 4110, 425}, "", 11.5},
        {"DEST1", {142, 1559, 4110, 284}, "", 9},
        {"DEST2", {5102, 1134, 4252, 425}, "", 11.5},
        {"DEST3", {5102, 1559, 4252, 284}, "", 9},
        {"PIVA", {142, 2126, 2126, 283}, "PIVA", 9},
        {"RIF", {2409, 2126, 1843, 283}, "RIF", 9},
        {"Causale", {4394, 2126, 2834, 283}, "Causale", 9},
        {"Pagamento", {7370, 2126, 1984, 283}, "Pagamento", 9},
    };
    for (const Etichetta &e : etichette)
        rh.addLabel(QString::fromLatin1(e.Nome), e.Posto, QString::fromUtf8(e.Testo))
            .setStyle(Stile(e.Punti, Grigio));
    rh.addLine(QStringLiteral("Line3"), {142, 2693}, {9354, 2693});
}

// One table drives both the caption in the page header and the field in the detail section, so the
// two share left edge and width and stay aligned.
void CreaRigheIngresso(report::Report &r)
{
    struct Colonna
    {
        const char *Testa;
        const char *NomeTesta;
        const char *NomeCampo;
        const char *Campo;
        const char *Formato;
        int Sinistra;
        int Larghezza;
    };
    // Columns are 90 twips apart: Codice runs from 90 to 1350 and Pubblico starts at 1440. The
    // last one ends at 8280 + 1080 = 9360, the right edge that the footers also use, so widening a
    // column means moving all those to its right. The order of the entries sets only the order of
    // creation, as the position comes from Sinistra.
    const Colonna colonne[] = {
        {"Codice", "Label2", "txtCodice", "Codice", "", 90, 1260},
        {"Pubblico", "Label10", "Field5", "PubblicosenzaIVA", "#,##0.00", 1440, 1080},
        {"Sconto", "Label11", "Field6", "Sconto", "0.00", 2610, 630},
        {"Unitario", "PUnitario", "Field1", "PrezzoUnitario", "#,##0.00", 3330, 1080},
        {"Q.tà", "Label3", "txtqta", "Quantità", "0.0", 4500, 630},
        {"IVA %", "Label16", "Field8", "IVA", "0.00", 5220, 630},
        {"IVA", "Label17", "IVA", "IVA_calcolata", "#,##0.00", 5940, 1080},
        {"No IVA", "Label18", "Field10", "Prezzofinalenoiva", "#,##0.00", 7110, 1080},
        {"Finale ivato", "Imponibile", "Field2", "Prezzofinaleivato", "#,##0.00", 8280, 1080},
    };
    auto &ph = r.addSection(report::SectionType::PageHeader, QString(), 600);
    auto &detail = r.addSection(report::SectionType::Detail, QString(), 705);
    // StampaDocumento later fetches this control through the report's dataControl() to set the
    // data source and the query, so it has to exist before the first preview.
    detail.addDataControl();
    for (const Colonna &c : colonne) {
        ph.addLabel(QString::fromLatin1(c.NomeTesta), {c.Sinistra, 90, c.Larghezza, 270},
                    QString::fromUtf8(c.Testa))
            .setStyle(Stile(8.5, Giallo, Blu));
        // An empty format marks a text column and also decides the alignment below: Codice goes
        // left, the numeric columns go right so that their decimals line up.
        const QString formato = QString::fromLatin1(c.Formato);
        // The data field name is read as UTF-8 because "Quantità" has an accented letter; reading
        // it as Latin-1 would give a name that matches no column.
        detail
            .addField(QString::fromLatin1(c.NomeCampo), {c.Sinistra, 0, c.Larghezza, 270},
                      QString::fromUtf8(c.Campo), formato)
            .setStyle(Stile(8.5, QColor(), QColor(0, 0, 0),
                            formato.isEmpty() ? Qt::AlignLeft : Qt::AlignRight));
    }
    // The description gets a second row of its own inside the detail section, so its caption is
    // repeated for each line instead of standing in the page header. It spans 360 to 630, below
    // the first row (0 to 270) and within the height of 705.
    detail.addLabel(QStringLiteral("Label5"), {90, 360, 1260, 270}, QStringLiteral("Descrizione"))
        .setStyle(Stile(8.5, Giallo, Blu));
    detail
        .addField(QStringLiteral("txtDescrizione"), {1440, 360, 7920, 270},
                  QStringLiteral("Descrizione"))
        .setStyle(Stile(8.5));
}

// A caption Alto twips from the top of the section and, right of it, the sum
// of a column over the document's lines.
void AggiungiSomma(report::Section &Sezione, const QString &NomeEtichetta, const QString &NomeCampo,
                   int Alto, const QString &Testo, const QString &Colonna)
{
    // The caption ends at 90 + 7560 = 7650, exactly where the sum field starts, so the yellow
    // background runs unbroken to 9360.
    Sezione.addLabel(NomeEtichetta, {90, Alto, 7560, 270}, Testo).setStyle(Stile(9, Giallo, Blu));
    auto &somma =
        Sezione.addField(NomeCampo, {7650, Alto, 1710, 270}, Colonna, QStringLiteral("#,##0.00"));
    somma.setSummary(report::Summary::Sum);
    somma.setStyle(Stile(9, Giallo, Blu, Qt::AlignRight));
}

// The page footer holds the page numbering; the report footer holds the totals of the whole
// document.
void CreaPiediIngresso(report::Report &r)
{
    auto &pf = r.addSection(report::SectionType::PageFooter, QString(), 840);
    pf.addLine(QStringLiteral("Line5"), {90, 180}, {9360, 180});
    pf.addLabel(QStringLiteral("Label8"), {90, 360, 1260, 270}, QStringLiteral("Pagina"))
        .setStyle(Stile(8.5, Giallo, Blu));
    // This field and Field4 have no data column: their summary kind supplies the value. With the
    // "di" label between them they sit edge to edge, 7560 to 8190, 8640 and 9360.
    auto &pagina = pf.addField(QStringLiteral("Field3"), {7560, 360, 630, 270});
    pagina.setSummary(report::Summary::PageNumber);
    pagina.setStyle(Stile(8.5, Giallo, Rosso, Qt::AlignRight));
    pf.addLabel(QStringLiteral("Label9"), {8190, 360, 450, 270}, QStringLiteral("di"))
        .setStyle(Stile(8.5, Giallo, Blu, Qt::AlignCenter));
    auto &pagine = pf.addField(QStringLiteral("Field4"), {8640, 360, 720, 270});
    pagine.setSummary(report::Summary::PageCount);
    pagine.setStyle(Stile(8.5, Giallo, Rosso));

    auto &rf = r.addSection(report::SectionType::ReportFooter, QString(), 1140);
    rf.addLine(QStringLiteral("Line6"), {90, 90}, {9360, 90});
    AggiungiSomma(rf, QStringLiteral("Label12"), QStringLiteral("Field7"), 180,
                  QStringLiteral("Totale Imponibile"), QStringLiteral("Prezzofinalenoiva"));
    AggiungiSomma(rf, QStringLiteral("Label14"), QStringLiteral("Field9"), 450,
                  QStringLiteral("Totale IVA"), QStringLiteral("IVA_calcolata"));
    rf.addLabel(QStringLiteral("Label15"), {90, 810, 7560, 300}, QStringLiteral("Totale"))
        .setStyle(Stile(12, Giallo, Rosso));
    // Unlike the two sums above, this field is bound to the typed total and has no summary.
    // ImpostaTotaleStampato recognises it by exactly that pair and may turn it into a sum;
    // StampaDocumento looks it up by the name Field11 to undo the change.
    rf.addField(QStringLiteral("Field11"), {7650, 810, 1710, 300}, QStringLiteral("TotaleFattura"),
                QStringLiteral("#,##0.00"))
        .setStyle(Stile(12, Giallo, Rosso, Qt::AlignRight));
}

void ImpostaCaption(report::Report &r, const QString &Sezione, const QString &Etichetta,
                    const QString &Testo)
{
    r.setProperty(Sezione, Etichetta, QStringLiteral("Caption"), Testo);
}

// A place as printed: town, "(province)" and postal code, each only when there is one,
// so that an empty additional destination prints nothing rather than "()".
QString LuogoStampato(const QString &Citta, const QString &Provincia, const QString &CAP)
{
    // Blank parts are dropped together with their separator: "Roma", "RM", "00100" gives "Roma
    // (RM) 00100", and without the province "Roma 00100". Values made only of spaces count as
    // empty.
    QStringList parti;
    if (!Citta.trimmed().isEmpty())
        parti << Citta.trimmed();
    if (!Provincia.trimmed().isEmpty())
        parti << QStringLiteral("(") + Provincia.trimmed() + QStringLiteral(")");
    if (!CAP.trimmed().isEmpty())
        parti << CAP.trimmed();
    return parti.join(QLatin1Char(' '));
}

// The VAT number, reference, causal and payment captions, written alike in
// both layouts.
void ImpostaEstremi(report::Report &r, const QString &Sezione, const Documento &Doc)
{
    // The prefixes are written even when the value is empty, so a document without a reference
    // still shows "Riferimento: ".
    ImpostaCaption(r, Sezione, QStringLiteral("PIVA"), QStringLiteral("P. IVA: ") + Doc.PartitaIVA);
    ImpostaCaption(r, Sezione, QStringLiteral("RIF"),
                   QStringLiteral("Riferimento: ") + Doc.Riferimento);
    ImpostaCaption(r, Sezione, QStringLiteral("Causale"),
                   QStringLiteral("Causale: ") + Doc.Causale);
    ImpostaCaption(r, Sezione, QStringLiteral("Pagamento"),
                   QStringLiteral("Pagamento: ") + Doc.Pagamento);
}

// The captions of the user's layout, in the order of its contract.
void set_IntestazioneReport(const Documento &Doc)
{
    // The captions are split into several run() calls because an exception skips the rest of its
    // own lambda: a group that fails should not take the captions of the other groups with it.
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("set_IntestazioneReport"));
    report::Report &r = CustomReport();
    const QString rh = QStringLiteral("ReportHeader");
    const QString rf = QStringLiteral("ReportFooter");
    // The preview's title and the exported files' title: what is printed.
    r.setCaption(Doc.TipoDocumento + QLatin1Char(' ') + Doc.Numero);
    onError.run([&] {
        // Label names and riga() both count from 1, so Intestazione1 takes riga(1) and
        // Intestazione10 takes riga(10). If one of them throws, the labels after it keep the text
        // of the layout.
        for (int i = 1; i <= 10; ++i)
            ImpostaCaption(r, rh, QStringLiteral("Intestazione%1").arg(i),
                           Doc.Intestazione.riga(i));
    });
    onError.run([&] {
        // For type "Fattura" and number "12/A" this prints "Fattura  N° 12/A  del " followed by
        // the date.
        ImpostaCaption(r, rh, QStringLiteral("n_doc_data"),
                       Doc.TipoDocumento + QStringLiteral("  ") + QStringLiteral("N° ") +
                           Doc.Numero + QStringLiteral("  del ") + DataComeTesto(Doc.Data));
    });
    onError.run([&] {
        ImpostaCaption(r, rh, QStringLiteral("Mitt1"), Doc.RagioneSociale);
        ImpostaCaption(r, rh, QStringLiteral("Mitt2"), Doc.Indirizzo);
        ImpostaCaption(r, rh, QStringLiteral("Mitt3"),
                       LuogoStampato(Doc.Citta, Doc.Provincia, Doc.CAP));
        ImpostaCaption(r, rh, QStringLiteral("Aggiuntiva_RagioneSociale"),
                       Doc.DestinazioneAggiuntiva_RagioneSociale);
        ImpostaCaption(r, rh, QStringLiteral("Aggiuntiva_Indirizzo"),
                       Doc.DestinazioneAggiuntiva_Indirizzo);
        ImpostaCaption(r, rh, QStringLiteral("Aggiuntiva_Luogo"),
                       LuogoStampato(Doc.DestinazioneAggiuntiva_Citta,
                                     Doc.DestinazioneAggiuntiva_Provincia,
                                     Doc.DestinazioneAggiuntiva_CAP));
        ImpostaEstremi(r, rh, Doc);
    });
    onError.run([&] {
        // These labels are addressed in the ReportFooter section, so a user's layout has to place
        // them there and not beside the header captions.
        ImpostaCaption(r, rf, QStringLiteral("Aspetto"),
                       QStringLiteral("Aspetto esteriore: ") + Doc.Stato);
        ImpostaCaption(r, rf, QStringLiteral("Colli"),
                       QStringLiteral("N° Colli: ") + QString::number(Doc.Colli));
        ImpostaCaption(r, rf, QStringLiteral("Corriere"),
                       QStringLiteral("Consegna o inizio trasporto a mezzo: ") + Doc.Corriere);
        ImpostaCaption(r, rf, QStringLiteral("Costospedizione"),
                       QStringLiteral("Spese di trasporto: ") +
                           qz::plainCurrency(Doc.Costospedizione));
        ImpostaCaption(r, rf, QStringLiteral("Porto"), QStringLiteral("Porto: ") + Doc.Porto);
    });
}

// Fills the built-in layout, which has fewer captions than the user's: no letterhead lines,
// additional destination or shipping details. The report is kept between previews, so each caption
// is written even when its value is empty; skipping an empty one would leave the previous
// document's text in place.
void set_IntestazioneReportIngresso(const Documento &Doc)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("set_IntestazioneReportIngresso"));
    onError.run([&] {
        report::Report &r = FattureInputReport();
        const QString rh = QStringLiteral("ReportHeader");
        r.setCaption(Doc.TipoDocumento + QStringLiteral(" in ingresso ") + Doc.Numero);
        ImpostaCaption(r, rh, QStringLiteral("n_doc_data"),
                       Doc.TipoDocumento + QStringLiteral(" in ingresso ") + QStringLiteral("N° ") +
                           Doc.Numero + QStringLiteral("  del ") + DataComeTesto(Doc.Data));
        ImpostaCaption(r, rh, QStringLiteral("Cliente"), Doc.RagioneSociale);
        ImpostaCaption(r, rh, QStringLiteral("DEST1"), Doc.Indirizzo);
        ImpostaCaption(r, rh, QStringLiteral("DEST2"),
                       LuogoStampato(Doc.Citta, Doc.Provincia, Doc.CAP));
        ImpostaEstremi(r, rh, Doc);
    });
}

// The total printed at the end of the report: the typed total, or where it
// is 0 the lines' total with VAT, as the schedule counts the document. The
// report footer's fields bound to TotaleFattura then sum Prezzofinaleivato.
void ImpostaTotaleStampato(report::Report &r, const Documento &Doc)
{
    // A default Currency is zero. With a typed total of 0 and lines of 61.00 and 122.00 with VAT,
    // the report prints 183.00; with a typed total of 180.00 it prints 180.00, whatever the lines
    // add up to. In that second case nothing below changes the report.
    const bool daRighe = Doc.TotaleFattura == qz::Currency();
    report::Section *piede = r.section(report::SectionType::ReportFooter);
    if (!piede)
        return;
    for (const std::unique_ptr<report::Control> &c : piede->controls()) {
        // This check is what makes the static_cast below valid, since the footer also holds labels
        // and lines.
        if (c->type() != report::ControlType::Field)
            continue;
        auto *campo = static_cast<report::Field *>(c.get());
        // A field that already has a summary is left as the layout defines it. The column name is
        // compared without regard to case because the layout may come from a user's file.
        if (daRighe && campo->summary() == report::Summary::None &&
            campo->dataField().compare(QLatin1String("TotaleFattura"), Qt::CaseInsensitive) == 0) {
            campo->setDataField(QStringLiteral("Prezzofinaleivato"));
            campo->setSummary(report::Summary::Sum);
        }
    }
}

// The report of the document's type; a type in no list is printed as an invoice.
QString ReportDelTipo(const QString &TipoDocumento)
{
    // Two fallbacks follow one another: a type without a report gets the name of type 0 here, and
    // if no path is stored for that name, get_FileReport turns to DocumentoDefault.
    QString nome = get_ReportAssociato(TipoDocumento);
    if (nome.isEmpty()) {
        Avviso(QStringLiteral("Nessun report è stato associato a questo tipo di documento (") +
               TipoDocumento + QStringLiteral(")!") + QStringLiteral("\r\n"));
        nome = get_NomeTipoDocumento(0);
    }
    return nome;
}

// The document, or nullopt after the notices of a missing one.
std::optional<Documento> DocumentoDaStampare(qint32 IDFattura)
{
    Documento doc = get_DocumentoBYid(IDFattura);
    // A missing document comes back with IDFattura 0, so 0 can never be the id of a real one;
    // StampaDocumento and EsportaDocumento also treat it as "nothing selected".
    if (doc.IDFattura == 0) {
        Avviso(QStringLiteral("Documento inesistente!"));
        return std::nullopt;
    }
    return doc;
}

} // namespace

// Creates the skeleton on first use. The reference is valid only until the next
// ScartaCustomReport(), which PreparaReport calls, so fetch it again after preparing a report
// instead of keeping it.
report::Report &CustomReport()
{
    auto &oggetto = CustomReportObject();
    if (!oggetto)
        oggetto = NuovoCustomReport();
    return *oggetto;
}

// The new report is built before the assignment destroys the old one, so the holder is not left
// empty in between. References to the old report dangle from here on.
void ScartaCustomReport()
{
    CustomReportObject() = NuovoCustomReport();
}

// Built on first use and kept until the program ends. Whatever one preview changes is still there
// at the next, so callers must set again each value that depends on the document.
report::Report &FattureInputReport()
{
    static std::unique_ptr<report::Report> oggetto;
    if (!oggetto) {
        oggetto = std::make_unique<report::Report>(QStringLiteral("Documento in ingresso"));
        CreaIntestazioneIngresso(*oggetto);
        CreaRigheIngresso(*oggetto);
        CreaPiediIngresso(*oggetto);
    }
    return *oggetto;
}

// The lists are checked in order, so a type found in both uses DocumentoDefault. The result is
// empty when the type is in neither list or the check throws; ReportDelTipo relies on that to
// apply its fallback.
QString get_ReportAssociato(const QString &TipoDocumento)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("get_ReportAssociato"));
    QString nome;
    onError.run([&] {
        if (exist_TipoInReport(QStringLiteral("DocumentoDefault"), TipoDocumento))
            nome = QStringLiteral("DocumentoDefault");
        else if (exist_TipoInReport(QStringLiteral("Documento1"), TipoDocumento))
            nome = QStringLiteral("Documento1");
    });
    return nome;
}

QString get_FileReport(const QString &NomeReport)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Funzioni"),
                      QStringLiteral("get_FileReport"));
    QString percorso;
    onError.run([&] { percorso = LeggiReportPath(NomeReport); });
    // An exception in the first lookup also leaves the path empty, so a failed read and a report
    // without a path lead to the same notice and the same default. The result can still be empty
    // if the default has no path either.
    if (percorso.isEmpty()) {
        Avviso(QStringLiteral("Nessun file report trovato per: ") + NomeReport);
        onError.run([&] { percorso = LeggiReportPath(QStringLiteral("DocumentoDefault")); });
    }
    return percorso;
}

void PreparaReport(const QString &NomeReport, bool Margini)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Funzioni"), QStringLiteral("PreparaReport"));
    // Starting from a new report keeps the sections, captions and rebound totals of the previous
    // document out of this one. The reference below has to be taken after this call, or it would
    // point to the destroyed report.
    ScartaCustomReport();
    report::Report &r = CustomReport();
    onError.run([&] { r.loadLayout(get_FileReport(NomeReport)); });
    // The margins are assigned after the layout is loaded, so the stored settings prevail over
    // those the layout brings.
    if (Margini) {
        onError.run([&] {
            // The leading :: is needed because the bool parameter Margini hides the type of the
            // same name.
            const ::Margini m = LeggiMargini();
            r.pageSettings().leftMargin = m.margineSx;
            r.pageSettings().rightMargin = m.margineDx;
            r.pageSettings().topMargin = m.margineSup;
            r.pageSettings().bottomMargin = m.margineInf;
        });
    }
    // Only the data source name is set here. The query depends on the document, so the caller sets
    // Source on the same control once this function has returned.
    onError.run([&] {
        r.setProperty(QStringLiteral("Detail"), QStringLiteral("DAODataControl1"),
                      QStringLiteral("DataSourceName"), NomeDSN);
    });
}

// Makes a document number usable as a file name: "12/A" becomes "12_A" and "7:B?" becomes "7_B_".
// Each replaced character becomes one underscore, so the length does not change, and an empty
// number stays empty.
QString NomeFileEsportazione(const QString &Numero)
{
    QString nome = Numero;
    const qsizetype barra = nome.indexOf(QLatin1Char('/'));
    if (barra >= 0)
        nome[barra] = QLatin1Char('_');
    for (QChar &c : nome) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // "." and ".." would name the folder itself or its parent.
    if (!nome.isEmpty() && nome.count(QLatin1Char('.')) == nome.size())
        nome.fill(QLatin1Char('_'));
    return nome;
}

// Previews a document in either direction. Each step has its own run(), so an exception in one
// does not stop the later ones; only id 0 or a document that could not be read ends the preview
// early.
void StampaDocumento(qint32 IDFattura, QWidget *parent)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("StampaDocumento"));
    if (IDFattura == 0) {
        Avviso(QStringLiteral("Selezionare un documento!"));
        return;
    }
    std::optional<Documento> doc;
    onError.run([&] { doc = DocumentoDaStampare(IDFattura); });
    // Covers both a missing document, for which the notice has already been shown, and a read that
    // threw before doc was assigned.
    if (!doc)
        return;
    const QString sorgente = SorgenteRighe + QString::number(doc->IDFattura);

    if (doc->Proprieta == Uscita) {
        QString nome;
        onError.run([&] { nome = ReportDelTipo(doc->TipoDocumento); });
        // Has to come before the source, the captions and the total, because it replaces the
        // report they are written into.
        onError.run([&] { PreparaReport(nome, true); });
        onError.run([&] {
            CustomReport().setProperty(QStringLiteral("Detail"), QStringLiteral("DAODataControl1"),
                                       QStringLiteral("Source"), sorgente);
        });
        set_IntestazioneReport(*doc);
        onError.run([&] { ImpostaTotaleStampato(CustomReport(), *doc); });
        onError.run([&] { report::showPreview(CustomReport(), parent); });
        return;
    }

    Avviso(QStringLiteral("Il documento che sta per essere visualizzato è solo una "
                          "rappresentazione del documento originale!"));
    onError.run([&] {
        report::DataControl *dati = FattureInputReport().dataControl();
        dati->setDataSourceName(NomeDSN);
        dati->setSource(sorgente);
    });
    // The header is formatted when the preview runs the report: fill it first.
    set_IntestazioneReportIngresso(*doc);
    onError.run([&] {
        // The layout is kept between previews: its total starts as the typed one.
        report::Field *totale = FattureInputReport().field(QStringLiteral("Field11"));
        // Suppose the previous document had a typed total of 0: Field11 is then still a sum of
        // Prezzofinaleivato. Without this reset a next document typed as 500.00 would print the
        // sum of its lines, since ImpostaTotaleStampato changes nothing when the typed total is
        // not 0.
        totale->setDataField(QStringLiteral("TotaleFattura"));
        totale->setSummary(report::Summary::None);
        ImpostaTotaleStampato(FattureInputReport(), *doc);
    });
    onError.run([&] { report::showPreview(FattureInputReport(), parent); });
}

void EsportaDocumento(qint32 IDFattura, const QString &Formato, QWidget *parent)
{
    Q_UNUSED(parent);
    ErrorMode onError(OnError::Box, Modulo, QStringLiteral("EsportaDocumento"));
    // The whole export is a single run(), unlike the preview: an exception that reaches this level
    // skips all remaining steps, including writing the file and the final notice.
    onError.run([&] {
        if (IDFattura == 0)
            return;
        const std::optional<Documento> doc = DocumentoDaStampare(IDFattura);
        if (!doc)
            return;
        const QString base = NomeFileEsportazione(doc->Numero);
        const QString nome = ReportDelTipo(doc->TipoDocumento);
        if (doc->Proprieta != Uscita) {
            Avviso(QStringLiteral("Non è possible esportare un documento in ingresso!"));
            return;
        }
        PreparaReport(nome, true);
        report::Report &r = CustomReport();
        r.setProperty(QStringLiteral("Detail"), QStringLiteral("DAODataControl1"),
                      QStringLiteral("Source"), SorgenteRighe + QString::number(doc->IDFattura));
        set_IntestazioneReport(*doc);
        ImpostaTotaleStampato(r, *doc);
        // The pages passed to the exporters come from this run, so the query, captions and total
        // must all be in place before it.
        r.run();

        const QString cartella = qz::appDir() + QStringLiteral("/Export");
        // Creates the folder with any missing parents and does nothing when it already exists.
        QDir().mkpath(cartella);
        // Only the exact lower-case "doc" selects RTF; any other value, an empty one or "DOC"
        // included, produces a PDF.
        const bool rtf = Formato == QLatin1String("doc");
        const QString percorso =
            QDir::toNativeSeparators(cartella + QLatin1Char('/') + base +
                                     (rtf ? QStringLiteral(".rtf") : QStringLiteral(".pdf")));
        if (rtf)
            report::exportRtf(*r.pages(), percorso);
        else
            report::exportPdf(*r.pages(), percorso);
        Avviso(QStringLiteral("Report ") + doc->Numero + QStringLiteral(" esportato in ") +
               percorso);
    });
}
