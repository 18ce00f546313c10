#include "prodottiservizi.h"

#include "funzioni_importi.h"
#include "funzionidocumenti.h"

#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "platform/base/format.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/toolbar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

// Set by ApriPerDocumento before the window is shown and read by Form_Activate, which picks the
// title from it. It is outside the unnamed namespace, so it has external linkage.
bool ProdottiInIngresso = false;

namespace {

// Handed to ErrorMode together with the method's name by the methods that report their errors.
const QString Modulo = QStringLiteral("ProdottiServizi");
// Tools are looked up by band and name, so the calls that create them and those that read them
// must use this same key.
const QString Banda = QStringLiteral("Inserimento");
const QString CaptionUscita = QStringLiteral("Prodotti/Servizi in uscita");
const QString CaptionIngresso = QStringLiteral("Prodotti/Servizi in ingresso");
const QString CaptionGriglia = QStringLiteral("Prodotti e servizi in tutti i documenti");
// Matches no row whatever the database holds: a placeholder document id could
// be a real document's.
const QString NessunaRiga =
    QStringLiteral("select * from [VistaSullePrestazioniInFattura] where IDFattura = 0 AND 1 = 0");
const QString TerminareInserimento =
    QStringLiteral("Terminare od annullare l'inserimento corrente!");
// Applies to typing in every box of the panel. Salva also calls LunghezzeAmmesse for the texts it
// is about to store.
const int LunghezzaMassima = 255;

// The action lives in a function static, created at first use, so it can be set before any window
// exists. It also outlives the window, which may be destroyed and created again.
std::function<void()> &allaChiusura()
{
    static std::function<void()> azione;
    return azione;
}

// Takes just the text so that it can also be passed to LunghezzeAmmesse as the way to show its
// messages.
void Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

// One box of the panel: its index in txtField (-1: Finale), label, tooltip and text at load.
struct Campo
{
    // The index is the box's identity everywhere: the position in txtField, the number in the
    // object name and the key used by testo and setTesto. No entry uses 2.
    int Index;
    // The literals hold accented letters, as in "Q.tà", so they are turned into QString with
    // fromUtf8.
    const char *Etichetta;
    // An empty suffix means no extra label. createFields tests its first character, so this must
    // be an empty string and not a null pointer.
    const char *Suffisso;
    const char *Tooltip;
    // Written by resetWindow only. A new line gets its discount, quantity and VAT rate from Nuovo
    // instead.
    const char *Iniziale;
};

// In tab order.
const Campo Campi[] = {
    {1, "Codice:", "", "", ""},
    {0, "Descrizione:", "", "", ""},
    {8, "Pubblico senza IVA:", "", "", ""},
    {4, "Sconto:", "%", "Sconto dal prezzo di listino", "0"},
    {6, "Q.tà: ", "", "", "1"},
    {9, "IVA:", "%", "", "22"},
    {3, "Prezzo unitario senza IVA: ", "", "Prezzo Unitario senza IVA e scontato", ""},
    {7, "IVA Calcolata:", "", "", ""},
    {5, "Prezzo Finale senza IVA:", "", "", ""},
    {-1, "Prezzo Finale IVA:", "", "", ""},
};

// Each stored column and the box it is read into and saved from, in the order of the save.
struct ColonnaImporto
{
    // Must match the column of [Fatture Prestazioni] exactly, accents included, since the save
    // passes it to setField.
    const char *Nome;
    int Index; // -1: Finale
};

// LeggiProdottoServizio repeats these pairs in its own calls, so a column added here must be added
// there too, or it would be saved but not shown again.
const ColonnaImporto Importi[] = {
    {"Quantità", 6},      {"PubblicosenzaIVA", 8},   {"IVA", 9},
    {"Sconto", 4},        {"Prezzofinaleivato", -1}, {"PrezzoUnitario", 3},
    {"IVA_calcolata", 7}, {"Prezzofinalenoiva", 5},
};

// The order here is the order of the grid's columns. Each name is also the header text, and the
// column widths are measured from it.
const char *const ColonneGriglia[] = {
    "Codice",
    "Descrizione",
    "PubblicosenzaIVA",
    "Sconto",
    "Quantità",
    "IVA",
    "PrezzoUnitario",
    "IVA_calcolata",
    "Prezzofinalenoiva",
    "Prezzofinaleivato",
    "IDProdottuUscita",
    "IDFattura",
    "Numero",
    "Data",
    "Proprietà",
};

// The default VAT rate is a single-precision setting: written with the digits
// it was typed with (21.5, not 21.4999...).
QString TestoAliquota(float aliquota)
{
    // Widening a float exposes digits nobody typed: 21.4 held as a float becomes about 21.39999962
    // as a double. Seven significant digits round that to "21.4", and only then is it converted to
    // a double.
    return qz::plainNumber(QString::number(aliquota, 'g', 7).toDouble());
}

} // namespace

