/*
 * Lets the user pick a start and an end date and one of two statements, VAT or turnover, then
 * previews it or exports it to a file. A toolbar click leads to the preview or export method of
 * the checked statement; that method first calls its Prepara method, which fills headings and
 * totals and sets the query on the shared layout object, and then runs the report. During the run
 * the layout's Detail_Format completes the rows one by one. The layouts outlive a run, so
 * preparation has to come before each one to replace what the last run left.
 */
#include "iva_fatturato.h"

#include "funzioniprospetti.h"

#include "contacts/funzionianagrafica.h"
#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/globals.h"
#include "core/installazione.h"
#include "core/sharedform.h"
#include "documents/costanti.h"
#include "documents/funzionidocumenti.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/recordset.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/calendar.h"
#include "platform/widgets/toolbar.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>

// The statement layouts are compiled into this library.
static void CaricaProspetti()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this helper stands outside the
    // anonymous one below. Calling it more than once does no harm.
    Q_INIT_RESOURCE(prospetti);
}

namespace {

// The band's key as well as part of the lookup: tools are added under this name and fetched again
// with it, so both uses must agree.
const QString Banda = QStringLiteral("Scadenzario");
const QString PrefissoInizio = QStringLiteral("Data inizio interrogazione: ");
const QString PrefissoFine = QStringLiteral("Data fine interrogazione: ");
const QString FormatoFrame = QStringLiteral("dddd, d mmmm yyyy");
const QString FormatoTitolo = QStringLiteral("d mmmm yyyy");
const QString FormatoFile = QStringLiteral("dd_mmm_yyyy");
const QString FormatoImporti = QStringLiteral("#,###.00");
const QString Separatore = QString(27, QLatin1Char('-'));

void Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

// Used for the VAT balance, where the label beside the figure already tells credit from debit.
qz::Currency Assoluto(qz::Currency Valore)
{
    return Valore < qz::Currency() ? -Valore : Valore;
}

// One item of the period list; separators set no dates.
struct VocePeriodo
{
    QString Testo;
    // Inizio and Fine are either both set or both empty. ActiveBar21_ComboSelChange tests only
    // Inizio before it dereferences the two, so an item with a start must have an end as well.
    std::optional<QDate> Inizio;
    std::optional<QDate> Fine;
};

// The twelve items for the year of Oggi: the quarters of this year and of the
// one before, then the two whole years.
QList<VocePeriodo> VociPeriodo(const QDate &Oggi)
{
    const int Y = Oggi.year();
    const int P = Y - 1;
    // The texts double as keys: a chosen item is found again by comparing its whole text, padding
    // blanks included. Changing the wording here changes what the combo's text must match.
    const auto trimestri = [](int anno) {
        const QString a = QString::number(anno);
        return QList<VocePeriodo>{
            {QStringLiteral("I°   trimestre ") + a, QDate(anno, 1, 1), QDate(anno, 3, 31)},
            {QStringLiteral("II°  trimestre ") + a, QDate(anno, 4, 1), QDate(anno, 6, 30)},
            {QStringLiteral("III° trimestre ") + a, QDate(anno, 7, 1), QDate(anno, 9, 30)},
            {QStringLiteral("IV° trimestre ") + a, QDate(anno, 10, 1), QDate(anno, 12, 31)},
        };
    };
    QList<VocePeriodo> voci = trimestri(Y);
    voci.append({Separatore, std::nullopt, std::nullopt});
    voci.append(trimestri(P));
    voci.append({Separatore, std::nullopt, std::nullopt});
    // Form_Load composes this same text to preselect the current year, so the two wordings have to
    // stay equal.
    voci.append(
        {QStringLiteral("Tutto anno ") + QString::number(Y), QDate(Y, 1, 1), QDate(Y, 12, 31)});
    voci.append(
        {QStringLiteral("Tutto anno ") + QString::number(P), QDate(P, 1, 1), QDate(P, 12, 31)});
    return voci;
}

// The query functions insert the dates as they come, so the # delimiters have to be part of the
// text: 31 March 2025 goes in as #03/31/2025#.
QString Letterale(const QDate &Data)
{
    return QLatin1Char('#') + DataSQL(Data) + QLatin1Char('#');
}

// A file name made of dates and month names holds no path character; should a
// month name carry one, it becomes "_".
QString NomeFileSicuro(QString Nome)
{
    // Control characters are replaced as well as the punctuation listed, one for one, so the
    // length of the name does not change: "a/b" becomes "a_b".
    for (QChar &c : Nome) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return Nome;
}

QByteArray TestoLayout(const QString &Risorsa)
{
    // The resources must be registered before the file is opened. A resource that cannot be opened
    // yields an empty text, which the constructors pass on to loadLayoutText as it is.
    CaricaProspetti();
    QFile file(Risorsa);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString Stampato()
{
    return QStringLiteral("Stampato con Quarzel! (") + IndirizzoWeb() + QLatin1Char(')');
}

} // namespace

// --- Layouts -----------------------------------------------------------------------------

Iva_1 &Iva_1::instance()
{
    // Built at the first call and kept until the program ends, so captions, field texts and the
    // query set for one run are still there at the next.
    static Iva_1 layout;
    return layout;
}

Iva_1::Iva_1()
    : m_report(QStringLiteral("Riepilogo IVA..."))
{
    m_report.loadLayoutText(TestoLayout(QStringLiteral(":/Prospetti/Iva_1.xml")));
    m_report.setProperty(QStringLiteral("ReportFooter"), QStringLiteral("Label19"),
                         QStringLiteral("Caption"), Stampato());
    // The handler captures this, so it is tied to the address of this object and must not outlive
    // it.
    m_report.setDetailFormat([this] { Detail_Format(); });
}

// Completes one row of the VAT listing: "Dati" becomes the document number and the counterparty's
// name, as in "12 - Rossi". The name takes two lookups, from the document to its contact id and
// from there to the contact, which is why m_controparti keeps it by document id.
void Iva_1::Detail_Format()
{
    ErrorMode onError(OnError::Ignore);
    const report::DataControl *riga = m_report.dataControl();
    // A document's counterparty is looked up once for all its lines, and afresh
    // in every run (a counterparty renamed since the last one prints its new name).
    if (const db::Recordset *righe = riga->recordset(); righe && righe->absolutePosition() == 1)
        m_controparti.clear();
    QString RagioneSociale;
    onError.run([&] {
        const qint32 IDFattura = riga->field(QStringLiteral("IDFattura")).toInt32();
        const auto noto = m_controparti.constFind(IDFattura);
        if (noto != m_controparti.constEnd()) {
            RagioneSociale = *noto;
            return;
        }
        // A failed lookup prints no name and is tried again at the next line.
        RagioneSociale = get_Contatto(get_IDcontattoFattura(IDFattura)).RagioneSociale;
        m_controparti.insert(IDFattura, RagioneSociale);
    });
    // A run of its own, so that the number is still printed when the name could not be found: the
    // text is then "12 - " with nothing after it.
    onError.run([&] {
        m_report.field(QStringLiteral("Dati"))
            ->setText(riga->field(QStringLiteral("Numero")).textOrEmpty() + " - " + RagioneSociale);
    });
}

Fatturato1 &Fatturato1::instance()
{
    static Fatturato1 layout;
    return layout;
}

Fatturato1::Fatturato1()
    : m_report(QStringLiteral("Fatturato..."))
{
    m_report.loadLayoutText(TestoLayout(QStringLiteral(":/Prospetti/Fatturato1.xml")));
    m_report.setProperty(QStringLiteral("ReportFooter"), QStringLiteral("Label19"),
                         QStringLiteral("Caption"), Stampato());
    // Detail_Format adds to TotIngresso and TotUscita, so its result depends on the rows before
    // it; PreparaFatturato sets both back to zero ahead of a run.
    m_report.setDetailFormat([this] { Detail_Format(); });
}

// The amount of a row is the sum of its document's lines without VAT, signed by
// the document's DirezioneContabile.
void Fatturato1::Detail_Format()
{
    ErrorMode onError(OnError::Ignore);
    const report::DataControl *riga = m_report.dataControl();
    Contatto C;
    // The contact id is on the row itself here, so one lookup is enough, where the VAT layout has
    // to go through the document.
    onError.run([&] { C = get_Contatto(riga->field(QStringLiteral("IDContatto")).toInt32()); });
    onError.run([&] {
        m_report.field(QStringLiteral("Dati"))
            ->setText(riga->field(QStringLiteral("Numero")).textOrEmpty() + " - " +
                      C.RagioneSociale);
    });
    // The direction as the database compared it when it chose the row: without
    // regard to case, so that "uscita" counts where the VAT statement counts it.
    CodiceProprieta Direzione = Ingresso;
    // Ingresso is the starting value and stays when the field cannot be read. Since QueryFatturato
    // admits only the two directions, a row that is not Uscita is Ingresso.
    onError.run([&] {
        if (riga->field(QStringLiteral("Proprietà"))
                .textOrEmpty()
                .compare(get_NomeProprieta(Uscita), Qt::CaseInsensitive) == 0)
            Direzione = Uscita;
    });

    // Stays zero when the row's id or sign cannot be read, so that row leaves the totals as they
    // were.
    qz::Currency A;
    onError.run([&] {
        A = get_ImportoFatturato(riga->field(QStringLiteral("IDFattura")).toInt32(),
                                 riga->field(QStringLiteral("DirezioneContabile")));
    });
    // A already has its sign, so a document with sign -1 lowers the total of its own side. Uscita
    // rows of 100 and -30 and an Ingresso row of 40 give TotUscita 70, TotIngresso 40 and a
    // difference of 30.
    if (Direzione == Uscita)
        TotUscita += A;
    else
        TotIngresso += A;

    // Each field is written in a separate run, so one that fails does not keep the others from
    // being filled.
    const auto scrivi = [&](const QString &campo, qz::Currency valore) {
        onError.run(
            [&] { m_report.field(campo)->setText(qz::formatCurrency(valore, FormatoImporti)); });
    };
    scrivi(QStringLiteral("Field_Parziale"), A);
    // The running totals are written again at each row; after the last one the fields hold the
    // totals of the period.
    scrivi(QStringLiteral("FattureIngresso"), TotIngresso);
    scrivi(QStringLiteral("FattureUscita"), TotUscita);
    scrivi(QStringLiteral("FattureDelta"), TotUscita - TotIngresso);
}

// --- Window ------------------------------------------------------------------------------

Iva_Fatturato &Iva_Fatturato::instance()
{
    // QPointer turns null when the window is destroyed, so the next call creates a new one instead
    // of returning a dangling reference. A reference obtained here is good only as long as that
    // window exists.
    static QPointer<Iva_Fatturato> finestra;
    if (!finestra)
        finestra = new Iva_Fatturato;
    return *finestra;
}

Iva_Fatturato::Iva_Fatturato(QWidget *parent)
    : kit::Window(parent)
{
    setObjectName(QStringLiteral("Iva_Fatturato"));
    setWindowTitle(QStringLiteral("Fatturato ed IVA"));
    // The order matters: createLayout places the toolbar and the frames made by the two calls
    // before it, and resetWindow looks up tools that createToolbar added.
    createToolbar();
    createCalendars();
    createLayout();
    // A virtual call from a constructor resolves to this class's own version, even when the object
    // being built is of a derived class.
    resetWindow();
}

Iva_Fatturato::~Iva_Fatturato() = default;

void Iva_Fatturato::createToolbar()
{
    ActiveBar21 = new kit::Toolbar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    ActiveBar21->addBand(Banda, QStringLiteral("Scadenzario"));
    // The tool names are matched as plain strings in ActiveBar21_ToolClick and in the get and set
    // methods, so renaming a tool means changing it there too. The captions are free to change.
    ActiveBar21->addCheck(Banda, QStringLiteral("CalcolaIVA"), QStringLiteral("Calcola IVA"),
                          QStringLiteral("accessories-calculator"),
                          QStringLiteral("Calcola l'IVA per il periodo selezionato"));
    ActiveBar21->addCheck(Banda, QStringLiteral("CalcolaFatturato"),
                          QStringLiteral("Calcola Fatturato"),
                          QStringLiteral("x-office-spreadsheet"),
                          QStringLiteral("Lista dei documenti il periodo selezionato"));
    ActiveBar21->addCombo(Banda, QStringLiteral("Periodo"), QStringLiteral("Periodo"), 133,
                          QStringLiteral("Seleziona il periodo di interesse"));
    ActiveBar21->addButton(Banda, QStringLiteral("info"), QStringLiteral("info"),
                           QStringLiteral("dialog-information"), QStringLiteral("Warning!"));
    const QString esporta = QStringLiteral("Esporta");
    ActiveBar21->addBand(esporta, esporta);
    ActiveBar21->addButton(esporta, QStringLiteral("Stampa"), QString(),
                           QStringLiteral("document-print-preview"));
    ActiveBar21->addButton(esporta, QStringLiteral("doc"), QString(),
                           QStringLiteral("x-office-document"));
    ActiveBar21->addButton(esporta, QStringLiteral("pdf"), QString(),
                           QStringLiteral("application-pdf"));

    connect(ActiveBar21, &kit::Toolbar::ToolClick, this, &Iva_Fatturato::ActiveBar21_ToolClick);
    connect(ActiveBar21, &kit::Toolbar::ComboSelChange, this,
            &Iva_Fatturato::ActiveBar21_ComboSelChange);
}

void Iva_Fatturato::createCalendars()
{
    // The frame and calendar parameters are references to pointers, so the lambda fills the
    // window's own members. Each calendar is a child of its frame, and each frame a child of the
    // window, so Qt deletes them along with it.
    const auto crea = [this](QGroupBox *&frame, kit::Calendar *&calendario, const char *nome,
                             const char *nomeCalendario, const QString &didascalia) {
        frame = new QGroupBox(didascalia, this);
        frame->setObjectName(QLatin1String(nome));
        calendario = new kit::Calendar(frame);
        calendario->setObjectName(QLatin1String(nomeCalendario));
        calendario->setLocale(qz::userLocale());
        auto *layout = new QVBoxLayout(frame);
        layout->addWidget(calendario);
        frame->setMinimumWidth(420);
    };
    crea(FrameStart, Calendar1, "FrameStart", "Calendar1",
         QStringLiteral("Data inizio interrogazione"));
    crea(FrameEnd, Calendar2, "FrameEnd", "Calendar2", QStringLiteral("Data fine interrogazione"));

    for (kit::Calendar *c : {Calendar1, Calendar2}) {
        QGroupBox *frame = c == Calendar1 ? FrameStart : FrameEnd;
        const QString prefisso = c == Calendar1 ? PrefissoInizio : PrefissoFine;
        // The lambda outlives this loop, so it copies the frame, the prefix and the calendar
        // pointer; capturing them by reference would leave it with dead variables.
        const auto mostra = [this, frame, prefisso, c] { MostraData(frame, prefisso, c); };
        // Choosing a day, a month and a year are separate signals. The same handler on all three
        // keeps the frame's title in step with the calendar.
        connect(c, &kit::Calendar::Click, this, mostra);
        connect(c, &kit::Calendar::NewMonth, this, mostra);
        connect(c, &kit::Calendar::NewYear, this, mostra);
    }
}

void Iva_Fatturato::createLayout()
{
    auto *calendari = new QVBoxLayout;
    calendari->addWidget(FrameStart);
    calendari->addWidget(FrameEnd);
    calendari->addStretch(1);
    auto *centro = new QHBoxLayout;
    centro->addLayout(calendari);
    centro->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ActiveBar21);
    layout->addLayout(centro, 1);
}

