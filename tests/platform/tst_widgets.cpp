/*
 * Drives the kit's dialogs, toolbars, data control, grid, windows and input boxes with simulated
 * clicks and keys, and checks the values shown and the signals raised. The data tests follow one
 * path: a record source is set on a DataControl, Refresh runs it, MoveComplete follows, and the
 * bound grid and fields show the current row. A move in the grid travels the same path backwards.
 * Connection strings come from a provider shared by the data controls, so it has to be in place
 * before a Refresh. The fixtures end by checking that no top-level window is left, which means a
 * test must let its windows go first.
 */
#include "platform/base/format.h"
#include "platform/db/dberror.h"
#include "platform/widgets/calendar.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/tabcontrol.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/toolbar.h"
#include "platform/widgets/window.h"
#include "tests/support/harness.h"
#include "tests/support/testdb.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order by is what the row numbers in the tests rest on: with the four sample contacts the
// towns come out as Milano, Bari, Roma, Forlì.
const QString ContactsByName =
    QStringLiteral("SELECT * FROM [Elenco Contatti] order by RagioneSociale");

// Adds two Cliente and two Fornitore rows in an order that differs from the sorted one, so a lost
// "order by" shows up. The doubled quote is SQL's way of writing one apostrophe inside a string.
void insertContacts(const testdb::DeliveredDb &db)
{
    db.exec(QStringLiteral(
        "INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto, [Città]) VALUES "
        "('Bianchi Srl', 'Cliente', 'Milano'), ('Rossi Spa', 'Fornitore', 'Roma'), "
        "('D''Angelo Mario', 'Cliente', 'Bari'), ('Verdi & C.', 'Fornitore', 'Forlì');"));
}

// Fixture for the tests that read data. Objects local to a test body are destroyed before
// TearDown, so the window check there sees just what a test failed to clean up.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The provider is static and serves the data controls of the whole process, which is why
        // TearDown puts an empty one back.
        kit::DataControl::setConnectionStringProvider(
            [] { return QStringLiteral("DSN=Quarzel;pwd=test;"); });
    }
    void TearDown() override
    {
        kit::DataControl::setConnectionStringProvider({});
        harness::expectNoTopLevelWindowsLeft();
    }

    testdb::DeliveredDb db;
};

// ---- dialog seam

TEST(DialogSeam, RecordsTitleIconButtonsAndTheExactText)
{
    // While this object is in scope the kit's boxes are answered from its script instead of
    // opening, and each request is recorded for the checks below.
    harness::ScriptedSeam seam;
    seam.answer(kit::Answer::Yes);
    EXPECT_EQ(kit::messageBox(nullptr, QStringLiteral("Conferma eliminazione D'Angelo\rsecondo"),
                              kit::Icon::Question, kit::Buttons::YesNo),
              kit::Answer::Yes);
    // No scripted answer left: the box's negative answer.
    EXPECT_EQ(kit::messageBox(nullptr, QStringLiteral("x"), kit::Icon::Critical, kit::Buttons::Ok,
                              QStringLiteral("Errore")),
              kit::Answer::Ok);
    // With the script used up, a yes/no box answers No, so an unscripted confirmation cannot pass
    // for consent.
    EXPECT_EQ(
        kit::messageBox(nullptr, QStringLiteral("y"), kit::Icon::Question, kit::Buttons::YesNo),
        kit::Answer::No);
    ASSERT_EQ(seam.messages.size(), 3u);
    // The first call gave no title, so the default one is recorded; the second passed its own.
    EXPECT_EQ(seam.messages[0].title, QStringLiteral("Quarzel!"));
    EXPECT_EQ(seam.messages[0].text, QStringLiteral("Conferma eliminazione D'Angelo\rsecondo"));
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_EQ(seam.messages[1].title, QStringLiteral("Errore"));
    EXPECT_EQ(seam.messages[1].icon, kit::Icon::Critical);

    // The nullopt plays the user who cancels. The call then gives an empty string, and since a
    // null QString equals an empty one, the check does not tell the two apart.
    seam.type(QStringLiteral("30")).type(std::nullopt);
    EXPECT_EQ(kit::inputBox(nullptr, QStringLiteral("Giorni?"), QString(), QStringLiteral("15")),
              QStringLiteral("30"));
    EXPECT_EQ(kit::inputBox(nullptr, QStringLiteral("Giorni?")), QString());
    ASSERT_EQ(seam.inputs.size(), 2u);
    EXPECT_EQ(seam.inputs[0].title, QStringLiteral("Quarzel!"));
    EXPECT_EQ(seam.inputs[0].defaultText, QStringLiteral("15"));

    seam.chooseFile(QStringLiteral("/tmp/a.rpx"));
    const QString filter = QStringLiteral("Report (*.rpx)");
    EXPECT_EQ(kit::openFileName(nullptr, QStringLiteral("Apri"), QStringLiteral("/tmp"), filter),
              QStringLiteral("/tmp/a.rpx"));
    // Two fallbacks at once: no file is scripted any more, so the result is empty, and the empty
    // title is replaced by the default one, as the last check shows.
    EXPECT_EQ(kit::openFileName(nullptr, QString(), QStringLiteral("/tmp"), filter), QString());
    ASSERT_EQ(seam.files.size(), 2u);
    EXPECT_EQ(seam.files[0].filter, filter);
    EXPECT_EQ(seam.files[1].title, QStringLiteral("Quarzel!"));
}

// A fitted dialog has one size (no resize strip) and room for its whole title.
TEST(DialogSeam, FittedDialogsHoldTheirTitleAndAFixedSize)
{
    QInputDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Ricerca documento per numero e ragione sociale"));
    dialog.setLabelText(QStringLiteral("Chiave"));
    kit::fitDialog(&dialog);
    dialog.show();
    // The title is measured in bold because a window frame may draw it that way, and bold text
    // usually needs more room than the dialog's own font.
    QFont bold = dialog.font();
    bold.setBold(true);
    EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()));
    // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    dialog.close();
}

TEST(DialogSeam, ALoneCarriageReturnShowsAsALineBreak)
{
    // The pair "\r\n" must become one break and "\r\r" two, so a plain replacement of each "\r"
    // would not do: it would turn "uno\r\ndue" into a text with an empty line.
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"uno\rdue", "uno\ndue"}, {"uno\r\ndue", "uno\ndue"}, {"uno\ndue", "uno\ndue"},
        {"fine\r", "fine\n"},     {"\r\r", "\n\n"},           {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kit::displayText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown))
            << c.text;
}

// ---- toolbar

class ToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host owns the toolbar through its parent link, so bar is a plain pointer that is
        // valid only until the host is reset in TearDown.
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        bar = new kit::Toolbar(host.get());
        layout->addWidget(bar);
        bar->addBand(QStringLiteral("Documenti"), QStringLiteral("Documenti"));
        bar->addButton(QStringLiteral("Documenti"), QStringLiteral("Nuovo"),
                       QStringLiteral("Nuovo"), QStringLiteral("document-new"));
        // With an empty caption the tool can show just its picture; the tool tip is then the place
        // where its meaning is spelled out.
        bar->addCheck(QStringLiteral("Documenti"), QStringLiteral("Preventivo"), QString(),
                      QStringLiteral("x-office-document"),
                      QStringLiteral("Il documento corrente è marcato come preventivo"));
        // No call adds the Menu or Filtri band. They come into being with their first tool, in
        // that order after Documenti.
        bar->addButton(QStringLiteral("Menu"), QStringLiteral("Fatturato IVA"),
                       QStringLiteral("IVA e Fatturato"));
        bar->addCombo(QStringLiteral("Filtri"), QStringLiteral("Stato_filtro"),
                      QStringLiteral("Stato"), 100);
        harness::showWidget(host.get());
    }
    void TearDown() override
    {
        // Destroying the host before the check is needed, since it is a top-level window itself
        // and would be counted as left over.
        host.reset();
        harness::expectNoTopLevelWindowsLeft();
    }

    std::unique_ptr<QWidget> host;
    kit::Toolbar *bar = nullptr;
};

