/*
 * Shows the contacts in a grid with an edit panel above it, and adds, changes, filters and deletes
 * them. Data1 holds the grid's rows; each move to another row raises Data1_MoveComplete, which
 * clears the panel and fills it from the current row. InInserimento separates browsing from
 * entering a new contact: while it is set, row moves leave the panel alone, and filtering and
 * deleting are refused. Saves and deletions go through recordsets of their own, after which Data1
 * is refreshed. Steps that can close the window are followed by a check on a LoadGuard before its
 * members are touched again.
 */
#include "anagrafica.h"

#include "combocomuni.h"
#include "funzionianagrafica.h"

#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/toolbar.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString Modulo = QStringLiteral("Anagrafica");
// The unfiltered list, used at creation, at reset and for the filter "Tutti".
const QString TuttiContatti =
    QStringLiteral("SELECT * FROM [Elenco Contatti] order by RagioneSociale");
const QString AnnullarePrima = QStringLiteral("Annullare prima l'inserimento del contatto!");
const QString InserireRagioneSociale = QStringLiteral("Inserire la ragione sociale!");

// Shows a short notice. SalvaContatto also passes it to the length check as the way to report a
// text that is too long.
void Avviso(const QString &Testo)
{
    SharedForm::ShowPopUpMessage(Testo, 10, 0);
}

QFont CarattereCampi()
{
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSizeF(8.25);
    return carattere;
}

// One edit box of the panel: its index, label and the most characters typed.
struct Campo
{
    // The subscript into txtFields and lblLabels, and the number in the object names. 3, 7 and 12
    // are not used, so code that walks txtFields must expect empty entries.
    int Index;
    // UTF-8 text, decoded with fromUtf8 because of labels such as "Città:".
    const char *Etichetta;
    // Limits typing only; SalvaContatto checks the lengths against the table's columns separately.
    int Lunghezza;
};

// In tab order.
const Campo Campi[] = {
    {1, "Ragione sociale:", 50},
    {10, "Partita IVA/CF:", 50},
    {4, "Indirizzo:", 50},
    {0, "Email:", 50},
    {2, "Web:", 50},
    {5, "Città:", 30},
    {6, "Prov.:", 2},
    {8, "CAP:", 5},
    {9, "Nazione:", 50},
    {11, "Telefono:", 50},
    {13, "Fax:", 50},
    {14, "Nota:", 50},
};

// The grid's columns: caption (the column's name) and data width in characters.
struct Colonna
{
    // Serves as the column read, as its caption and as the least width.
    const char *Nome;
    int Caratteri;
};

const Colonna ColonneGriglia[] = {
    {"IDcontatto", 11},   {"RagioneSociale", 255},
    {"TipoContatto", 15}, {"IndirizzoPostaElettronica", 50},
    {"IndirizzoWeb", 50}, {"Indirizzo", 255},
    {"Città", 50},        {"Provincia", 4},
    {"CAP", 5},           {"Nazione", 50},
    {"PartitaIVA", 20},   {"NumeroTelefono", 30},
    {"NumeroFax", 30},    {"Nota", 50},
};

// How many documents name the contact as their counterparty; nullopt when
// that cannot be read (the error is then reported).
std::optional<int> DocumentiDelContatto(qint32 IDContatto, ErrorMode &onError)
{
    // count(*) gives one row even when no document matches, so 0 means a contact not in use. An
    // error before the assignment leaves the result empty, which the caller must not take for 0.
    std::optional<int> documenti;
    onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT count(*) AS Documenti FROM [Fatture Dati] WHERE IDContatto = " +
                    QString::number(IDContatto),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        documenti = rs.field(QStringLiteral("Documenti")).toInt32();
        rs.close();
    });
    return documenti;
}

} // namespace

// The one window, created at the first call. The QPointer turns null when the window is destroyed,
// so the next call creates a new one; a reference kept from before is then no longer valid.
Anagrafica &Anagrafica::instance()
{
    static QPointer<Anagrafica> finestra;
    if (!finestra)
        finestra = new Anagrafica;
    return *finestra;
}