// Sets the starting choice, turnover on and VAT off. Exactly one of the two checks is meant to be
// on, since the print and export buttons act on whichever is checked.
void Iva_Fatturato::resetWindow()
{
    set_CalcolaIVA(false);
    set_CalcolaFatturato(true);
}

bool Iva_Fatturato::get_CalcolaIVA() const
{
    return ActiveBar21->tool(Banda, QStringLiteral("CalcolaIVA"))->checked();
}

bool Iva_Fatturato::get_CalcolaFatturato() const
{
    return ActiveBar21->tool(Banda, QStringLiteral("CalcolaFatturato"))->checked();
}

void Iva_Fatturato::set_CalcolaIVA(bool Valore)
{
    ActiveBar21->tool(Banda, QStringLiteral("CalcolaIVA"))->setChecked(Valore);
}

void Iva_Fatturato::set_CalcolaFatturato(bool Valore)
{
    ActiveBar21->tool(Banda, QStringLiteral("CalcolaFatturato"))->setChecked(Valore);
}

// Sets the period back to the whole current year at each load and leaves the choice of statement
// alone. All the steps share one run, so an error skips the rest and goes to the caller.
void Iva_Fatturato::Form_Load()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        ImpostaForm(this);
        const QDate oggi = qz::today();
        kit::Tool *periodo = ActiveBar21->tool(Banda, QStringLiteral("Periodo"));
        // The window can be loaded more than once; without clearing, the twelve items would be
        // added again each time.
        periodo->clear();
        for (const VocePeriodo &voce : VociPeriodo(oggi))
            periodo->addItem(voce.Testo);
        periodo->setText(QStringLiteral("Tutto anno ") + QString::number(oggi.year()));
        // The calendars are set directly to the year the combo shows, so the dates do not depend
        // on the combo raising its change event.
        Calendar1->setValue(QDate(oggi.year(), 1, 1));
        Calendar2->setValue(QDate(oggi.year(), 12, 31));
        // The frames name the period the statements will compute. A calendar
        // that holds its date already (the window opened before) raises no
        // event, so they are set here and not left to the calendars.
        MostraData(FrameStart, PrefissoInizio, Calendar1);
        MostraData(FrameEnd, PrefissoFine, Calendar2);
    });
}