// The order matters. The direction is set before the window shows, and the document id comes last,
// because resetWindow puts the id back to 0 and a value set earlier could be lost.
void ProdottiServizi::ApriPerDocumento(qint32 IDFattura, CodiceProprieta direzione)
{
    ProdottiInIngresso = direzione == Ingresso;
    ProdottiServizi &finestra = instance();
    // Every opening starts from a fresh window: the pickers are read again.
    finestra.Unload();
    // Showing can end with the window not loaded, and then neither the title nor the document is
    // touched.
    finestra.Show();
    if (!finestra.isLoaded())
        return;
    // Called explicitly so that the title follows the direction just chosen for this opening.
    finestra.Form_Activate();
    finestra.set_IDDocumentoCorrente(IDFattura);
}

// There is room for one action: a second call replaces the first, and an empty function switches
// the notification off.
void ProdottiServizi::setAllaChiusura(std::function<void()> azione)
{
    allaChiusura() = std::move(azione);
}

ProdottiServizi &ProdottiServizi::instance()
{
    // The QPointer turns null by itself when the window is destroyed, so the next call builds a
    // new one instead of returning a dangling reference.
    static QPointer<ProdottiServizi> finestra;
    if (!finestra)
        finestra = new ProdottiServizi;
    return *finestra;
}

ProdottiServizi::ProdottiServizi(QWidget *parent)
    : kit::Window(parent)
{
    setObjectName(QStringLiteral("ProdottiServizi"));
    setWindowTitle(CaptionUscita);
    // The three create methods must run before createLayout, which places the widgets they make,
    // and before resetWindow, which writes to the boxes, pickers, check, grid and data control.
    createToolbar();
    createFields();
    createGrid();
    createLayout();
    resetWindow();
}

ProdottiServizi::~ProdottiServizi() = default;

void ProdottiServizi::createToolbar()
{
    // The second argument of each button is the name that ActiveBar21_ToolClick compares. Renaming
    // it here alone would leave the button without effect.
    ActiveBar21 = new kit::Toolbar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    ActiveBar21->addBand(Banda, QStringLiteral("Inserimento"));
    ActiveBar21->addButton(Banda, QStringLiteral("Nuovo"), QStringLiteral("Nuovo"),
                           QStringLiteral("document-new"),
                           QStringLiteral("Predispone l'inserimento di una nuova voce"));
    ActiveBar21->addButton(Banda, QStringLiteral("Salva"), QStringLiteral("Salva"),
                           QStringLiteral("document-save"));
    ActiveBar21->addButton(Banda, QStringLiteral("Elimina"), QStringLiteral("Elimina"),
                           QStringLiteral("edit-delete"));
    ActiveBar21->addButton(Banda, QStringLiteral("Annulla"), QStringLiteral("Annulla"),
                           QStringLiteral("edit-undo"));
    // This check is the only store of the automatic calculation setting; get_CalcoliAutomatici and
    // set_CalcoliAutomatici read and write it directly.
    ActiveBar21->addCheck(Banda, QStringLiteral("Calcoli_Check"), QString(),
                          QStringLiteral("accessories-calculator"),
                          QStringLiteral("Calcoli automatici"));
    connect(ActiveBar21, &kit::Toolbar::ToolClick, this, &ProdottiServizi::ActiveBar21_ToolClick);
}

