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

    // Adds the items at the end, each text with the value at its place in `data`
    // (the item's Qt::UserRole, as addItem gives it): the same as adding them one
    // by one, in one insertion, so that a long list costs the view one update.
    void addItems(const QStringList &texts, const QVariantList &data);
    using QComboBox::addItems;

signals:
    // Raised before the list opens, by the mouse, the keyboard or the code.
    void DropDown();
};

} // namespace kit
