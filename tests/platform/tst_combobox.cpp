// The combo box's DropDown event: raised before the list opens, however the
// user opens it, so that a handler can rebuild the list it then shows.
#include "platform/widgets/combobox.h"
#include "tests/support/harness.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

TEST(ComboBox, DropDownRebuildsTheListBeforeItOpens)
{
    {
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
                 QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier,
                                   QPoint(combo->width() - 4, combo->height() / 2));
             }},
            {"F4", [&] { QTest::keyClick(combo, Qt::Key_F4); }},
            {"Alt+Down", [&] { QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier); }},
        };
        int attese = 0;
        for (const Apertura &m : modi) {
            combo->setFocus();
            m.apri();
            ++attese;
            EXPECT_EQ(aperture, attese) << m.come;
            EXPECT_TRUE(combo->view()->isVisible()) << m.come;
            EXPECT_EQ(combo->count(), 1) << m.come;
            EXPECT_EQ(combo->itemText(0), QStringLiteral("Elenco %1").arg(attese)) << m.come;
            combo->hidePopup();
        }
    }
    harness::expectNoTopLevelWindowsLeft();
}
