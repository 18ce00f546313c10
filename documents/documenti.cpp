/*
 * Builds and drives the window where documents are listed, shown, entered, printed and exported. A
 * filter, direction or search sets a new query on AdodcDocumenti and refreshes it;
 * AdodcDocumenti_MoveComplete then empties the boxes and loads the current row's document. The
 * methods share ProprietaDocumento (the direction listed), InInserimento (a new document is being
 * typed, so list moves leave the boxes alone) and IDDocumentoMostrato (the document on screen, 0
 * for none). The constructor only makes the widgets, so Form_Load must run before use. Steps that
 * may unload the window are followed by a LoadGuard test.
 */
#include "documenti.h"

#include "documenti_campi.h"
#include "documentiassociabili.h"
#include "funzioni_numerazione.h"
#include "funzionidocumenti.h"
#include "pagamentifrazionati.h"
#include "prodottiservizi.h"
#include "stampadocumento.h"

#include "contacts/combocomuni.h"
#include "contacts/funzionianagrafica.h"
#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/sharedform.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/tabcontrol.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

using namespace documenti;

namespace {

// The query the list holds until a filter is applied. Its seven columns are the grid's, and the
// other list queries below select the same seven, because IDFatturaCorrente and NumeroCorrente
// read the current row by column name.
const QString ListaVuota = QStringLiteral(
    "SELECT Numero, TipoDocumento, RagioneSociale, Data, CAUSALE, Proprietà, IDFattura FROM "
    "[VistaSuiDocumenti] WHERE IDFattura = 9999 ");
const QString Preferences = QStringLiteral("Preferences");

// One header box: its index, label (index and text), most characters typed
// (0: no limit) and tooltip.
struct Campo
{
    // Key of the box in txtFields and end of its object name. It is not the position in the table:
    // the rest of the class addresses the boxes by this number, so rows may move but numbers may
    // not change.
    int Index;
    // Key of the label in lblLabels, numbered apart from the boxes: box 5 has label 24. A negative
    // value makes no label; 0 is a real label, that of the box "Città".
    int Etichetta;
    // Read as UTF-8, like the tooltip, since texts such as "Città" are not plain ASCII.
    const char *Testo;
    int Lunghezza;
    const char *Suggerimento;
};

// In the order of the focus.
const Campo Campi[] = {
    {1, 1, "Numero", 50, "Numero del documento"},
    {4, 2, "Tipo", 50, "Tipo di documento"},
    {18, 17, "Rif.", 50, "Riferimento ad altro documento"},
    {2, 4, "Ragione", 50, "Ragione sociale"},
    {3, 3, "P. IVA", 50, "Partita IVA Cliente/Fornitore"},
    {11, 11, "Ora Spedizione", 0, "Ora di spedizione o di arrivo del documento"},
    {10, 10, "Costo spedizione", 0, "Costo globale della spedizione"},
    {14, 14, "Pagamento", 0, "Tipo di pagamento"},
    {6, 6, "Causale", 50, "Causale"},
    {15, 15, "Indirizzo", 0, "Luogo di destinazione della merce o fattura"},
    {16, 0, "Città", 30, ""},
    {0, -1, "", 2, ""},
    {19, -1, "", 5, ""},
    {20, 18, "Totale", 0, "Importo totale del documento (calcolato manualmente)"},
    {5, 24, "Ragione Sociale", 50, "Ragione sociale"},
    {17, 16, "Indirizzo", 0, "Eventuale altra destinazione"},
    {22, 25, "Città:", 30, ""},
    {21, -1, "", 2, ""},
    {7, -1, "", 5, ""},
    {8, 8, "Corriere", 50, "Corriere"},
    {9, 9, "Aspetto esteriore", 50, "Aspetto estetico"},
    {12, 12, "N. colli", 0, "Numero dei colli"},
    {13, 13, "Porto", 0, "Porto"},
};

// The one font of the boxes, labels and pickers. The size has a fraction, hence setPointSizeF; the
// widths worked out at the end of createFields are measured with this same font.
QFont CarattereCampi()
{
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSizeF(8.25);
    return carattere;
}

// A narrow picker to stand beside a box. The size policy makes the width follow the minimum length
// of two characters and not the entries, so a long name in the list cannot widen its column of the
// grid. The parent owns the result.
kit::ComboBox *Picker(const QString &nome, const QString &suggerimento, QWidget *parent)
{
    auto *combo = new kit::ComboBox(parent);
    combo->setObjectName(nome);
    combo->setToolTip(suggerimento);
    combo->setFont(CarattereCampi());
    combo->setMinimumContentsLength(2);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

kit::DatePicker *Data(const QString &nome, const QString &suggerimento, QWidget *parent)
{
    auto *data = new kit::DatePicker(parent);
    data->setObjectName(nome);
    data->setToolTip(suggerimento);
    data->setFont(CarattereCampi());
    return data;
}

} // namespace

void documenti::Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

// The window is made at the first call. QPointer turns null by itself when the window is deleted,
// so a later call makes a new one and does not return a dangling reference.
Documenti &Documenti::instance()
{
    static QPointer<Documenti> finestra;
    if (!finestra)
        finestra = new Documenti;
    return *finestra;
}

// The order matters: createLayout places the toolbar, the panel and the tabs that the three calls
// before it have made. No document is read here; that is left to Form_Load.
Documenti::Documenti(QWidget *parent)
    : kit::Window(parent)
{
    setObjectName(QStringLiteral("Documenti"));
    setWindowTitle(QStringLiteral("Documenti"));
    createToolbar();
    createFields();
    createTabs();
    createLayout();
}

Documenti::~Documenti() = default;

// The second argument of each tool is its name, and the rest of the class finds the tool by it:
// ActiveBar21_ToolClick compares it as text, and the filter getters look it up. A name changed
// here alone leaves a button that does nothing, without any error.
void Documenti::createToolbar()
{
    ActiveBar21 = new kit::Toolbar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    const QString documenti = QStringLiteral("Documenti");
    const QString filtri = QStringLiteral("Filtri");
    const QString esporta = QStringLiteral("Esporta");
    ActiveBar21->addBand(documenti);
    ActiveBar21->addButton(documenti, "Nuovo", "Nuovo", "document-new");
    ActiveBar21->addButton(documenti, "Salva", "Salva", "document-save");
    ActiveBar21->addButton(documenti, "Elimina", "Elimina", "edit-delete");
    ActiveBar21->addButton(documenti, "Annulla", "Annulla", "edit-undo");
    ActiveBar21->addButton(documenti, "Cerca", "Cerca", "edit-find");
    // "Preventivo" marks the document on screen as a quote, while "Preventivi" in the next band
    // chooses whether the list shows quotes. The two names differ by one letter and are handled
    // separately.
    ActiveBar21->addCheck(documenti, "Preventivo", QString(), "document-properties",
                          QStringLiteral("Il documento corrente è marcato come preventivo"));
    ActiveBar21->addBand(filtri);
    ActiveBar21->addButton(filtri, "Uscita", "Uscita", "go-up", "Elenca documenti in uscita");
    ActiveBar21->addButton(filtri, "Ingresso", "Ingresso", "go-down",
                           "Elenca documenti in ingresso");
    ActiveBar21->addCheck(filtri, "Preventivi", "Preventivi", "x-office-document-template",
                          "Elenca preventivi");
    // Made empty here; InizializzaFiltri adds its four entries.
    ActiveBar21->addCombo(filtri, "Stato_filtro", "Stato", 100,
                          "Elenca documenti con il seguente stato");
    ActiveBar21->addButton(filtri, "Precedente", QString(), "go-previous", "Documento precedente");
    ActiveBar21->addButton(filtri, "Successivo", QString(), "go-next", "Prossimo documento");
    ActiveBar21->addButton(filtri, "Inserimento", "Inserimento", "list-add",
                           "Inserisci i prodotti/servizi per il documento corrente");
    ActiveBar21->addBand(esporta);
    ActiveBar21->addButton(esporta, "Stampa", QString(), "document-print-preview",
                           "Anteprima e stampa del documento corrente");
    ActiveBar21->addButton(esporta, "doc", QString(), "x-office-document",
                           "Esporta il documento corrente nel formato Word");
    ActiveBar21->addButton(esporta, "pdf", QString(), "application-pdf",
                           "Esporta il documento corrente nel formato Adobe");

    connect(ActiveBar21, &kit::Toolbar::ToolClick, this, &Documenti::ActiveBar21_ToolClick);
    connect(ActiveBar21, &kit::Toolbar::ComboSelChange, this,
            &Documenti::ActiveBar21_ComboSelChange);
}

// Works in stages that depend on one another: the tab pages, the boxes and labels of the table,
// the widgets outside the table, then the placing in grids and the focus order. The municipality
// pickers are given finished boxes, and the grids take labels out of lblLabels by number, so
// whatever is placed must have been made earlier.
void Documenti::createFields()
{
    vbActiveContainer2 = new kit::Panel(QStringLiteral("Dati Documento"), this);
    vbActiveContainer2->setObjectName(QStringLiteral("vbActiveContainer2"));
    vbActiveContainer2->setDarkLook(QColor(255, 255, 0));

    SSTab_Aggiuntivi = new kit::TabControl(vbActiveContainer2);
    SSTab_Aggiuntivi->setObjectName(QStringLiteral("SSTab_Aggiuntivi"));
    VX_Container_Destinatario = new QWidget;
    VX_Container_Destinatario->setObjectName(QStringLiteral("VX_Container_Destinatario"));
    VX_Container_DestinazioneAggiuntiva = new QWidget;
    VX_Container_DestinazioneAggiuntiva->setObjectName(
        QStringLiteral("VX_Container_DestinazioneAggiuntiva"));
    VX_Container_Vari = new QWidget;
    VX_Container_Vari->setObjectName(QStringLiteral("VX_Container_Vari"));
    // The tab pages share the panel's dark background, not its caption colour.
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, vbActiveContainer2->palette().color(QPalette::Window));
    for (QWidget *scheda :
         {VX_Container_Destinatario, VX_Container_DestinazioneAggiuntiva, VX_Container_Vari}) {
        scheda->setPalette(sfondo);
        // A plain child widget lets its parent's background show through unless told to fill its
        // own, so the palette set above would have no effect without this.
        scheda->setAutoFillBackground(true);
    }
    // The tab captions keep the application's colours; the pages are dark like the panel.
    QPalette schede = QApplication::palette();
    // Writing each colour back over itself is not idle: it marks the role as set in this palette.
    // Roles left unmarked would be taken from the parent, and the captions would turn dark with
    // the panel.
    for (QPalette::ColorRole ruolo : {QPalette::WindowText, QPalette::ButtonText, QPalette::Window})
        schede.setColor(ruolo, schede.color(ruolo));
    SSTab_Aggiuntivi->tabBar()->setPalette(schede);
    SSTab_Aggiuntivi->addTab(VX_Container_Destinatario, QStringLiteral("Destinatario"));
    SSTab_Aggiuntivi->addTab(VX_Container_DestinazioneAggiuntiva,
                             QStringLiteral("Destinazione aggiuntiva"));
    SSTab_Aggiuntivi->addTab(VX_Container_Vari, QStringLiteral("Vari"));