void Iva_Fatturato::MostraData(QGroupBox *Frame, const QString &Prefisso, kit::Calendar *Calendario)
{
    ErrorMode onError(OnError::Pass);
    onError.run(
        [&] { Frame->setTitle(Prefisso + qz::formatDate(Calendario->value(), FormatoFrame)); });
}

// The items are rebuilt from today's date: after New Year the list built the
// year before no longer matches the same periods.
void Iva_Fatturato::ActiveBar21_ComboSelChange(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Ignore);
    if (Tool->name() != QLatin1String("Periodo"))
        return;
    QString testo;
    // If the text cannot be read it stays empty, no item matches and the calendars keep their
    // dates.
    onError.run([&] { testo = Tool->text(); });
    for (const VocePeriodo &voce : VociPeriodo(qz::today())) {
        // A separator has no start date, so choosing one changes nothing. "Tutto anno 2025" sets 1
        // January and 31 December 2025, provided that 2025 is this year or the last.
        if (voce.Inizio && voce.Testo == testo) {
            // Two runs, so that the end date is still set when setting the start date fails.
            onError.run([&] { Calendar1->setValue(*voce.Inizio); });
            onError.run([&] { Calendar2->setValue(*voce.Fine); });
            return;
        }
    }
}

// Tells the buttons apart by tool name; a name not listed here does nothing. Errors go on to the
// caller, except those the preview and export methods deal with themselves.
void Iva_Fatturato::ActiveBar21_ToolClick(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        const QString nome = Tool->name();
        if (nome == QLatin1String("CalcolaIVA")) {
            // The clicked check is flipped first and the other is then set to its opposite, which
            // keeps exactly one on. With turnover on, a click on VAT turns VAT on and turnover
            // off; a second click on VAT brings turnover back.
            set_CalcolaIVA(!get_CalcolaIVA());
            set_CalcolaFatturato(!get_CalcolaIVA());
        } else if (nome == QLatin1String("CalcolaFatturato")) {
            set_CalcolaFatturato(!get_CalcolaFatturato());
            set_CalcolaIVA(!get_CalcolaFatturato());
        } else if (nome == QLatin1String("info")) {
            Avviso(QStringLiteral("I risultati del calcolo IVA devono essere intesi come "
                                  "indicativi e non possono essere usati per fini dichiarativi!"));
        } else if (nome == QLatin1String("Stampa")) {
            // The checks decide, not the button, and as one of the two is on, a click gives one
            // statement.
            if (get_CalcolaIVA())
                AnteprimaIVA();
            if (get_CalcolaFatturato())
                AnteprimaFatturato();
        } else if (nome == QLatin1String("pdf") || nome == QLatin1String("doc")) {
            const QString formato =
                nome == QLatin1String("pdf") ? QStringLiteral("PDF") : QStringLiteral("DOC");
            if (get_CalcolaIVA())
                EsportaIVA(formato);
            if (get_CalcolaFatturato())
                EsportaFatturato(formato);
        }
    });
}

