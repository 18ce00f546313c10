/*
 * Shows the documents of one direction that fall due within a number of days, and previews the
 * same list in print. Toolbar clicks change the direction, the days or the check on past-due
 * documents, then reload through AggiornaScadenzario, which builds one SQL text from that state,
 * hands it to the data control and puts the row count over the grid. The preview copies its SQL
 * from the data control, so it follows the list last asked for. The printed layout is a separate
 * object that lives until the program ends, while the window can be destroyed and built again.
 */
#include "scadenzario.h"

#include "funzioniscadenzario.h"

#include "core/errormode.h"
#include "core/funzioni_finestre.h"
#include "core/globals.h"
#include "core/installazione.h"
#include "core/sharedform.h"
#include "documents/costanti.h"
#include "platform/base/format.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/toolbar.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QVBoxLayout>

#include <optional>

// Stands at global scope because Q_INIT_RESOURCE declares a function and cannot be used inside a
// namespace. The call keeps the resources available when they are linked from a static library,
// where the linker may drop their own initialiser.
static void CaricaProspetti()
{
    Q_INIT_RESOURCE(prospetti);
}

namespace {

// Key of the first band. The tools are added and looked up under it, so "Scaduti" is found again
// only while both uses share this value.
const QString Banda = QStringLiteral("Scadenzario");

} // namespace

// --- Layout ------------------------------------------------------------------------------

Scadenzari &Scadenzari::instance()
{
    static Scadenzari layout;
    return layout;
}

Scadenzari::Scadenzari()
    : m_report(QStringLiteral("Scadenzario"))
{
    // Comes before the file is opened: a ":/" path resolves only once its resource is registered.
    CaricaProspetti();
    QFile file(QStringLiteral(":/Prospetti/Scadenzari.xml"));
    if (file.open(QIODevice::ReadOnly))
        m_report.loadLayoutText(file.readAll());
    // Set after loading, because Label19 is expected from the layout text and is not created here.
    m_report.setProperty(QStringLiteral("ReportFooter"), QStringLiteral("Label19"),
                         QStringLiteral("Caption"),
                         QStringLiteral("Stampato con Quarzel! (") + IndirizzoWeb() + ")");
    // The captured pointer stays good because the one instance is a function-local static that is
    // never moved.
    m_report.setDetailFormat([this] { Detail_Format(); });
}

// Called as a detail row is formatted; reads the report's current record and joins two columns
// into one field. Number "PR00012/2004" and name "Rossi" print as "PR00012/2004 - Rossi".
void Scadenzari::Detail_Format()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        const report::DataControl *riga = m_report.dataControl();
        m_report.field(QStringLiteral("Dati"))
            ->setText(riga->field(QStringLiteral("Numero")).textOrEmpty() + " - " +
                      riga->field(QStringLiteral("RagioneSociale")).textOrEmpty());
    });
}

// --- Window ------------------------------------------------------------------------------

Scadenzario &Scadenzario::instance()
{
    // QPointer turns null when the window is destroyed, so the next call builds a new one. A
    // reference that a caller has kept gets no such protection.
    static QPointer<Scadenzario> finestra;
    if (!finestra)
        finestra = new Scadenzario;
    return *finestra;
}

Scadenzario::Scadenzario(QWidget *parent)
    : kit::Window(parent)
{
    setObjectName(QStringLiteral("Scadenzario"));
    setWindowTitle(QStringLiteral("Scadenzario"));
    // The toolbar and the grid have to exist before createLayout puts them in place.
    createToolbar();
    createGrid();
    createLayout();
}

Scadenzario::~Scadenzario() = default;

void Scadenzario::createToolbar()
{
    ActiveBar21 = new kit::Toolbar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    ActiveBar21->addBand(Banda, QStringLiteral("Scadenzario"));
    // The tool names are the strings ActiveBar21_ToolClick compares. A name changed here alone
    // gives a button that does nothing.
    ActiveBar21->addButton(Banda, QStringLiteral("Aggiorna"), QStringLiteral("Aggiorna"),
                           QStringLiteral("view-refresh"));
    ActiveBar21->addButton(Banda, QStringLiteral("Tutti"), QStringLiteral("Tutti"),
                           QStringLiteral("edit-select-all"));
    ActiveBar21->addCheck(Banda, QStringLiteral("Scaduti"), QStringLiteral("Scaduti"),
                          QStringLiteral("task-past-due"));
    ActiveBar21->addButton(Banda, QStringLiteral("Documenti_in_uscita"),
                           QStringLiteral("Documenti in uscita"), QStringLiteral("go-next"));
    ActiveBar21->addButton(Banda, QStringLiteral("Documenti_in_ingresso"),
                           QStringLiteral("Documenti in ingresso"), QStringLiteral("go-previous"));
    const QString esporta = QStringLiteral("Esporta");
    ActiveBar21->addBand(esporta, esporta);
    ActiveBar21->addButton(esporta, QStringLiteral("Stampa"), QString(),
                           QStringLiteral("document-print-preview"));

    connect(ActiveBar21, &kit::Toolbar::ToolClick, this, &Scadenzario::ActiveBar21_ToolClick);
}