void ProdottiServizi::createFields()
{
    VX_Container1 = new kit::Panel(QStringLiteral("Prodotto/Servizio"), this);
    VX_Container1->setObjectName(QStringLiteral("VX_Container1"));
    VX_Container1->setAlignment(Qt::AlignHCenter);
    VX_Container1->setDarkLook(QColor(255, 255, 128));

    QPalette colori;
    colori.setColor(QPalette::Base, QColor(255, 255, 192));
    colori.setColor(QPalette::Text, QColor(0, 0, 192));
    QPalette coloriFinale;
    coloriFinale.setColor(QPalette::Base, QColor(255, 255, 128));
    coloriFinale.setColor(QPalette::Text, QColor(0, 0, 255));
    const QPalette coloriEtichette = kit::Panel::darkLookLabels();

    auto *griglia = new QGridLayout(VX_Container1);
    QList<QWidget *> ordine;
    const QFontMetrics metriche(font());
    // Widths come from the window's font, seven digits for the narrow boxes and twelve for the
    // amounts, plus 16 pixels for the frame and margins, so they follow a change of font.
    const int stretta = metriche.horizontalAdvance(QStringLiteral("0000000")) + 16;
    const int media = metriche.horizontalAdvance(QStringLiteral("000000000000")) + 16;

    // Where each box stands: row, the column of its label (the box follows, then
    // its "%"), and the columns it spans. The pickers stand in the last column.
    struct Posto
    {
        int riga, colonna, ampiezza;
    };
    // The long boxes have their label in column 0 and cover columns 1 to 11, which leaves column
    // 12 free for the pickers.
    const int colonnaPicker = 12;
    // The box goes one column right of its label. For the discount, index 4, {2, 3, 1} means row
    // 2, label in column 3, box and "%" in column 4; the quantity then starts at column 6.
    const auto posto = [](int Index) -> Posto {
        switch (Index) {
        case 1:
            return {0, 0, 11};
        case 0:
            return {1, 0, 11};
        case 8:
            return {2, 0, 1};
        case 4:
            return {2, 3, 1};
        case 6:
            return {2, 6, 1};
        case 9:
            return {2, 9, 1};
        case 3:
            return {3, 0, 1};
        case 7:
            return {3, 3, 1};
        case 5:
            return {4, 0, 1};
        default: // Finale, below the VAT amount
            return {4, 3, 1};
        }
    };

    // Builds the boxes in the order of Campi, which also fixes the tab order. Each pass makes the
    // box, files it under its index, adds the label and, for code and description, the picker
    // beside it.
    for (const Campo &campo : Campi) {
        QWidget *box = nullptr;
        if (campo.Index == 0) {
            auto *descrizione = new kit::TextArea(VX_Container1);
            // Without this, Tab would insert a tab character in the description and keyboard users
            // could not move on to the next box.
            descrizione->setTabChangesFocus(true);
            descrizione->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            descrizione->setFixedHeight(metriche.height() * 3 + 12);
            descrizione->setTypingLimit(LunghezzaMassima);
            box = descrizione;
        } else {
            auto *linea = new kit::TextBox(VX_Container1);
            linea->setTypingLimit(LunghezzaMassima);
            if (campo.Index != 1) {
                linea->setAlignment(Qt::AlignCenter);
                linea->setFixedWidth(
                    campo.Index == 4 || campo.Index == 6 || campo.Index == 9 ? stretta : media);
            }
            box = linea;
        }
        box->setPalette(campo.Index < 0 ? coloriFinale : colori);
        box->setToolTip(QString::fromUtf8(campo.Tooltip));
        // The filter is how the window learns of lost focus and released keys in the boxes; a box
        // without it would not start a recalculation.
        box->installEventFilter(this);
        if (campo.Index < 0) {
            // The cast holds because only index 0 gets a text area, so the box with index -1 is a
            // line edit. Finale stays out of txtField and is handled separately wherever boxes are
            // looked up by index.
            Finale = static_cast<QLineEdit *>(box);
            Finale->setObjectName(QStringLiteral("Finale"));
            QFont grassetto = Finale->font();
            grassetto.setBold(true);
            Finale->setFont(grassetto);
            kit::onGotFocus(Finale, [this] { SelezionaTesto(); });
        } else {
            box->setObjectName(QStringLiteral("txtField_%1").arg(campo.Index));
            txtField[campo.Index] = box;
            // The index is copied into the lambda because the loop's variable is gone by the time
            // the box gets the focus.
            kit::onGotFocus(box, [this, Index = campo.Index] { txtField_GotFocus(Index); });
        }

        auto *etichetta = new QLabel(QString::fromUtf8(campo.Etichetta), VX_Container1);
        etichetta->setPalette(coloriEtichette);
        etichetta->setAutoFillBackground(false);
        etichetta->setBuddy(box);
        const Posto p = posto(campo.Index);
        griglia->addWidget(etichetta, p.riga, p.colonna,
                           Qt::AlignRight | (campo.Index == 0 ? Qt::AlignTop : Qt::AlignVCenter));
        if (*campo.Suffisso) {
            // The "%" right after its narrow box, whatever the column's width.
            auto *riga = new QHBoxLayout;
            riga->setSpacing(2);
            auto *suffisso = new QLabel(QString::fromUtf8(campo.Suffisso), VX_Container1);
            suffisso->setPalette(coloriEtichette);
            riga->addWidget(box);
            riga->addWidget(suffisso);
            riga->addStretch(1);
            griglia->addLayout(riga, p.riga, p.colonna + 1);
        } else {
            griglia->addWidget(box, p.riga, p.colonna + 1, 1, p.ampiezza,
                               p.ampiezza > 1 ? Qt::Alignment() : Qt::AlignLeft);
        }
        // The picker is appended right after its box, so Tab goes from code to code picker, then
        // to description and description picker, and on to the amounts.
        ordine << box;

        if (campo.Index == 1 || campo.Index == 0) {
            auto *picker = new kit::ComboBox(VX_Container1);
            // The lists are read when first needed: here at the opening of the list, and in
            // eventFilter when the picker gets the focus. RiempiElenchi makes sure that just one
            // of them does the reading.
            connect(picker, &kit::ComboBox::DropDown, this, &ProdottiServizi::RiempiElenchi);
            picker->installEventFilter(this);
            picker->setPalette(colori);
            picker->setMinimumWidth(media * 2);
            if (campo.Index == 1) {
                Combo_Codice = picker;
                picker->setObjectName(QStringLiteral("Combo_Codice"));
                // The activated signal comes from a choice by the user and not from changes made
                // in code, so filling or clearing the list does not overwrite the box.
                connect(picker, &QComboBox::activated, this, &ProdottiServizi::Combo_Codice_Click);
            } else {
                ComboDescrizione = picker;
                picker->setObjectName(QStringLiteral("ComboDescrizione"));
                QFont piccolo = picker->font();
                piccolo.setPointSizeF(piccolo.pointSizeF() * 0.85);
                picker->setFont(piccolo);
                connect(picker, &QComboBox::activated, this,
                        &ProdottiServizi::ComboDescrizione_Click);
            }
            griglia->addWidget(picker, p.riga, colonnaPicker, Qt::AlignTop);
            ordine << picker;
        }
    }
    griglia->setColumnStretch(colonnaPicker, 1);
    // Qt sets the tab order by pairs, so the chain is built by linking each widget to the one
    // before it.
    for (int i = 1; i < ordine.size(); ++i)
        QWidget::setTabOrder(ordine.at(i - 1), ordine.at(i));
}

