/*
 * Builds the modal dialog that lets the user pick a database file, and plugs it into the data
 * source creation as its callback. Picking a file stores the path and unlocks OK; the caller then
 * gets the path back if the dialog was accepted. The modal run itself goes through a replaceable
 * function, so the same path can be driven without a user.
 */
#include "creadsn_dialog.h"

#include "creadsn.h"

#include "platform/base/apppaths.h"
#include "platform/widgets/dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Empty until a replacement is set, and an empty function means the dialog's own exec() runs. As a
// function-local static it exists from its first use, whatever the start-up order of other
// globals.
std::function<int(ImpostazioneDSN &)> &esecuzione()
{
    static std::function<int(ImpostazioneDSN &)> esegui;
    return esegui;
}
} // namespace

ImpostazioneDSN::ImpostazioneDSN(const QString &dsn, const QString &descrizione, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurazione origine dati ODBC"));
    setModal(true);

    auto *nome = new QLineEdit(dsn);
    nome->setReadOnly(true);
    nome->setFocusPolicy(Qt::NoFocus);
    auto *testoDescrizione = new QLineEdit(descrizione);
    testoDescrizione->setReadOnly(true);
    testoDescrizione->setFocusPolicy(Qt::NoFocus);
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Nome origine dati:"), nome);
    campi->addRow(QStringLiteral("Descrizione:"), testoDescrizione);

    m_percorso = new QLineEdit;
    m_percorso->setObjectName(QStringLiteral("Percorso"));
    m_percorso->setReadOnly(true);
    m_percorso->setPlaceholderText(QStringLiteral("Nessun database selezionato"));
    m_percorso->setMinimumWidth(360);
    auto *seleziona = new QPushButton(QStringLiteral("Seleziona…"));
    seleziona->setObjectName(QStringLiteral("Seleziona"));
    auto *rigaDatabase = new QHBoxLayout;
    rigaDatabase->addWidget(m_percorso, 1);
    rigaDatabase->addWidget(seleziona);
    auto *gruppo = new QGroupBox(QStringLiteral("Database"));
    gruppo->setLayout(rigaDatabase);

    auto *pulsanti = new QDialogButtonBox;
    m_ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OK"));
    // OK stays disabled until Seleziona_Click has a file, so confirming by button always comes
    // with a path.
    m_ok->setEnabled(false);
    QPushButton *annulla =
        pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("Annulla"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addWidget(gruppo);
    layout->addWidget(pulsanti);

    connect(seleziona, &QPushButton::clicked, this, &ImpostazioneDSN::Seleziona_Click);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    seleziona->setDefault(true);
    seleziona->setFocus();
    kit::fitDialog(this);
}

void ImpostazioneDSN::Seleziona_Click()
{
    const QString file = kit::openFileName(this, QStringLiteral("Seleziona database"), qz::appDir(),
                                           QStringLiteral("Database (*.db *.sqlite *.sqlite3 "
                                                          "*.mdb);;Tutti i file (*)"));
    // An empty result means the file choice was cancelled; a file chosen earlier stays in place
    // and OK keeps its state.
    if (file.isEmpty())
        return;
    // The path is kept as the file dialog returned it, and the caller receives this form; the
    // native separators are for display.
    m_database = file;
    m_percorso->setText(QDir::toNativeSeparators(file));
    m_ok->setEnabled(true);
    m_ok->setDefault(true);
    m_ok->setFocus(); // Enter now confirms instead of choosing again
}

std::optional<QString> ChiediDatabaseDSN(qint32 owner, const QString &dsn,
                                         const QString &descrizione)
{
    // Owner 0 gives a dialog without parent. The cast through quint32 stops sign extension where
    // WId is 64 bits wide: handle -2147483648 becomes 0x80000000, not 0xFFFFFFFF80000000.
    QWidget *finestra = owner ? QWidget::find(WId(quint32(owner))) : nullptr;
    ImpostazioneDSN dialogo(dsn, descrizione, finestra ? finestra->window() : nullptr);
    const int risultato = esecuzione() ? esecuzione()(dialogo) : dialogo.exec();
    // The path is checked as well as the result code, because a replacement run can answer
    // Accepted without a file having been chosen.
    if (risultato != QDialog::Accepted || dialogo.database().isEmpty())
        return std::nullopt;
    return dialogo.database();
}

void InstallaFinestraImpostazioneDSN()
{
    setFinestraImpostazioneDSN(&ChiediDatabaseDSN);
}

void setEsecuzioneImpostazioneDSNForTesting(std::function<int(ImpostazioneDSN &)> esegui)
{
    esecuzione() = std::move(esegui);
}