    const QFont carattere = CarattereCampi();
    const QPalette colori = kit::Panel::darkLookBoxes();
    const QPalette coloriEtichette = kit::Panel::darkLookLabels();
    // Makes a label and files it in lblLabels under its number. It serves both the rows of the
    // table and the labels added after the loop. It captures the method's locals by reference, so
    // it must not be kept beyond this method.
    const auto etichetta = [&](int Index, const QString &testo) {
        auto *l = new QLabel(testo, vbActiveContainer2);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(Index));
        l->setFont(carattere);
        l->setPalette(coloriEtichette);
        lblLabels[Index] = l;
        return l;
    };

    // Every box starts as a child of the panel, also those that belong on a tab page; they are
    // moved further down. The number is copied into the two lambdas because they run long after
    // the loop has ended.
    for (const Campo &campo : Campi) {
        auto *box = new kit::TextBox(vbActiveContainer2);
        box->setObjectName(QStringLiteral("txtFields_%1").arg(campo.Index));
        box->setTypingLimit(campo.Lunghezza);
        box->setFont(carattere);
        box->setPalette(colori);
        box->setAlignment(Qt::AlignCenter);
        box->setToolTip(QString::fromUtf8(campo.Suggerimento));
        txtFields[campo.Index] = box;
        kit::onGotFocus(box, [this, Index = campo.Index] { txtFields_GotFocus(Index); });
        connect(box, &QLineEdit::editingFinished, this, [this, box, Index = campo.Index] {
            // Only a real loss of focus, as Return alone keeps the cursor in the box.
            if (box->hasFocus())
                return;
            ErrorMode onError(OnError::Ignore);
            onError.run([&] { txtFields_LostFocus(Index); });
        });
        // The test is for 0 or more, not for more than 0, because label 0 exists.
        if (campo.Etichetta >= 0) {
            QLabel *l = etichetta(campo.Etichetta, QString::fromUtf8(campo.Testo));
            l->setBuddy(box);
        }
    }
    QFont piccolo = carattere;
    piccolo.setPointSizeF(7);
    txtFields[18]->setFont(piccolo);
    txtFields[18]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The two names and the two addresses are aligned left, in place of the centring the loop gave
    // them.
    for (int Index : {2, 5, 15, 17})
        txtFields[Index]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // These labels have no row in the table, as they stand beside the date pickers, the payment
    // position and the computed total, which are not numbered boxes.
    etichetta(5, QStringLiteral("Data documento"));
    etichetta(7, QStringLiteral("Data Spedizione"));
    etichetta(21, QStringLiteral("Scadenza"));
    etichetta(20, QStringLiteral("Stato"));
    etichetta(19, QStringLiteral("Totale calcolato"));

    Totale_text = new QLineEdit(vbActiveContainer2);
    Totale_text->setObjectName(QStringLiteral("Totale_text"));
    Totale_text->setEnabled(false);
    Totale_text->setAlignment(Qt::AlignCenter);
    Totale_text->setToolTip(
        QStringLiteral("Importo totale del documento (calcolato automaticamente)"));
    QFont grassetto = carattere;
    grassetto.setBold(true);
    Totale_text->setFont(grassetto);
    QPalette rosso = colori;
    // The box is disabled for good, so Qt paints it with the colours of the Disabled group;
    // setting the active ones would change nothing on screen.
    rosso.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 0, 0));
    rosso.setColor(QPalette::Disabled, QPalette::Base, QColor(255, 255, 192));
    Totale_text->setPalette(rosso);

    Command2 = new QPushButton(QStringLiteral("N"), vbActiveContainer2);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(
        QStringLiteral("Cambia la numerazione in base al tipo di documento selezionato"));
    Command2->setFixedWidth(QFontMetrics(carattere).horizontalAdvance("NN") + 16);
    connect(Command2, &QPushButton::clicked, this, [this] {
        ErrorMode onError(OnError::Ignore);
        onError.run([&] { Command2_Click(); });
    });
    Command_SceltaDocumenti = new QPushButton(vbActiveContainer2);
    Command_SceltaDocumenti->setObjectName(QStringLiteral("Command_SceltaDocumenti"));
    Command_SceltaDocumenti->setIcon(kit::themeIcon(QStringLiteral("edit-copy")));
    Command_SceltaDocumenti->setToolTip(
        QStringLiteral("Visualizza l'elenco dei documenti associabili a quello corrente"));
    // The handler has no error mode of its own, so an error thrown in it is stopped here, before
    // it can reach the event loop.
    connect(Command_SceltaDocumenti, &QPushButton::clicked, this, [this] {
        ErrorMode onError(OnError::Ignore);
        onError.run([&] { Command_SceltaDocumenti_Click(); });
    });

    Combo_TipoDocumenti =
        Picker("Combo_TipoDocumenti", "Elenca i tipi di documento", vbActiveContainer2);
    ComboRagioni = Picker("ComboRagioni", "Anagrafica", vbActiveContainer2);
    ComboStatoDocumento = Picker("ComboStatoDocumento",
                                 "Indica lo stato di pagamento del documento", vbActiveContainer2);
    // Eleven characters is the length of "non saldata", the longest of the three positions
    // offered. This picker has no text box beside it, so its choice must be readable in the picker
    // itself.
    ComboStatoDocumento->setMinimumContentsLength(11);
    ComboPagamento = Picker("ComboPagamento", "Elenca i tipi di pagamento", vbActiveContainer2);
    ComboCausali = Picker("ComboCausali", "Elenca le causali", vbActiveContainer2);
    // The events that pass their errors on end here, where the event loop takes them.
    const auto evento = [this](void (Documenti::*handler)()) {
        return [this, handler] {
            ErrorMode onError(OnError::Ignore);
            onError.run([&] { (this->*handler)(); });
        };
    };
    connect(Combo_TipoDocumenti, &kit::ComboBox::DropDown, this,
            &Documenti::Combo_TipoDocumenti_DropDown);
    // The activated signal comes from a choice of the user and not from a change made by code.
    // Filling or clearing the pickers, as InizializzaFiltri and resetWindow do, therefore does not
    // run the click handlers.
    connect(Combo_TipoDocumenti, &QComboBox::activated, this,
            evento(&Documenti::Combo_TipoDocumenti_Click));
    connect(ComboRagioni, &QComboBox::activated, this, &Documenti::ComboRagioni_Click);
    connect(ComboCausali, &kit::ComboBox::DropDown, this, &Documenti::ComboCausali_DropDown);
    connect(ComboCausali, &QComboBox::activated, this, evento(&Documenti::ComboCausali_Click));
    connect(ComboPagamento, &kit::ComboBox::DropDown, this, &Documenti::ElencaTipiPagamento);
    connect(ComboPagamento, &QComboBox::activated, this, evento(&Documenti::ComboPagamento_Click));

    // The three boxes are passed in a set order, the one of 30 characters, the one of 2 and the
    // one of 5: here 16, 0 and 19, and 22, 21 and 7 for the additional destination. Swapping two
    // of them would still compile.
    ComboCitta = new ComboComuni(txtFields[16], txtFields[0], txtFields[19], vbActiveContainer2);
    ComboCitta->setObjectName(QStringLiteral("ComboCitta"));
    ComboCittaAggiuntiva =
        new ComboComuni(txtFields[22], txtFields[21], txtFields[7], vbActiveContainer2);
    ComboCittaAggiuntiva->setObjectName(QStringLiteral("ComboCittaAggiuntiva"));
    // The same narrow sizing as in Picker, which does not make these two.
    for (ComboComuni *c : {ComboCitta, ComboCittaAggiuntiva}) {
        c->setFont(carattere);
        c->setMinimumContentsLength(2);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    DTPicker_Data_Documento = Data("DTPicker_Data_Documento", "", vbActiveContainer2);
    DTPicker_Data_Spedizione =
        Data("DTPicker_Data_Spedizione", "Data di spedizione o di arrivo del documento",
             vbActiveContainer2);
    DTPicker_Data_Scadenza = Data("DTPicker_Data_Scadenza", "", vbActiveContainer2);

    Check_InvertiSegno =
        new QCheckBox(QStringLiteral("Inverte il valore contabile"), vbActiveContainer2);
    Check_InvertiSegno->setObjectName(QStringLiteral("Check_InvertiSegno"));
    Check_InvertiSegno->setIcon(kit::themeIcon(QStringLiteral("view-refresh")));
    Check_InvertiSegno->setToolTip(QStringLiteral(
        "Se attivato, inverte il valore contabile del documento corrente; utile nel caso di note "
        "di credito/debito o documenti nei quali il verso dell'emissione è contrario a quello "
        "contabile"));

    // Rows of the panel: number, type and reference; counterparty and VAT
    // number; dates, time and payment position; shipping cost, payment and causal.
    auto *griglia = new QGridLayout(vbActiveContainer2);
    griglia->setHorizontalSpacing(6);
    const auto in = [&](int riga, int colonna, QWidget *w, int ampiezza = 1) {
        griglia->addWidget(w, riga, colonna, 1, ampiezza);
    };
    // Takes the number of the label, not of the box beside it: l(0, 6, 17) places "Rif.", which
    // belongs to txtFields[18] in the next column.
    const auto l = [&](int riga, int colonna, int etichettaIndex) {
        griglia->addWidget(lblLabels[etichettaIndex], riga, colonna, Qt::AlignRight);
    };
    l(0, 0, 1);
    in(0, 1, txtFields[1]);
    in(0, 2, Command2);
    l(0, 3, 2);
    in(0, 4, txtFields[4]);
    in(0, 5, Combo_TipoDocumenti);
    l(0, 6, 17);
    in(0, 7, txtFields[18]);
    in(0, 8, Command_SceltaDocumenti);
    l(1, 0, 4);
    in(1, 1, txtFields[2], 4);
    in(1, 5, ComboRagioni);
    l(1, 6, 3);
    in(1, 7, txtFields[3], 2);
    l(2, 0, 5);
    in(2, 1, DTPicker_Data_Documento);
    l(2, 3, 7);
    in(2, 4, DTPicker_Data_Spedizione);
    l(2, 6, 11);
    in(2, 7, txtFields[11], 2);
    l(3, 0, 21);
    in(3, 1, DTPicker_Data_Scadenza);
    l(3, 3, 20);
    in(3, 4, ComboStatoDocumento);
    l(3, 6, 10);
    in(3, 7, txtFields[10], 2);
    l(4, 0, 14);
    in(4, 1, txtFields[14]);
    in(4, 2, ComboPagamento);
    l(4, 3, 6);
    in(4, 4, txtFields[6]);
    in(4, 5, ComboCausali);
    // Spans the nine columns 0 to 8, as far as the button at the end of the first row.
    griglia->addWidget(SSTab_Aggiuntivi, 5, 0, 1, 9);
    // Only the columns of the text boxes share out the extra width; labels and buttons keep their
    // own.
    griglia->setColumnStretch(1, 2);
    griglia->setColumnStretch(4, 2);
    griglia->setColumnStretch(7, 2);

    // The tabs' boxes were made in the panel; each moves to its tab's page.
    const auto pagina = [&](QWidget *scheda) {
        auto *g = new QGridLayout(scheda);
        g->setHorizontalSpacing(6);
        return g;
    };
    // The parent widget of the layout is the tab page, so the widget leaves the panel and becomes
    // the page's child. Its pointer in txtFields or lblLabels stays the same, and the other
    // methods need not know on which page a box lies.
    const auto sposta = [](QGridLayout *g, QWidget *w, int riga, int colonna, int ampiezza = 1,
                           Qt::Alignment allineamento = {}) {
        w->setParent(g->parentWidget());
        g->addWidget(w, riga, colonna, 1, ampiezza, allineamento);
    };
    QGridLayout *d = pagina(VX_Container_Destinatario);
    sposta(d, lblLabels[15], 0, 0, 1, Qt::AlignRight);
    sposta(d, txtFields[15], 0, 1, 4);
    sposta(d, lblLabels[0], 1, 0, 1, Qt::AlignRight);
    sposta(d, txtFields[16], 1, 1);
    sposta(d, txtFields[0], 1, 2);
    sposta(d, txtFields[19], 1, 3);
    sposta(d, ComboCitta, 1, 4);
    sposta(d, lblLabels[18], 2, 0, 1, Qt::AlignRight);
    sposta(d, txtFields[20], 2, 1);
    sposta(d, lblLabels[19], 2, 2, 1, Qt::AlignRight);
    sposta(d, Totale_text, 2, 3, 2);
    d->setColumnStretch(1, 3);
    d->setColumnStretch(4, 2);
    QGridLayout *a = pagina(VX_Container_DestinazioneAggiuntiva);
    sposta(a, lblLabels[24], 0, 0, 1, Qt::AlignRight);
    sposta(a, txtFields[5], 0, 1, 4);
    sposta(a, lblLabels[16], 1, 0, 1, Qt::AlignRight);
    sposta(a, txtFields[17], 1, 1, 4);
    sposta(a, lblLabels[25], 2, 0, 1, Qt::AlignRight);
    sposta(a, txtFields[22], 2, 1);
    sposta(a, txtFields[21], 2, 2);
    sposta(a, txtFields[7], 2, 3);
    sposta(a, ComboCittaAggiuntiva, 2, 4);
    a->setColumnStretch(1, 3);
    a->setColumnStretch(4, 2);
    QGridLayout *v = pagina(VX_Container_Vari);
    sposta(v, lblLabels[8], 0, 0, 1, Qt::AlignRight);
    sposta(v, txtFields[8], 0, 1);
    sposta(v, lblLabels[9], 0, 2, 1, Qt::AlignRight);
    sposta(v, txtFields[9], 0, 3);
    sposta(v, lblLabels[12], 1, 0, 1, Qt::AlignRight);
    sposta(v, txtFields[12], 1, 1);
    sposta(v, lblLabels[13], 1, 2, 1, Qt::AlignRight);
    sposta(v, txtFields[13], 1, 3);
    sposta(v, Check_InvertiSegno, 0, 4, 1);
    v->setColumnStretch(1, 1);
    v->setColumnStretch(3, 1);

    // Widths are measured on a sample slightly longer than the text allowed, so they follow the
    // font: three wide letters for the boxes of 2 characters, seven digits for those of 5, and 12
    // pixels more in both cases.
    const QFontMetrics metriche(carattere);
    for (int Index : {0, 21})
        txtFields[Index]->setFixedWidth(metriche.horizontalAdvance(QStringLiteral("MMM")) + 12);
    for (int Index : {19, 7})
        txtFields[Index]->setFixedWidth(metriche.horizontalAdvance(QStringLiteral("0000000")) + 12);

    // Without an explicit order Qt would follow the order of creation, in which the table's boxes
    // all come before the pickers. Here each picker or button follows the box it serves. A widget
    // added to the panel needs its place in this list too.
    QWidget *ordine[] = {txtFields[1],
                         Command2,
                         txtFields[4],
                         Combo_TipoDocumenti,
                         txtFields[18],
                         Command_SceltaDocumenti,
                         txtFields[2],
                         ComboRagioni,
                         txtFields[3],
                         DTPicker_Data_Documento,
                         DTPicker_Data_Spedizione,
                         txtFields[11],
                         DTPicker_Data_Scadenza,
                         ComboStatoDocumento,
                         txtFields[10],
                         txtFields[14],
                         ComboPagamento,
                         txtFields[6],
                         ComboCausali,
                         txtFields[15],
                         txtFields[16],
                         txtFields[0],
                         txtFields[19],
                         ComboCitta,
                         txtFields[20],
                         txtFields[5],
                         txtFields[17],
                         txtFields[22],
                         txtFields[21],
                         txtFields[7],
                         ComboCittaAggiuntiva,
                         txtFields[8],
                         txtFields[9],
                         txtFields[12],
                         txtFields[13],
                         Check_InvertiSegno};
    // Links each widget to the one before it, hence the start at 1.
    for (size_t i = 1; i < std::size(ordine); ++i)
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);
}