void ProdottiServizi::createGrid()
{
    AdodcProdottiServizi = new kit::DataControl(this);
    AdodcProdottiServizi->setObjectName(QStringLiteral("AdodcProdottiServizi"));
    // Connected before any record source is set, so a move to a line reaches the panel from the
    // first load on.
    connect(AdodcProdottiServizi, &kit::DataControl::MoveComplete, this,
            &ProdottiServizi::AdodcProdottiServizi_MoveComplete);

    DBGridProdottiServizi = new kit::DBGrid(this);
    DBGridProdottiServizi->setObjectName(QStringLiteral("DBGridProdottiServizi"));
    DBGridProdottiServizi->setDataSource(AdodcProdottiServizi);
    const QFontMetrics metriche(DBGridProdottiServizi->font());
    QList<kit::GridColumn> colonne;
    for (const char *c : ColonneGriglia) {
        const QString nome = QString::fromUtf8(c);
        // Descriptions get room for about 40 average characters. Other columns are as wide as
        // their own header plus 24 pixels.
        const int larghezza = nome == QLatin1String("Descrizione")
                                  ? metriche.averageCharWidth() * 40
                                  : metriche.horizontalAdvance(nome) + 24;
        colonne.append({nome, nome, larghezza, true});
    }
    DBGridProdottiServizi->setColumns(colonne);
}

void ProdottiServizi::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ActiveBar21);
    layout->addWidget(VX_Container1);
    layout->addWidget(DBGridProdottiServizi, 1);
}

// Gives null for an index outside the array, -1 included, so Finale cannot be reached through it.
QWidget *ProdottiServizi::campo(int Index) const
{
    return Index >= 0 && Index < int(txtField.size()) ? txtField[Index] : nullptr;
}

// A missing box reads as an empty text. That includes -1: unlike setTesto, this method does not
// know Finale, so callers read Finale->text() themselves.
QString ProdottiServizi::testo(int Index) const
{
    QWidget *box = campo(Index);
    if (auto *descrizione = qobject_cast<QPlainTextEdit *>(box))
        return descrizione->toPlainText();
    if (auto *linea = qobject_cast<QLineEdit *>(box))
        return linea->text();
    return QString();
}

// Any negative index means Finale. The others go straight into the array with no range check, so
// callers must pass an index that exists. Setting text from code raises no focus or key event and
// so starts no recalculation.
void ProdottiServizi::setTesto(int Index, const QString &testo)
{
    if (Index < 0)
        Finale->setText(testo);
    else if (auto *descrizione = qobject_cast<QPlainTextEdit *>(txtField[Index]))
        descrizione->setPlainText(testo);
    else if (auto *linea = qobject_cast<QLineEdit *>(txtField[Index]))
        linea->setText(testo);
}

// Each step runs on its own under Ignore, so one that fails does not keep the following ones from
// running.
void ProdottiServizi::Form_Load()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] { ImpostaForm(this); });
    m_elenchiLetti = false;
    // The grid opens on its query of no rows until a document is set.
    onError.run([&] { AdodcProdottiServizi->Refresh(); });
    // Does nothing while the document id is still 0, as after resetWindow; the lines are then
    // loaded by set_IDDocumentoCorrente.
    onError.run([&] { Ricerca_avanzata(); });
}