TEST_F(ToolbarTest, FindsToolsByNameOrBandAndShowsTheirCaptions)
{
    // The lookup goes by name, which here differs from the caption: "Fatturato IVA" finds the tool
    // that reads "IVA e Fatturato".
    kit::Tool *iva = bar->tool(QStringLiteral("Fatturato IVA"));
    ASSERT_TRUE(iva);
    EXPECT_EQ(iva->caption(), QStringLiteral("IVA e Fatturato"));
    EXPECT_EQ(iva->band(), QStringLiteral("Menu"));
    // On screen with its Alt+letter marked, the caption as the code gave it.
    EXPECT_EQ(qobject_cast<QToolButton *>(iva->widget())->text(),
              QStringLiteral("&IVA e Fatturato"));
    EXPECT_EQ(bar->tool(QStringLiteral("Filtri"), QStringLiteral("Stato_filtro"))->kind(),
              kit::Tool::Kind::Combo);
    // Giving a band narrows the search to it. The combo exists, but in Filtri, so asking for it in
    // Menu gives null, as an unknown name does.
    EXPECT_FALSE(bar->tool(QStringLiteral("Menu"), QStringLiteral("Stato_filtro")));
    EXPECT_FALSE(bar->tool(QStringLiteral("Nessuno")));
    EXPECT_EQ(bar->bands(), (QStringList{QStringLiteral("Documenti"), QStringLiteral("Menu"),
                                         QStringLiteral("Filtri")}));

    kit::Tool *nuovo = bar->tool(QStringLiteral("Nuovo"));
    EXPECT_TRUE(nuovo->hasIcon());
    // The button style follows from what the tool was given: picture and caption stand side by
    // side, a picture without a caption stands alone.
    EXPECT_EQ(qobject_cast<QToolButton *>(nuovo->widget())->toolButtonStyle(),
              Qt::ToolButtonTextBesideIcon);
    kit::Tool *preventivo = bar->tool(QStringLiteral("Preventivo"));
    EXPECT_TRUE(preventivo->hasIcon());
    EXPECT_EQ(qobject_cast<QToolButton *>(preventivo->widget())->toolButtonStyle(),
              Qt::ToolButtonIconOnly);
    EXPECT_EQ(preventivo->toolTip(),
              QStringLiteral("Il documento corrente è marcato come preventivo"));
}

// Every picture the windows ask for is a picture, with the installed theme or
// without any: a tool never falls back to its bare name.
TEST(ThemeIcon, IsAPictureWithOrWithoutTheTheme)
{
    // The last name matches no icon on purpose, to make sure that the fallback gives a picture
    // too.
    const QString names[] = {"application-pdf",
                             "zoom-in",
                             "document-print",
                             "task-past-due",
                             "x-office-document-template",
                             "no-such-icon-anywhere"};
    // The icon theme belongs to the whole process, so its name is kept here and put back at the
    // end for the tests that run later.
    const QString theme = QIcon::themeName();
    for (const QString &chosen : {QString(), QStringLiteral("elementary-xfce")}) {
        // The empty entry clears the theme. The other one only selects this branch and labels a
        // failure: chooseIconTheme takes no name and does its own choosing.
        if (chosen.isEmpty())
            QIcon::setThemeName(QString());
        else
            kit::chooseIconTheme();
        for (const QString &name : names) {
            const QIcon icon = kit::themeIcon(name);
            EXPECT_FALSE(icon.isNull()) << name.toStdString() << " theme " << chosen.toStdString();
            // An icon can be non-null and still have nothing to draw, so a pixmap is asked for as
            // well.
            EXPECT_FALSE(icon.pixmap(24, 24).isNull()) << name.toStdString();
        }
    }
    QIcon::setThemeName(theme);
}

// A check tool does not toggle by itself. The click is reported, and the state changes only if the
// handler calls setChecked.
TEST_F(ToolbarTest, ClicksRaiseToolClickAndACheckToolChangesOnlyWhenItsHandlerSaysSo)
{
    QList<QString> clicked;
    bool invert = false;
    QObject::connect(bar, &kit::Toolbar::ToolClick, [&](kit::Tool *tool) {
        clicked.append(tool->name());
        if (invert && tool->kind() == kit::Tool::Kind::Check)
            tool->setChecked(!tool->checked());
    });
    kit::Tool *preventivo = bar->tool(QStringLiteral("Preventivo"));
    auto *button = qobject_cast<QToolButton *>(preventivo->widget());

    harness::clickTool(bar, QStringLiteral("Nuovo"));
    harness::clickTool(bar, QStringLiteral("Preventivo"));
    EXPECT_EQ(clicked, (QList<QString>{QStringLiteral("Nuovo"), QStringLiteral("Preventivo")}));
    EXPECT_FALSE(preventivo->checked());
    // A checkable QToolButton flips on a click by its own nature, so it has to be brought back in
    // line with the tool when no handler changed the state.
    EXPECT_FALSE(button->isChecked());

    invert = true;
    harness::clickTool(bar, QStringLiteral("Preventivo"));
    EXPECT_TRUE(preventivo->checked());
    EXPECT_TRUE(button->isChecked());
    harness::clickTool(bar, QStringLiteral("Preventivo"));
    EXPECT_FALSE(preventivo->checked());

    clicked.clear();
    // A change made by the program reaches the button but raises no ToolClick; otherwise a handler
    // that calls setChecked could set itself off again.
    preventivo->setChecked(true);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(ToolbarTest, TheDropDownRebuildsTheListAndOnlyTheUsersChoiceRaisesTheSelection)
{
    kit::Tool *stato = bar->tool(QStringLiteral("Stato_filtro"));
    QStringList events;
    // Fills the list at the moment it is dropped down. Clearing first matters, because without it
    // each opening would add the same items once more.
    QObject::connect(bar, &kit::Toolbar::ComboDrop, [&](kit::Tool *tool) {
        events.append(QStringLiteral("drop ") + tool->name());
        tool->clear();
        tool->addItem(QStringLiteral("Tutti"));
        tool->addItem(QStringLiteral("Saldati"));
    });
    QObject::connect(bar, &kit::Toolbar::ComboSelChange, [&](kit::Tool *tool) {
        events.append(QStringLiteral("choice ") + tool->text());
    });

    // Changes from code raise nothing.
    stato->addItem(QStringLiteral("vecchio"));
    stato->setText(QStringLiteral("vecchio"));
    stato->clear();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(stato->text(), QString());

    // Picking an item opens the list first, so the expected order is one drop followed by one
    // choice, by which time the new text can be read from the tool.
    ASSERT_TRUE(
        harness::pickComboItem(bar, QStringLiteral("Stato_filtro"), QStringLiteral("Saldati")));
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("drop Stato_filtro"), QStringLiteral("choice Saldati")}));
    EXPECT_EQ(stato->list(), (QStringList{QStringLiteral("Tutti"), QStringLiteral("Saldati")}));
    EXPECT_EQ(stato->text(), QStringLiteral("Saldati"));
}

// The documents window's bands, as wide as there.
void addDocumentBands(kit::Toolbar *bar)
{
    // The mix is deliberate in its effect on width: captioned buttons, picture-only ones, check
    // tools and a combo, spread over three bands that have to wrap or overflow.
    const QString documenti = QStringLiteral("Documenti");
    for (const char *tool : {"Nuovo", "Salva", "Elimina", "Annulla", "Cerca"})
        bar->addButton(documenti, tool, tool, QStringLiteral("document-new"));
    bar->addCheck(documenti, "Preventivo", QString(), QStringLiteral("document-properties"));
    const QString filtri = QStringLiteral("Filtri");
    bar->addButton(filtri, "Uscita", "Uscita", QStringLiteral("go-up"));
    bar->addButton(filtri, "Ingresso", "Ingresso", QStringLiteral("go-down"));
    bar->addCheck(filtri, "Preventivi", "Preventivi", QStringLiteral("view-list-details"));
    bar->addCombo(filtri, "Stato_filtro", "Stato", 100);
    bar->addButton(filtri, "Precedente", QString(), QStringLiteral("go-previous"));
    bar->addButton(filtri, "Successivo", QString(), QStringLiteral("go-next"));
    bar->addButton(filtri, "Inserimento", "Inserimento", QStringLiteral("list-add"));
    for (const char *tool : {"Stampa", "doc", "pdf"})
        bar->addButton(QStringLiteral("Esporta"), tool, QString(),
                       QStringLiteral("document-print"));
}