// The empty list is set before MoveComplete is connected, and the handler uses VX_Container1 and
// the grid, which are made further down. Nothing here should refresh the list before both exist.
void Documenti::createTabs()
{
    AdodcDocumenti = new kit::DataControl(this);
    AdodcDocumenti->setObjectName(QStringLiteral("AdodcDocumenti"));
    AdodcDocumenti->setRecordSource(ListaVuota);
    connect(AdodcDocumenti, &kit::DataControl::MoveComplete, this,
            &Documenti::AdodcDocumenti_MoveComplete);

    SSTab1 = new kit::TabControl(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    Documenti_DBGrid1 = new kit::DBGrid;
    Documenti_DBGrid1->setObjectName(QStringLiteral("Documenti_DBGrid1"));
    Documenti_DBGrid1->setToolTip(QStringLiteral("Documenti"));
    Documenti_DBGrid1->setDataSource(AdodcDocumenti);
    const QFontMetrics metriche(Documenti_DBGrid1->font());
    QList<kit::GridColumn> colonne;
    // Column name and width in average characters. With characters of 6 pixels, "Numero" gets 14 *
    // 6 + 16 = 100 pixels. Only the first entry spells out std::pair: it fixes the type of the
    // list, and the others are converted to it.
    for (const auto &[nome, caratteri] : {std::pair{"Numero", 14},
                                          {"TipoDocumento", 22},
                                          {"RagioneSociale", 40},
                                          {"Data", 12},
                                          {"CAUSALE", 16},
                                          {"Proprietà", 10},
                                          {"IDFattura", 9}}) {
        const QString n = QString::fromUtf8(nome);
        colonne.append({n, n, metriche.averageCharWidth() * caratteri + 16, true});
    }
    Documenti_DBGrid1->setColumns(colonne);
    SSTab1->addTab(Documenti_DBGrid1, QStringLiteral("Lista documenti"));

    // The instalments tab does not follow the list by itself: this window tells it which document
    // to show through setDocumento, and whether one is being entered through setInInserimento.
    VX_Container1 = new PagamentiFrazionati;
    VX_Container1->setObjectName(QStringLiteral("VX_Container1"));
    SSTab1->addTab(VX_Container1, QStringLiteral("Pagamenti Frazionati"));
    // Its payment-type picker offers the payments of the documents window's own.
    connect(VX_Container1->comboTipoPagamentoFrazionato(), &kit::ComboBox::DropDown, this,
            &Documenti::ElencaTipiPagamento);
}

// Only the tabs have a stretch, so a taller window gives its extra height to the list and the
// instalments.
void Documenti::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ActiveBar21);
    layout->addWidget(vbActiveContainer2);
    layout->addWidget(SSTab1, 1);
}

