/*
 * Shows the company's print settings on two tabs and keeps them in step with the stored ones.
 * Form_Load() fills the boxes and lists from the settings, and Form_Unload() writes them back, so
 * closing the window is what saves; there is no save button. The controls are built once, in the
 * constructor, and serve for each later load. Two checkable buttons name the report that the
 * search and preview buttons act on, by the numbers 16 and 20. The steps run through ErrorMode,
 * mostly one by one, so that one failing setting does not keep the others from being read or
 * written.
 */
#include "configura.h"

#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/sharedform.h"
#include "documents/costanti.h"
#include "documents/funzionidocumenti.h"
#include "documents/stampadocumento.h"
#include "platform/base/apppaths.h"
#include "platform/base/format.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/tabcontrol.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString Modulo = QStringLiteral("Configura");

void Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

// Each letterhead line and its box.
struct RigaIntestazione
{
    // The line's number, 1 to 10, as RigheIntestazione::riga() takes it.
    int Riga;
    int Index;
    const char *Suggerimento;
    bool Destra;
};

// Building the page, loading and saving all go through this one table, so a line is written back
// from the same box it was read into. A changed Index therefore moves the box in all three places
// together.
const RigaIntestazione Righe[] = {
    {1, 7, "Propria intestazione (sinistra)", false},
    {2, 8, "Propria intestazione (sinistra)", false},
    {3, 9, "Propria intestazione (sinistra)", false},
    {4, 10, "Propria intestazione (sinistra)", false},
    {5, 11, "Propria intestazione (sinistra)", false},
    {6, 5, "Propria intestazione (destra)", true},
    {7, 3, "Propria intestazione (destra)", true},
    {8, 4, "Propria intestazione (destra)", true},
    {9, 0, "Propria intestazione (piccola sinistra)", true},
    {10, 6, "Propria intestazione (piccola sinistra)", true},
};

// Makes a text box that calls SelezionaTesto() whenever it receives the focus. The watcher behind
// this is a child of the box and goes away with it.
QLineEdit *Casella(QWidget *parent, const QString &nome, const QString &suggerimento = QString())
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(nome);
    box->setToolTip(suggerimento);
    kit::onGotFocus(box, [] { SelezionaTesto(); });
    return box;
}