// Shown whole inside the toolbar, or the band's overflow button is.
bool reachable(kit::Toolbar *bar, kit::Tool *tool)
{
    // Positions are mapped into the toolbar's own coordinates, so a tool that Qt counts as visible
    // but that is cut off at the edge does not pass as shown.
    QWidget *w = tool->widget();
    const QRect inBar(w->mapTo(bar, QPoint(0, 0)), w->size());
    if (w->isVisible() && bar->rect().contains(inBar))
        return true;
    auto *band = qobject_cast<QToolBar *>(w->parentWidget());
    // The name is the one Qt itself gives to the overflow button of a QToolBar. If the tool's
    // parent is no QToolBar, or it has no such button, the answer is false.
    auto *more =
        band ? band->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")) : nullptr;
    return more && more->isVisible() &&
           bar->rect().contains(QRect(more->mapTo(bar, QPoint(0, 0)), more->size()));
}

TEST(ToolbarFit, EveryToolIsShownOrBehindItsBandsOverflowButtonAtAnyWidth)
{
    // From a width at which the bands fit whole down to one at which tools must hide. Each round
    // builds a new host, so no layout is carried over from the width before.
    for (const int width : {1366, 1024, 800, 500, 300}) {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *bar = new kit::Toolbar(&host);
        addDocumentBands(bar);
        layout->addWidget(bar);
        // The table has the stretch and takes the spare height, which leaves the toolbar with just
        // the height it asks for.
        layout->addWidget(new QTableView(&host), 1);
        host.resize(width, 600);
        harness::showWidget(&host);
        QCoreApplication::processEvents();
        // The height a wrapped toolbar needs depends on its width. Too little would hide the lower
        // rows of bands, too much would leave a gap.
        EXPECT_EQ(bar->height(), bar->heightForWidth(bar->width())) << width;
        for (kit::Tool *tool : bar->tools())
            EXPECT_TRUE(reachable(bar, tool)) << tool->name().toStdString() << " at " << width;
        if (width >= 1024) {
            // There the bands wrap whole: every tool is in sight.
            for (kit::Tool *tool : bar->tools())
                EXPECT_TRUE(tool->widget()->isVisible()) << tool->name().toStdString();
        }
    }
}

// ---- keyboard

QChar acceleratorOf(kit::Tool *tool)
{
    const QString shown = tool->shownText();
    const qsizetype at = shown.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < shown.size() ? shown[at + 1].toLower() : QChar();
}

// Qt's key codes for letters equal the codes of the capitals, so the lower-case letter is raised
// first: 'n' becomes 'N', which is Qt::Key_N. The tool must have a letter, since a null one would
// send key 0.
void pressAccelerator(QWidget *widget, kit::Tool *tool)
{
    QTest::keyClick(widget, Qt::Key(acceleratorOf(tool).toUpper().unicode()), Qt::AltModifier);
}

// Puts a main toolbar in an MDI host and records the names of its clicked tools. Tests open
// further windows inside that host to see how the two toolbars share letters and focus.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<harness::MdiHost>();
        main = new kit::Toolbar(host.get());
        for (const auto &[name, caption] : {std::pair{"Documenti", "Documenti"},
                                            {"Scadenzario", "Scadenzario"},
                                            {"Fatturato IVA", "IVA e Fatturato"},
                                            {"Anagrafica", "Anagrafica"},
                                            {"Configurazione", "Configurazione"},
                                            {"Uscita", "Uscita"}})
            main->addButton(QStringLiteral("Menu"), name, caption, QStringLiteral("folder"));
        main->setMainToolbar();
        // The toolbar takes the place of the host's menu bar, so it stays in view above whatever
        // window is open in the work area.
        host->setMenuWidget(main);
        main->show(); // the host is on screen already
        // Qt reports a focus widget only within the active window, and the focus checks below
        // would otherwise see none.
        QApplication::setActiveWindow(host.get());
        QObject::connect(main, &kit::Toolbar::ToolClick,
                         [this](kit::Tool *tool) { clicked << tool->name(); });
    }
    void TearDown() override
    {
        host.reset();
        harness::expectNoTopLevelWindowsLeft();
    }

    std::unique_ptr<harness::MdiHost> host;
    kit::Toolbar *main = nullptr;
    QStringList clicked;
};

// Checks the letters first, then walks along the toolbar with the arrow keys, counting on the
// order in which SetUp added the tools.
TEST_F(KeyboardTest, MainToolsHaveAltLettersNoTwoAlikeAndF10FocusesThem)
{
    QSet<QChar> letters;
    for (kit::Tool *tool : main->tools()) {
        const QChar letter = acceleratorOf(tool);
        ASSERT_FALSE(letter.isNull()) << tool->name().toStdString();
        EXPECT_FALSE(letters.contains(letter)) << tool->name().toStdString();
        letters.insert(letter);
        // Taking the mark out must give the caption back unchanged, so the letter is marked where
        // it stands and not added to the text.
        EXPECT_EQ(tool->shownText().remove(QLatin1Char('&')), tool->caption());
    }
    kit::Tool *anagrafica = main->tool(QStringLiteral("Anagrafica"));
    pressAccelerator(host.get(), anagrafica);
    (void)QTest::qWaitFor([&] { return !clicked.isEmpty(); }); // a button shows its click first
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Anagrafica")});

    QTest::keyClick(host.get(), Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget(), main->tool(QStringLiteral("Documenti"))->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), main->tool(QStringLiteral("Fatturato IVA"))->widget());
    // From the third tool, three steps to the left pass Scadenzario and Documenti and then wrap
    // round to Uscita, the last one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), main->tool(QStringLiteral("Uscita"))->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    (void)QTest::qWaitFor([&] { return clicked.size() == 2; });
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("Anagrafica"), QStringLiteral("Uscita")}));
}

// A window with letters already spoken for: 'c' is marked in the check tool's caption and 'l' in a
// plain button that does not belong to the toolbar. The Stampa tool has no caption and so nothing
// to mark.
class KeyboardWindow : public kit::Window
{
public:
    KeyboardWindow()
    {
        auto *layout = new QVBoxLayout(this);
        ActiveBar21 = new kit::Toolbar(this);
        const QString band = QStringLiteral("Anagrafica");
        for (const char *tool : {"Nuovo", "Salva", "Elimina", "Annulla"})
            ActiveBar21->addButton(band, tool, tool, QStringLiteral("document-new"));
        ActiveBar21->addCheck(band, "Calcoli_Check", "&Calcoli automatici");
        ActiveBar21->addCombo(band, "Tipo", "Tipo");
        ActiveBar21->addButton(band, "Stampa", QString(), QStringLiteral("document-print"));
        layout->addWidget(ActiveBar21);
        layout->addWidget(new QPushButton(QStringLiteral("E&limina"), this));
        name = new QLineEdit(this);
        layout->addWidget(name);
    }
    kit::Toolbar *ActiveBar21;
    QLineEdit *name;
};

