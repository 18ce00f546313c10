/*
 * Shows a small modal list of the other documents that share a counterparty's name and VAT number,
 * and lets the user link some of them to the document being edited. The flow starts in Esegui,
 * which builds the dialog, has ElencaDocumenti fill it and preselect the numbers already in the
 * reference, then runs it. Confirming writes the chosen numbers, comma-separated, into the
 * caller's string and, after a question, has the lines of those documents appended to the stored
 * document. Cancelling changes neither.
 */
#include "documentiassociabili.h"

#include "funzionidocumenti.h"
#include "funzionidocumenti_articoli.h"

#include "core/errormode.h"
#include "core/sharedform.h"
#include "platform/widgets/dialogs.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

// Built on the first call, so it does not depend on the initialization order of other statics.
DocumentiAssociabili::Driver &driver()
{
    static DocumentiAssociabili::Driver d;
    return d;
}

// Sizes are kept in twips, as the dialog was drawn; 15 twips make a pixel on a 96 dpi screen.
int px(int twips)
{
    // Integer division drops any remainder, so measures should stay multiples of 15: 2535 gives
    // exactly 169.
    return twips / 15;
}

} // namespace

// The driver stays in force for every later Esegui until replaced; passing an empty one brings
// back the normal modal run.
void DocumentiAssociabili::setDriverForTesting(Driver d)
{
    driver() = std::move(d);
}

// Riferimento is both input and output: its numbers are preselected, and confirming overwrites it.
// It may be null, in which case nothing is preselected or handed back.
void DocumentiAssociabili::Esegui(QWidget *parent, const QString &Numero,
                                  const QString &RagioneSociale, const QString &PartitaIVA,
                                  QString *Riferimento, CodiceProprieta direzione)
{
    ErrorMode onError(OnError::Pass);
    DocumentiAssociabili dialogo(parent, Numero, RagioneSociale, PartitaIVA, Riferimento,
                                 direzione);
    onError.run([&] {
        dialogo.ElencaDocumenti(direzione, Riferimento ? *Riferimento : QString());
        // show() returns at once, unlike exec(), so the driver must finish its work before
        // returning: the dialog is a local and is destroyed when Esegui ends.
        if (driver()) {
            dialogo.show();
            driver()(dialogo);
            return;
        }
        dialogo.exec();
    });
}