// --- Statements --------------------------------------------------------------------------

// Errors reach the caller: the preview goes on without the step, the export stops.
void Iva_Fatturato::PreparaIVA(const QString &Ordine)
{
    ErrorMode onError(OnError::Pass);
    report::Report &r = Iva_1::instance().report();
    onError.run([&] {
        // The dates come from the calendars and not from the period combo, so a day picked by hand
        // counts even if the combo still shows another period.
        const QDate d1 = Calendar1->value().date();
        const QDate d2 = Calendar2->value().date();
        const QString L1 = Letterale(d1);
        const QString L2 = Letterale(d2);
        // These must start at zero: CalcolaIVA_Periodo leaves a side without lines as it was
        // passed in, and a period with no VAT at all then gives a balance of zero.
        qz::Currency Credito, Debito, Saldo;
        CalcolaIVA_Periodo(L1, L2, Credito, Debito, Saldo);
        r.field(QStringLiteral("IVACredito"))->setText(qz::formatCurrency(Credito, FormatoImporti));
        r.field(QStringLiteral("IVADebito"))->setText(qz::formatCurrency(Debito, FormatoImporti));
        r.field(QStringLiteral("IVADelta"))
            ->setText(qz::formatCurrency(Assoluto(Saldo), FormatoImporti));
        // The sign of Saldo goes into the wording, as the figure is printed without it. A Credito
        // of 100 and a Debito of -150 give -50, printed as 50 beside "Totale IVA a debito :".
        QString esito;
        if (Saldo > qz::Currency())
            esito = QStringLiteral("Totale IVA a credito :");
        else if (Saldo < qz::Currency())
            esito = QStringLiteral("Totale IVA a debito :");
        else
            esito = QStringLiteral("IVA a pareggio :");
        r.label(QStringLiteral("Label18"))->setCaption(esito);
        const QString Q = QueryListaIVA(L1, L2, Ordine);
        r.dataControl()->setDataSourceName(NomeDSN);
        const QString titolo = "Situazione IVA dal " + qz::formatDate(d1, FormatoTitolo) + " al " +
                               qz::formatDate(d2, FormatoTitolo);
        r.label(QStringLiteral("Data_banco"))->setCaption(titolo);
        r.setCaption(titolo);
        // The listing uses the same two date literals as the totals above, so both cover the same
        // period. It comes last in the shared run: an error in an earlier step means this query is
        // not set.
        r.dataControl()->setSource(Q);
    });
}