// createLayout comes last because it places the toolbar, panel and grid that the other three
// create. The contacts are not listed yet: that is left to Form_Load.
Anagrafica::Anagrafica(QWidget *parent)
    : kit::Window(parent)
{
    setObjectName(QStringLiteral("Anagrafica"));
    setWindowTitle(QStringLiteral("Anagrafica"));
    createToolbar();
    createFields();
    createGrid();
    createLayout();
}

Anagrafica::~Anagrafica() = default;

void Anagrafica::createToolbar()
{
    ActiveBar21 = new kit::Toolbar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    const QString banda = QStringLiteral("Anagrafica");
    ActiveBar21->addBand(banda);
    // The first name of each tool is what ActiveBar21_ToolClick compares, so the two must change
    // together.
    ActiveBar21->addButton(banda, QStringLiteral("Nuovo"), QStringLiteral("Nuovo"),
                           QStringLiteral("document-new"));
    ActiveBar21->addButton(banda, QStringLiteral("Salva"), QStringLiteral("Salva"),
                           QStringLiteral("document-save"));
    ActiveBar21->addButton(banda, QStringLiteral("Elimina"), QStringLiteral("Elimina"),
                           QStringLiteral("edit-delete"));
    ActiveBar21->addButton(banda, QStringLiteral("Annulla"), QStringLiteral("Annulla"),
                           QStringLiteral("edit-undo"));
    // The list starts empty; ElencaTipiContatto fills it whenever it is dropped down.
    ActiveBar21->addCombo(banda, QStringLiteral("Tipo"), QStringLiteral("Tipo"), 160);

    connect(ActiveBar21, &kit::Toolbar::ToolClick, this, &Anagrafica::ActiveBar21_ToolClick);
    connect(ActiveBar21, &kit::Toolbar::ComboDrop, this, &Anagrafica::ActiveBar21_ComboDrop);
    connect(ActiveBar21, &kit::Toolbar::ComboSelChange, this,
            &Anagrafica::ActiveBar21_ComboSelChange);
}

