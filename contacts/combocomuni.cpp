/*
 * Offers the municipalities in a drop-down and splits the chosen item over three line edits it
 * only points to. Opening the popup runs DropDown, which fills an empty list before the base class
 * shows it; the activated signal runs Click, which cuts the current text apart and writes the
 * pieces.
 */
#include "combocomuni.h"

#include "comuni.h"

#include "core/errormode.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>

ComboComuni::ComboComuni(QLineEdit *Citta, QLineEdit *Provincia, QLineEdit *CAP, QWidget *parent)
    : QComboBox(parent)
    , m_citta(Citta)
    , m_provincia(Provincia)
    , m_cap(CAP)
{
    setEditable(true);
    // Typed text is never added to the list, so an empty list still means "not loaded".
    setInsertPolicy(QComboBox::NoInsert);
    setToolTip(QStringLiteral("Elenco comuni"));
    auto *vista = new QListView(this);
    vista->setUniformItemSizes(true); // some 8,000 rows
    setView(vista);
    connect(this, &QComboBox::activated, this, &ComboComuni::Click);
}

void ComboComuni::showPopup()
{
    DropDown();
    QComboBox::showPopup();
}

void ComboComuni::DropDown()
{
    ErrorMode onError(OnError::Ignore);
    // Items from an earlier opening are kept. A failed load adds none, so the next opening tries
    // again.
    if (count() > 0)
        return;
    onError.run([&] {
        clear();
        QList<Comune> elenco;
        get_ElencoComuni(elenco);
        QStringList voci;
        voci.reserve(elenco.size());
        for (const Comune &comune : elenco)
            voci.append(VoceComune(comune));
        addItems(voci);
        // Dropping down leaves the typed text as it was.
        setCurrentIndex(-1);
    });
}

void ComboComuni::Click()
{
    ErrorMode onError(OnError::Ignore);
    // "Roma (RM) CAP 00100" gives Roma, RM and 00100.
    const ParteVoceComune parti = ScomponiVoceComune(currentText());
    onError.run([&] {
        // The pointer turns null once its box is destroyed.
        if (m_citta)
            m_citta->setText(parti.Citta);
    });
    onError.run([&] {
        if (m_provincia)
            m_provincia->setText(parti.Provincia);
    });
    onError.run([&] {
        if (m_cap)
            m_cap->setText(parti.CAP);
    });
}