// Collects the letters in use and requires each further tool to bring a new one, so a clash with
// the main toolbar, the window's button or a neighbour fails by name.
TEST_F(KeyboardTest, AWindowsToolsTakeLettersTheMainToolbarAndTheWindowLeaveFree)
{
    auto *window = new KeyboardWindow;
    harness::openWindow(window);
    QStringList windowClicks;
    QObject::connect(window->ActiveBar21, &kit::Toolbar::ToolClick,
                     [&](kit::Tool *tool) { windowClicks << tool->name(); });
    QSet<QChar> taken = {QLatin1Char('l')}; // the window's own "E&limina"
    for (kit::Tool *tool : main->tools())
        taken.insert(acceleratorOf(tool));
    const kit::Toolbar *bar = window->ActiveBar21;
    // The check tool keeps the letter its caption marks.
    EXPECT_EQ(bar->tool(QStringLiteral("Calcoli_Check"))->shownText(), "&Calcoli automatici");
    // Added without a check for a clash, because a letter marked in the caption by hand is kept
    // whatever the main toolbar uses.
    taken.insert(QLatin1Char('c'));
    // A tool without a caption has no text to carry a mark, so it gets no letter and is reached by
    // other means.
    EXPECT_EQ(acceleratorOf(bar->tool(QStringLiteral("Stampa"))), QChar());
    for (const char *name : {"Nuovo", "Salva", "Elimina", "Annulla", "Tipo"}) {
        kit::Tool *tool = bar->tool(QString::fromLatin1(name));
        const QChar letter = acceleratorOf(tool);
        ASSERT_FALSE(letter.isNull()) << name;
        EXPECT_FALSE(taken.contains(letter)) << name;
        taken.insert(letter);
        EXPECT_EQ(tool->caption(), QString::fromLatin1(name));
    }
    // "Annulla" has no letter of its own left but the "n" of "Nuovo", which moves on.
    EXPECT_EQ(acceleratorOf(bar->tool(QStringLiteral("Annulla"))), QLatin1Char('n'));

    // The key is sent to the edit line, not to the toolbar, so it shows that the letter works
    // while the user is typing elsewhere in the window.
    window->name->setFocus();
    pressAccelerator(window->name, bar->tool(QStringLiteral("Annulla")));
    (void)QTest::qWaitFor([&] { return !windowClicks.isEmpty(); });
    EXPECT_EQ(windowClicks, QStringList{QStringLiteral("Annulla")});
    // The combo tool's caption takes the focus to the combo box.
    pressAccelerator(window->name, bar->tool(QStringLiteral("Tipo")));
    EXPECT_EQ(QApplication::focusWidget(), bar->tool(QStringLiteral("Tipo"))->widget());
    // F10 from the window goes to the main toolbar, Escape comes back.
    window->name->setFocus();
    QTest::keyClick(window->name, Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget(), main->tool(QStringLiteral("Documenti"))->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), window->name);
    // None of the keys above may have clicked a main tool: F10 and Escape only move the focus, and
    // the window's letters stay with the window.
    EXPECT_TRUE(clicked.isEmpty());
}

// ---- data control

TEST_F(KitTest, RefreshRaisesMoveCompleteBeforeItReturnsAlsoWhenEmpty)
{
    insertContacts(db);
    const struct
    {
        QString sql;
        int rows;
        QString first;
    } cases[] = {
        {ContactsByName, 4, QStringLiteral("Bianchi Srl")},
        {QStringLiteral("SELECT * FROM [Elenco Contatti] where TipoContatto = 'Fornitore' "
                        "order by RagioneSociale"),
         2, QStringLiteral("Rossi Spa")},
        {QStringLiteral("SELECT * FROM [Elenco Contatti] where TipoContatto = 'Nessuno'"), 0,
         QString()},
    };
    kit::DataControl data;
    for (const auto &c : cases) {
        int events = 0;
        bool eofAtEvent = false;
        // The handler reads the recordset during the event, to show that the new rows are already
        // in place when it is raised.
        const auto connection = QObject::connect(&data, &kit::DataControl::MoveComplete, [&] {
            ++events;
            eofAtEvent = data.recordset().eof();
        });
        // Moves away from the first row, so that finding position 1 after the Refresh is its
        // doing. The move may raise the event as well, hence the reset of the counter that
        // follows.
        if (data.recordset().isOpen())
            data.recordset().moveTo(1); // wherever it was before
        events = 0;
        data.setRecordSource(c.sql);
        data.Refresh();
        // The handler refers to variables of this round of the loop, so it must be disconnected
        // before they go out of scope.
        QObject::disconnect(connection);
        // No event loop runs between Refresh and this line, so a count of 1 means the event came
        // from inside the call, and once only, also for the query without rows.
        EXPECT_EQ(events, 1) << c.sql.toStdString();
        EXPECT_EQ(data.recordset().recordCount(), c.rows);
        EXPECT_EQ(eofAtEvent, c.rows == 0);
        if (c.rows > 0) {
            EXPECT_EQ(data.recordset().absolutePosition(), 1);
            EXPECT_EQ(data.recordset().field(QStringLiteral("RagioneSociale")).toString(), c.first);
        }
    }
}

// Writes through a second connection while the control still shows its rows. One insert and one
// delete leave the count at 4, so it is the new first row that proves the data was read again.
TEST_F(KitTest, ARefreshSeesEveryWriteMadeBeforeItAndHoldsNoLock)
{
    insertContacts(db);
    kit::DataControl data;
    data.setRecordSource(ContactsByName);
    data.Refresh();
    ASSERT_EQ(data.recordset().recordCount(), 4);

    // The program's own connection writes while the control holds its rows.
    db::Connection program = db.connect();
    // With so short a wait, a lock held by the control makes the write fail quickly instead of
    // stalling the test.
    program.setBusyTimeout(100);
    program.execute(QStringLiteral(
        "INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto) VALUES ('Aaa', 'Cliente')"));
    program.execute(QStringLiteral("DELETE * FROM [Elenco Contatti] WHERE RagioneSociale = "
                                   "'Rossi Spa'"));
    data.Refresh();
    EXPECT_EQ(data.recordset().recordCount(), 4);
    EXPECT_EQ(data.recordset().field(QStringLiteral("RagioneSociale")).toString(),
              QStringLiteral("Aaa"));
}

// Moves the recordset directly, without a method of the control, and still expects one event per
// move. The row goes 1, 3, 2, 0 and then to 1 through find, counting from zero.
TEST_F(KitTest, MovesThroughTheControlsRecordsetRaiseMoveComplete)
{
    insertContacts(db);
    kit::DataControl data;
    data.setRecordSource(ContactsByName);
    data.Refresh();
    QSignalSpy moves(&data, &kit::DataControl::MoveComplete);
    data.recordset().moveNext();
    data.recordset().moveLast();
    data.recordset().movePrevious();
    data.recordset().moveFirst();
    data.recordset().find(QStringLiteral("RagioneSociale = 'D''Angelo Mario'"));
    EXPECT_EQ(moves.count(), 5);
    EXPECT_EQ(data.recordset().field(QStringLiteral("Città")).toString(), QStringLiteral("Bari"));
}

TEST_F(KitTest, AQueryThatCannotRunRaisesAndLeavesTheControlWithoutRows)
{
    insertContacts(db);
    kit::DataControl data;
    data.setRecordSource(ContactsByName);
    data.Refresh();
    QSignalSpy moves(&data, &kit::DataControl::MoveComplete);

    data.setRecordSource(QStringLiteral("SELECT * FROM [Tabella Inesistente]"));
    // A failed Refresh does not fall back on the earlier result: the four rows are gone, the
    // recordset is closed and no event is raised.
    EXPECT_THROW(data.Refresh(), db::DbError);
    EXPECT_FALSE(data.recordset().isOpen());
    EXPECT_EQ(moves.count(), 0);

    // No data source: the connection string comes from the provider alone.
    int asked = 0;
    // Replaces the provider set by the fixture with one that counts its calls. It refers to a
    // local variable, which holds because the last Refresh comes before the end of the test and
    // TearDown then removes it.
    kit::DataControl::setConnectionStringProvider([&] {
        ++asked;
        return QStringLiteral("DSN=Nessuna;pwd=x;");
    });
    kit::DataControl other;
    other.setRecordSource(ContactsByName);
    try {
        other.Refresh();
        // Reached only when Refresh returns normally, so a missing exception counts as a failure
        // rather than passing unnoticed.
        ADD_FAILURE() << "refresh without a data source";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::err::Fail);
    }
    EXPECT_EQ(asked, 1);
}

// ---- grid