// Creates the boxes and labels from Campi, then the two combos, the tab order and the grid of the
// panel. The boxes must exist before ComboCitta, which is given those for town, province and
// postal code.
void Anagrafica::createFields()
{
    VX_Container_1 = new kit::Panel(QStringLiteral("Dati"), this);
    VX_Container_1->setObjectName(QStringLiteral("VX_Container_1"));
    VX_Container_1->setDarkLook(QColor(255, 255, 0));

    const QFont carattere = CarattereCampi();
    const QPalette colori = kit::Panel::darkLookBoxes();
    const QPalette coloriEtichette = kit::Panel::darkLookLabels();

    for (const Campo &campo : Campi) {
        auto *box = new kit::TextBox(VX_Container_1);
        box->setObjectName(QStringLiteral("txtFields_%1").arg(campo.Index));
        box->setTypingLimit(campo.Lunghezza);
        box->setFont(carattere);
        box->setPalette(colori);
        txtFields[campo.Index] = box;
        // The index is copied into the handler, which runs long after this loop has ended.
        kit::onGotFocus(box, [this, Index = campo.Index] { txtFields_GotFocus(Index); });

        auto *etichetta = new QLabel(QString::fromUtf8(campo.Etichetta), VX_Container_1);
        etichetta->setObjectName(QStringLiteral("lblLabels_%1").arg(campo.Index));
        etichetta->setFont(carattere);
        etichetta->setPalette(coloriEtichette);
        etichetta->setAutoFillBackground(false);
        etichetta->setBuddy(box);
        lblLabels[campo.Index] = etichetta;
    }
    txtFields[1]->setToolTip(QStringLiteral("Ragione Sociale o Cognome del titolare"));
    // Province and postal code are a few characters: boxes of their size.
    const QFontMetrics metriche(carattere);
    // The widths are measured in the font the boxes use, with room for one character more than the
    // two of a province and two more than the five of a postal code.
    txtFields[6]->setFixedWidth(metriche.horizontalAdvance(QStringLiteral("MMM")) + 12);
    txtFields[8]->setFixedWidth(metriche.horizontalAdvance(QStringLiteral("0000000")) + 12);
    txtFields[14]->setMinimumHeight(metriche.height() * 3);
    txtFields[14]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ComboTipoContatto = new kit::ComboBox(VX_Container_1);
    ComboTipoContatto->setObjectName(QStringLiteral("ComboTipoContatto"));
    ComboTipoContatto->setEditable(true);
    // A typed type is kept as the text, not added to the list.
    ComboTipoContatto->setInsertPolicy(QComboBox::NoInsert);
    ComboTipoContatto->setFont(carattere);
    ComboTipoContatto->setToolTip(QStringLiteral("Elenca i tipi di contatto"));
    // A new window proposes the customer type; resetWindow puts the same text back.
    ComboTipoContatto->setEditText(get_Cliente());
    connect(ComboTipoContatto, &kit::ComboBox::DropDown, this,
            &Anagrafica::ComboTipoContatto_DropDown);

    // The picker loads its list and fills town, province and postal code itself.
    ComboCitta = new ComboComuni(txtFields[5], txtFields[6], txtFields[8], VX_Container_1);
    ComboCitta->setObjectName(QStringLiteral("ComboCitta"));
    ComboCitta->setFont(carattere);

    // The order of Campi with the type combo put in after the province and the town picker at the
    // end. A field added to Campi has to be added here as well, or it gets no defined place.
    QWidget *ordine[] = {txtFields[1],  txtFields[10], txtFields[4],  txtFields[0],
                         txtFields[2],  txtFields[5],  txtFields[6],  ComboTipoContatto,
                         txtFields[8],  txtFields[9],  txtFields[11], txtFields[13],
                         txtFields[14], ComboCitta};
    for (size_t i = 1; i < std::size(ordine); ++i)
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);

    // Rows: name and type; address and VAT number; e-mail and web; town,
    // province, postal code and the picker; country; telephone and fax; note.
    auto *griglia = new QGridLayout(VX_Container_1);
    // Puts a label at a column and its box in the next one, over the given number of columns. With
    // column 0 and width 5 the box covers columns 1 to 5, which leaves column 6 for a second label
    // and 7 for its box.
    const auto etichettaCampo = [&](int riga, int colonna, int Index, int ampiezza = 1) {
        // The note's box is several lines high, so its label is aligned with the top and not the
        // middle.
        griglia->addWidget(lblLabels[Index], riga, colonna,
                           Qt::AlignRight | (Index == 14 ? Qt::AlignTop : Qt::AlignVCenter));
        griglia->addWidget(txtFields[Index], riga, colonna + 1, 1, ampiezza);
    };
    etichettaCampo(0, 0, 1, 5);
    griglia->addWidget(ComboTipoContatto, 0, 7);
    etichettaCampo(1, 0, 4, 5);
    etichettaCampo(1, 6, 10);
    etichettaCampo(2, 0, 0, 5);
    etichettaCampo(2, 6, 2);
    etichettaCampo(3, 0, 5);
    etichettaCampo(3, 2, 6);
    etichettaCampo(3, 4, 8);
    griglia->addWidget(ComboCitta, 3, 7);
    etichettaCampo(4, 0, 9, 5);
    etichettaCampo(5, 0, 11, 5);
    etichettaCampo(5, 6, 13);
    etichettaCampo(6, 0, 14, 7);
    // Spare width goes to columns 1 and 7 in the ratio 3 to 2; the others keep the size of their
    // content.
    griglia->setColumnStretch(1, 3);
    griglia->setColumnStretch(7, 2);
}

