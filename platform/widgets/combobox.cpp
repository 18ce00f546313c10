/*
 * Signals just before a combo box list opens, and inserts many items into a standard item model at
 * once, falling back to adding them singly.
 */
#include "combobox.h"

#include <QStandardItemModel>

namespace kit {

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{}

void ComboBox::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}

void ComboBox::addItems(const QStringList &texts, const QVariantList &data)
{
    auto *items = qobject_cast<QStandardItemModel *>(model());
    // The count and the limit on it as addItem keeps them.
    if (!items || rootModelIndex().isValid() || count() + texts.size() > maxCount()) {
        // With 8 items and a limit of 10, three texts come here and addItem ignores the third.
        for (qsizetype i = 0; i < texts.size(); ++i)
            addItem(texts[i], data.value(i));
        return;
    }
    QList<QStandardItem *> rows;
    rows.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto *item = new QStandardItem(texts[i]);
        // Texts beyond the end of the data get no value.
        if (i < data.size() && data[i].isValid())
            item->setData(data[i], Qt::UserRole);
        rows.append(item);
    }
    items->invisibleRootItem()->insertRows(count(), rows);
}

} // namespace kit