TEST_F(KitTest, GridColumnsAreTheFieldNamesAndCellsShowTheUsersFormat)
{
    // The date part 1899-12-30 is day zero of the old date format and stands for a time alone,
    // which is why that cell is expected as 14:05. A time of midnight is left out in the same way,
    // and the cell shows the date only.
    db.exec(QStringLiteral(
        "INSERT INTO [Fatture Pagamenti] (IDFattura, ImportoFrazionato, "
        "ScadenzaPagamentoFrazionato, Pagamento, Note) VALUES "
        "(7, 1234.5, '2004-03-05 00:00:00', 'RB', NULL), (7, 0.25, '1899-12-30 14:05:00', "
        "'Contanti', 'ok'), (7, 10, '2004-03-05 09:30:00', 'Bonifico', '');"));
    kit::DataControl data;
    data.setRecordSource(QStringLiteral(
        "SELECT ImportoFrazionato, ScadenzaPagamentoFrazionato, Pagamento, Note, IDFattura "
        "FROM [Fatture Pagamenti] ORDER BY IDFatturaPagamento"));
    kit::DBGrid grid;
    // The grid is bound before the query runs and still has no columns; it takes them from the
    // fields once Refresh has brought the result.
    grid.setDataSource(&data);
    data.Refresh();

    ASSERT_EQ(grid.columnCount(), 5);
    QStringList captions;
    for (int c = 0; c < grid.columnCount(); ++c)
        captions.append(grid.model()->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("ImportoFrazionato"),
                                     QStringLiteral("ScadenzaPagamentoFrazionato"),
                                     QStringLiteral("Pagamento"), QStringLiteral("Note"),
                                     QStringLiteral("IDFattura")}));
    const struct
    {
        int row;
        int column;
        QString text;
    } cells[] = {
        {0, 0, QStringLiteral("1234,5")},
        {0, 1, QStringLiteral("05/03/2004")},
        {0, 3, QString()},
        {1, 0, QStringLiteral("0,25")},
        {1, 1, QStringLiteral("14:05")},
        {2, 1, QStringLiteral("05/03/2004 09:30")},
        {2, 4, QStringLiteral("7")},
    };
    // Texts use the Italian form whatever the database stores: 1234.5 is shown as "1234,5", and a
    // NULL becomes an empty cell.
    for (const auto &c : cells)
        EXPECT_EQ(grid.model()->cellText(c.row, c.column), c.text) << c.row << "," << c.column;

    // Columns of its own: caption, data field, visibility.
    grid.setColumns({{QStringLiteral("Importo"), QStringLiteral("ImportoFrazionato")},
                     {QStringLiteral("Scadenza"), QStringLiteral("ScadenzaPagamentoFrazionato")},
                     {QStringLiteral("IDFattura"), QStringLiteral("IDFattura"), 0, false}});
    data.Refresh();
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Importo"));
    EXPECT_EQ(grid.model()->cellText(0, 1), QStringLiteral("05/03/2004"));
    // A hidden column keeps its place in the model, so it still counts at index 2 and the numbers
    // of the others do not shift.
    EXPECT_TRUE(grid.view()->isColumnHidden(2));
    grid.setColumnCaption(1, QStringLiteral("Data"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data"));
}

// Follows the link in both directions: keys and clicks in the grid move the recordset, and a move
// of the recordset takes the grid's current row along.
TEST_F(KitTest, ArrowKeysAndTheMouseMoveTheDataControlAndItsMovesMoveTheGrid)
{
    insertContacts(db);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *grid = new kit::DBGrid(&host);
    layout->addWidget(grid);
    kit::DataControl data(&host);
    grid->setDataSource(&data);
    data.setRecordSource(ContactsByName);
    data.Refresh();
    host.resize(800, 400);
    harness::showWidget(&host);
    grid->view()->setFocus();
    EXPECT_EQ(grid->currentRow(), 0);

    QStringList seen;
    // Connected after the first Refresh, so the list starts empty and holds only moves made by the
    // user's keys and mouse.
    QObject::connect(&data, &kit::DataControl::MoveComplete, [&] {
        if (!data.recordset().eof())
            seen.append(data.recordset().field(QStringLiteral("RagioneSociale")).toString());
    });
    harness::pressGridKey(grid, Qt::Key_Down, 2);
    EXPECT_EQ(data.recordset().currentRow(), 2);
    harness::pressGridKey(grid, Qt::Key_Up);
    harness::clickGridRow(grid, 3);
    // Down twice, up once and a click on row 3 visit rows 1, 2, 1 and 3. Each stop appears once,
    // so a key press must not raise the event twice.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("D'Angelo Mario"), QStringLiteral("Rossi Spa"),
                                 QStringLiteral("D'Angelo Mario"), QStringLiteral("Verdi & C.")}));

    data.recordset().moveFirst();
    EXPECT_EQ(grid->currentRow(), 0);

    // Read-only: typing opens no editor and changes nothing.
    harness::typeText(grid->view(), QStringLiteral("Zeta"));
    harness::pressKey(grid->view(), Qt::Key_F2);
    // An editor might exist without being shown, so each one found is checked for visibility
    // instead of asking that there be none.
    for (const QLineEdit *editor : grid->view()->findChildren<QLineEdit *>())
        EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(grid->model()->cellText(0, 1), QStringLiteral("Bianchi Srl"));

    // An empty result leaves the grid without a current row.
    data.setRecordSource(
        QStringLiteral("SELECT * FROM [Elenco Contatti] WHERE RagioneSociale = 'Nessuno'"));
    data.Refresh();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // The value -1 means no row at all, and it must not stay at 0, which would point at a row that
    // is not there.
    EXPECT_EQ(grid->currentRow(), -1);
}

// Pins the colours and settings that grids with the common look share. Rows alternate from white
// at row 0 to light yellow at row 1 and back to white at row 2.
TEST_F(KitTest, TheCommonGridLook)
{
    insertContacts(db);
    kit::DataControl data;
    data.setRecordSource(ContactsByName);
    kit::DBGrid grid;
    grid.setDataSource(&data);
    data.Refresh();
    grid.setLook(kit::GridLook::common());

    const QColor lightYellow(255, 255, 192);
    const QColor darkBlue(0, 0, 192);
    auto *model = grid.model();
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), lightYellow);
    EXPECT_EQ(model->index(2, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), darkBlue);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), darkBlue);
    // The base colour paints the part of the view that no row covers, so the area under the last
    // row is yellow too.
    EXPECT_EQ(grid.view()->palette().color(QPalette::Base), lightYellow);
    EXPECT_EQ(grid.view()->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(grid.view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    const kit::GridLook look = grid.look();
    EXPECT_EQ(look.headLines, 1);
    EXPECT_EQ(look.footLines, 1);
    EXPECT_EQ(look.editBackColor, lightYellow);
    EXPECT_EQ(look.editForeColor, darkBlue);
}

// Checks that the cost of a large result follows what is on screen and not the number of rows, by
// counting the values the model has fetched.
TEST_F(KitTest, AHundredThousandRowsAreReadOnlyAsTheyAreShown)
{
    // The recursive query produces the numbers 1 to 100000. Padding them to six digits makes the
    // order by name equal to the order by number, so the last row is surely "Contatto 100000".
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto) "
        "SELECT printf('Contatto %06d', i), 'Cliente' FROM n;"));
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *grid = new kit::DBGrid(&host);
    layout->addWidget(grid);
    kit::DataControl data(&host);
    grid->setDataSource(&data);
    data.setRecordSource(ContactsByName);
    data.Refresh();
    host.resize(800, 600);
    harness::showWidget(&host);
    QCoreApplication::processEvents();

    ASSERT_EQ(grid->model()->rowCount(), 100000);
    // The limit is one cell in a hundred. With 10 columns, for example, there would be a million
    // cells and fewer than 10000 could be read.
    const qint64 cells = qint64(100000) * grid->columnCount();
    EXPECT_GT(grid->model()->valuesRead(), 0);
    EXPECT_LT(grid->model()->valuesRead(), cells / 100);

    grid->view()->setFocus();
    harness::pressGridKey(grid, Qt::Key_End);
    // End alone goes to the last column of the row; with Ctrl it goes to the last row. The jump
    // must not read the rows it passes over, so the same limit is checked again afterwards.
    QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(data.recordset().currentRow(), 99999);
    EXPECT_EQ(data.recordset().field(QStringLiteral("RagioneSociale")).toString(),
              QStringLiteral("Contatto 100000"));
    EXPECT_LT(grid->model()->valuesRead(), cells / 100);
}