void Anagrafica::createGrid()
{
    Data1 = new kit::DataControl(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setRecordSource(TuttiContatti);
    // Connected before Form_Load refreshes the data, so the first row already fills the panel.
    connect(Data1, &kit::DataControl::MoveComplete, this, &Anagrafica::Data1_MoveComplete);

    DBGrid1 = new kit::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(Data1);
    // Wide enough for the caption and for the data up to a readable limit.
    const QFontMetrics metriche(DBGrid1->font());
    QList<kit::GridColumn> colonne;
    for (const Colonna &c : ColonneGriglia) {
        const QString nome = QString::fromUtf8(c.Nome);
        // The data width is cut at 30 characters but never falls below the caption. RagioneSociale
        // goes from 255 to 30, while Provincia, with 4, gets the 9 of its name; at an average of 6
        // pixels a character that makes 9 * 6 + 16 = 70 pixels.
        const int caratteri = qMax<int>(nome.size(), qMin(c.Caratteri, 30));
        colonne.append({nome, nome, metriche.averageCharWidth() * caratteri + 16, true});
    }
    DBGrid1->setColumns(colonne);
}

// Only the grid has a stretch factor, so it takes the height the window gains.
void Anagrafica::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ActiveBar21);
    layout->addWidget(VX_Container_1);
    layout->addWidget(DBGrid1, 1);
}

// The two steps run apart, so a failure in setting up the form does not keep the contacts from
// being listed.
void Anagrafica::Form_Load()
{
    ErrorMode onError(OnError::Ignore);
    onError.run([&] { ImpostaForm(this); });
    // The grid lists all contacts by name and the first one comes into the panel.
    onError.run([&] { Data1->Refresh(); });
}

// Brings the shared window back to its starting state, as it may be used again with the values of
// its last use. No rows are fetched here; that is left to the refresh in Form_Load.
void Anagrafica::resetWindow()
{
    // Left set, it would keep Data1_MoveComplete from filling the panel when the window is used
    // again.
    InInserimento = false;
    for (QLineEdit *box : txtFields) {
        // The unused indexes have no box.
        if (box)
            box->clear();
    }
    ComboTipoContatto->clear();
    ComboTipoContatto->setEditText(get_Cliente());
    // The municipality list is loaded again the first time the reopened window drops it down.
    ComboCitta->clear();
    if (kit::Tool *tipo = ActiveBar21->tool(QStringLiteral("Tipo")))
        tipo->clear();
    // Goes with the emptied filter above: the toolbar shows no type and the grid lists every
    // contact.
    Data1->setRecordSource(TuttiContatti);
    DBGrid1->setCaption(QString());
}

// Both type lists reflect the types in the table at every drop-down.
void Anagrafica::ElencaTipiContatto()
{
    // Rebuilds the toolbar's filter list and the panel's type list from one query. Each step has
    // its own run call and errors are ignored, so a failure costs only that step. The fixed
    // entries go in before the rows are read and are there even if the query fails.
    ErrorMode onError(OnError::Ignore);
    // Stays null if the tool is not found; the steps on the toolbar's list are then skipped and
    // the panel's list is still filled.
    kit::Tool *tipo = nullptr;
    onError.run(
        [&] { tipo = ActiveBar21->tool(QStringLiteral("Anagrafica"), QStringLiteral("Tipo")); });
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT DISTINCT TipoContatto FROM [Elenco Contatti] Order by TipoContatto",
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] {
        ComboTipoContatto->clear();
        ComboTipoContatto->clearEditText();
    });
    // The filter shown stays the one in force while its list is rebuilt.
    QString filtro;
    onError.run([&] {
        if (tipo) {
            filtro = tipo->text();
            tipo->clear();
            // FiltraPerTipo compares with this very text to lift the filter.
            tipo->addItem(QStringLiteral("Tutti"));
        }
    });
    onError.run([&] {
        ComboTipoContatto->addItem(get_Cliente());
        ComboTipoContatto->addItem(get_Fornitore());
    });
    onError.run([&] {
        if (rs.recordCount() > 0) {
            rs.moveFirst();
            while (!rs.eof()) {
                // A type that holds no value adds no item.
                onError.run([&] {
                    if (tipo)
                        tipo->addItem(rs.field(QStringLiteral("TipoContatto")).toString());
                });
                onError.run([&] {
                    ComboTipoContatto->addItem(rs.field(QStringLiteral("TipoContatto")).toString());
                });
                // Outside the two inner calls, so a row whose type cannot be read is still passed
                // over. Inside one of them, the error would skip the move and the loop would never
                // end.
                rs.moveNext();
            }
        }
    });
    onError.run([&] {
        if (tipo)
            tipo->setText(filtro);
    });
    // Filling the list does not choose an item: the type shown stays empty.
    onError.run([&] {
        ComboTipoContatto->setCurrentIndex(-1);
        ComboTipoContatto->clearEditText();
    });
}