// A margin box: its leading number to the nearest integer (halves to even). A
// negative value, or one beyond the 16-bit range, keeps the stored margin.
std::optional<qint16> MargineDellaCasella(const QString &Testo)
{
    // With the usual rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double valore = std::nearbyint(qz::leadingNumber(Testo));
    // The range is tested after rounding: 32767.4 becomes 32767 and is taken, 32767.5 becomes
    // 32768 and is refused, and -0.4 becomes zero and is taken.
    if (valore < 0 || valore > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(valore);
}

// The type lists are stored as comma lists: a type whose name holds a comma
// (one TipoDocumentoAmmesso refuses) would be stored as two types, so it can be
// listed but not associated.
void RendiNonAssociabile(QListWidgetItem *Voce)
{
    // The entry is disabled rather than left out, so that row i stays the same type in both lists.
    // Loading and saving use one row number for the two of them.
    Voce->setFlags(Voce->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    Voce->setToolTip(QStringLiteral("Un tipo di documento che contiene una virgola non può "
                                    "essere associato a un report"));
}

} // namespace

Configura &Configura::instance()
{
    // Becomes null by itself if the window is destroyed, for instance together with its frame in
    // the work area; the next call then builds a new one. Callers ask here each time rather than
    // keep the reference.
    static QPointer<Configura> finestra;
    if (!finestra)
        finestra = new Configura;
    return *finestra;
}

Configura::Configura(QWidget *parent)
    : kit::Window(parent)
{
    setObjectName(QStringLiteral("Configura"));
    setWindowTitle(QStringLiteral("Dati Anagrafici Azienda Titolare"));
    // The controls must exist before the first load, because Form_Load() and the methods after it
    // use their pointers without a check. Their contents are left to Form_Load().
    createLayout();
}

Configura::~Configura() = default;

// Builds the first tab's page and sets the member pointers to its controls. Each report takes
// three grid rows: path and button, caption, type list. The reports thus fill rows 0 to 5, the
// notice is in row 6, the buttons in 7, the VAT rate in 8 and the margins in 9; row 10 takes the
// spare height.
QWidget *Configura::createOpzioni()
{
    auto *pagina = new QWidget;
    auto *griglia = new QGridLayout(pagina);

    auto *gruppo = new QButtonGroup(this);
    gruppo->setExclusive(true);
    struct RigaReport
    {
        const char *Etichetta;
        // The address of the member pointer, not its value: the box does not exist yet when the
        // table is set up, and the loop stores it through this.
        QLineEdit **Percorso;
        // The report's number, the same that get_ReportSelezionato() gives and CasellaPercorso()
        // turns back into the box. A change here has to be made there too.
        int Index;
        QListWidget **Elenco;
        const char *NomeElenco;
    };
    const RigaReport righe[] = {
        {"Documento (Fattura)", &TextLabel16, 16, &List_Documento, "List_Documento"},
        {"Documento generico (DDT)", &TextLabel20, 20, &List_Documento_1, "List_Documento_1"},
    };
    int riga = 0;
    // The count matches both the table above and the buttons in Option_Report; a third report
    // needs all of them extended.
    for (int i = 0; i < 2; ++i) {
        const RigaReport &r = righe[i];
        const QString etichetta = QString::fromUtf8(r.Etichetta);
        griglia->addWidget(new QLabel(etichetta, pagina), riga, 0);
        *r.Percorso = Casella(pagina, QStringLiteral("TextLabel_%1").arg(r.Index));
        griglia->addWidget(*r.Percorso, riga, 1);
        auto *scelta = new QToolButton(pagina);
        scelta->setObjectName(QStringLiteral("Option_Report_%1").arg(i));
        scelta->setCheckable(true);
        scelta->setIcon(kit::themeIcon(QStringLiteral("x-office-document")));
        scelta->setIconSize(QSize(20, 20));
        // The button down names the row that "Cerca" and "Visualizza" act on: make it plain.
        scelta->setStyleSheet(QStringLiteral(
            "QToolButton:checked { background: #9fc5f8; border: 1px solid #3d7dd8; }"));
        scelta->setToolTip(QStringLiteral("Click qui per riferirti a questo report"));
        gruppo->addButton(scelta, i);
        // The position carries meaning: get_ReportSelezionato() takes button 0 for report 16 and
        // button 1 for report 20, so the order of the table's rows must stay.
        Option_Report[i] = scelta;
        griglia->addWidget(scelta, riga, 2);
        ++riga;
        griglia->addWidget(new QLabel(QStringLiteral("Associa il report \"") + etichetta +
                                          QStringLiteral("\" al seguente tipo di documento:"),
                                      pagina),
                           riga, 1);
        ++riga;
        *r.Elenco = new QListWidget(pagina);
        (*r.Elenco)->setObjectName(QString::fromLatin1(r.NomeElenco));
        (*r.Elenco)->setSelectionMode(QAbstractItemView::MultiSelection);
        griglia->addWidget(*r.Elenco, riga, 1);
        ++riga;
    }

    // Stays hidden until a load finds types that cannot be associated; Form_Load() writes the text
    // and decides whether it shows.
    Label_NonAssociabili = new QLabel(pagina);
    Label_NonAssociabili->setObjectName(QStringLiteral("Label_NonAssociabili"));
    Label_NonAssociabili->setWordWrap(true);
    Label_NonAssociabili->setVisible(false);
    griglia->addWidget(Label_NonAssociabili, riga++, 1);

    auto *pulsanti = new QHBoxLayout;
    Command_Default = new QPushButton(QStringLiteral("Default"), pagina);
    Command_Default->setObjectName(QStringLiteral("Command_Default"));
    Command_Default->setToolTip(QStringLiteral("Click qui per selezionare il report"));
    ReportSelect = new QPushButton(QStringLiteral("Cerca il report"), pagina);
    ReportSelect->setObjectName(QStringLiteral("ReportSelect"));
    ReportSelect->setToolTip(QStringLiteral("Click qui per selezionare il report"));
    ReportPreview = new QPushButton(QStringLiteral("Visualizza il report"), pagina);
    ReportPreview->setObjectName(QStringLiteral("ReportPreview"));
    ReportPreview->setToolTip(QStringLiteral("Report preview"));
    pulsanti->addWidget(Command_Default);
    pulsanti->addWidget(ReportSelect);
    pulsanti->addWidget(ReportPreview);
    pulsanti->addStretch();
    griglia->addLayout(pulsanti, riga++, 1);

    auto *iva = new QHBoxLayout;
    iva->addWidget(new QLabel(QStringLiteral("IVA di default"), pagina));
    Text2 = Casella(pagina, QStringLiteral("Text2"));
    Text2->setMaximumWidth(80);
    iva->addWidget(Text2);
    iva->addWidget(new QLabel(QStringLiteral("%"), pagina));
    iva->addStretch();
    griglia->addLayout(iva, riga++, 1);

    VX_Container_1 = new kit::Panel(QStringLiteral("Margini Stampa"), pagina);
    VX_Container_1->setObjectName(QStringLiteral("VX_Container_1"));
    auto *margini = new QHBoxLayout(VX_Container_1);
    struct Margine
    {
        QLineEdit **Box;
        const char *Nome;
        const char *Etichetta;
        const char *Suggerimento;
    };
    const Margine caselle[] = {
        {&Textsx, "Textsx", "sx", "Distanza dal margine sinistro"},
        {&Textrx, "Textrx", "rx", "Distanza dal margine destro"},
        {&Texttop, "Texttop", "alto", "Distanza dal margine superiore"},
        {&Textbottom, "Textbottom", "basso", "Distanza dal margine inferiore"},
    };
    for (const Margine &m : caselle) {
        margini->addWidget(new QLabel(QString::fromUtf8(m.Etichetta), VX_Container_1));
        *m.Box =
            Casella(VX_Container_1, QString::fromLatin1(m.Nome), QString::fromUtf8(m.Suggerimento));
        (*m.Box)->setMaximumWidth(80);
        margini->addWidget(*m.Box);
    }
    margini->addStretch();
    griglia->addWidget(VX_Container_1, riga++, 1);
    griglia->setRowStretch(riga, 1);
    griglia->setColumnStretch(1, 1);

    // Only the three buttons are connected. What is typed or selected stays in the controls until
    // Form_Unload() reads it.
    connect(Command_Default, &QPushButton::clicked, this, &Configura::Command_Default_Click);
    connect(ReportSelect, &QPushButton::clicked, this, &Configura::ReportSelect_Click);
    connect(ReportPreview, &QPushButton::clicked, this, &Configura::ReportPreview_Click);
    return pagina;
}

// Builds the second tab's page from the Righe table, five lines to a column, and files each box in
// txtField under its Index.
QWidget *Configura::createIntestazioni()
{
    auto *pagina = new QWidget;
    auto *griglia = new QGridLayout(pagina);
    for (const RigaIntestazione &r : Righe) {
        QLineEdit *box = Casella(pagina, QStringLiteral("txtField_%1").arg(r.Index),
                                 QString::fromUtf8(r.Suggerimento));
        if (r.Destra)
            box->setAlignment(Qt::AlignRight);
        txtField[r.Index] = box;
        // Each box says which printed line it is: left column lines 1-5, right column 6-10.
        auto *etichetta = new QLabel(QStringLiteral("Riga %1").arg(r.Riga), pagina);
        etichetta->setObjectName(QStringLiteral("EtichettaRiga%1").arg(r.Riga));
        etichetta->setBuddy(box);
        const int colonna = r.Riga > 5 ? 2 : 0;
        griglia->addWidget(etichetta, (r.Riga - 1) % 5, colonna);
        griglia->addWidget(box, (r.Riga - 1) % 5, colonna + 1);
    }
    griglia->setColumnStretch(1, 1);
    griglia->setColumnStretch(3, 1);
    griglia->setRowStretch(5, 1);
    return pagina;
}

void Configura::createLayout()
{
    SSTab_Reports = new kit::TabControl(this);
    SSTab_Reports->setObjectName(QStringLiteral("SSTab_Reports"));
    // Added first, this page is tab 0, the one resetWindow() goes back to.
    SSTab_Reports->addTab(createOpzioni(), QStringLiteral("Opzioni"));
    SSTab_Reports->addTab(createIntestazioni(), QStringLiteral("Intestazioni documenti"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab_Reports);
}

// Runs after Form_Unload() has saved. Only the tab and the report choice need putting back here,
// since the next Form_Load() refills the boxes and lists.
void Configura::resetWindow()
{
    SSTab_Reports->setTab(0);
    for (QToolButton *scelta : Option_Report) {
        // An exclusive group does not let its checked button be unchecked without another taking
        // its place. The rule is lifted for the moment, so that the window can open again with no
        // report chosen.
        scelta->group()->setExclusive(false);
        scelta->setChecked(false);
        scelta->group()->setExclusive(true);
    }
}

// Puts the stored paths in their boxes. The key "DocumentoDefault" belongs to TextLabel16 and
// "Documento1" to TextLabel20, the pairing ScriviReportInfo() uses as well.
void Configura::LeggiReportInfo()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiReportInfo"));
    onError.run([&] { TextLabel16->setText(LeggiReportPath(QStringLiteral("DocumentoDefault"))); });
    onError.run([&] { TextLabel20->setText(LeggiReportPath(QStringLiteral("Documento1"))); });
}

// Returns an empty text when there is nothing to report, otherwise the reason the settings were
// not saved. With Reset it writes the defaults and does not look at the window; without it, it
// writes the paths and then rebuilds both type lists from the selected entries.
QString Configura::ScriviReportInfo(bool Reset)
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("ScriviReportInfo"));
    if (Reset)
        return ScriviReportInfoDefault();
    onError.run([&] { ScriviReportPath(QStringLiteral("DocumentoDefault"), TextLabel16->text()); });
    onError.run([&] { ScriviReportPath(QStringLiteral("Documento1"), TextLabel20->text()); });
    // The loop below appends to what is stored, so the old lists have to go first. Otherwise a
    // type no longer selected would stay in its list, and one still selected would be added again
    // at each closing.
    onError.run([&] {
        SharedForm::Ini_DeleteKey(QStringLiteral("Stampa"), QStringLiteral("DocumentoDefault"));
    });
    onError.run(
        [&] { SharedForm::Ini_DeleteKey(QStringLiteral("Stampa"), QStringLiteral("Documento1")); });
    // One count serves both lists because Form_Load() fills them from the same names in the same
    // order.
    for (int i = 0; i < List_Documento->count(); ++i) {
        if (!TipoDocumentoAmmesso(List_Documento->item(i)->text()))
            continue;
        // Types are added one at a time, each by reading the stored list and writing it back
        // longer: with "Fattura" stored and "DDT" selected, "Fattura,DDT" is written. When the
        // list reads as empty, the first type is written with a comma in front.
        onError.run([&] {
            if (List_Documento->item(i)->isSelected())
                ScriviDocumentiDefault(TrimBlanks(LeggiDocumentiDefault()) + QLatin1Char(',') +
                                       List_Documento->item(i)->text());
        });
        onError.run([&] {
            // There is no such row if filling the second list failed during the load; that counts
            // as not selected.
            QListWidgetItem *item = List_Documento_1->item(i);
            if (item && item->isSelected())
                ScriviDocumenti1(LeggiDocumenti1() + QLatin1Char(',') + item->text());
        });
    }
    if (onError.failed()) {
        // Not lost when the file holds already what the window shows: the same
        // paths, and the same types chosen for each layout.
        bool uguali = LeggiReportPath(QStringLiteral("DocumentoDefault")) == TextLabel16->text() &&
                      LeggiReportPath(QStringLiteral("Documento1")) == TextLabel20->text();
        // Ends at the first difference. Types with a comma are passed over as they were when
        // writing, so they cannot make the two sides differ.
        for (int i = 0; uguali && i < List_Documento->count(); ++i) {
            const QString tipo = List_Documento->item(i)->text();
            if (!TipoDocumentoAmmesso(tipo))
                continue;
            const QListWidgetItem *item1 = List_Documento_1->item(i);
            uguali = exist_TipoInReport(QStringLiteral("DocumentoDefault"), tipo) ==
                         List_Documento->item(i)->isSelected() &&
                     exist_TipoInReport(QStringLiteral("Documento1"), tipo) ==
                         (item1 && item1->isSelected());
        }
        // Closing the window without changes thus raises no warning even when the settings file
        // cannot be written.
        if (uguali)
            return QString();
    }
    return MotivoNonSalvato(onError);
}

