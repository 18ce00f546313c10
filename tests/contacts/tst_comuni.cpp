/*
 * Checks the list of Italian towns and the picker built on it, first as plain values and then in a
 * live window. A town's fields are joined into one item text by VoceComune, and ScomponiVoceComune
 * cuts such a text back into town, province and postal code. In the window tests, dropping down
 * the combo loads the list, and choosing an item writes the three parts into the line edits handed
 * to the picker. After each of those tests the fixture looks for windows still visible.
 */
#include "contacts/combocomuni.h"
#include "contacts/comuni.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns the first exact, case-sensitive match, or -1 when there is none. Callers index the list
// with the result straight away, so they must ask for names it holds.
int indice(const QList<Comune> &elenco, const QString &nome)
{
    for (int i = 0; i < elenco.size(); ++i) {
        if (elenco[i].Nome == nome)
            return i;
    }
    return -1;
}

} // namespace

TEST(ElencoComuni, WholeListInItalianOrder)
{
    // The list starts with an invented town to show that loading replaces old content. Its "XX"
    // and "00000" would pass the patterns below, but its empty Campo4 would not.
    QList<Comune> elenco{{"vecchio", "XX", "00000", "", ""}};
    get_ElencoComuni(elenco);
    // Fatal checks, because the lines below index into the list. The bounds are exclusive: 7801 to
    // 8199 towns pass.
    ASSERT_GT(elenco.size(), 7800);
    ASSERT_LT(elenco.size(), 8200);

    // The anchors make a pattern cover the whole field, so a code that lost its leading zeros,
    // such as 100 for 00100, fails.
    const QRegularExpression sigla("^[A-Z]{2}$"), cap("^[0-9]{5}$"), catastale("^[A-Z][0-9]{3}$"),
        istat("^[0-9]{6}$");
    for (const Comune &c : elenco) {
        ASSERT_FALSE(c.Nome.isEmpty());
        ASSERT_TRUE(sigla.match(c.Provincia).hasMatch()) << c.Nome.toStdString();
        ASSERT_TRUE(cap.match(c.CAP).hasMatch()) << c.Nome.toStdString();
        ASSERT_TRUE(catastale.match(c.Campo4).hasMatch()) << c.Nome.toStdString();
        ASSERT_TRUE(istat.match(c.Campo5).hasMatch()) << c.Nome.toStdString();
    }

    const Comune &roma = elenco[indice(elenco, "Roma")];
    EXPECT_EQ(VoceComune(roma), "Roma (RM) CAP 00100");
    EXPECT_EQ(roma.Campo4, "H501");
    EXPECT_EQ(roma.Campo5, "058091");
    EXPECT_EQ(VoceComune(elenco[indice(elenco, "Milano")]), "Milano (MI) CAP 20100");
    EXPECT_EQ(VoceComune(elenco[indice(elenco, QString::fromUtf8("Forlì"))]),
              QString::fromUtf8("Forlì (FC) CAP 47100"));
    // Towns merged from others keep a code of their own, not a made-up generic one.
    EXPECT_EQ(elenco[indice(elenco, "Borgo d'Anaunia")].CAP, "38013");

    // The locale is fixed, so the expected order does not follow the settings of the machine.
    QCollator italiano(QLocale(QLocale::Italian, QLocale::Italy));
    // By code point è (U+00E8) comes after e (U+0065), which would put Agliè behind Aglientu.
    // Without language rules in the collator, the loop below would test the wrong order.
    ASSERT_LT(italiano.compare(QString::fromUtf8("Agliè"), "Aglientu"), 0); // a real collator
    // Comparing neighbours is enough to prove the whole order. Equal names may stand side by side.
    for (int i = 1; i < elenco.size(); ++i)
        ASSERT_LE(italiano.compare(elenco[i - 1].Nome, elenco[i].Nome), 0)
            << elenco[i - 1].Nome.toStdString() << " / " << elenco[i].Nome.toStdString();
    // An accent sorts after its base letter, not after every letter.
    EXPECT_LT(indice(elenco, "Agliana"), indice(elenco, QString::fromUtf8("Agliè")));
    EXPECT_LT(indice(elenco, QString::fromUtf8("Agliè")), indice(elenco, "Aglientu"));
}