QString Documenti::get_PagamentoStato(qint32 Codice)
{
    switch (Codice) {
    case Parziale:
        return get_PosizioneParziale();
    case Saldata:
        return get_PosizioneSaldata();
    case NonSaldata:
        return get_PosizioneNonSaldata();
    // Reached for Nessuna (0) as well as for codes outside the table: a document without a
    // position has an empty text.
    default:
        return QString();
    }
}

QString Documenti::get_PosizioneSaldata()
{
    return get_Saldata();
}

QString Documenti::get_PosizioneNonSaldata()
{
    return get_NonSaldata();
}

QString Documenti::get_PosizioneParziale()
{
    return get_Parziale();
}

QString Documenti::get_ReportAssociato(const QString &TipoDocumento)
{
    // The leading :: calls the free function. Without it the member would call itself without end.
    return ::get_ReportAssociato(TipoDocumento);
}

// Despite the name, what is kept is the direction and not a document type: AggiornaListaDocumenti
// passes ProprietaDocumento, 0 for incoming and 1 for outgoing.
void Documenti::set_LastTypeDocument(qint32 Codice)
{
    SharedForm::ScriviPreferenza(Preferences, QStringLiteral("LastTypeDocument"),
                                 QString::number(Codice));
}

// Gives the direction of the last list shown, for Form_Load. When the preference is missing or
// blank, 1 (outgoing) is stored and returned, so the next call finds it. If the reading fails, the
// error is ignored and the initial 0 (incoming) is returned.
qint32 Documenti::get_LastTypeDocument()
{
    ErrorMode onError(OnError::Ignore);
    qint32 valore = 0;
    onError.run([&] {
        const QString testo =
            SharedForm::VX_ini_1().readKey(Preferences, QStringLiteral("LastTypeDocument"));
        if (testo.trimmed().isEmpty()) {
            set_LastTypeDocument(1);
            valore = 1;
        } else {
            // Only 1 lists outgoing documents; anything else, a number too
            // large for a direction included, lists incoming ones.
            valore = qz::val(testo) == 1 ? Uscita : Ingresso;
        }
    });
    return valore;
}

