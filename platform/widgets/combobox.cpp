/*
 * Overrides showPopup so that directly connected slots finish before QComboBox opens.
 */
#include "combobox.h"

namespace kit {

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{}

void ComboBox::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}

} // namespace kit