// Restores the state of a window just built: no document, no insertion, starting texts, empty
// pickers, calculation on and the outgoing title. The pickers are emptied together with their
// flag, otherwise the next reading would list every entry twice.
void ProdottiServizi::resetWindow()
{
    IDDocumentoCorrente = 0;
    InInserimento = false;
    for (const Campo &campo : Campi)
        setTesto(campo.Index, QString::fromUtf8(campo.Iniziale));
    Combo_Codice->clear();
    ComboDescrizione->clear();
    m_elenchiLetti = false;
    set_CalcoliAutomatici(true);
    setWindowTitle(CaptionUscita);
    DBGridProdottiServizi->setCaption(CaptionGriglia);
    // Only the query is set here; Form_Load does the Refresh.
    AdodcProdottiServizi->setRecordSource(NessunaRiga);
}

void ProdottiServizi::closeEvent(QCloseEvent *event)
{
    kit::Window::closeEvent(event);
    // The action runs after the base class has dealt with the closing, and is skipped when none
    // was set.
    if (allaChiusura())
        allaChiusura()();
}

bool ProdottiServizi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Focus lost to another window, or to a list that opens, is not the user leaving the box.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // Finale is not in this array, so leaving it does not recalculate from the list price
            // and the total just typed stays. The null test covers indexes without a box.
            for (int Index = 0; Index < int(txtField.size()); ++Index) {
                if (txtField[Index] && watched == txtField[Index])
                    txtField_LostFocus(Index);
            }
        }
    } else if (event->type() == QEvent::FocusIn &&
               (watched == Combo_Codice || watched == ComboDescrizione)) {
        RiempiElenchi();
    } else if (event->type() == QEvent::KeyRelease && watched == Finale) {
        // On the release of the key the box already holds the new character. A filter on the key
        // press would still see the old text, because it runs before the box handles the event.
        Finale_KeyUp();
    }
    // The event is passed on after the extra work, so the boxes keep their normal behaviour.
    return kit::Window::eventFilter(watched, event);
}

// Reloads the grid even when the id is the same. With 0 the search returns at once and the grid
// keeps what it shows.
void ProdottiServizi::set_IDDocumentoCorrente(qint32 id)
{
    IDDocumentoCorrente = id;
    Ricerca_avanzata();
}

bool ProdottiServizi::get_CalcoliAutomatici() const
{
    return ActiveBar21->tool(Banda, QStringLiteral("Calcoli_Check"))->checked();
}

void ProdottiServizi::set_CalcoliAutomatici(bool valore)
{
    ActiveBar21->tool(Banda, QStringLiteral("Calcoli_Check"))->setChecked(valore);
}

void ProdottiServizi::RiempiElenchi()
{
    if (m_elenchiLetti)
        return;
    // Set before the reading, so a second event arriving meanwhile does not fill the lists twice.
    // A reading that fails is not tried again until the flag is cleared by Form_Load or
    // resetWindow.
    m_elenchiLetti = true;
    ElencaCodiciDescrizioni();
}

// The pickers offer the codes and descriptions of the lines of every document.
void ProdottiServizi::ElencaCodiciDescrizioni()
{
    ErrorMode onError(OnError::Ignore);
    const auto elenca = [&](const QString &sql, const QString &colonna, QComboBox *picker) {
        // Each list has its own run: if the codes cannot be read, the descriptions are still
        // tried. The condition <> '' also leaves out null values, since a comparison with null is
        // not true in SQL.
        onError.run([&] {
            db::Recordset rs;
            rs.open(sql, Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
            while (!rs.eof()) {
                picker->addItem(rs.field(colonna).toString());
                rs.moveNext();
            }
            rs.close();
        });
    };
    elenca(
        QStringLiteral(
            "SELECT DISTINCT Codice FROM [Fatture Prestazioni] where Codice <> '' order by Codice"),
        QStringLiteral("Codice"), Combo_Codice);
    elenca(QStringLiteral("SELECT DISTINCT Descrizione FROM [Fatture Prestazioni] where "
                          "Descrizione <> '' order by Descrizione"),
           QStringLiteral("Descrizione"), ComboDescrizione);
    onError.run([&] {
        // A QComboBox selects the first item added to an empty list. Index -1 undoes that, so no
        // code or description looks chosen.
        Combo_Codice->setCurrentIndex(-1);
        ComboDescrizione->setCurrentIndex(-1);
    });
}

void ProdottiServizi::Elimina()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Elimina"));
    int righe = 0;
    // When the count cannot be read it stays 0, and the deletion ends with the same message as for
    // an empty grid.
    onError.run([&] { righe = AdodcProdottiServizi->recordset().recordCount(); });
    if (righe == 0) {
        Avviso(QStringLiteral("Non c'è nulla da eliminare!"));
        return;
    }
    QString Codice;
    QString Descrizione;
    QString IDProdottuUscita;
    // The values are copied before the question, because events run while the box is open and the
    // current row could change. The row deleted is the one named in the question.
    onError.run([&] {
        const kit::DataRecordset &rs = AdodcProdottiServizi->recordset();
        Codice = rs.field(QStringLiteral("Codice")).textOrEmpty();
        Descrizione = rs.field(QStringLiteral("Descrizione")).textOrEmpty();
        IDProdottuUscita = QString::number(rs.field(QStringLiteral("IDProdottuUscita")).toInt32());
    });
    // Still empty when reading the row failed, and then no DELETE is built. A successful read
    // gives at least one digit.
    if (IDProdottuUscita.isEmpty())
        return;

    const kit::LoadGuard finestra(this);
    const kit::Answer risposta =
        kit::messageBox(this, "Conferma eliminazione: " + Codice + QChar(13) + Descrizione,
                        kit::Icon::Question, kit::Buttons::YesNo);
    if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
        return;
    onError.run([&] {
        Connessione.execute("DELETE * FROM [Fatture Prestazioni] WHERE [IDProdottuUscita] = " +
                            IDProdottuUscita);
    });
    // Events run during the pause, so the window may be closed in it; hence the new test before
    // its controls are used.
    Pausa();
    if (!finestra.stillLoaded())
        return;
    onError.run([&] { PulisciProdottoServizio(); });
    if (!finestra.stillLoaded())
        return;
    onError.run([&] { AdodcProdottiServizi->Refresh(); });
    onError.run([&] { DBGridProdottiServizi->Refresh(); });
}