QString Documenti::get_LastPagamento()
{
    ErrorMode onError(OnError::Ignore);
    QString valore;
    onError.run([&] {
        valore =
            SharedForm::VX_ini_1().readKey(Preferences, QStringLiteral("LastPagamento")).trimmed();
        if (valore.isEmpty()) {
            // The default is assigned before it is stored, so it is returned even if the writing
            // fails. get_LastCausale does the same with "Vendita".
            valore = QStringLiteral("Contanti");
            set_LastPagamento(valore);
        }
    });
    return valore;
}

void Documenti::set_LastPagamento(const QString &Pagamento)
{
    SharedForm::ScriviPreferenza(Preferences, QStringLiteral("LastPagamento"), Pagamento);
}

void Documenti::set_LastCausale(const QString &Causale)
{
    SharedForm::ScriviPreferenza(Preferences, QStringLiteral("LastCausale"), Causale);
}

QString Documenti::get_LastCausale()
{
    ErrorMode onError(OnError::Ignore);
    QString valore;
    onError.run([&] {
        valore =
            SharedForm::VX_ini_1().readKey(Preferences, QStringLiteral("LastCausale")).trimmed();
        if (valore.isEmpty()) {
            valore = QStringLiteral("Vendita");
            set_LastCausale(valore);
        }
    });
    return valore;
}

// An empty selection counts as "Tutti". That is the case before InizializzaFiltri has run and
// after resetWindow, and AggiornaListaDocumenti then adds no condition on the position.
QString Documenti::get_StatoFiltro() const
{
    const QString testo =
        ActiveBar21->tool(QStringLiteral("Filtri"), QStringLiteral("Stato_filtro"))->text();
    return testo.isEmpty() ? QStringLiteral("Tutti") : testo;
}

bool Documenti::get_FiltroPreventivi() const
{
    return ActiveBar21->tool(QStringLiteral("Filtri"), QStringLiteral("Preventivi"))->checked();
}

void Documenti::set_Preventivo(bool Preventivo)
{
    ActiveBar21->tool(QStringLiteral("Documenti"), QStringLiteral("Preventivo"))
        ->setChecked(Preventivo);
}

bool Documenti::get_Preventivo() const
{
    return ActiveBar21->tool(QStringLiteral("Documenti"), QStringLiteral("Preventivo"))->checked();
}

// Each step runs on its own, so that one that fails does not hold back the next. The direction
// must be known before the list is read: AggiornaListaDocumenti filters by it and, at its end,
// stores it again as the last one used.
void Documenti::Form_Load()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] { ImpostaForm(this); });
    onError.run([&] { ProprietaDocumento = get_LastTypeDocument(); });
    onError.run([&] { InizializzaFiltri(); });
    onError.run([&] { AggiornaListaDocumenti(); });
}