// Gives the number of the report whose button is down. With none down, as after each
// resetWindow(), it returns false and leaves Index as it was, so callers must test the result
// first.
bool Configura::get_ReportSelezionato(qint16 &Index)
{
    if (Option_Report[0]->isChecked()) {
        Index = 16;
        return true;
    }
    if (Option_Report[1]->isChecked()) {
        Index = 20;
        return true;
    }
    return false;
}

// Any number other than 16 gives the second box, so Index should come from a
// get_ReportSelezionato() that returned true.
QLineEdit *Configura::CasellaPercorso(qint16 Index) const
{
    return Index == 16 ? TextLabel16 : TextLabel20;
}

// Runs at each load, before the window is shown. The lists must be filled before their entries are
// selected, and the types refused on the way are gathered for the notice below the lists.
void Configura::Form_Load()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("Form_Load"));
    onError.run([&] { ImpostaForm(this); });
    onError.run([&] { LeggiReportInfo(); });
    QStringList tipi;
    onError.run([&] {
        // The window object outlives its closing, so the lists still hold the entries of the load
        // before.
        List_Documento->clear();
        List_Documento_1->clear();
        // Read once for both lists, which gives them the same rows.
        get_ElencoTipiDocumento(tipi);
        List_Documento->addItems(tipi);
        List_Documento_1->addItems(tipi);
    });
    QStringList nonAssociabili;
    for (int i = 0; i < List_Documento->count(); ++i) {
        // Each row is a step of its own: a type that fails stays unselected and the rest are still
        // handled.
        onError.run([&] {
            const QString nome = List_Documento->item(i)->text();
            if (!TipoDocumentoAmmesso(nome)) {
                RendiNonAssociabile(List_Documento->item(i));
                RendiNonAssociabile(List_Documento_1->item(i));
                nonAssociabili << QLatin1Char('"') + nome + QLatin1Char('"');
                return;
            }
            List_Documento->item(i)->setSelected(
                exist_TipoInReport(QStringLiteral("DocumentoDefault"), nome));
            List_Documento_1->item(i)->setSelected(
                exist_TipoInReport(QStringLiteral("Documento1"), nome));
        });
    }
    onError.run([&] {
        Label_NonAssociabili->setText(
            QStringLiteral("Non si possono associare a un report i tipi di documento che "
                           "contengono una virgola: ") +
            nonAssociabili.join(QStringLiteral(", ")));
        // Also hides the notice left by an earlier load once there are no such types any more.
        Label_NonAssociabili->setVisible(!nonAssociabili.isEmpty());
    });
    onError.run([&] {
        const RigheIntestazione righe = LeggiIntestazione();
        for (const RigaIntestazione &r : Righe) {
            const QString testo = righe.riga(r.Riga);
            // An empty line is shown as one space. If the user leaves it alone, Form_Unload()
            // hands that space, not an empty text, to ScriviIntestazione().
            txtField[r.Index]->setText(testo.isEmpty() ? QStringLiteral(" ") : testo);
        }
    });
    LeggiMarginiEIva();
}