void ProdottiServizi::PulisciProdottoServizio()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] { PulisciCampi(this); });
}

void ProdottiServizi::ActiveBar21_ToolClick(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Ignore);
    const QString nome = Tool->name();
    // Handled before the busy test, so the calculation can be switched even while another action
    // waits for an answer.
    if (nome == QLatin1String("Calcoli_Check")) {
        onError.run([&] { Tool->setChecked(!Tool->checked()); });
        return;
    }
    // A click that arrives while an action waits in a question or pause is dropped; otherwise a
    // second save or deletion could start inside the first.
    if (m_occupato)
        return;
    // Restores the flag on every way out, exceptions included, so the toolbar cannot stay blocked.
    const QScopedValueRollback occupato(m_occupato, true);
    onError.run([&] {
        if (nome == QLatin1String("Nuovo")) {
            if (InInserimento)
                Avviso(TerminareInserimento);
            else
                Nuovo();
        } else if (nome == QLatin1String("Salva")) {
            Salva();
        } else if (nome == QLatin1String("Elimina")) {
            if (InInserimento)
                Avviso(TerminareInserimento);
            else
                Elimina();
        } else if (nome == QLatin1String("Annulla")) {
            AnnullaInserimento();
        }
    });
}

void ProdottiServizi::Nuovo()
{
    const kit::LoadGuard finestra(this);
    PulisciProdottoServizio();
    if (!finestra.stillLoaded())
        return;
    // From here on moves in the grid no longer load a line, which would overwrite what the user
    // types. A save or a confirmed cancellation ends this state.
    InInserimento = true;
    // Written after the clearing, which would otherwise wipe them. Quantity 1 and discount 0 let
    // the user type just the price.
    setTesto(4, QStringLiteral("0"));
    setTesto(6, QStringLiteral("1"));
    setTesto(9, TestoAliquota(LeggiIVA_Default()));
    txtField[1]->setFocus();
}

void ProdottiServizi::Salva()
{
    // A line belongs to a stored document: with none (not confirmed when the
    // window opened, or deleted since) nothing is stored.
    if (!exist_documentoBYid(IDDocumentoCorrente)) {
        Avviso(QStringLiteral("Documento inesistente!"));
        return;
    }
    if (testo(0).trimmed().isEmpty()) {
        Avviso(QStringLiteral("Inserire una descrizione prima di salvare!"));
        return;
    }
    // The code is written with a new line only.
    const QString tabella = QStringLiteral("Fatture Prestazioni");
    std::vector<CampoInColonna> campi{
        {txtField[0], QStringLiteral("Descrizione"), tabella, QStringLiteral("Descrizione")}};
    if (InInserimento || AdodcProdottiServizi->recordset().recordCount() == 0)
        campi.push_back({txtField[1], QStringLiteral("Codice"), tabella, QStringLiteral("Codice")});
    if (!LunghezzeAmmesse(campi, Avviso))
        return;
    SalvaProdottoServizio();
}

void ProdottiServizi::Ricerca_avanzata()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Ricerca_avanzata"));
    if (IDDocumentoCorrente == 0)
        return;
    Documento documento;
    onError.run([&] { documento = get_DocumentoBYid(IDDocumentoCorrente); });
    bool esiste = false;
    onError.run([&] {
        esiste = exist_documento(documento.Numero, documento.Proprieta, documento.RagioneSociale,
                                 QString());
    });
    if (!esiste) {
        Avviso(QStringLiteral("Documento inesistente!"));
        // The window holds no document now: a line saved next has none to go to.
        IDDocumentoCorrente = 0;
        // The grid holds the lines of no document.
        onError.run([&] { AdodcProdottiServizi->setRecordSource(NessunaRiga); });
        onError.run([&] { AdodcProdottiServizi->Refresh(); });
        return;
    }
    onError.run([&] {
        DBGridProdottiServizi->setCaption("Elenco articoli del documento : " + documento.Numero +
                                          " " + documento.RagioneSociale);
    });
    onError.run([&] {
        AdodcProdottiServizi->setRecordSource(
            "SELECT * FROM [VistaSullePrestazioniInFattura] WHERE [IDFattura] = " +
            QString::number(IDDocumentoCorrente));
    });
    onError.run([&] { AdodcProdottiServizi->Refresh(); });
}