// Takes the window back to how the constructor left it, with no document, no filter and the empty
// list, so that Form_Load can run on it again.
void Documenti::resetWindow()
{
    setInInserimento(false);
    IDDocumentoMostrato = 0;
    // Only a starting value: Form_Load replaces it with the direction stored in the preferences.
    ProprietaDocumento = Uscita;
    for (QLineEdit *box : txtFields)
        box->clear();
    Totale_text->clear();
    lblLabels[4]->setText(QStringLiteral("Ragione"));
    lblLabels[18]->show();
    txtFields[20]->show();
    for (kit::ComboBox *c :
         {Combo_TipoDocumenti, ComboRagioni, ComboStatoDocumento, ComboPagamento, ComboCausali})
        c->clear();
    // The municipality lists are loaded again the first time the reopened window drops them down.
    ComboCitta->clear();
    ComboCittaAggiuntiva->clear();
    Check_InvertiSegno->setChecked(false);
    // InizializzaFiltri adds its entries without clearing first, so without this the filter would
    // list each state twice once the window is opened again.
    ActiveBar21->tool(QStringLiteral("Stato_filtro"))->clear();
    set_Preventivo(false);
    ActiveBar21->tool(QStringLiteral("Preventivi"))->setChecked(false);
    SSTab_Aggiuntivi->setTab(0);
    SSTab1->setTab(0);
    AdodcDocumenti->setRecordSource(ListaVuota);
    Documenti_DBGrid1->setCaption(QString());
}

void Documenti::AnnullaInserimento()
{
    if (!InInserimento) {
        Avviso(QStringLiteral("Iniziare prima un documento"));
        return;
    }
    // The question lets events run, and the window may be unloaded before the answer comes. The
    // guard is made before asking and tested afterwards, so that nothing of an unloaded window is
    // touched.
    const kit::LoadGuard finestra(this);
    const kit::Answer risposta =
        kit::messageBox(this, QStringLiteral("Vuoi annullare l'inserimento del documento?"),
                        kit::Icon::Question, kit::Buttons::YesNo);
    if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
        return;
    setInInserimento(false);
    PulisciDocumento();
    set_Preventivo(false);
    // No document is shown now: the instalments tab holds none either.
    VX_Container1->setDocumento(0);
}

// Prepares the boxes for a new document; nothing is stored here. With ReportContinue an error in
// one step is reported and the following steps still run, which is why each box is filled in a run
// of its own.
void Documenti::AggiungiDocumento()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Aggiungi Documento"));
    if (InInserimento) {
        Avviso(TerminarePrima);
        return;
    }
    // Set before anything else changes: from here on AdodcDocumenti_MoveComplete updates only the
    // caption and does not overwrite what is typed.
    setInInserimento(true);
    QString numero;
    // A quote only when the list shows quotes, numbered among the quotes.
    const bool preventivo = get_FiltroPreventivi();
    // The number is worked out now and written only after PulisciDocumento, which would empty the
    // box. For an incoming document it stays empty, since the number is the supplier's.
    onError.run([&] {
        if (ProprietaDocumento == Uscita)
            numero =
                preventivo ? FormattaNuovoNumero(Preventivo, true) : FormattaNuovoNumero(Fattura);
    });
    const kit::LoadGuard finestra(this);
    onError.run([&] { PulisciDocumento(); });
    if (!finestra.stillLoaded())
        return;
    onError.run([&] { txtFields[1]->setText(numero); });
    onError.run([&] { txtFields[4]->setText(QStringLiteral("Fattura")); });
    // Taken once, so the three dates agree even when midnight falls between two of the steps.
    const QString oggi = qz::formatDate(qz::today(), QStringLiteral("dd/mm/yyyy"));
    onError.run([&] { DTPicker_Data_Documento->setValue(oggi); });
    onError.run([&] { DTPicker_Data_Spedizione->setValue(oggi); });
    onError.run([&] { DTPicker_Data_Scadenza->setValue(oggi); });
    onError.run([&] { txtFields[9]->setText(QStringLiteral("IMBALLAGGIO")); });
    onError.run(
        [&] { txtFields[11]->setText(qz::formatDate(qz::now(), QStringLiteral("hh:mm"))); });
    onError.run([&] { txtFields[14]->setText(get_LastPagamento()); });
    if (ProprietaDocumento == Ingresso) {
        onError.run([&] { txtFields[6]->setText(QStringLiteral("ACQUISTO")); });
        onError.run([&] { lblLabels[4]->setText(get_Fornitore()); });
    } else if (ProprietaDocumento == Uscita) {
        onError.run([&] { txtFields[6]->setText(get_LastCausale()); });
        onError.run([&] { lblLabels[4]->setText(get_Cliente()); });
    }
    // Comes after the general defaults because a quote replaces two of them, the number and the
    // type "Fattura". The mark is set in both cases, so that one left by the document shown before
    // is taken away.
    onError.run([&] {
        set_Preventivo(preventivo);
        if (preventivo) {
            // An incoming quote keeps the supplier's number: "PR" alone.
            txtFields[1]->setText(ProprietaDocumento == Uscita ? numero : QStringLiteral("PR"));
            txtFields[4]->setText(QStringLiteral("Preventivo"));
        }
    });
    // Left for last because gaining the focus selects the text of the box, which must already be
    // there.
    onError.run([&] { txtFields[1]->setFocus(); });
}

// Empties what is shown without deciding why: InInserimento and the quote mark are left to the
// callers. The id goes back to 0 first, and from then on exporting and entering lines are refused,
// even though the list may still stand on a row.
void Documenti::PulisciDocumento()
{
    ErrorMode onError(OnError::Ignore);
    IDDocumentoMostrato = 0;
    onError.run([&] { PulisciCampi(this); });
    // The sign belongs to the document shown, like its boxes.
    onError.run([&] { Check_InvertiSegno->setChecked(false); });
    onError.run([&] { VX_Container1->Pulisci(); });
}

void Documenti::ActiveBar21_ComboSelChange(kit::Tool *Tool)
{
    if (Tool->name() == QLatin1String("Stato_filtro"))
        AggiornaListaDocumenti();
}