// Kept apart from Form_Load() because Command_Default_Click() needs it too, to show the values it
// has just written.
void Configura::LeggiMarginiEIva()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("LeggiMarginiEIva"));
    // The margins are read in one go: if that fails, all four boxes keep what they showed.
    onError.run([&] {
        const Margini m = LeggiMargini();
        Textsx->setText(QString::number(m.margineSx));
        Textrx->setText(QString::number(m.margineDx));
        Texttop->setText(QString::number(m.margineSup));
        Textbottom->setText(QString::number(m.margineInf));
    });
    onError.run([&] { Text2->setText(TestoSingolo(LeggiIVA_Default())); });
}

// Called by Unload() while the controls still hold the user's values, before the window is hidden
// and reset. It saves four groups in turn: letterhead, margins, VAT rate and reports. A group that
// fails is noted and the next one is still tried.
void Configura::Form_Unload()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("Form_Unload"));
    // What the settings file could not take, and did not hold already, is
    // said once, when all is written.
    QStringList nonSalvate;
    QString motivo;
    // An empty errore means the group was saved. Every failed group is named, but only the first
    // reason is kept: if margins and reports both fail, both are listed with the reason given for
    // the margins.
    const auto annota = [&](const QString &cosa, const QString &errore) {
        if (errore.isEmpty())
            return;
        nonSalvate << cosa;
        if (motivo.isEmpty())
            motivo = errore;
    };
    onError.run([&] {
        RigheIntestazione righe;
        for (const RigaIntestazione &r : Righe)
            righe.riga(r.Riga) = txtField[r.Index]->text();
        annota(QStringLiteral("intestazione dei documenti"), ScriviIntestazione(righe));
    });
    onError.run([&] {
        // Starts from the stored margins, so that a box with a refused value leaves its own margin
        // as it was.
        Margini m = LeggiMargini();
        const std::pair<QLineEdit *, qint16 *> caselle[] = {{Textsx, &m.margineSx},
                                                            {Textrx, &m.margineDx},
                                                            {Texttop, &m.margineSup},
                                                            {Textbottom, &m.margineInf}};
        bool rifiutato = false;
        // With 10 in the left box and -5 in the right one, the left margin becomes 10 and the
        // right one keeps its stored value.
        for (const auto &[box, margine] : caselle) {
            if (const std::optional<qint16> valore = MargineDellaCasella(box->text()))
                *margine = *valore;
            else
                rifiutato = true;
        }
        annota(QStringLiteral("margini di stampa"), ScriviMargini(m));
        // Said once, however many boxes were refused; the accepted margins have been passed on for
        // writing by then.
        if (rifiutato)
            Avviso(QStringLiteral("I margini di stampa devono essere compresi tra 0 e 32767: "
                                  "resta il margine salvato"));
    });
    onError.run([&] {
        // A text that does not convert to a number writes nothing: the stored rate stays, and no
        // notice is given.
        if (const std::optional<float> aliquota = ConvertiSingolo(Text2->text())) {
            // The write has its own ErrorMode, so that a failure does not skip the comparison
            // after it.
            ErrorMode onWriteError(OnError::Ignore);
            onWriteError.run([&] { ScriviIVA_Default(*aliquota); });
            // What counts is the value read back, compared in the form the box displays. A failed
            // write goes unmentioned when the stored rate already reads the same.
            if (TestoSingolo(LeggiIVA_Default()) != TestoSingolo(*aliquota))
                annota(QStringLiteral("aliquota IVA predefinita"), MotivoNonSalvato(onWriteError));
        }
    });
    onError.run([&] { annota(QStringLiteral("report dei documenti"), ScriviReportInfo(false)); });
    AvvisoImpostazioniNonSalvate(nonSalvate, motivo);
}