TEST(ElencoComuni, ItemTakenApart)
{
    struct Case
    {
        const char *voce;
        const char *citta, *provincia, *cap;
    };
    // In the last row the missing "CAP " makes the code start at the "a" of Roma and run for ten
    // characters, so "a (RM) 001" loses the final two digits.
    const Case cases[] = {
        {"Roma (RM) CAP 00100", "Roma", "RM", "00100"},
        {"Reggio nell'Emilia (RE) CAP 42100", "Reggio nell'Emilia", "RE", "42100"},
        // A name holding " (" is cut at its first one.
        {"Foo (Bar) Baz (XX) CAP 12345", "Foo", "Bar", "12345"},
        {"  Roma  ( RM ) CAP  00100  ", "Roma", "RM", "00100"},
        {"", "", "", ""},
        // Without ") " the province cannot be cut out; without "CAP " the code is
        // read from the fourth character on.
        {"Roma (RM CAP 00100", "Roma", "", "00100"},
        {"Roma", "", "", "a"},
        {"Roma (RM) 00100", "Roma", "RM", "a (RM) 001"},
    };
    for (const Case &c : cases) {
        const ParteVoceComune p = ScomponiVoceComune(QString::fromUtf8(c.voce));
        EXPECT_EQ(p.Citta, QString::fromUtf8(c.citta)) << c.voce;
        EXPECT_EQ(p.Provincia, QString::fromUtf8(c.provincia)) << c.voce;
        EXPECT_EQ(p.CAP, QString::fromUtf8(c.cap)) << c.voce;
    }
}

namespace {

// A window with an address: town, province and postal code boxes beside the picker.
struct Indirizzo
{
    // Must stay the first member: members are initialised in order of declaration, and the ones
    // below take this window as parent. The window deletes its children, so the plain pointers are
    // never deleted by hand.
    std::unique_ptr<QWidget> finestra = std::make_unique<QWidget>();
    QLineEdit *citta = new QLineEdit(finestra.get());
    QLineEdit *provincia = new QLineEdit(finestra.get());
    QLineEdit *cap = new QLineEdit(finestra.get());
    // Not handed to the combo, so its text must survive a choice.
    QLineEdit *altro = new QLineEdit(finestra.get());
    ComboComuni *combo = new ComboComuni(citta, provincia, cap, finestra.get());

    Indirizzo()
    {
        auto *layout = new QHBoxLayout(finestra.get());
        // The casts give the braced list a single element type, without which the loop does not
        // compile.
        for (QWidget *w : {static_cast<QWidget *>(citta), static_cast<QWidget *>(provincia),
                           static_cast<QWidget *>(cap), static_cast<QWidget *>(altro),
                           static_cast<QWidget *>(combo)})
            layout->addWidget(w);
        finestra->show();
    }

    // Opens the list and clicks the item, as a user does.
    void scegli(const QString &voce)
    {
        // Has to come before the search: a new picker holds no items until it is dropped down.
        combo->showPopup();
        const int riga = combo->findText(voce);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_GE(riga, 0) << voce.toStdString();
        QAbstractItemView *vista = combo->view();
        const QModelIndex index = vista->model()->index(riga, 0);
        // A row far down the list lies outside the viewport, where a click would miss it.
        vista->scrollTo(index);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(index).center());
    }
};

class Picker : public ::testing::Test
{
protected:
    // Runs after the test body has ended and its local windows are destroyed, so a popup left open
    // shows up here.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << "left over: " << w->metaObject()->className();
    }
};

} // namespace

TEST_F(Picker, LoadsOnceOnTheFirstDropDown)
{
    QList<Comune> elenco;
    get_ElencoComuni(elenco);
    {
        Indirizzo w;
        EXPECT_EQ(w.combo->toolTip(), "Elenco comuni");
        EXPECT_EQ(w.combo->count(), 0);
        w.combo->showPopup();
        EXPECT_EQ(w.combo->count(), elenco.size());
        EXPECT_EQ(w.combo->itemText(0), VoceComune(elenco[0]));
        w.combo->hidePopup();
        // A second opening must not append the list again, which would double the count.
        w.combo->showPopup();
        w.combo->hidePopup();
        EXPECT_EQ(w.combo->count(), elenco.size());
    }
    // The loaded state belongs to one picker: a new one starts empty even after another was
    // filled.
    Indirizzo nuova;
    EXPECT_EQ(nuova.combo->count(), 0);
    nuova.combo->DropDown();
    EXPECT_EQ(nuova.combo->count(), elenco.size());
}

TEST_F(Picker, ChoiceFillsTheThreeBoxesOnly)
{
    Indirizzo w;
    w.citta->setText("vecchia");
    w.altro->setText("Via Roma 1");
    w.scegli("Roma (RM) CAP 00100");
    EXPECT_EQ(w.citta->text(), "Roma");
    EXPECT_EQ(w.provincia->text(), "RM");
    EXPECT_EQ(w.cap->text(), "00100");
    EXPECT_EQ(w.altro->text(), "Via Roma 1");
    EXPECT_EQ(w.combo->currentText(), "Roma (RM) CAP 00100");

    w.scegli("Milano (MI) CAP 20100");
    EXPECT_EQ(w.citta->text(), "Milano");
    EXPECT_EQ(w.provincia->text(), "MI");
    EXPECT_EQ(w.cap->text(), "20100");

    // A text that is no item empties the boxes it cannot fill.
    w.combo->setEditText("");
    // The boxes held Milano, MI and 20100 before the text was emptied, so finding them empty
    // proves they were overwritten.
    w.combo->Click();
    EXPECT_EQ(w.citta->text(), "");
    EXPECT_EQ(w.provincia->text(), "");
    EXPECT_EQ(w.cap->text(), "");
}