// Sends each button to its method by the name given in createToolbar; a name not listed here does
// nothing. The whole choice is one run, so an error that a method lets through is ignored here.
void Documenti::ActiveBar21_ToolClick(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Ignore);
    const QString nome = Tool->name();
    onError.run([&] {
        if (nome == QLatin1String("Nuovo")) {
            AggiungiDocumento();
        } else if (nome == QLatin1String("Salva")) {
            SalvaDocumentoCorrente();
        } else if (nome == QLatin1String("Annulla")) {
            AnnullaInserimento();
        } else if (nome == QLatin1String("Elimina")) {
            EliminaDocumento();
        } else if (nome == QLatin1String("Cerca")) {
            // A search reloads the list and would lead away from the document being typed, so it
            // has to wait.
            if (InInserimento) {
                Avviso(TerminarePrima);
                return;
            }
            const kit::LoadGuard finestra(this);
            const QString chiave =
                kit::inputBox(this, QStringLiteral("Inserire una chiave di ricerca"),
                              QStringLiteral("Ricerca documento"));
            if (finestra.stillLoaded())
                CercaDocumento(chiave);
        } else if (nome == QLatin1String("Stampa")) {
            StampaDocumento();
        } else if (nome == QLatin1String("pdf") || nome == QLatin1String("doc")) {
            // mkpath also succeeds when the folder is already there, so no test is needed before
            // it.
            QDir().mkpath(QDir(qz::appDir()).filePath(QStringLiteral("Export")));
            // The second argument is the format read by EsportaDocumento: 0 for pdf, 1 for doc.
            EsportaDocumento(txtFields[1]->text(), nome == QLatin1String("pdf") ? 0 : 1);
        } else if (nome == QLatin1String("Inserimento")) {
            InsArticoli();
        } else if (nome == QLatin1String("Ingresso")) {
            ImpostaDirezione(Ingresso);
        } else if (nome == QLatin1String("Uscita")) {
            ImpostaDirezione(Uscita);
        } else if (nome == QLatin1String("Preventivo")) {
            // The handler turns the check itself. Taking the mark off also empties the type box,
            // so that "Preventivo" does not stay there; putting it on leaves the type as it is.
            Tool->setChecked(!Tool->checked());
            if (!Tool->checked())
                txtFields[4]->clear();
        } else if (nome == QLatin1String("Preventivi")) {
            Tool->setChecked(!Tool->checked());
            AggiornaListaDocumenti();
        } else if (nome == QLatin1String("Precedente")) {
            kit::DataRecordset &rs = AdodcDocumenti->recordset();
            // Positions count from 1, so there is an earlier row only from 2 on. The move itself
            // loads the document, through AdodcDocumenti_MoveComplete.
            if (rs.recordCount() > 0 && rs.absolutePosition() >= 2)
                rs.movePrevious();
        } else if (nome == QLatin1String("Successivo")) {
            kit::DataRecordset &rs = AdodcDocumenti->recordset();
            // A position below 1 means there is no current row. With 3 rows the move is made from
            // 1 and 2 and not from 3, so the list does not run past its last row.
            if (rs.recordCount() > 0 && rs.absolutePosition() >= 1 &&
                rs.absolutePosition() < rs.recordCount())
                rs.moveNext();
        }
    });
}

// The manual total is a supplier's figure: shown for incoming documents only.
void Documenti::ImpostaDirezione(qint32 Proprieta)
{
    ErrorMode onError(OnError::Ignore);
    // Changed before the calls below, since AggiornaListaDocumenti builds its query from it.
    ProprietaDocumento = Proprieta;
    onError.run([&] {
        // Label 18 is the caption "Totale" of box 20, not the label of box 18, which is "Rif.".
        lblLabels[18]->setVisible(Proprieta == Ingresso);
        txtFields[20]->setVisible(Proprieta == Ingresso);
    });
    onError.run([&] { ElencaContatti(); });
    onError.run([&] { AggiornaListaDocumenti(); });
}

// Runs whenever the list comes to rest on a row or is found empty. Outside an insertion it empties
// the boxes, reads the document and hands its id to the instalments tab; during one it changes
// only the grid's caption. A full caption reads "Documenti Uscita (Tutti) : 3/12"; an empty list
// leaves out the position.
void Documenti::AdodcDocumenti_MoveComplete()
{
    ErrorMode onError(OnError::Ignore);
    const QString prefisso =
        get_FiltroPreventivi() ? QStringLiteral("Preventivi ") : QStringLiteral("Documenti ");
    QString didascalia =
        prefisso + get_NomeProprieta(ProprietaDocumento) + " (" + get_StatoFiltro() + ")";
    const kit::DataRecordset &rs = AdodcDocumenti->recordset();
    const kit::LoadGuard finestra(this);
    if (rs.recordCount() > 0) {
        onError.run([&] {
            didascalia += " : " + QString::number(rs.absolutePosition()) + "/" +
                          QString::number(rs.recordCount());
        });
        if (!InInserimento) {
            onError.run([&] { PulisciDocumento(); });
            if (!finestra.stillLoaded())
                return;
            onError.run([&] { LeggiDocumento(); });
            // Must follow PulisciDocumento, which empties the instalments tab as well.
            onError.run([&] { VX_Container1->setDocumento(IDFatturaCorrente()); });
        }
    } else if (!InInserimento) {
        onError.run([&] { VX_Container1->setDocumento(0); });
    }
    onError.run([&] { Documenti_DBGrid1->setCaption(didascalia); });
}

void Documenti::InizializzaFiltri()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        kit::Tool *stato =
            ActiveBar21->tool(QStringLiteral("Filtri"), QStringLiteral("Stato_filtro"));
        // AggiornaListaDocumenti compares these texts letter by letter. An entry renamed here
        // alone would match no case there and list every position, as "Tutti" does.
        for (const char *voce : {"Non saldati", "Saldati", "Parziali", "Tutti"})
            stato->addItem(QString::fromUtf8(voce));
    });
    onError.run([&] {
        ComboStatoDocumento->clear();
        ComboStatoDocumento->addItem(get_PosizioneNonSaldata());
        ComboStatoDocumento->addItem(get_PosizioneSaldata());
        ComboStatoDocumento->addItem(get_PosizioneParziale());
        // Adding entries to an empty combo box selects the first one. Without this, "non saldata"
        // would appear as chosen when nobody chose it.
        ComboStatoDocumento->setCurrentIndex(-1);
    });
    onError.run([&] { VX_Container1->InizializzaStati(); });
    onError.run([&] { ElencaContatti(); });
}

// Looks for the text anywhere in the number, the name or the VAT number. The search stays within
// the current direction but ignores the quote and state filters, so it can find documents the list
// was hiding.
void Documenti::CercaDocumento(const QString &Chiave)
{
    ErrorMode onError(OnError::Ignore);
    // A blank key would match every row that has a number, so the list is left as it is.
    if (Chiave.trimmed().isEmpty())
        return;
    // The key goes inside a quoted SQL text. An apostrophe, as in "L'Aquila", would end that text
    // early unless doubled.
    const QString chiave = Raddoppia_Apici(Chiave);
    onError.run([&] {
        AdodcDocumenti->setRecordSource(
            "SELECT Numero, TipoDocumento, RagioneSociale, Data, CAUSALE, Proprietà, IDFattura "
            "FROM [VistaSuiDocumenti] WHERE [Proprietà] = '" +
            get_NomeProprieta(ProprietaDocumento) + "' AND ([Numero] LIKE '%" + chiave +
            "%' OR [RagioneSociale] LIKE '%" + chiave + "%' OR [PartitaIva] LIKE '%" + chiave +
            "%')");
    });
    const kit::LoadGuard finestra(this);
    onError.run([&] { AdodcDocumenti->Refresh(); });
    if (!finestra.stillLoaded())
        return;
    onError.run([&] {
        if (AdodcDocumenti->recordset().recordCount() == 0)
            Avviso(QStringLiteral("Nessun documento trovato!"));
    });
}

void Documenti::txtFields_GotFocus(int)
{
    SelezionaTesto();
}

