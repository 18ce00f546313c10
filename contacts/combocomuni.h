#pragma once

#include <QComboBox>
#include <QPointer>

class QLineEdit;

// The municipality picker: a drop-down combo box ("Elenco comuni") beside the
// town, province and postal code boxes of an address. Its list is loaded the
// first time it drops down and kept for the life of the widget; choosing an item
// writes its town, province and postal code into the three boxes and nothing else.
class ComboComuni : public QComboBox
{
    Q_OBJECT

public:
    ComboComuni(QLineEdit *Citta, QLineEdit *Provincia, QLineEdit *CAP, QWidget *parent = nullptr);

    // The list is about to open: loads it unless it already holds items.
    void DropDown();
    // An item was chosen: takes the current text apart into the three boxes.
    void Click();

    void showPopup() override;

private:
    QPointer<QLineEdit> m_citta;
    QPointer<QLineEdit> m_provincia;
    QPointer<QLineEdit> m_cap;
};