// Writes the defaults to the settings at once, without waiting for the window to close, and then
// brings the window in line with them.
void Configura::Command_Default_Click()
{
    ErrorMode onError(OnError::Pass, Modulo, QStringLiteral("Command_Default_Click"));
    // The boxes show the defaults just written, so that closing saves them; the
    // default layout's list gains "Fattura", as the stored list did.
    onError.run([&] {
        // The write happens first, as the argument of this call. Reading the boxes before it would
        // leave the old values in them, and closing would save those over the defaults.
        AvvisoImpostazioniNonSalvate({QStringLiteral("valori predefiniti")},
                                     ScriviReportInfo(true));
        LeggiReportInfo();
        LeggiMarginiEIva();
        const QString fattura = get_NomeTipoDocumento(Fattura);
        // Matches the whole name, so a longer name that merely contains it is not selected.
        // Entries already selected stay so, the other list is not touched, and with no match
        // nothing happens.
        for (QListWidgetItem *voce : List_Documento->findItems(fattura, Qt::MatchExactly))
            voce->setSelected(true);
    });
}

// Lets the user pick a layout file for the report whose button is down. The path goes into the box
// and reaches the settings when the window closes.
void Configura::ReportSelect_Click()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("ReportSelect_Click"));
    onError.run([&] {
        qint16 index = 0;
        if (!get_ReportSelezionato(index)) {
            Avviso(QStringLiteral("Seleziona un report!"));
            return;
        }
        // The window may be closed, or closed and loaded again, while the file dialog is open. The
        // choice then belongs to a load that is over and must not end up in the boxes.
        kit::LoadGuard guard(this);
        const QString scelto = kit::openFileName(this, QStringLiteral("Selezionare il report"),
                                                 qz::appDir() + QStringLiteral("/Report/"),
                                                 QStringLiteral("Report Files (*.rpx)"));
        // An empty name means that the dialog was cancelled; the box keeps its path.
        if (!guard.stillLoaded() || scelto.isEmpty())
            return;
        const QFileInfo file(scelto);
        if (file.isFile())
            CasellaPercorso(index)->setText(file.absoluteFilePath());
    });
}