// Rebuilds the list from the three filters: direction, quotes and payment position. It empties the
// boxes first, so that no old document stays on screen when the new list has no rows. When there
// are rows, the refresh leads to AdodcDocumenti_MoveComplete, which fills the boxes again.
void Documenti::AggiornaListaDocumenti()
{
    ErrorMode onError(OnError::Ignore);
    const kit::LoadGuard finestra(this);
    onError.run([&] { PulisciDocumento(); });
    if (!finestra.stillLoaded())
        return;
    QString sql;
    onError.run([&] {
        sql = "SELECT [Numero], [TipoDocumento], [RagioneSociale], [Data], [CAUSALE], "
              "[Proprietà], [IDFattura] FROM [VistaSuiDocumenti] WHERE [Proprietà] = '" +
              get_NomeProprieta(ProprietaDocumento) + "' AND " +
              // A document whose quote flag was never set is not a quote, as
              // its numbering and its save read it.
              (get_FiltroPreventivi() ? "[Preventivo] = 1"
                                      : "([Preventivo] = 0 OR [Preventivo] Is Null)");
        // "Tutti" matches none of the cases below and adds no condition. "Parziali" and "Saldati"
        // need the stored position to be equal, so rows without a position appear only under "Non
        // saldati" and "Tutti".
        const QString stato = get_StatoFiltro();
        if (stato == QLatin1String("Parziali"))
            sql += " AND [Posizione] = '" + get_PosizioneParziale() + "'";
        else if (stato == QLatin1String("Saldati"))
            sql += " AND [Posizione] = '" + get_PosizioneSaldata() + "'";
        // A document whose position was never chosen is not paid either, as
        // the schedule counts it.
        else if (stato == QLatin1String("Non saldati"))
            sql +=
                " AND ([Posizione] = '" + get_PosizioneNonSaldata() + "' OR [Posizione] Is Null)";
        // Newest first, and by time within a day, so the first row is the latest document.
        sql += " ORDER BY [Data] DESC, [Ora] desc";
    });
    onError.run([&] { Pausa(); });
    if (!finestra.stillLoaded())
        return;
    onError.run([&] { AdodcDocumenti->setRecordSource(sql); });
    onError.run([&] { AdodcDocumenti->Refresh(); });
    if (!finestra.stillLoaded())
        return;
    // Stored last, so a direction is remembered only if the window is still loaded after its list
    // was refreshed.
    onError.run([&] { set_LastTypeDocument(ProprietaDocumento); });
}

// Reduces the list to one document, whatever the filters say. The direction and the filters
// themselves stay as they are, so the next call of AggiornaListaDocumenti brings the full list
// back.
void Documenti::MostraDocumento(qint32 IDFattura)
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        AdodcDocumenti->setRecordSource(
            "SELECT Numero, TipoDocumento, RagioneSociale, Data, CAUSALE, Proprietà, IDFattura "
            "FROM [VistaSuiDocumenti] WHERE [IDFattura] = " +
            QString::number(IDFattura));
    });
    onError.run([&] { AdodcDocumenti->Refresh(); });
}

// The id of the list's current row, which need not be the document on screen: after "Annulla" the
// list keeps its row while IDDocumentoMostrato is 0. Actions on the document shown use that member
// instead.
qint32 Documenti::IDFatturaCorrente() const
{
    return AdodcDocumenti->recordset().field(QStringLiteral("IDFattura")).toInt32();
}

QString Documenti::NumeroCorrente() const
{
    return AdodcDocumenti->recordset().field(QStringLiteral("Numero")).toString();
}

// The window and the instalments tab each keep this flag. Changing it only through here keeps the
// two equal.
void Documenti::setInInserimento(bool Inserimento)
{
    InInserimento = Inserimento;
    VX_Container1->setInInserimento(Inserimento);
}

void Documenti::StampaDocumento()
{
    if (InInserimento) {
        Avviso(TerminarePrima);
        return;
    }
    // Only the document shown: after "Annulla" the list's row is not on screen.
    const qint32 id = txtFields[1]->text().isEmpty() ? 0 : IDDocumentoMostrato;
    ::StampaDocumento(id, this);
}

// The document shown, by its id, as printing does: another document may carry
// the same number. A new document not yet saved has nothing stored to export.
void Documenti::EsportaDocumento(const QString &Numero, qint32 Formato)
{
    // The number serves only for this test, which stops the export when the box is empty; the
    // document itself is found by its id.
    if (Numero.isEmpty())
        return;
    if (IDDocumentoMostrato == 0) {
        Avviso(QStringLiteral("Documento inesistente!"));
        return;
    }
    ::EsportaDocumento(IDDocumentoMostrato,
                       Formato == 0 ? QStringLiteral("pdf") : QStringLiteral("doc"), this);
}

// Opens the lines of the document shown in their own window and closes this one. The id is copied
// to a local first, so it does not depend on this window's state once the other begins to load.
void Documenti::InsArticoli()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Ins Articoli"));
    if (InInserimento) {
        Avviso(TerminarePrima);
        return;
    }
    // The document shown, not a list row whose fields were emptied.
    const qint32 id = IDDocumentoMostrato;
    if (id == 0) {
        Avviso(QStringLiteral("Selezionare un documento!"));
        return;
    }
    // The direction is cast to CodiceProprieta below, so any other value stops here.
    if (ProprietaDocumento != Ingresso && ProprietaDocumento != Uscita)
        return;
    // Loading the lines window unloads this one; the handler goes on safely.
    onError.run(
        [&] { ProdottiServizi::ApriPerDocumento(id, CodiceProprieta(ProprietaDocumento)); });
    // A run of its own, so this window is unloaded even when opening the lines has reported an
    // error.
    onError.run([&] { Unload(); });
}

void Documenti::Command_SceltaDocumenti_Click()
{
    if (ProprietaDocumento == Uscita) {
        Avviso(QStringLiteral("Questa funzione è attiva solo nei documenti in ingresso"));
        return;
    }
    // Looks for the document as it was saved, by number, direction, name and VAT number together.
    // The number alone would not do for incoming documents, because two suppliers may use the same
    // one.
    if (!exist_documento(txtFields[1]->text(), Ingresso, txtFields[2]->text(),
                         txtFields[3]->text())) {
        Avviso(QStringLiteral("Documento non esistente non salvato!\r\nPer accedere a questa "
                              "funzione, è necessario salvare il documento"));
        txtFields[1]->setFocus();
        return;
    }
    if (txtFields[1]->text().isEmpty()) {
        Avviso(QStringLiteral("Selezionare un documento"));
        return;
    }
    const kit::LoadGuard finestra(this);
    QString riferimento = txtFields[18]->text();
    // The dialog writes the reference into a local and not into the box, so its result has
    // somewhere to go even if this window is unloaded meanwhile. It reaches the box only after the
    // guard has been tested.
    DocumentiAssociabili::Esegui(this, txtFields[1]->text(), txtFields[2]->text(),
                                 txtFields[3]->text(), &riferimento,
                                 CodiceProprieta(ProprietaDocumento));
    if (!finestra.stillLoaded())
        return;
    txtFields[18]->setText(riferimento);
    // The dialog may have replaced the lines: the computed total is theirs.
    if (IDDocumentoMostrato != 0)
        Totale_text->setText(qz::formatCurrency(get_TotaleIvatoBYid(IDDocumentoMostrato),
                                                QStringLiteral("#,###.00")));
}