// Deletes the grid's current contact if no document names it and the user confirms.
void Anagrafica::Elimina_contatto()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Elimina_contatto"));
    // While a contact is being entered the panel shows the new one and the grid still has a
    // current row, so the deletion would strike a contact other than the one in the panel.
    if (InInserimento) {
        Avviso(AnnullarePrima);
        return;
    }
    // Stays 0 if the count cannot be read, which then ends like an empty list.
    int contatti = 0;
    onError.run([&] { contatti = Data1->recordset().recordCount(); });
    if (contatti == 0) {
        Avviso(QStringLiteral("Selezionare un contatto!"));
        return;
    }

    // Name and ID are read before the question appears, so the contact deleted is the one named in
    // it, even if the grid has moved in the meantime.
    QString RagioneSociale;
    QString IDContatto;
    onError.run([&] {
        RagioneSociale = Data1->recordset().field(QStringLiteral("RagioneSociale")).textOrEmpty();
    });
    onError.run([&] {
        IDContatto =
            QString::number(Data1->recordset().field(QStringLiteral("IDContatto")).toInt32());
    });

    // The document lists join their counterparty: deleting it would hide its
    // documents from every list, so a contact in use stays.
    if (!IDContatto.isEmpty()) {
        // A count that could not be read stops the deletion, since the contact may be in use.
        const std::optional<int> documenti = DocumentiDelContatto(IDContatto.toInt(), onError);
        if (!documenti)
            return;
        if (*documenti > 0) {
            Avviso(*documenti == 1
                       ? QStringLiteral("Impossibile eliminare il contatto: è la controparte di "
                                        "un documento!")
                       : QStringLiteral("Impossibile eliminare il contatto: è la controparte di "
                                        "%1 documenti!")
                             .arg(*documenti));
            return;
        }
    }

    // The message box processes events while it is open, so the window can be closed before the
    // answer comes; the guard tells.
    const kit::LoadGuard finestra(this);
    // If the question cannot be shown the answer remains No and nothing is deleted.
    kit::Answer risposta = kit::Answer::No;
    onError.run([&] {
        risposta = kit::messageBox(this, QStringLiteral("Conferma eliminazione ") + RagioneSociale,
                                   kit::Icon::Question, kit::Buttons::YesNo);
    });
    if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
        return;

    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT * FROM [Elenco Contatti] WHERE IDcontatto = " + IDContatto, Connessione,
                db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
    });
    onError.run([&] {
        // The contact may have gone while the question was open; then there is no row to delete
        // and the refresh below simply updates the list.
        if (rs.recordCount() > 0) {
            rs.deleteCurrent();
            rs.update();
        }
    });
    onError.run([&] { rs.close(); });
    onError.run([&] { Data1->Refresh(); });
}

// Clears the fields of the whole window, not only the panel's boxes. Callers that go on to use the
// window check their LoadGuard after it.
void Anagrafica::PulisciContatto()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] { PulisciCampi(this); });
}

void Anagrafica::ActiveBar21_ComboDrop(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        if (Tool->name() == QLatin1String("Tipo"))
            ElencaTipiContatto();
    });
}

void Anagrafica::ActiveBar21_ComboSelChange(kit::Tool *Tool)
{
    if (Tool->name() == QLatin1String("Tipo"))
        FiltraPerTipo(Tool);
}