// Previews the layout named in the box, saved or not, but with the margins from the settings:
// margins just typed show up here only after the window has been closed and opened again.
void Configura::ReportPreview_Click()
{
    ErrorMode onError(OnError::Ignore, Modulo, QStringLiteral("ReportPreview_Click"));
    qint16 index = 0;
    if (!get_ReportSelezionato(index)) {
        Avviso(QStringLiteral("Seleziona un report!"));
        return;
    }
    // A fresh object: a layout that does not load shows the empty design, never
    // the document printed last.
    ScartaCustomReport();
    // Taken after the discard, so that it refers to the new object and not to the one just
    // dropped.
    report::Report &r = CustomReport();
    onError.run([&] { r.loadLayout(CasellaPercorso(index)->text()); });
    // The preview is titled with the layout it shows.
    r.setCaption(QFileInfo(CasellaPercorso(index)->text()).fileName());
    // Comes after the layout is loaded, so that the stored margins have the last word. It is a
    // separate step, and the preview still opens when the margins cannot be read.
    onError.run([&] {
        const Margini m = LeggiMargini();
        r.pageSettings().leftMargin = m.margineSx;
        r.pageSettings().rightMargin = m.margineDx;
        r.pageSettings().topMargin = m.margineSup;
        r.pageSettings().bottomMargin = m.margineInf;
    });
    onError.run([&] { report::showPreview(r, this); });
}