// ---- a small working window built from the kit

class ContactsWindow : public kit::Window
{
public:
    ContactsWindow()
    {
        setWindowTitle(QStringLiteral("Contatti"));
        auto *layout = new QVBoxLayout(this);
        ActiveBar21 = new kit::Toolbar(this);
        ActiveBar21->addButton(QStringLiteral("Anagrafica"), QStringLiteral("Nuovo"),
                               QStringLiteral("Nuovo"), QStringLiteral("document-new"));
        ActiveBar21->addCombo(QStringLiteral("Anagrafica"), QStringLiteral("Tipo"),
                              QStringLiteral("Tipo"));
        layout->addWidget(ActiveBar21);
        panel = new kit::Panel(QStringLiteral("Dati"), this);
        auto *fields = new QVBoxLayout(panel);
        name = new QLineEdit(panel);
        fields->addWidget(name);
        layout->addWidget(panel);
        Data1 = new kit::DataControl(this);
        DBGrid1 = new kit::DBGrid(this);
        DBGrid1->setDataSource(Data1);
        layout->addWidget(DBGrid1, 1);

        connect(Data1, &kit::DataControl::MoveComplete, this, [this] {
            // The field is emptied before the test for a row, so a query without results leaves it
            // blank instead of showing the contact from before.
            name->clear();
            if (!Data1->recordset().eof())
                name->setText(
                    Data1->recordset().field(QStringLiteral("RagioneSociale")).toString());
            DBGrid1->setCaption(QStringLiteral("Contatti ") +
                                QString::number(Data1->recordset().recordCount()));
        });
        connect(ActiveBar21, &kit::Toolbar::ComboDrop, this, [this](kit::Tool *tool) {
            tool->clear();
            tool->addItem(QStringLiteral("Tutti"));
            tool->addItem(QStringLiteral("Cliente"));
            tool->addItem(QStringLiteral("Fornitore"));
        });
        connect(ActiveBar21, &kit::Toolbar::ComboSelChange, this, [this](kit::Tool *tool) {
            const QString type = tool->text();
            // "Tutti" is not a value of TipoContatto but the choice of no filter, so it goes back
            // to the full query; the other items are put into the condition as they stand.
            Data1->setRecordSource(
                type == QLatin1String("Tutti")
                    ? ContactsByName
                    : QStringLiteral("SELECT * FROM [Elenco Contatti] where TipoContatto = '") +
                          type + QStringLiteral("' order by RagioneSociale"));
            Data1->Refresh();
        });
        connect(ActiveBar21, &kit::Toolbar::ToolClick, this, [this](kit::Tool *tool) {
            if (tool->name() == QLatin1String("Nuovo"))
                name->clear();
        });
    }

    // Count how often the load and unload hooks below ran, so a test can tell a window shown again
    // from one loaded again.
    int loads = 0;
    int unloads = 0;
    kit::Toolbar *ActiveBar21;
    kit::Panel *panel;
    QLineEdit *name;
    kit::DataControl *Data1;
    kit::DBGrid *DBGrid1;

protected:
    // Runs at each load, not once per object, so a window opened again starts from the full list
    // whatever filter it had before.
    void Form_Load() override
    {
        ++loads;
        Data1->setRecordSource(ContactsByName);
        Data1->Refresh();
    }
    void Form_Unload() override { ++unloads; }
    // Since the object outlives its closing, what it shows has to be cleared by hand; otherwise
    // the next opening could begin with old text.
    void resetWindow() override { name->clear(); }
};

// Plays a short session from start to end. Each step relies on the state left by the one before,
// so the order of the blocks matters.
TEST_F(KitTest, ASmallWindowDrivenByClicksAndKeys)
{
    insertContacts(db);
    harness::MdiHost host;
    auto *window = new ContactsWindow;
    harness::openWindow(window);
    ASSERT_TRUE(window->subWindow());
    EXPECT_TRUE(window->subWindow()->isMaximized());
    // Loading the form has already run the query, so the first contact is in the field without any
    // action by the user.
    EXPECT_EQ(window->name->text(), QStringLiteral("Bianchi Srl"));
    EXPECT_EQ(window->DBGrid1->caption(), QStringLiteral("Contatti 4"));
    EXPECT_EQ(window->panel->caption(), QStringLiteral("Dati"));

    window->DBGrid1->view()->setFocus();
    // One press goes to row 1 of the sorted list, and the field follows through MoveComplete.
    harness::pressGridKey(window->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(window->name->text(), QStringLiteral("D'Angelo Mario"));

    ASSERT_TRUE(harness::pickComboItem(window->ActiveBar21, QStringLiteral("Tipo"),
                                       QStringLiteral("Fornitore")));
    EXPECT_EQ(window->DBGrid1->caption(), QStringLiteral("Contatti 2"));
    EXPECT_EQ(window->name->text(), QStringLiteral("Rossi Spa"));
    // The list is filtered by now: its rows are the two Fornitore contacts, and row 1 is the
    // second of these.
    harness::clickGridRow(window->DBGrid1, 1);
    EXPECT_EQ(window->name->text(), QStringLiteral("Verdi & C."));

    harness::clickTool(window->ActiveBar21, QStringLiteral("Nuovo"));
    // "Nuovo" clears the field but does not move the data control, so no event comes along to fill
    // it again before the typing.
    EXPECT_EQ(window->name->text(), QString());
    harness::clickOn(window->name);
    harness::typeText(window->name, QStringLiteral("Società Forlì"));
    EXPECT_EQ(window->name->text(), QStringLiteral("Società Forlì"));
}

// A closed window is hidden and unloaded, not deleted, and can be opened again as the same object.
// The guard tells one load from the next.
TEST_F(KitTest, ClosingAWindowUnloadsItAndTheNextShowLoadsItAgain)
{
    insertContacts(db);
    harness::MdiHost host;
    // The QPointer turns null if the window is deleted, so the assertion after the close can show
    // that the object is still there instead of reading freed memory.
    QPointer<ContactsWindow> window = new ContactsWindow;
    harness::openWindow(window);
    // Taken during the first load and bound to it, as a handler would do before starting something
    // during which the window may be closed.
    const kit::LoadGuard firstLoad(window);
    EXPECT_TRUE(firstLoad.stillLoaded());

    window->subWindow()->close(); // the user closes it
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isLoaded());
    EXPECT_FALSE(window->subWindow()->isVisible());
    EXPECT_EQ(window->unloads, 1);
    // The field is empty because unloading resets the window; nobody has cleared it here.
    EXPECT_EQ(window->name->text(), QString());
    EXPECT_FALSE(firstLoad.stillLoaded());
    window->Unload(); // a second unload does nothing
    EXPECT_EQ(window->unloads, 1);

    harness::openWindow(window);
    EXPECT_TRUE(window->isLoaded());
    EXPECT_TRUE(window->subWindow()->isVisible());
    EXPECT_EQ(window->loads, 2);
    EXPECT_EQ(window->name->text(), QStringLiteral("Bianchi Srl"));
    // A handler that started before the close does not take the new load for its own.
    EXPECT_FALSE(firstLoad.stillLoaded());
    // A new guard belongs to the load now in progress, so it holds while the older one stays
    // expired.
    EXPECT_TRUE(kit::LoadGuard(window).stillLoaded());
}

