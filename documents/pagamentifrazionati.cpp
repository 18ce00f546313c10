/*
 * Lists the instalments of one document in a grid and lets the panel beside it add one, delete one
 * or change its position. setDocumento records the current id and fills or empties the grid. The
 * handlers then work on that id or on the grid's current row, call the free functions that write
 * [Fatture Pagamenti], pause, and reload the grid from [Vista su Fatture Pagamenti]. Occupato is
 * shared by the add, delete and position handlers and keeps one from starting while another runs.
 * After a pause or a question they check that the panel still exists before going on.
 */
#include "pagamentifrazionati.h"

#include "costanti.h"

#include "core/errormode.h"
#include "core/funzioni_finestre.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "platform/base/clock.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/panel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Modulo = QStringLiteral("Documenti");
// The id is appended directly to this text, so the condition on IDFattura has to stay at its end.
const QString Vista =
    QStringLiteral("SELECT * FROM [Vista su Fatture Pagamenti] WHERE IDFattura = ");
// Matches no row whatever the database holds: a placeholder document id could
// be a real document's.
const QString NessunaRiga =
    QStringLiteral("SELECT * FROM [Vista su Fatture Pagamenti] WHERE IDFattura = 0 AND 1 = 0");

void Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

// Clears a flag when the action ends, however it ends.
class Occupazione
{
public:
    explicit Occupazione(bool &flag)
        : m_flag(flag)
    {
        // The flag is set without being tested. Each handler must test it before creating the
        // guard, because a second guard would clear the flag at its own end while the first action
        // is still running.
        m_flag = true;
    }
    ~Occupazione() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// Each step has its own run, so a failing one does not keep the next from being tried, and the
// recordset is closed in the end. Nothing is reported or returned: the caller can't tell whether a
// row was deleted.
void Elimina_PagamentoFrazionato(qint32 IDFatturaPagamento)
{
    ErrorMode onError(OnError::Ignore);
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT * FROM [Fatture Pagamenti] where IDFatturaPagamento = " +
                    QString::number(IDFatturaPagamento),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] { rs.deleteCurrent(); });
    onError.run([&] { rs.update(); });
    onError.run([&] { rs.close(); });
}

// Appends one instalment and answers true only when the row was written. Posizione is not among
// the columns set here, so a new instalment may show none until the user chooses a state.
bool Aggiungi_PagamentoFrazionato(qint32 IDFattura, qz::Currency ImportoFrazionato,
                                  const QDateTime &ScadenzaPagamentoFrazionato,
                                  const QString &Pagamento, const QString &Note)
{
    ErrorMode onError(OnError::Box);
    db::Recordset rs;
    const bool aperto = onError.run([&] {
        rs.open(QStringLiteral("SELECT * FROM [Fatture Pagamenti]"), Connessione, db::adOpenKeyset,
                db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] { rs.addNew(); });
    // Starts true only if both the opening and addNew worked. From here on one failing column is
    // enough to turn it false, though the remaining columns are still tried.
    bool assegnati = aperto && !onError.failed();
    const auto assegna = [&](const char *colonna, const db::Value &valore) {
        if (!onError.run([&] { rs.setField(QString::fromUtf8(colonna), valore); }))
            assegnati = false;
    };
    assegna("IDFattura", IDFattura);
    assegna("ImportoFrazionato", ImportoFrazionato);
    assegna("ScadenzaPagamentoFrazionato", ScadenzaPagamentoFrazionato);
    assegna("Pagamento", Pagamento);
    assegna("Note", Note);
    // An instalment lacking one of its values would be stored wrong: it is dropped.
    bool salvato = false;
    if (assegnati)
        salvato = onError.run([&] { rs.update(); });
    else
        onError.run([&] {
            // After a failed opening there is no pending row to cancel.
            if (rs.isOpen())
                rs.cancelUpdate();
        });
    // The outcome of closing does not change the answer: the row has been written or dropped by
    // now.
    onError.run([&] { rs.close(); });
    return salvato;
}

bool Cambia_posizione_pagamento_frazionato(qint32 IDFatturaPagamento, const QString &Posizione)
{
    ErrorMode onError(OnError::ReportStop, QStringLiteral("Funzioni"),
                      QStringLiteral("Cambia_posizione_pagamento_frazionato"));
    // One run for all the steps: a failing opening or assignment skips the update and makes the
    // answer false.
    return onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT * FROM [Fatture Pagamenti] WHERE IDFatturaPagamento = " +
                    QString::number(IDFatturaPagamento),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        rs.setField(QStringLiteral("Posizione"), Posizione);
        rs.update();
    });
}