// A save that fails is reported and changes nothing: the line stays in the
// panel, in the same state, to be saved again.
void ProdottiServizi::SalvaProdottoServizio()
{
    ErrorMode onError(OnError::ReportStop, Modulo, QStringLiteral("SalvaProdottoServizio"));
    const kit::LoadGuard finestra(this);
    bool nuova = true;
    qint32 IDProdottuUscita = 0;
    if (!onError.run([&] {
            const kit::DataRecordset &righe = AdodcProdottiServizi->recordset();
            // An empty grid counts as a new line even without Nuovo, since there is no row to
            // update.
            nuova = righe.recordCount() == 0 || InInserimento;
            if (nuova)
                return;
            const QString Codice = righe.field(QStringLiteral("Codice")).textOrEmpty();
            const QString Descrizione = righe.field(QStringLiteral("Descrizione")).textOrEmpty();
            IDProdottuUscita = righe.field(QStringLiteral("IDProdottuUscita")).toInt32();
            const kit::Answer risposta =
                kit::messageBox(this, "Aggiornare: " + Codice + QChar(13) + Descrizione + " ?",
                                kit::Icon::Question, kit::Buttons::YesNo);
            // An id of 0 marks a refusal, and the test after this block turns it into a silent
            // return. The id was read before the question, so a later move in the grid cannot
            // redirect the update.
            if (risposta != kit::Answer::Yes)
                IDProdottuUscita = 0;
        }))
        return;
    if ((!nuova && IDProdottuUscita == 0) || !finestra.stillLoaded())
        return;

    const bool scritta = onError.run([&] {
        db::Recordset rs;
        if (nuova) {
            rs.open(QStringLiteral("SELECT * FROM [Fatture Prestazioni]"), Connessione,
                    db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
            rs.addNew();
        } else {
            rs.open("SELECT * FROM [Fatture Prestazioni] Where IDProdottuUscita = " +
                        QString::number(IDProdottuUscita),
                    Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        }
        try {
            // The document and the code are written once, when the row is created. Updating an
            // existing line leaves both as stored, even if the code box was edited.
            if (nuova) {
                rs.setField(QStringLiteral("IDFattura"), IDDocumentoCorrente);
                rs.setField(QStringLiteral("Codice"), testo(1));
            }
            rs.setField(QStringLiteral("Descrizione"), testo(0));
            for (const ColonnaImporto &colonna : Importi) {
                const QString valore = colonna.Index < 0 ? Finale->text() : testo(colonna.Index);
                // An empty amount is stored as 0 and not as null or an empty text. Other texts are
                // passed on as typed.
                rs.setField(QString::fromUtf8(colonna.Nome),
                            valore.isEmpty() ? db::Value(0) : db::Value(valore));
            }
            rs.update();
        } catch (...) {
            // Discards the row that is being added or edited, so no partly assigned line is
            // stored. The exception then goes on to ErrorMode, which reports it and makes run
            // return false.
            rs.cancelUpdate();
            throw;
        }
        rs.close();
    });
    if (!scritta)
        return;

    // The row is stored by now, so a failing step is reported and the next ones still run, unlike
    // the save above, which stops at the first error.
    ErrorMode seguito(OnError::ReportContinue, Modulo, QStringLiteral("SalvaProdottoServizio"));
    // Must come before the Refresh: MoveComplete loads the current line only outside an insertion.
    InInserimento = false;
    seguito.run([&] { PulisciProdottoServizio(); });
    if (!finestra.stillLoaded())
        return;
    Pausa();
    if (!finestra.stillLoaded())
        return;
    seguito.run([&] { AdodcProdottiServizi->Refresh(); });
    seguito.run([&] { DBGridProdottiServizi->Refresh(); });
    Avviso(QStringLiteral("Prodotto/Servizio salvato"));
}

// Reads the line again from its table by id instead of copying the grid's row, so the panel shows
// what is stored at this moment.
void ProdottiServizi::LeggiProdottoServizio()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("LeggiProdottoServizio"));
    int righe = 0;
    onError.run([&] { righe = AdodcProdottiServizi->recordset().recordCount(); });
    if (righe == 0) {
        PulisciProdottoServizio();
        return;
    }
    const kit::LoadGuard finestra(this);
    // The user's setting is kept aside and switched off while the boxes are cleared and filled, so
    // that an event raised meanwhile cannot replace the stored amounts with calculated ones. It is
    // put back at the end.
    const bool calcoli = get_CalcoliAutomatici();
    set_CalcoliAutomatici(false);
    onError.run([&] { PulisciProdottoServizio(); });
    if (!finestra.stillLoaded())
        return;

    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT * FROM [Fatture Prestazioni] Where IDProdottuUscita = " +
                    QString::number(AdodcProdottiServizi->recordset()
                                        .field(QStringLiteral("IDProdottuUscita"))
                                        .toInt32()),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    // A line deleted in the meantime leaves the panel empty.
    if (rs.isOpen() && !rs.eof()) {
        // Each column is copied in its own run, so one that cannot be read does not stop the
        // others. A null leaves its box as the clearing left it.
        const auto copia = [&](const QString &colonna, int Index) {
            onError.run([&] {
                const db::Value valore = rs.field(colonna);
                if (!valore.isNull())
                    setTesto(Index, valore.toString());
            });
        };
        copia(QStringLiteral("Descrizione"), 0);
        copia(QStringLiteral("Quantità"), 6);
        copia(QStringLiteral("PubblicosenzaIVA"), 8);
        copia(QStringLiteral("IVA"), 9);
        copia(QStringLiteral("Sconto"), 4);
        copia(QStringLiteral("Prezzofinaleivato"), -1);
        copia(QStringLiteral("PrezzoUnitario"), 3);
        copia(QStringLiteral("IVA_calcolata"), 7);
        copia(QStringLiteral("Prezzofinalenoiva"), 5);
    }
    set_CalcoliAutomatici(calcoli);
}

