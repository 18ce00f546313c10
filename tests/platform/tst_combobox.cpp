// The combo box's DropDown event: raised before the list opens, however the
// user opens it, so that a handler can rebuild the list it then shows.
#include "platform/widgets/combobox.h"
#include "tests/support/harness.h"

#include <QAbstractItemView>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

// Drives real combo boxes to check two things: that the DropDown signal arrives before the list is
// shown, and that bulk insertion matches item by item insertion. The first test opens the list by
// mouse and by keyboard, while its handler rebuilds the list with a running number that shows
// which opening filled it. The second fills two boxes from the same case and compares their
// recorded state.
TEST(ComboBox, DropDownRebuildsTheListBeforeItOpens)
{
    {
        // The inner block destroys the window, and the combo box it owns, before the check for
        // leftover top-level windows.
        QWidget finestra;
        auto *combo = new kit::ComboBox(&finestra);
        combo->setEditable(true);
        int aperture = 0;
        QObject::connect(combo, &kit::ComboBox::DropDown, [&] {
            EXPECT_FALSE(combo->view()->isVisible());
            ++aperture;
            combo->clear();
            combo->addItem(QStringLiteral("Elenco %1").arg(aperture));
        });
        harness::showWidget(&finestra);

        struct Apertura
        {
            const char *come;
            std::function<void()> apri;
        };
        const Apertura modi[] = {
            // On an editable box the list opens from its arrow at the right.
            {"mouse",
             [&] {
                 // Four pixels in from the right edge, at half height, to land on the arrow; a
                 // click in the text part would just place the cursor.
                 QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier,
                                   QPoint(combo->width() - 4, combo->height() / 2));
             }},
            {"F4", [&] { QTest::keyClick(combo, Qt::Key_F4); }},
            {"Alt+Down", [&] { QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier); }},
        };
        int attese = 0;
        for (const Apertura &m : modi) {
            // Key events are handled by the focused box, so each way of opening starts with the
            // focus set.
            combo->setFocus();
            m.apri();
            ++attese;
            EXPECT_EQ(aperture, attese) << m.come;
            EXPECT_TRUE(combo->view()->isVisible()) << m.come;
            // The handler clears before it adds, so one item numbered like the current opening
            // proves it ran once and its result is what is shown.
            EXPECT_EQ(combo->count(), 1) << m.come;
            EXPECT_EQ(combo->itemText(0), QStringLiteral("Elenco %1").arg(attese)) << m.come;
            // The handler expects a hidden list, so the next round must start with it closed.
            combo->hidePopup();
        }
    }
    harness::expectNoTopLevelWindowsLeft();
}

// Adding a list at once leaves the box as adding its items one by one does:
// texts, values, count limit, current item and the changes of it reported.
TEST(ComboBox, AddingAListAtOnceEqualsAddingItsItemsOneByOne)
{
    struct Caso
    {
        const char *nome;
        QStringList prima; // items already there, the first one current
        QStringList testi;
        QVariantList valori;
        int limite; // maxCount
    };
    // Past the limit: with 3 places and "Esistente" in one, two of the three texts fit and "Verdi"
    // is left out.
    const Caso casi[] = {
        {"empty box", {}, {"Rossi Srl", "Bianchi Spa", "Verdi"}, {7, 3, 12}, 100},
        {"box with items", {"Esistente"}, {"Rossi Srl", "Bianchi Spa"}, {7, 3}, 100},
        {"fewer values than texts", {}, {"Rossi Srl", "Bianchi Spa", "Verdi"}, {7}, 100},
        {"list past the limit",
         {"Esistente"},
         {"Rossi Srl", "Bianchi Spa", "Verdi"},
         {7, 3, 12},
         3},
        {"empty list", {"Esistente"}, {}, {}, 100},
    };
    for (const Caso &caso : casi) {
        const auto riempi = [&](bool insieme) {
            auto combo = std::make_unique<kit::ComboBox>();
            combo->setMaxCount(caso.limite);
            for (const QString &t : caso.prima)
                combo->addItem(t, QStringLiteral("prima"));
            // Connected after the first items are in, so the changes caused by setting up the box
            // are not recorded.
            QList<int> cambi;
            QObject::connect(combo.get(), &QComboBox::currentIndexChanged,
                             [&cambi](int i) { cambi << i; });
            if (insieme)
                combo->addItems(caso.testi, caso.valori);
            else
                for (qsizetype i = 0; i < caso.testi.size(); ++i)
                    combo->addItem(caso.testi[i], caso.valori.value(i));
            QStringList voci;
            // An invalid value is written as "<nessuno>", so that it differs from a value that is
            // an empty string.
            for (int i = 0; i < combo->count(); ++i)
                voci << combo->itemText(i) + QLatin1Char('=') +
                            (combo->itemData(i).isValid() ? combo->itemData(i).toString()
                                                          : QStringLiteral("<nessuno>"));
            return std::make_tuple(voci, combo->currentIndex(), combo->currentData(), cambi);
        };
        const auto unoAUno = riempi(false);
        const auto insieme = riempi(true);
        EXPECT_EQ(std::get<0>(insieme), std::get<0>(unoAUno)) << caso.nome;
        EXPECT_EQ(std::get<1>(insieme), std::get<1>(unoAUno)) << caso.nome;
        EXPECT_EQ(std::get<2>(insieme), std::get<2>(unoAUno)) << caso.nome;
        EXPECT_EQ(std::get<3>(insieme), std::get<3>(unoAUno)) << caso.nome;
    }
}