qint16 get_NPagamentiFrazionati(qint32 IDFattura)
{
    ErrorMode onError(OnError::Ignore);
    // Stays 0 when the query or the reading fails, which setDocumento treats as a document without
    // instalments.
    qint16 N = 0;
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT count(note) as n_record FROM [Fatture Pagamenti] where idfattura = " +
                    QString::number(IDFattura),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] { N = rs.field(QStringLiteral("N_record")).toInt16(); });
    onError.run([&] { rs.close(); });
    return N;
}

PagamentiFrazionati::PagamentiFrazionati(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PagamentiFrazionati"));
    // The order matters: createLayout places the grid area and the panel built by the first two
    // calls, and InizializzaStati fills a combo box that createPanel makes.
    createGrid();
    createPanel();
    createLayout();
    InizializzaStati();
}

PagamentiFrazionati::~PagamentiFrazionati() = default;

void PagamentiFrazionati::createGrid()
{
    AdodcPagamenti = new kit::DataControl(this);
    AdodcPagamenti->setObjectName(QStringLiteral("AdodcPagamenti"));
    AdodcPagamenti->setRecordSource(NessunaRiga);

    AreaGriglia = new QWidget(this);
    TDBGrid_Pagamenti = new kit::DBGrid(AreaGriglia);
    TDBGrid_Pagamenti->setObjectName(QStringLiteral("TDBGrid_Pagamenti"));
    TDBGrid_Pagamenti->setCaption(QStringLiteral("Frazionati"));
    TDBGrid_Pagamenti->setToolTip(QStringLiteral("Pagamenti frazionati per il corrente documento"));
    TDBGrid_Pagamenti->setDataSource(AdodcPagamenti);
    // Wide enough for the bold caption and for a typical value of the column.
    QFont grassetto = TDBGrid_Pagamenti->font();
    grassetto.setBold(true);
    const QFontMetrics didascalie(grassetto);
    const QFontMetrics valori(TDBGrid_Pagamenti->font());
    // The width is the larger of the bold caption and the sample value, plus a margin of 20. A
    // caption 60 wide over a sample 75 wide gives a column of 95.
    const auto colonna = [&](const char *caption, const char *dataField, const char *esempio) {
        const QString testo = QString::fromUtf8(caption);
        const int ampiezza = qMax(didascalie.horizontalAdvance(testo),
                                  valori.horizontalAdvance(QString::fromUtf8(esempio)));
        return kit::GridColumn{testo, QString::fromUtf8(dataField), ampiezza + 20, true};
    };
    TDBGrid_Pagamenti->setColumns({
        colonna("Importo", "ImportoFrazionato", "9999999,99"),
        colonna("Scadenza", "ScadenzaPagamentoFrazionato", "00/00/0000"),
        colonna("Pagamento", "Pagamento", "Ricevuta bancaria"),
        colonna("Posizione", "Posizione", "non saldata"),
        colonna("Note", "Note", "Nota della rata"),
        colonna("IDFattura", "IDFattura", "00000"),
        colonna("IDFatturaPagamento", "IDFatturaPagamento", "00000"),
    });
    auto *layout = new QVBoxLayout(AreaGriglia);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TDBGrid_Pagamenti);
    // Nothing to list until a document is given.
    TDBGrid_Pagamenti->setVisible(false);
}