void ProdottiServizi::CalcolaImporti()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        // The leading :: is needed: inside the class the plain name means this method, which takes
        // no arguments. All four results are ready before the first box is written, so a failure
        // in the calculation leaves the old amounts in place.
        const ImportiRiga importi = ::CalcolaImporti(testo(8), testo(4), testo(6), testo(9));
        setTesto(3, importi.PrezzoUnitario);
        setTesto(5, importi.Prezzofinalenoiva);
        setTesto(7, importi.IVA_calcolata);
        setTesto(-1, importi.Prezzofinaleivato);
    });
}

void ProdottiServizi::AdodcProdottiServizi_MoveComplete()
{
    if (!InInserimento)
        LeggiProdottoServizio();
}

void ProdottiServizi::Combo_Codice_Click()
{
    // Fills the code box only; the description and the amounts are left alone, as choosing a code
    // does not look up a line.
    setTesto(1, Combo_Codice->currentText());
}

void ProdottiServizi::ComboDescrizione_Click()
{
    setTesto(0, ComboDescrizione->currentText());
}

void ProdottiServizi::Finale_KeyUp()
{
    ErrorMode onError(OnError::Ignore);
    if (!get_CalcoliAutomatici())
        return;
    onError.run([&] {
        // The reverse of CalcolaImporti: it starts from the typed total, the VAT rate and the
        // quantity. Finale itself is not rewritten, so the text and the cursor stay put while the
        // user types. The list price and the discount are not changed either.
        const ImportiRiga importi = ScorporaFinale(Finale->text(), testo(9), testo(6));
        setTesto(5, importi.Prezzofinalenoiva);
        setTesto(7, importi.IVA_calcolata);
        setTesto(3, importi.PrezzoUnitario);
    });
}

void ProdottiServizi::Form_Activate()
{
    // Only the incoming title is set here; the outgoing one is already there from the constructor
    // or resetWindow.
    if (ProdottiInIngresso)
        setWindowTitle(CaptionIngresso);
}

void ProdottiServizi::AnnullaInserimento()
{
    // Without an insertion there is nothing to cancel, and the line shown in the panel is left
    // alone.
    if (!InInserimento) {
        Avviso(QStringLiteral("Iniziare prima un prodotto/servizio"));
        return;
    }
    const kit::LoadGuard finestra(this);
    const kit::Answer risposta =
        kit::messageBox(this, QStringLiteral("Vuoi annullare l'inserimento del prodotto/servizio?"),
                        kit::Icon::Question, kit::Buttons::YesNo);
    if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
        return;
    // Cleared only after a Yes and with the window still loaded, so answering No leaves the typed
    // line and the insertion as they were.
    InInserimento = false;
    PulisciCampi(this);
    if (!finestra.stillLoaded())
        return;
    PulisciProdottoServizio();
}

void ProdottiServizi::txtField_GotFocus(int)
{
    SelezionaTesto();
}

void ProdottiServizi::txtField_LostFocus(int)
{
    // With the check on, leaving any box of txtField recalculates, so a figure typed by hand in
    // boxes 3, 5 or 7 is replaced. To keep such figures the user must switch the check off first.
    if (get_CalcoliAutomatici())
        CalcolaImporti();
}