// The grid lists the contacts of the chosen type ("Tutti": every contact).
void Anagrafica::FiltraPerTipo(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Ignore);
    // A new list would change the current row under a contact that is still being entered.
    if (InInserimento) {
        Avviso(AnnullarePrima);
        return;
    }
    QString T;
    onError.run([&] { T = Tool->text(); });
    onError.run([&] {
        // The type stands between single quotes in the statement, so an apostrophe in it must be
        // doubled or it would end the text too early.
        if (T != QLatin1String("Tutti"))
            Data1->setRecordSource("SELECT * FROM [Elenco Contatti] where TipoContatto = '" +
                                   Raddoppia_Apici(T) + "' order by RagioneSociale");
        else
            Data1->setRecordSource(TuttiContatti);
    });
    // The refresh comes before the caption because Data1_MoveComplete writes a caption of its own
    // and would replace the one set below.
    onError.run([&] { Data1->Refresh(); });
    // Stays until the next row change writes "Contatti " and the count again.
    onError.run([&] {
        DBGrid1->setCaption("Elenco " + T + " - Trovati " +
                            QString::number(Data1->recordset().recordCount()));
    });
    onError.run([&] { DBGrid1->Refresh(); });
}

// Calls the action by the tool's name; a name not listed here does nothing.
void Anagrafica::ActiveBar21_ToolClick(kit::Tool *Tool)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        const QString nome = Tool->name();
        if (nome == QLatin1String("Nuovo"))
            Nuovo();
        else if (nome == QLatin1String("Salva"))
            Salva();
        else if (nome == QLatin1String("Annulla"))
            Annulla();
        else if (nome == QLatin1String("Elimina"))
            Elimina_contatto();
    });
}

// Starts the entry of a new contact. Nothing is written to the table until Salva, and Annulla goes
// back to browsing.
void Anagrafica::Nuovo()
{
    if (InInserimento) {
        Avviso(AnnullarePrima);
        return;
    }
    const kit::LoadGuard finestra(this);
    PulisciContatto();
    if (!finestra.stillLoaded())
        return;
    // Set only after the clearing has left the window open, so a window closed on the way is not
    // left in insertion mode.
    InInserimento = true;
    // Comes after PulisciContatto, which would otherwise be free to empty the type again.
    ComboTipoContatto->setEditText(QStringLiteral("Cliente"));
    txtFields[1]->setFocus();
}

// While browsing, rewrites the current contact with no search for duplicates, since the contact
// would find itself. While inserting, a name is required and the pair of name and type must be
// new.
void Anagrafica::Salva()
{
    if (!InInserimento) {
        SalvaContatto(QStringLiteral("Aggiorna"));
        return;
    }
    if (txtFields[1]->text().isEmpty()) {
        Avviso(InserireRagioneSociale);
        txtFields[1]->setFocus();
        return;
    }
    // Name and type alone decide: the VAT number plays no part.
    if (exist_Contatto(txtFields[1]->text(), ComboTipoContatto->currentText(), QString())) {
        Avviso(QStringLiteral("Contatto già esistente!"));
        txtFields[1]->setFocus();
        return;
    }
    SalvaContatto(QStringLiteral("Salva"));
}

// Gives up the contact being entered, after a confirmation. Nothing has been written at that
// point, so only the panel has to be restored.
void Anagrafica::Annulla()
{
    if (!InInserimento) {
        Avviso(QStringLiteral("Nulla da annullare!"));
        return;
    }
    const kit::LoadGuard finestra(this);
    const kit::Answer risposta =
        kit::messageBox(this, QStringLiteral("Conferma annullamento inserimento?"),
                        kit::Icon::Question, kit::Buttons::YesNo);
    // The window may have been closed while the question was open; then no member is touched.
    if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
        return;
    InInserimento = false;
    PulisciContatto();
    if (!finestra.stillLoaded())
        return;
    // Back to browsing, the panel shows the grid's current contact again, so
    // that a later "Salva" updates what the user sees.
    LeggiContatto();
}