void PagamentiFrazionati::createPanel()
{
    VX_Container1 = new kit::Panel(QStringLiteral(" Pagamento"), this);
    VX_Container1->setObjectName(QStringLiteral("VX_Container1"));
    VX_Container1->setDarkLook(QColor(255, 255, 0));
    const QPalette colori = kit::Panel::darkLookBoxes();
    const QPalette coloriEtichette = kit::Panel::darkLookLabels();

    auto *importo = new QLineEdit(VX_Container1);
    importo->setObjectName(QStringLiteral("Text_pag_fraz_0"));
    importo->setAlignment(Qt::AlignCenter);
    Text_pag_fraz[0] = importo;

    auto *note = new QPlainTextEdit(VX_Container1);
    note->setObjectName(QStringLiteral("Text_pag_fraz_2"));
    // Without this the Tab key would write a tab into the notes instead of moving to the next
    // field.
    note->setTabChangesFocus(true);
    note->setMinimumHeight(QFontMetrics(note->font()).height() * 4);
    Text_pag_fraz[2] = note;

    // Slots 0 and 2 are the ones filled above, and testoDi is called with the same two indexes: 0
    // for the amount, 2 for the notes.
    for (int Index : {0, 2})
        kit::onGotFocus(Text_pag_fraz[Index], [this, Index] { Text_pag_fraz_GotFocus(Index); });

    DTPicker_Scadenza_Frazionata = new kit::DatePicker(VX_Container1);
    DTPicker_Scadenza_Frazionata->setObjectName(QStringLiteral("DTPicker_Scadenza_Frazionata"));
    DTPicker_Scadenza_Frazionata->setValue(qz::today());

    ComboTipoPagamentoFrazionato = new kit::ComboBox(VX_Container1);
    ComboTipoPagamentoFrazionato->setObjectName(QStringLiteral("ComboTipoPagamentoFrazionato"));
    ComboTipoPagamentoFrazionato->setEditable(true);
    // A payment type typed by hand is used as it stands, through currentText, but Enter does not
    // add it to the list.
    ComboTipoPagamentoFrazionato->setInsertPolicy(QComboBox::NoInsert);
    ComboTipoPagamentoFrazionato->setToolTip(QStringLiteral("Elenca i tipi di pagamento"));

    ComboStatoPagamentoFrazionato = new kit::ComboBox(VX_Container1);
    ComboStatoPagamentoFrazionato->setObjectName(QStringLiteral("ComboStatoPagamentoFrazionato"));
    ComboStatoPagamentoFrazionato->setToolTip(
        QStringLiteral("Indica lo stato di pagamento del documento"));
    // Only the user's choice of an item changes a position, not the code's.
    connect(ComboStatoPagamentoFrazionato, &QComboBox::activated, this,
            &PagamentiFrazionati::ComboStatoPagamentoFrazionato_Click);

    VX_ButtonR2_Uscita = new QPushButton(QStringLiteral("Im&metti"), VX_Container1);
    VX_ButtonR2_Uscita->setObjectName(QStringLiteral("VX_ButtonR2_Uscita"));
    // In a dialog an auto-default button can be pressed by Enter in a field. Turned off here and
    // on the delete button, so that neither acts without being chosen.
    VX_ButtonR2_Uscita->setAutoDefault(false);
    connect(VX_ButtonR2_Uscita, &QPushButton::clicked, this,
            &PagamentiFrazionati::VX_ButtonR2_Uscita_Click);

    VX_ButtonR2_4 = new QPushButton(QStringLiteral("E&limina"), VX_Container1);
    VX_ButtonR2_4->setObjectName(QStringLiteral("VX_ButtonR2_4"));
    VX_ButtonR2_4->setAutoDefault(false);
    connect(VX_ButtonR2_4, &QPushButton::clicked, this, &PagamentiFrazionati::VX_ButtonR2_4_Click);

    const char *testi[] = {"Importo", "Scadenza", "Pagamento:", "Stato:", "Note"};
    QWidget *campi[] = {importo, DTPicker_Scadenza_Frazionata, ComboTipoPagamentoFrazionato,
                        ComboStatoPagamentoFrazionato, note};
    auto *griglia = new QGridLayout(VX_Container1);
    // testi and campi run in parallel: label i belongs to field i and both go in grid row i. A new
    // field needs an entry in both arrays and room in Etichette, and it moves the button row and
    // the bound 5. Only row 4, the notes, has its label at the top, as its box is several lines
    // high.
    for (int i = 0; i < 5; ++i) {
        Etichette[i] = new QLabel(QString::fromUtf8(testi[i]), VX_Container1);
        Etichette[i]->setPalette(coloriEtichette);
        Etichette[i]->setBuddy(campi[i]);
        campi[i]->setPalette(colori);
        griglia->addWidget(Etichette[i], i, 0, i == 4 ? Qt::AlignTop : Qt::AlignVCenter);
        griglia->addWidget(campi[i], i, 1, 1, 2);
    }
    // The fields span columns 1 and 2, so the two buttons share their width in equal parts.
    griglia->addWidget(VX_ButtonR2_Uscita, 5, 1);
    griglia->addWidget(VX_ButtonR2_4, 5, 2);
    griglia->setColumnStretch(1, 1);
    griglia->setColumnStretch(2, 1);
    // Spare height goes to the notes.
    griglia->setRowStretch(4, 1);

    QWidget *ordine[] = {importo,
                         DTPicker_Scadenza_Frazionata,
                         ComboTipoPagamentoFrazionato,
                         ComboStatoPagamentoFrazionato,
                         note,
                         VX_ButtonR2_Uscita,
                         VX_ButtonR2_4};
    // setTabOrder links two widgets at a time, so the chain is built from overlapping pairs: seven
    // widgets take six calls, each beginning where the last one ended.
    for (size_t i = 1; i < std::size(ordine); ++i)
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);
}

