#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

// Our setup dialog for the data source, in the place of the ODBC driver's:
// the user chooses the database file with "Seleziona…" and confirms with OK.
class ImpostazioneDSN : public QDialog
{
    Q_OBJECT

public:
    ImpostazioneDSN(const QString &dsn, const QString &descrizione, QWidget *parent = nullptr);

    // The chosen file; empty until one is chosen.
    QString database() const { return m_database; }

private:
    void Seleziona_Click();

    QString m_database;
    QLineEdit *m_percorso = nullptr;
    QPushButton *m_ok = nullptr;
};

// Shows the dialog modal over the owner window: the chosen file, or nullopt when cancelled.
std::optional<QString> ChiediDatabaseDSN(qint32 owner, const QString &dsn,
                                         const QString &descrizione);

// Makes CreaConnessioneODBC use this dialog.
void InstallaFinestraImpostazioneDSN();

// Tests drive the dialog themselves in place of its modal run; the function
// answers the dialog's result code.
void setEsecuzioneImpostazioneDSNForTesting(std::function<int(ImpostazioneDSN &)> esegui);