// Only the pointer to the reference is kept, so the caller's string must outlive the dialog.
DocumentiAssociabili::DocumentiAssociabili(QWidget *parent, const QString &Numero,
                                           const QString &RagioneSociale, const QString &PartitaIVA,
                                           QString *Riferimento, CodiceProprieta direzione)
    : QDialog(parent)
    , m_Numero(Numero)
    , m_RagioneSociale(RagioneSociale)
    , m_PartitaIVA(PartitaIVA)
    , m_Riferimento(Riferimento)
    , m_direzione(direzione)
{
    setObjectName(QStringLiteral("DocumentiAssociabili"));
    setWindowTitle(QStringLiteral("Documenti"));
    setModal(true);
    QFont carattere(QStringLiteral("Verdana"));
    carattere.setPointSizeF(8.25);
    setFont(carattere);
    setFixedSize(px(2550), px(3195));

    List_DocumentiAssociabili = new QListWidget(this);
    List_DocumentiAssociabili->setObjectName(QStringLiteral("List_DocumentiAssociabili"));
    List_DocumentiAssociabili->setGeometry(px(60), px(60), px(2415), px(2535));
    // Rows sort as text, not as numbers: "10" comes before "9".
    List_DocumentiAssociabili->setSortingEnabled(true);
    // A click toggles the item; any number can be selected.
    List_DocumentiAssociabili->setSelectionMode(QAbstractItemView::MultiSelection);

    Command_Associa = new QPushButton(QStringLiteral("Associa"), this);
    Command_Associa->setObjectName(QStringLiteral("Command_Associa"));
    Command_Associa->setGeometry(px(1200), px(2700), px(1275), px(435));
    Command_Associa->setDefault(true);

    Command_annulla = new QPushButton(QStringLiteral("Annulla"), this);
    Command_annulla->setObjectName(QStringLiteral("Command_annulla"));
    Command_annulla->setGeometry(px(60), px(2700), px(1095), px(435));
    // Without this the button would become the default on taking focus, and Enter would cancel
    // instead of confirming.
    Command_annulla->setAutoDefault(false);

    setTabOrder(List_DocumentiAssociabili, Command_Associa);
    setTabOrder(Command_Associa, Command_annulla);

    connect(Command_Associa, &QPushButton::clicked, this,
            &DocumentiAssociabili::Command_Associa_Click);
    connect(Command_annulla, &QPushButton::clicked, this,
            &DocumentiAssociabili::Command_annulla_Click);

    // Centred on the screen that holds the parent, not on the parent itself; with no screen at all
    // the dialog is not moved.
    if (const QScreen *schermo = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect area = rect();
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
}

DocumentiAssociabili::~DocumentiAssociabili() = default;

void DocumentiAssociabili::ElencaDocumenti(qint32 Proprieta, const QString &Riferimento)
{
    // The first error ends the listing silently; the list keeps what it has.
    ErrorMode onError(OnError::Ignore);
    onError.run([&] {
        QVector<Documento> DocumentiTrovati;
        get_Documenti(Proprieta, DocumentiTrovati);
        List_DocumentiAssociabili->clear();
        for (const Documento &documento : DocumentiTrovati) {
            // The document itself is left out by its number, and the counterparty must match
            // exactly in both name and VAT number.
            if (documento.Numero != m_Numero && documento.PartitaIVA == m_PartitaIVA &&
                documento.RagioneSociale == m_RagioneSociale)
                List_DocumentiAssociabili->addItem(documento.Numero);
        }
        // Each piece is compared as it stands: "a, b" names "a" and " b".
        const QStringList pezzi = Riferimento.split(QLatin1Char(','));
        // With "12,15" the rows 12 and 15 are selected. A number that is not listed selects
        // nothing, so confirming drops it from the reference, which is rebuilt from the selected
        // rows alone.
        for (const QString &pezzo : pezzi) {
            for (int i = 0; i < List_DocumentiAssociabili->count(); ++i) {
                QListWidgetItem *voce = List_DocumentiAssociabili->item(i);
                if (voce->text() == pezzo)
                    voce->setSelected(true);
            }
        }
    });
}

// The caller's reference is updated before any check or question, so it keeps the new value even
// when the user then declines to copy the lines.
void DocumentiAssociabili::Command_Associa_Click()
{
    ErrorMode onError(OnError::Pass);
    QStringList scelti;
    for (int i = 0; i < List_DocumentiAssociabili->count(); ++i) {
        QListWidgetItem *voce = List_DocumentiAssociabili->item(i);
        if (voce->isSelected())
            scelti << voce->text();
    }
    // Numbers are joined in row order without spaces, the form ElencaDocumenti splits and
    // compares: rows "10" and "9" give "10,9".
    const QString riferimento = scelti.join(QLatin1Char(','));
    if (m_Riferimento)
        *m_Riferimento = riferimento;
    // Deselecting everything is a valid choice: it empties the reference and leaves the document's
    // lines alone.
    if (scelti.isEmpty()) {
        accept();
        return;
    }

    const QString &N = m_Numero;
    // The lines go to the stored document of the number, direction and
    // supplier shown; when there is none (deleted meanwhile, or the header
    // no longer names it) there is nothing to copy into, and the user is told.
    if (get_IDDocumento(N, m_direzione, m_RagioneSociale, m_PartitaIVA) == 0) {
        SharedForm::ShowPopUpMessage(
            "Documento " + N + " non trovato: gli articoli non sono stati copiati", 10, 0);
        accept();
        return;
    }
    SharedForm::ShowPopUpMessage("Questa funzione cancella gli articoli in coda del documento " +
                                     N +
                                     " ed appende tutti gli articoli dei documenti selezionati "
                                     "dalla lista",
                                 10, 0);
    const kit::Answer risposta = kit::messageBox(
        this, "Appendere gli articoli al documento " + N + " ?", kit::Icon::Question,
        kit::Buttons::YesNo, QStringLiteral("Articoli in coda"));
    if (risposta == kit::Answer::Yes) {
        // The incoming document of each number, of the supplier shown.
        QList<qint32> sorgenti;
        // The list already omits N; testing again here keeps the target from ever being one of its
        // own sources.
        for (const QString &numero : std::as_const(scelti)) {
            if (numero != N)
                sorgenti << get_IDDocumento(numero, Ingresso, m_RagioneSociale, m_PartitaIVA);
        }
        // The reference is stored with the lines it names, not left for "Salva".
        onError.run([&] {
            SostituisciArticoli(N, m_direzione, m_RagioneSociale, m_PartitaIVA, sorgenti,
                                riferimento);
        });
    }
    accept();
}

// The caller's reference is not touched, so it keeps the value it had when the dialog opened.
void DocumentiAssociabili::Command_annulla_Click()
{
    reject();
}