void PagamentiFrazionati::createLayout()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The panel keeps its place on the right while the grid is hidden.
    QSizePolicy politica = TDBGrid_Pagamenti->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    TDBGrid_Pagamenti->setSizePolicy(politica);
    // Stretch 3 against 1: the grid area gets about three quarters of the width, as long as the
    // panel keeps the minimum set below.
    layout->addWidget(AreaGriglia, 3);
    VX_Container1->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 40);
    layout->addWidget(VX_Container1, 1);
}

// The two boxes are of different classes, so the cast that succeeds decides how the text is read.
// A slot holding neither class gives an empty string.
QString PagamentiFrazionati::testoDi(int Index) const
{
    if (auto *riga = qobject_cast<QLineEdit *>(Text_pag_fraz.at(Index)))
        return riga->text();
    if (auto *righe = qobject_cast<QPlainTextEdit *>(Text_pag_fraz.at(Index)))
        return righe->toPlainText();
    return QString();
}

void PagamentiFrazionati::setDocumento(qint32 IDFattura)
{
    ErrorMode onError(OnError::Ignore);
    // Recorded before anything is loaded, so that the add handler works on the new document even
    // if the count or the loading fails.
    IDFatturaCorrente = IDFattura;
    qint16 pagamenti = 0;
    // Id 0 stands for no document: no query is made and the count stays 0, which leads to the
    // empty, hidden grid.
    if (IDFattura != 0)
        onError.run([&] { pagamenti = get_NPagamentiFrazionati(IDFattura); });
    if (pagamenti >= 1)
        CaricaPagamenti(IDFattura);
    else
        NessunPagamento();
}