void Scadenzario::createGrid()
{
    Scadenzario_Data1 = new kit::DataControl(this);
    Scadenzario_Data1->setObjectName(QStringLiteral("Scadenzario_Data1"));
    // Unfiltered starting query; Form_Load has it replaced through AggiornaScadenzario.
    Scadenzario_Data1->setRecordSource(QStringLiteral("select * from Scadenzario"));

    Scadenzario_DataGrid = new kit::DBGrid(this);
    Scadenzario_DataGrid->setObjectName(QStringLiteral("Scadenzario_DataGrid"));
    Scadenzario_DataGrid->setDataSource(Scadenzario_Data1);
    // Each column is captioned with its field name and wide enough for it and
    // for a usual value.
    QFont grassetto = Scadenzario_DataGrid->font();
    // Titles are measured in bold and sample values in the grid's plain font, so neither is cut.
    grassetto.setBold(true);
    const QFontMetrics metriche(Scadenzario_DataGrid->font());
    const QFontMetrics metricheTitoli(grassetto);
    const QList<QPair<const char *, const char *>> campi = {
        {"Numero", "PR00000/0000"},
        {"RagioneSociale", "Ragione sociale di media lunghezza"},
        {"Data", "00/00/0000"},
        {"Scadenza", "00/00/0000"},
        {"GG mancanti", "-00000"},
        {"TotaleFattura", "0000000,00"},
        {"TipoDocumento", "Fattura accompagnatoria"},
        {"Pagamento", "Bonifico bancario 30 gg"},
        {"Posizione", "non saldata"},
        {"Proprietà", "Ingresso"},
    };
    QList<kit::GridColumn> colonne;
    for (const auto &[nome, esempio] : campi) {
        // Read as UTF-8 because of "Proprietà": the name is also the field to look up, and a wrong
        // accent would match no column.
        const QString campo = QString::fromUtf8(nome);
        // The wider of title and sample wins, plus 24 pixels of margin: a title of 80 and a sample
        // of 66 give 104.
        const int larghezza = qMax(metricheTitoli.horizontalAdvance(campo),
                                   metriche.horizontalAdvance(QString::fromUtf8(esempio)));
        colonne.append({campo, campo, larghezza + 24, true});
    }
    Scadenzario_DataGrid->setColumns(colonne);
}

void Scadenzario::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ActiveBar21);
    layout->addWidget(Scadenzario_DataGrid, 1);
}

// Leaves Giorni alone, so a window used again goes on with the days last asked for. The direction
// is set back in Form_Load.
void Scadenzario::resetWindow()
{
    ActiveBar21->tool(Banda, QStringLiteral("Scaduti"))->setChecked(false);
    setWindowTitle(QStringLiteral("Scadenzario"));
}

void Scadenzario::Form_Load()
{
    ErrorMode onError(OnError::Ignore);
    // Runs apart from the loading below, so that an error here does not keep the list from being
    // read.
    onError.run([&] { ImpostaForm(this); });
    // Set before the reload, which reads it for both the query and the title.
    ProprietaDocumento = Ingresso;
    onError.run([&] { AggiornaScadenzario(false); });
}

bool Scadenzario::get_Scaduti() const
{
    return ActiveBar21->tool(Banda, QStringLiteral("Scaduti"))->checked();
}

qint16 Scadenzario::get_GiorniScadenzario() const
{
    return GiorniScadenzarioSalvati();
}