TEST_F(KitTest, AClosedWindowTakesNoKeysAndTheMainWindowHasTheFocus)
{
    harness::MdiHost host;
    QApplication::setActiveWindow(&host);
    auto *window = new ContactsWindow;
    harness::openWindow(window);
    int clicks = 0;
    QObject::connect(window->ActiveBar21, &kit::Toolbar::ToolClick, [&] { ++clicks; });
    QWidget *nuovo = window->ActiveBar21->tool(QStringLiteral("Nuovo"))->widget();
    // The focus is put on a button that the user could press with Space, the worst place for it to
    // remain once the window is closed.
    nuovo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), nuovo);

    window->subWindow()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &host);
    // Tab and Space as the user would press them next reach nothing of the closed window.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space}) {
        // Read afresh for each key, because Tab may have moved the focus. If it were still on the
        // closed window's button, Space would raise the count checked at the end.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_FALSE(window->isAncestorOf(focus));
        QTest::keyClick(focus, key);
    }
    EXPECT_EQ(clicks, 0);
}

// A window laid out as the documents window is: its toolbar, a panel of
// fields, a list below that takes the rest.
class FieldsWindow : public kit::Window
{
public:
    FieldsWindow()
    {
        auto *layout = new QVBoxLayout(this);
        ActiveBar21 = new kit::Toolbar(this);
        addDocumentBands(ActiveBar21);
        layout->addWidget(ActiveBar21);
        auto *panel = new kit::Panel(QStringLiteral("Dati Documento"), this);
        auto *grid = new QGridLayout(panel);
        for (int i = 0; i < 12; ++i) {
            fields.append(new QLineEdit(panel));
            // Two columns filled row by row: field 5 lands in row 2, column 1, and the twelve
            // fields take six rows. Tab is expected to follow the order of creation.
            grid->addWidget(fields.back(), i / 2, i % 2);
        }
        layout->addWidget(panel);
        list = new QTableView(this);
        layout->addWidget(list, 1);
    }
    // A scroll area holds its content in a viewport, so the area itself is two parents up. Call it
    // only once the window has been opened in the host, since before that there is no such chain.
    QScrollArea *scroller() const
    {
        return qobject_cast<QScrollArea *>(parentWidget()->parentWidget());
    }
    kit::Toolbar *ActiveBar21;
    QList<QLineEdit *> fields;
    QTableView *list;
};

// Shrinks the host step by step and checks who gives way: first the list, which loses rows, and
// then the window as a whole, which starts to scroll. The fields keep their height throughout.
TEST(WorkArea, FieldsKeepTheirHeightTheListGivesUpRowsFirstThenTheWindowScrolls)
{
    harness::MdiHost host;
    auto *window = new FieldsWindow;
    harness::openWindow(window);
    QScrollArea *scroller = window->scroller();
    ASSERT_TRUE(scroller);
    const int natural = window->fields[0]->sizeHint().height();
    bool listGaveUpRows = false;
    // Goes from 768 down to 240 in steps of 48, which makes twelve heights and is meant to cover
    // both stages.
    for (int height = 768; height >= 240; height -= 48) {
        host.resize(1024, height);
        QCoreApplication::processEvents();
        for (QLineEdit *field : window->fields)
            ASSERT_EQ(field->height(), natural) << "at " << height;
        for (kit::Tool *tool : window->ActiveBar21->tools())
            EXPECT_TRUE(reachable(window->ActiveBar21, tool)) << tool->name().toStdString();
        // This is the room there would be with no scroll bar showing. The plain viewport size
        // would depend on the very bar whose presence is being worked out.
        const QSize room = scroller->maximumViewportSize();
        // The height needed is asked for at the given width, because the toolbar wraps into more
        // rows as it gets narrower.
        const bool fits =
            window->layout()->totalMinimumHeightForWidth(room.width()) <= room.height();
        EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), !fits) << "at " << height;
        if (fits) {
            EXPECT_EQ(window->height(), scroller->viewport()->height()) << "at " << height;
            // While the window still fits, a list below its preferred height shows that it was the
            // list that gave up the space.
            listGaveUpRows |= window->list->height() < window->list->sizeHint().height();
        }
    }
    // Guards the loop itself: both stages must have occurred, the list shrinking at some height
    // and the scroll bar showing at the last one.
    EXPECT_TRUE(listGaveUpRows);
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    // Tab down the fields brings each into sight.
    QApplication::setActiveWindow(&host);
    window->fields[0]->setFocus();
    // Eleven presses lead from the first of the twelve fields to the last, which lies below the
    // visible part at this height.
    for (int i = 1; i < window->fields.size(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->fields.back());
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0);
    // The field's place is mapped to the viewport, so the check asks whether it is wholly in sight
    // and not just whether the area has scrolled.
    const QRect shown(window->fields.back()->mapTo(scroller->viewport(), QPoint(0, 0)),
                      window->fields.back()->size());
    EXPECT_TRUE(scroller->viewport()->rect().contains(shown));
}

// Wants to be larger than any screen.
class LargeWindow : public kit::Window
{
public:
    LargeWindow()
    {
        setWindowTitle(QStringLiteral("Grande"));
        auto *layout = new QVBoxLayout(this);
        auto *list = new QTableView(this);
        layout->addWidget(list);
    }
    // The preferred size is larger than the host's work area, so that restoring the window has to
    // cut it down.
    QSize sizeHint() const override { return {1500, 1100}; }
};

TEST(WorkArea, ARestoredWindowStaysWithinTheAreaWhichScrollsWhenTheWindowIsMadeLarger)
{
    harness::MdiHost host;
    auto *window = new LargeWindow;
    harness::openWindow(window);
    QMdiSubWindow *frame = window->subWindow();
    ASSERT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Grande"));
    // The title is changed after opening, to show that the frame follows the window and did not
    // just copy the text once.
    window->setWindowTitle(QStringLiteral("Grande 2"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Grande 2"));

    frame->showNormal();
    QCoreApplication::processEvents();
    // The viewport is the area actually free for windows, so the restored frame has to lie within
    // it on all sides despite its larger size hint.
    const QRect room = host.area()->viewport()->rect();
    EXPECT_TRUE(room.contains(frame->geometry())) << frame->width() << "x" << frame->height();

    // The user drags it larger than the area: the area scrolls to it.
    frame->resize(1500, 1100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.area()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(host.area()->verticalScrollBar()->isVisible());

    // Closed with its frame's button, it unloads as before.
    frame->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isLoaded());
    EXPECT_FALSE(frame->isVisible());
}

// ---- tabs, date box, calendar

TEST(SmallControls, TabControlRaisesClickWithTheTabShownBefore)
{
    kit::TabControl tabs;
    tabs.addTab(new QWidget, QStringLiteral("Lista documenti"));
    tabs.addTab(new QWidget, QStringLiteral("Pagamenti Frazionati"));
    QList<int> previous;
    QObject::connect(&tabs, &kit::TabControl::Click, [&](int tab) { previous.append(tab); });
    harness::showWidget(&tabs);
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs.tabBar()->tabRect(1).center());
    EXPECT_EQ(tabs.Tab(), 1);
    tabs.setTab(0);
    EXPECT_EQ(previous, (QList<int>{0, 1}));
}

TEST(SmallControls, DatePickerHoldsADateAtMidnight)
{
    kit::DatePicker picker;
    // The text is read with the day first, so this is 5 March and not 3 May.
    picker.setValue(QStringLiteral("05/03/2004"));
    EXPECT_EQ(picker.value(), qz::naiveDateTime(QDate(2004, 3, 5), QTime(0, 0)));
    EXPECT_EQ(picker.text(), QStringLiteral("05/03/2004"));
    try {
        // A day that does not exist is refused with a type mismatch and not rolled over into
        // March; the date set before stays in place, as the check after the block shows.
        picker.setValue(QStringLiteral("31/02/2004"));
        ADD_FAILURE() << "not a date";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::err::TypeMismatch);
    }
    EXPECT_EQ(picker.value().date(), QDate(2004, 3, 5));
    // The time of day is dropped, so values taken from the box compare equal whenever their dates
    // do.
    picker.setValue(qz::naiveDateTime(QDate(2010, 12, 31), QTime(14, 30)));
    EXPECT_EQ(picker.value(), qz::naiveDateTime(QDate(2010, 12, 31), QTime(0, 0)));
}