void Iva_Fatturato::PreparaFatturato(const QString &Ordine)
{
    ErrorMode onError(OnError::Pass);
    Fatturato1 &layout = Fatturato1::instance();
    report::Report &r = layout.report();
    onError.run([&] {
        const QDate d1 = Calendar1->value().date();
        const QDate d2 = Calendar2->value().date();
        const QString L1 = Letterale(d1);
        const QString L2 = Letterale(d2);
        // The layout object survives from one run to the next and Detail_Format only adds, so
        // without this the totals of the last statement would be carried into the new one.
        layout.TotIngresso = qz::Currency();
        layout.TotUscita = qz::Currency();
        const QString zero = qz::formatCurrency(qz::Currency(), FormatoImporti);
        // A period without documents has no row to fill these fields, so they get their zeros
        // here; otherwise they would still show the figures of the run before.
        for (const char *campo : {"FattureIngresso", "FattureUscita", "FattureDelta"})
            r.field(QLatin1String(campo))->setText(zero);
        r.dataControl()->setDataSourceName(NomeDSN);
        const QString titolo = "Fatturato dal " + qz::formatDate(d1, FormatoTitolo) + " al " +
                               qz::formatDate(d2, FormatoTitolo);
        r.label(QStringLiteral("Data_banco"))->setCaption(titolo);
        r.setCaption(titolo);
        r.dataControl()->setSource(QueryFatturato(L1, L2, Ordine));
    });
}

