#pragma once

#include <QComboBox>

namespace kit {

// A combo box that tells when its list is about to open, so that the window
// can rebuild the list first (the DropDown event).
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    // Raised before the list opens, by the mouse, the keyboard or the code.
    void DropDown();
};

} // namespace kit