void PagamentiFrazionati::Pulisci()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] { PulisciCampi(this); });
}

void PagamentiFrazionati::InizializzaStati()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        ComboStatoPagamentoFrazionato->clear();
        ComboStatoPagamentoFrazionato->addItem(get_NonSaldata());
        ComboStatoPagamentoFrazionato->addItem(get_Saldata());
        ComboStatoPagamentoFrazionato->addItem(get_Parziale());
        // Adding the first item to an empty combo box selects it. Index -1 takes that back, so
        // that no state looks chosen before the user picks one.
        ComboStatoPagamentoFrazionato->setCurrentIndex(-1);
    });
}

// The grid lists the document's instalments, shown whatever their number.
void PagamentiFrazionati::CaricaPagamenti(qint32 IDFattura)
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        AdodcPagamenti->setRecordSource(IDFattura != 0 ? Vista + QString::number(IDFattura)
                                                       : NessunaRiga);
    });
    // Run apart from the step that shows the grid, so that the grid appears even when the reload
    // fails.
    onError.run([&] { AdodcPagamenti->Refresh(); });
    onError.run([&] { TDBGrid_Pagamenti->setVisible(true); });
}

// Hidden and without rows, so that neither delete nor position change can
// reach an instalment of a document other than the one shown.
void PagamentiFrazionati::NessunPagamento()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] { TDBGrid_Pagamenti->setVisible(false); });
    onError.run([&] { AdodcPagamenti->setRecordSource(NessunaRiga); });
    onError.run([&] { AdodcPagamenti->Refresh(); });
}

// Adds an instalment to the current document from the panel's fields. Whatever the outcome, the
// boxes are emptied and the grid is reloaded; Modificato is emitted only when the row was written.
void PagamentiFrazionati::VX_ButtonR2_Uscita_Click()
{
    ErrorMode onError(OnError::Ignore);
    if (Occupato)
        return;
    // The document being entered has no id yet, and the list's row is another document.
    if (InInserimento) {
        Avviso(QStringLiteral("Terminare prima l'altro documento"));
        return;
    }
    const Occupazione occupato(Occupato);
    const QPointer<PagamentiFrazionati> pannello(this);
    // Taken once at the click: the add uses this copy, while the reload after the pause reads the
    // member again because it may have changed.
    const qint32 IDFattura = IDFatturaCorrente;

    bool aggiunto = false;
    onError.run([&] {
        // Thrown inside a run that ignores errors, so it is not shown: it only skips the adding
        // and leaves aggiunto false.
        if (IDFattura == 0)
            throw db::DbError(db::err::NoCurrentRow, QStringLiteral("Nessun documento corrente"));
        const qz::Currency importo = db::Value(testoDi(0)).toCurrency();
        aggiunto =
            Aggiungi_PagamentoFrazionato(IDFattura, importo, DTPicker_Scadenza_Frazionata->value(),
                                         ComboTipoPagamentoFrazionato->currentText(), testoDi(2));
    });
    onError.run([&] {
        qobject_cast<QLineEdit *>(Text_pag_fraz[0])->clear();
        qobject_cast<QPlainTextEdit *>(Text_pag_fraz[2])->clear();
    });
    Pausa();
    if (!pannello)
        return;
    // The list may have moved during the pause: the grid follows the document shown now.
    CaricaPagamenti(IDFatturaCorrente);
    if (aggiunto)
        emit Modificato();
}