void Iva_Fatturato::AnteprimaIVA()
{
    ErrorMode onError(OnError::Ignore);
    // Descending order puts "Iva a debito" ahead of "Iva a credito", the reverse of the export,
    // which sorts the same column upwards. Within a side the latest dates come first, and [Codice]
    // settles lines of the same day.
    onError.run([&] { PreparaIVA(QStringLiteral("Tipo_IVA_IO Desc, [Data] Desc, [Codice] ASC")); });
    report::Report &r = Iva_1::instance().report();
    onError.run([&] { r.run(); });
    onError.run([&] { report::showPreview(r, this); });
}

void Iva_Fatturato::AnteprimaFatturato()
{
    ErrorMode onError(OnError::Ignore);
    // Descending order lists Uscita before Ingresso; the export has them the other way round. The
    // totals do not depend on the order, since each row goes to its own side.
    onError.run([&] { PreparaFatturato(QStringLiteral("Proprietà Desc, [Data] Desc")); });
    report::Report &r = Fatturato1::instance().report();
    onError.run([&] { r.run(); });
    onError.run([&] { report::showPreview(r, this); });
}

QString Iva_Fatturato::FileEsportazione(const QString &Base, const QString &Formato) const
{
    const QString cartella = qz::appDir() + QLatin1String("/Export/");
    // "DOC" stands for an RTF file, hence the .rtf ending. Another format gives an empty name,
    // which Esporta takes as the sign to do nothing.
    if (Formato == QLatin1String("PDF"))
        return cartella + NomeFileSicuro(Base) + QLatin1String(".pdf");
    if (Formato == QLatin1String("DOC"))
        return cartella + NomeFileSicuro(Base) + QLatin1String(".rtf");
    return QString();
}

