#pragma once

// The dialog "Documenti" through which an incoming document refers to other
// incoming documents of the same supplier.
//
// For the documents window:
//
//     QString riferimento = txtFields[18]->text();
//     DocumentiAssociabili::Esegui(this, txtFields[1]->text(), txtFields[2]->text(),
//                                  txtFields[3]->text(), &riferimento, ProprietaDocumento);
//     txtFields[18]->setText(riferimento);
//
// It lists the other documents of that direction whose supplier has that name
// and VAT number, with the ones named in the reference selected. "Associa"
// writes the selected numbers, joined by ",", into *Riferimento and, when the
// user confirms, replaces all lines of the document by copies of the lines of
// the selected documents and stores the reference, both at once and together.
// Without that confirmation the reference waits for "Salva".
// "Annulla", Esc or closing the dialog leave *Riferimento and the lines alone.
// The caller has checked first that the document is incoming and saved.

#include "costanti.h"

#include <QDialog>
#include <QString>

#include <functional>

class QListWidget;
class QPushButton;

class DocumentiAssociabili : public QDialog
{
    Q_OBJECT

public:
    // Fills the dialog and shows it modal; returns when it is closed.
    static void Esegui(QWidget *parent, const QString &Numero, const QString &RagioneSociale,
                       const QString &PartitaIVA, QString *Riferimento, CodiceProprieta direzione);

    // Tests drive the dialog without a modal loop: with a driver installed,
    // Esegui shows the dialog and hands it to the driver instead of waiting.
    using Driver = std::function<void(DocumentiAssociabili &)>;
    static void setDriverForTesting(Driver driver);

    DocumentiAssociabili(QWidget *parent, const QString &Numero, const QString &RagioneSociale,
                         const QString &PartitaIVA, QString *Riferimento,
                         CodiceProprieta direzione);
    ~DocumentiAssociabili() override;

    // Lists the supplier's other documents and selects those the reference names.
    void ElencaDocumenti(qint32 Proprieta, const QString &Riferimento);

    QListWidget *lista() const { return List_DocumentiAssociabili; }
    QPushButton *pulsanteAssocia() const { return Command_Associa; }
    QPushButton *pulsanteAnnulla() const { return Command_annulla; }

private:
    void Command_Associa_Click();
    void Command_annulla_Click();

    QString m_Numero;
    QString m_RagioneSociale;
    QString m_PartitaIVA;
    QString *m_Riferimento;
    CodiceProprieta m_direzione;

    QListWidget *List_DocumentiAssociabili = nullptr;
    QPushButton *Command_Associa = nullptr;
    QPushButton *Command_annulla = nullptr;
};