// Deletes the instalment on the current row of the data control, without asking first. With no
// rows, or when their number can't be read, it does nothing.
void PagamentiFrazionati::VX_ButtonR2_4_Click()
{
    ErrorMode onError(OnError::Ignore);
    if (Occupato)
        return;
    int righe = 0;
    onError.run([&] { righe = AdodcPagamenti->recordset().recordCount(); });
    if (righe == 0)
        return;
    const Occupazione occupato(Occupato);
    const QPointer<PagamentiFrazionati> pannello(this);

    bool eliminato = false;
    onError.run([&] {
        // The id is read before the deletion, so a failing read leaves the table untouched and
        // eliminato false. As Elimina_PagamentoFrazionato gives no answer, true means that the
        // deletion was tried.
        const qint32 id =
            AdodcPagamenti->recordset().field(QStringLiteral("IDFatturaPagamento")).toInt32();
        Elimina_PagamentoFrazionato(id);
        eliminato = true;
    });
    Pausa();
    if (!pannello)
        return;
    onError.run([&] { AdodcPagamenti->Refresh(); });
    if (eliminato)
        emit Modificato();
}

// Gives the current instalment the position the user picked, after a confirmation. The text of the
// item is what gets stored in Posizione and compared with it, so the items must match the texts
// used in the table.
void PagamentiFrazionati::ComboStatoPagamentoFrazionato_Click(int Index)
{
    ErrorMode onError(OnError::Ignore);
    if (Occupato)
        return;
    QString scelto;
    onError.run([&] { scelto = ComboStatoPagamentoFrazionato->itemText(Index); });
    // itemText gives an empty string for an index outside the list, so this also stops an invalid
    // choice.
    if (scelto.isEmpty())
        return;
    int righe = 0;
    onError.run([&] { righe = AdodcPagamenti->recordset().recordCount(); });
    if (righe == 0) {
        Avviso(QStringLiteral("Non c'è nessun pagamento selezionato!"));
        return;
    }
    const Occupazione occupato(Occupato);
    const QPointer<PagamentiFrazionati> pannello(this);

    QString posizione;
    QString scadenza;
    qint32 id = 0;
    // The three values are read in one run, so letto is true only if all of them were obtained.
    // Otherwise the handler reloads the grid and changes nothing.
    bool letto = onError.run([&] {
        const kit::DataRecordset &rs = AdodcPagamenti->recordset();
        posizione = rs.field(QStringLiteral("Posizione")).textOrEmpty();
        scadenza = rs.field(QStringLiteral("ScadenzaPagamentoFrazionato")).textOrEmpty();
        id = rs.field(QStringLiteral("IDFatturaPagamento")).toInt32();
    });
    if (!letto) {
        Pausa();
        if (pannello)
            onError.run([&] { AdodcPagamenti->Refresh(); });
        return;
    }
    // An instalment without a position passes this test whatever was chosen, so its first state
    // can be set. One that already holds the chosen text is refused before the question.
    if (!posizione.isEmpty() && posizione == scelto) {
        Avviso(QStringLiteral("Lo stato deve essere diverso da quello già impostato!"));
        return;
    }
    // The id, the old position and the due date were copied before asking, so the change reaches
    // the instalment named in the question even if the grid's current row moves meanwhile.
    const kit::Answer risposta =
        kit::messageBox(this,
                        "Cambiare lo stato del pagamento frazionato con scadenza il " + scadenza +
                            " da " + posizione + " a " + scelto + "?",
                        kit::Icon::Question, kit::Buttons::YesNo);
    if (risposta != kit::Answer::Yes || !pannello)
        return;
    bool cambiato = false;
    onError.run([&] { cambiato = Cambia_posizione_pagamento_frazionato(id, scelto); });
    Pausa();
    if (!pannello)
        return;
    onError.run([&] { AdodcPagamenti->Refresh(); });
    // Back to the first row after the reload, if there is one: the next deletion or position
    // change acts on that row unless the user selects another.
    onError.run([&] {
        if (AdodcPagamenti->recordset().recordCount() > 0)
            AdodcPagamenti->recordset().moveFirst();
    });
    if (cambiato)
        emit Modificato();
}

// SelezionaTesto is given no box, so the index is not needed and the amount and the notes share
// this handler.
void PagamentiFrazionati::Text_pag_fraz_GotFocus(int)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] { SelezionaTesto(); });
}