// Expects a report that is already prepared. It has no error handling of its own: a failure in the
// run or in writing the file goes up to the calling export method.
void Iva_Fatturato::Esporta(report::Report &Report, const QString &Base, const QString &Formato)
{
    const QString F = FileEsportazione(Base, Formato);
    if (F.isEmpty())
        return;
    // The exporters work on the report's pages, so the run has to come first.
    Report.run();
    if (Formato == QLatin1String("PDF"))
        report::exportPdf(*Report.pages(), F);
    else
        report::exportRtf(*Report.pages(), F);
    // Reached only when the export raised no error, so the message names a file that has been
    // written.
    Avviso("Report esportato in " + F);
}

void Iva_Fatturato::EsportaIVA(const QString &Formato)
{
    ErrorMode onError(OnError::Box);
    onError.run([&] {
        // Both dates are in the name, in the form IVA_01_gen_2025___31_dic_2025, so different
        // periods go to different files while the same period and format give the same name again.
        const QString B = "IVA_" + qz::formatDate(Calendar1->value(), FormatoFile) + "___" +
                          qz::formatDate(Calendar2->value(), FormatoFile);
        // Preparation and export share one run, unlike in the preview: if PreparaIVA fails, no
        // file is written from a half-prepared layout.
        PreparaIVA(QStringLiteral("Tipo_IVA_IO ASC, [Data] Desc, [Codice] ASC"));
        Esporta(Iva_1::instance().report(), B, Formato);
    });
}

void Iva_Fatturato::EsportaFatturato(const QString &Formato)
{
    ErrorMode onError(OnError::Box);
    onError.run([&] {
        const QString B = "Fatturato_" + qz::formatDate(Calendar1->value(), FormatoFile) + "___" +
                          qz::formatDate(Calendar2->value(), FormatoFile);
        // This also zeroes the running totals, so an export made right after a preview does not
        // count the same documents twice.
        PreparaFatturato(QStringLiteral("Proprietà ASC, [Data] Desc"));
        Esporta(Fatturato1::instance().report(), B, Formato);
    });
}