void Anagrafica::ComboTipoContatto_DropDown()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] { ElencaTipiContatto(); });
}

// Runs whenever the grid's current row changes, also after a refresh. During an insertion only the
// caption is renewed and the typed values stay.
void Anagrafica::Data1_MoveComplete()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        if (!InInserimento) {
            // Needed before the reading: LeggiContatto skips columns without a value, so without
            // it a contact with no fax would show the fax of the one before.
            PulisciContatto();
            LeggiContatto();
        }
        DBGrid1->setCaption("Contatti " + QString::number(Data1->recordset().recordCount()));
    });
}

// The index is not used: the treatment is the same for every box.
void Anagrafica::txtFields_GotFocus(int)
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] { SelezionaTesto(); });
}

// Copies the current row into the panel. Columns that are null or empty leave their box untouched,
// so the panel must be cleared first to show this contact alone.
void Anagrafica::LeggiContatto()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Leggi Contatto"));
    // Each column is read in a run call of its own, so an error in one is reported and the others
    // are still copied. The two expected errors, a null value and no current row, are dropped
    // without a report; the rest are thrown on to the error mode.
    const auto copia = [&](const QString &colonna, const auto &scrivi) {
        onError.run([&] {
            try {
                const db::Value valore = Data1->recordset().field(colonna);
                if (!valore.isNull() && !valore.toString().isEmpty())
                    scrivi(valore.toString());
            } catch (const db::DbError &e) {
                // No value, or no current row: the box stays as it is.
                if (e.number() != db::err::InvalidUseOfNull && e.number() != db::err::NoCurrentRow)
                    throw;
            }
        });
    };
    // Returns a writer for one box. It holds a copy of the pointer, so it does not depend on the
    // index that was passed.
    const auto in = [&](int Index) {
        // A value longer than its box shows from its start.
        return [box = txtFields[Index]](const QString &t) {
            box->setText(t);
            box->setCursorPosition(0);
        };
    };
    // The pairs of column and box are repeated in the length check and in the writing of
    // SalvaContatto; a change here has to be made there too, or a value would be read from one
    // column and saved to another.
    copia(QStringLiteral("RagioneSociale"), in(1));
    copia(QStringLiteral("TipoContatto"),
          [this](const QString &t) { ComboTipoContatto->setEditText(t); });
    copia(QStringLiteral("IndirizzoWEB"), in(2));
    copia(QStringLiteral("IndirizzoPostaElettronica"), in(0));
    copia(QStringLiteral("Indirizzo"), in(4));
    copia(QStringLiteral("Città"), in(5));
    copia(QStringLiteral("Provincia"), in(6));
    copia(QStringLiteral("CAP"), in(8));
    copia(QStringLiteral("Nazione"), in(9));
    copia(QStringLiteral("PartitaIVA"), in(10));
    copia(QStringLiteral("NumeroTelefono"), in(11));
    copia(QStringLiteral("NumeroFax"), in(13));
    copia(QStringLiteral("Nota"), in(14));
}