// A click anywhere in the box, then a date typed whole, with or without "/".
TEST(SmallControls, DatePickerTakesADateTypedAfterAClick)
{
    // One row per way of entering a date. Where changed is false, the entry is incomplete or
    // impossible and the box goes back to the date it had at first.
    struct Caso
    {
        const char *caso;
        int clickX; // where in the box the click lands
        bool home;
        const char *typed;
        Qt::Key then; // Qt::Key_unknown: nothing
        QDate expected;
        bool changed;
    } casi[] = {
        {"digits in the middle of the day", 8, false, "31012027", Qt::Key_unknown,
         QDate(2027, 1, 31), true},
        {"slashes after Home", 8, true, "31/01/2027", Qt::Key_unknown, QDate(2027, 1, 31), true},
        {"click on the year", 70, false, "05032004", Qt::Key_unknown, QDate(2004, 3, 5), true},
        {"short parts", 40, false, "5/3/2004", Qt::Key_unknown, QDate(2004, 3, 5), true},
        {"two-digit year confirmed", 8, false, "050304", Qt::Key_Tab, QDate(2004, 3, 5), true},
        {"slashes, two-digit year", 8, false, "31/1/27", Qt::Key_Return, QDate(2027, 1, 31), true},
        {"no such day", 8, false, "31022027", Qt::Key_Tab, QDate(2026, 12, 26), false},
        {"unfinished", 8, false, "3101", Qt::Key_Tab, QDate(2026, 12, 26), false},
        {"escape puts it back", 8, false, "3101202", Qt::Key_Escape, QDate(2026, 12, 26), false},
        {"leap day", 8, false, "29022028", Qt::Key_unknown, QDate(2028, 2, 29), true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        QWidget host;
        auto *picker = new kit::DatePicker(&host);
        auto *other = new QLineEdit(&host);
        // Moved below the picker so that it does not lie over it and catch the click meant for the
        // box.
        other->move(0, 40);
        // Set before the signal is connected, so the count holds only changes that come from the
        // typing.
        picker->setValue(QDate(2026, 12, 26));
        picker->resize(160, 28);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        int changes = 0;
        QObject::connect(picker, &kit::DatePicker::Change, [&] { ++changes; });
        QLineEdit *box = picker->findChild<QLineEdit *>();
        // The height 14 is the middle of the 28 set above; the distance from the left is what
        // decides which part of the date gets clicked.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(c.clickX, 14));
        if (c.home)
            QTest::keyClick(picker, Qt::Key_Home);
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        // Without a closing key the focus goes to the other field, so the cases marked Key_unknown
        // check the date after the user has left the box.
        if (c.then != Qt::Key_unknown)
            QTest::keyClick(picker, c.then);
        else
            other->setFocus();
        EXPECT_EQ(picker->value().date(), c.expected);
        EXPECT_EQ(picker->text(), c.expected.toString(QStringLiteral("dd/MM/yyyy")));
        // Only whether the signal came is compared, not how often, so one entry may raise it more
        // than once.
        EXPECT_EQ(changes > 0, c.changed);
    }
}

// The handlers are connected after the first value is set. A new day in the same month raises
// Click alone, and a new month adds NewMonth without NewYear.
TEST(SmallControls, CalendarRaisesItsEventsWhenTheDateChanges)
{
    kit::Calendar calendar;
    calendar.setValue(QDate(2004, 3, 5));
    QStringList events;
    QObject::connect(&calendar, &kit::Calendar::Click, [&] { events.append("day"); });
    QObject::connect(&calendar, &kit::Calendar::NewMonth, [&] { events.append("month"); });
    QObject::connect(&calendar, &kit::Calendar::NewYear, [&] { events.append("year"); });
    calendar.setValue(QDate(2004, 3, 20));
    EXPECT_EQ(events, QStringList{"day"});
    events.clear();
    calendar.setValue(QDate(2004, 4, 1));
    EXPECT_TRUE(events.contains("day") && events.contains("month") && !events.contains("year"));
    events.clear();
    calendar.setValue(QDate(2005, 4, 1));
    // Only the year event is required here; the month number stays at 4, and whether the other
    // events come along is left open.
    EXPECT_TRUE(events.contains("year"));
    EXPECT_EQ(calendar.value(), qz::naiveDateTime(QDate(2005, 4, 1), QTime(0, 0)));
}

// Moving through the months keeps the day last chosen, shortened only where a
// month is shorter: back from 31 December through February to 31 January.
TEST(SmallControls, CalendarMonthsKeepTheDayChosen)
{
    kit::Calendar calendar;
    calendar.setValue(QDate(2026, 12, 31));
    // Ten steps back from December lead to February, where 31 is shortened to 28. The shortened
    // day must not replace the chosen one, or January would show the 28th as well.
    for (int i = 0; i < 10; ++i)
        calendar.showPreviousMonth();
    EXPECT_EQ(calendar.selectedDate(), QDate(2026, 2, 28));
    calendar.showPreviousMonth();
    EXPECT_EQ(calendar.selectedDate(), QDate(2026, 1, 31));
    // Two steps on from January pass through the short month again and come out at the 31st of
    // March.
    calendar.showNextMonth();
    calendar.showNextMonth();
    EXPECT_EQ(calendar.selectedDate(), QDate(2026, 3, 31));
    // A day chosen in a short month is the day from then on.
    calendar.setValue(QDate(2026, 2, 15));
    calendar.showNextMonth();
    EXPECT_EQ(calendar.selectedDate(), QDate(2026, 3, 15));
}

} // namespace

// A box's length limits the user's typing, pasting and dropping, never text set
// by the program; a box holding more than its limit can only get shorter.
TEST(TextBox, LimitsTypingOnly)
{
    kit::TextBox box;
    box.setTypingLimit(5);
    box.show();
    harness::typeText(&box, "abcdefg");
    EXPECT_EQ(box.text(), "abcde");

    const QString lungo = QString::fromUtf8("San Valentino in Abruzzo Citeriore");
    box.setText(lungo);
    EXPECT_EQ(box.text(), lungo);
    // A long text from the program must not count as invalid input either, although it is well
    // over the limit of 5.
    EXPECT_TRUE(box.hasAcceptableInput());
    // Puts the cursor at the end without selecting; with a selection, typing would replace the
    // text instead of adding to it.
    box.end(false);
    harness::typeText(&box, "x");
    EXPECT_EQ(box.text(), lungo);
    // The name has 34 characters. Deleting one leaves 33, still over 5, so the letter typed next
    // is refused and the text stays one shorter.
    harness::pressKey(&box, Qt::Key_Backspace);
    harness::typeText(&box, "e");
    EXPECT_EQ(box.text(), lungo.chopped(1));

    // A paste is cut to the room left, by the keys or the menu's action.
    box.setText("ab");
    box.end(false);
    QGuiApplication::clipboard()->setText("123456");
    // Two of five places are taken, so three characters of the six on the clipboard go in and the
    // rest is dropped.
    harness::pressKey(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "ab123");
    // Selected text counts as free room because the paste replaces it, so five characters fit even
    // though the box was full.
    box.selectAll();
    box.pasteWithinLimit();
    EXPECT_EQ(box.text(), "12345");
}

// The same rules for the box with several lines. The limit has to hold here without help from Qt,
// as its plain and rich text editors have no maximum length of their own.
TEST(TextArea, LimitsTypingOnly)
{
    kit::TextArea box;
    box.setTypingLimit(4);
    box.show();
    harness::typeText(&box, "abcdef");
    EXPECT_EQ(box.toPlainText(), "abcd");
    box.setPlainText("una descrizione lunga");
    EXPECT_EQ(box.toPlainText(), "una descrizione lunga");
    // Setting the text leaves the cursor at the start, so it is moved to the end before typing to
    // try the limit where a user would go on writing.
    box.moveCursor(QTextCursor::End);
    harness::typeText(&box, "x");
    EXPECT_EQ(box.toPlainText(), "una descrizione lunga");

    box.clear();
    harness::typeText(&box, "a");
    QGuiApplication::clipboard()->setText("123456");
    harness::pressKey(&box, Qt::Key_V, Qt::ControlModifier);
    // With a limit of 4 and one letter present, the paste is cut to three characters.
    EXPECT_EQ(box.toPlainText(), "a123");
}