void Scadenzario::AggiornaScadenzario(bool Tutti)
{
    ErrorMode onError(OnError::Ignore);
    if (!Tutti) {
        // Zero means that no days have been chosen yet, so the stored number is fetched: with 0
        // here and 30 in the settings, Giorni becomes 30 and later reloads keep it.
        if (Giorni == 0)
            Giorni = get_GiorniScadenzario();
        setWindowTitle("Scadenzario a:" + TestoGiorni(Giorni) +
                       " giorni da oggi per i documenti in " +
                       get_NomeProprieta(ProprietaDocumento));
    }
    const QString sql = QueryScadenzario(ProprietaDocumento, Giorni, get_Scaduti(), Tutti);
    onError.run([&] { Scadenzario_Data1->setRecordSource(sql); });
    // A query that fails is reported, and the grid says that it holds no list:
    // an empty grid under the old count would read as "nothing falls due".
    ErrorMode onQueryError(OnError::ReportContinue, QStringLiteral("Scadenzario"),
                           QStringLiteral("AggiornaScadenzario"));
    const bool letto = onQueryError.run([&] { Scadenzario_Data1->Refresh(); });
    onError.run([&] {
        // The record count is read only after a successful refresh. Twelve rows give "Trovati:
        // 12".
        Scadenzario_DataGrid->setCaption(
            letto ? "Trovati: " + QString::number(Scadenzario_Data1->recordset().recordCount())
                  : QStringLiteral("Scadenzario non disponibile: errore nella lettura"));
    });
    onError.run([&] { Scadenzario_DataGrid->Refresh(); });
}

void Scadenzario::StampaScadenzario()
{
    ErrorMode onError(OnError::Ignore);
    report::Report &r = Scadenzari::instance().report();
    onError.run([&] { r.dataControl()->setDataSourceName(NomeDSN); });
    // The layout is shared and keeps its source between previews, so the grid's present SQL is
    // copied in before each run.
    onError.run([&] { r.dataControl()->setSource(Scadenzario_Data1->recordSource()); });
    // Run every time: the rows may have changed since the last preview. A
    // query that fails is reported and no empty printout is shown.
    ErrorMode onQueryError(OnError::ReportStop, QStringLiteral("Scadenzario"),
                           QStringLiteral("StampaScadenzario"));
    if (!onQueryError.run([&] { r.run(); }))
        return;
    onError.run([&] { report::showPreview(r, this); });
}

// Cancel or an empty answer reloads with the stored days. Any other answer
// that is not a whole number of days within the 16-bit range is refused with
// a notice, and the stored days stay. Days that the settings file cannot
// take are listed all the same.
void Scadenzario::Aggiorna()
{
    const QString D = QString::number(get_GiorniScadenzario());
    // Made before the input box opens, because the window can be closed while the box waits. After
    // that no member may be touched, hence the return below.
    const kit::LoadGuard finestra(this);
    const QString risposta =
        kit::inputBox(this, QStringLiteral("Entro quanti giorni?"), QString(), D).trimmed();
    if (!finestra.stillLoaded())
        return;
    // Starts as a present zero, not as "no value": an empty answer skips the parsing and passes
    // the check below.
    std::optional<qint16> giorni = 0;
    if (!risposta.isEmpty())
        giorni = GiorniDellaRisposta(risposta);
    // Tests for a missing value, not for zero. "abc" and "40000" end here; 0 goes on.
    if (!giorni) {
        SharedForm::ShowPopUpMessage(QStringLiteral("Il numero di giorni deve essere un numero "
                                                    "intero compreso tra -32768 e 32767!"),
                                     10, 0);
        return;
    }
    Giorni = *giorni;
    // Zero is not stored; it makes AggiornaScadenzario fetch the saved days. An answer of "45" is
    // written and then listed.
    if (Giorni != 0)
        ScriviGiorniScadenzario(Giorni);
    AggiornaScadenzario(false);
}

void Scadenzario::ActiveBar21_ToolClick(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        const QString nome = Tool->name();
        if (nome == QLatin1String("Aggiorna")) {
            Aggiorna();
        } else if (nome == QLatin1String("Documenti_in_ingresso")) {
            ProprietaDocumento = Ingresso;
            AggiornaScadenzario(false);
        } else if (nome == QLatin1String("Documenti_in_uscita")) {
            ProprietaDocumento = Uscita;
            AggiornaScadenzario(false);
        } else if (nome == QLatin1String("Scaduti")) {
            // The check is flipped by hand and before the reload, because get_Scaduti reads it
            // from the tool.
            Tool->setChecked(!Tool->checked());
            AggiornaScadenzario(false);
        } else if (nome == QLatin1String("Stampa")) {
            StampaScadenzario();
        } else if (nome == QLatin1String("Tutti")) {
            // Tutti is passed for this one reload and not remembered, so the next "Aggiorna" or
            // direction click brings the day limit back.
            AggiornaScadenzario(true);
        }
    });
}