// Modo "Salva" adds the contact, "Aggiorna" rewrites the grid's current one.
// A save that fails leaves the state and the fields as they were.
void Anagrafica::SalvaContatto(const QString &Modo)
{
    // The mode stops at the first error, unlike that of LeggiContatto: the rest of the save is
    // skipped and run returns false.
    ErrorMode onError(OnError::ReportStop, Modulo, QStringLiteral("Salva Contatto"));
    // Salva has already checked this for a new contact; for an update this is the only check.
    if (txtFields[1]->text().isEmpty()) {
        Avviso(InserireRagioneSociale);
        txtFields[1]->setFocus();
        return;
    }
    const QString tabella = QStringLiteral("Elenco Contatti");
    // Ties a box to the name shown to the user and to the column whose length limits it.
    const auto campo = [&](QWidget *casella, const char *nome, const char *colonna) {
        return CampoInColonna{casella, QString::fromUtf8(nome), tabella,
                              QString::fromUtf8(colonna)};
    };
    // Comes before any recordset is opened, so a text that does not fit ends the save with nothing
    // written and the entry still in the panel.
    if (!LunghezzeAmmesse(
            {campo(txtFields[1], "Ragione sociale", "RagioneSociale"),
             campo(ComboTipoContatto, "Tipo contatto", "TipoContatto"),
             campo(txtFields[2], "Web", "IndirizzoWEB"),
             campo(txtFields[0], "Email", "IndirizzoPostaElettronica"),
             campo(txtFields[4], "Indirizzo", "Indirizzo"), campo(txtFields[5], "Città", "Città"),
             campo(txtFields[6], "Prov.", "Provincia"), campo(txtFields[8], "CAP", "CAP"),
             campo(txtFields[9], "Nazione", "Nazione"),
             campo(txtFields[10], "Partita IVA/CF", "PartitaIVA"),
             campo(txtFields[11], "Telefono", "NumeroTelefono"),
             campo(txtFields[13], "Fax", "NumeroFax"), campo(txtFields[14], "Nota", "Nota")},
            Avviso))
        return;
    const kit::LoadGuard finestra(this);
    const bool salvato = onError.run([&] {
        db::Recordset rs;
        if (Modo == QLatin1String("Salva")) {
            rs.open("select * from [Elenco Contatti]", Connessione, db::adOpenKeyset,
                    db::adLockOptimistic, db::adCmdText);
            rs.addNew();
        } else if (Modo == QLatin1String("Aggiorna")) {
            // The row is chosen by the ID of the grid's current contact, not by anything in the
            // panel. That is why the panel has to show the current row whenever no insertion is
            // under way.
            rs.open("SELECT * FROM [Elenco Contatti] WHERE IDcontatto = " +
                        QString::number(
                            Data1->recordset().field(QStringLiteral("IDContatto")).toInt32()),
                    Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        }
        rs.setField(QStringLiteral("RagioneSociale"), txtFields[1]->text());
        rs.setField(QStringLiteral("TipoContatto"), ComboTipoContatto->currentText());
        rs.setField(QStringLiteral("IndirizzoWEB"), txtFields[2]->text());
        rs.setField(QStringLiteral("IndirizzoPostaElettronica"), txtFields[0]->text());
        rs.setField(QStringLiteral("Indirizzo"), txtFields[4]->text());
        rs.setField(QStringLiteral("Città"), txtFields[5]->text());
        rs.setField(QStringLiteral("Provincia"), txtFields[6]->text());
        rs.setField(QStringLiteral("CAP"), txtFields[8]->text());
        rs.setField(QStringLiteral("Nazione"), txtFields[9]->text());
        rs.setField(QStringLiteral("PartitaIVA"), txtFields[10]->text());
        rs.setField(QStringLiteral("NumeroTelefono"), txtFields[11]->text());
        rs.setField(QStringLiteral("NumeroFax"), txtFields[13]->text());
        rs.setField(QStringLiteral("Nota"), txtFields[14]->text());
        // The fields set above reach the table here, together; an error before this line writes
        // none of them.
        rs.update();
        rs.close();

        // Other code gets control here, so the guard is asked before the window's members are used
        // again.
        AggiornaDati(this);
        if (!finestra.stillLoaded())
            return;
        // Cleared only once the row is written, so a failed save stays in insertion mode and can
        // be repeated. It must come before the refresh, or Data1_MoveComplete would leave the
        // panel empty.
        InInserimento = false;
        PulisciContatto();
        if (!finestra.stillLoaded())
            return;
        // The list keeps its type filter; its first contact comes into the panel.
        Data1->Refresh();
        Avviso(QStringLiteral("Contatto aggiornato correttamente!"));
    });
    // Follows the report of the error itself and tells the user that the contact was not saved.
    if (!salvato)
        Avviso(QStringLiteral("Contatto non aggiornato!"));
}
