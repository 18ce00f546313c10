/*
 * Checks the helpers that the program's windows share: preparing a working window while closing
 * the one before, emptying and selecting fields, refreshing data controls, and a pause that keeps
 * handling events. WorkingWindow ties them together, since its load calls ImpostaForm and its
 * toolbar click runs a save with a pause in it. The remembered window FormPrecedente and the
 * replaceable tick counter outlive a test, so TearDown resets both. The pause tests supply a
 * counter that advances with each reading, which makes them independent of real time.
 */
#include "core/funzioni_finestre.h"

#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/toolbar.h"
#include "platform/widgets/window.h"
#include "tests/support/harness.h"
#include "tests/support/testdb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A working window as the program's windows are: ImpostaForm at load, a
// toolbar, a text box and a grid over a data control.
class WorkingWindow : public kit::Window
{
public:
    // Only builds the controls. ImpostaForm waits for Form_Load, so creating a window does not yet
    // close the one in use.
    explicit WorkingWindow(const QString &title)
    {
        setWindowTitle(title);
        auto *layout = new QVBoxLayout(this);
        ActiveBar21 = new kit::Toolbar(this);
        ActiveBar21->addButton(QStringLiteral("Band"), QStringLiteral("Salva"),
                               QStringLiteral("Salva"), QStringLiteral("document-save"));
        layout->addWidget(ActiveBar21);
        name = new QLineEdit(this);
        layout->addWidget(name);
        Data1 = new kit::DataControl(this);
        grid = new kit::DBGrid(this);
        grid->setDataSource(Data1);
        layout->addWidget(grid);
        // The clicked tool is not looked at: the toolbar has one button, so a click on it means
        // save.
        connect(ActiveBar21, &kit::Toolbar::ToolClick, this, [this](kit::Tool *) { Salva(); });
    }

    // A save that pauses before it goes on, as the documents window does.
    void Salva()
    {
        // Must exist before the pause. Pausa handles events, so the user can close the window
        // inside it, and the guard is what tells this code afterwards.
        const kit::LoadGuard guard(this);
        Pausa();
        if (!guard.stillLoaded()) {
            // Lets a test tell a save that stopped here from one that never ran.
            stoppedAfterPause = true;
            return;
        }
        // Reached only when the window is still loaded; the text is how the tests see that the
        // save went through.
        name->setText(QStringLiteral("salvato"));
    }

    // Counts the runs of Form_Load, so a window that is closed and opened again stands at 2.
    int loads = 0;
    bool stoppedAfterPause = false;
    kit::Toolbar *ActiveBar21;
    QLineEdit *name;
    kit::DataControl *Data1;
    kit::DBGrid *grid;

protected:
    // ImpostaForm makes this the remembered window and closes the one remembered before, so
    // opening a second window is enough to unload the first.
    void Form_Load() override
    {
        ++loads;
        ImpostaForm(this);
    }
    void resetWindow() override { name->clear(); }
};

class FunzioniFinestre : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The counters set by the tests capture local variables by reference. One left in place
        // would read variables that no longer exist once the test has ended.
        setTickCounterForTesting({});
        // Without this the next test's first ImpostaForm would start from a window of this test.
        FormPrecedente = nullptr;
        harness::expectNoTopLevelWindowsLeft();
    }
};

TEST_F(FunzioniFinestre, OneWorkingWindowAtATime)
{
    harness::MdiHost host;
    auto *documenti = new WorkingWindow(QStringLiteral("Documenti"));
    auto *anagrafica = new WorkingWindow(QStringLiteral("Anagrafica"));
    // Opening runs Form_Load, and through it ImpostaForm, which is what sets FormPrecedente.
    harness::openWindow(documenti);
    EXPECT_EQ(FormPrecedente, documenti);

    harness::openWindow(anagrafica);
    // Closed by the program, the first window is unloaded and hidden but not destroyed: its
    // subwindow can still be asked, and the same object is opened again further down.
    EXPECT_FALSE(documenti->isLoaded());
    EXPECT_FALSE(documenti->subWindow()->isVisible());
    EXPECT_TRUE(anagrafica->isLoaded());
    EXPECT_EQ(FormPrecedente, anagrafica);

    // A window never closes itself by preparing itself again.
    ImpostaForm(anagrafica);
    EXPECT_TRUE(anagrafica->isLoaded());

    // Closed by the user and opened again, it shows normally.
    anagrafica->subWindow()->close();
    EXPECT_FALSE(anagrafica->isLoaded());
    harness::openWindow(anagrafica);
    EXPECT_TRUE(anagrafica->isLoaded());
    EXPECT_TRUE(anagrafica->subWindow()->isVisible());
    // One load for each of the two openings. The direct call of ImpostaForm above does not load
    // the window again.
    EXPECT_EQ(anagrafica->loads, 2);
    EXPECT_FALSE(documenti->isLoaded());

    // A remembered window that the user has closed already is left alone.
    anagrafica->subWindow()->close();
    harness::openWindow(documenti);
    EXPECT_TRUE(documenti->isLoaded());
    EXPECT_FALSE(anagrafica->isLoaded());
    EXPECT_EQ(FormPrecedente, documenti);
}

TEST_F(FunzioniFinestre, GridsGetTheCommonLookWhateverTheirOwnAndAWindowWithoutGridIsFine)
{
    // Never opened: ImpostaForm is called directly, so it also has to work on a window that is not
    // loaded.
    WorkingWindow window(QStringLiteral("Lista"));
    // Differs from the common look in advance, so that the comparison below can only pass if
    // ImpostaForm replaces it.
    kit::GridLook own;
    own.backColor = Qt::red;
    own.border = true;
    window.grid->setLook(own);
    ImpostaForm(&window);
    EXPECT_EQ(window.grid->look(), kit::GridLook::common());

    // A window without a grid has nothing to restyle but still becomes the remembered window.
    kit::Window plain;
    ImpostaForm(&plain);
    EXPECT_EQ(FormPrecedente, &plain);
    // Null is accepted; the test asks no more than that the call returns.
    ImpostaForm(nullptr);
}

TEST_F(FunzioniFinestre, PulisciCampiEmptiesTextAndComboBoxesOnly)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *toolbar = new kit::Toolbar(&window);
    // A combo on the toolbar belongs to the tools and not to the fields, so its text has to
    // survive.
    kit::Tool *tipo = toolbar->addCombo(QStringLiteral("Anagrafica"), QStringLiteral("Tipo"),
                                        QStringLiteral("Tipo"));
    tipo->addItem(QStringLiteral("Tutti"));
    tipo->setText(QStringLiteral("Tutti"));
    layout->addWidget(toolbar);
    auto *line = new QLineEdit(QStringLiteral("Rossi"), &window);
    auto *note = new QPlainTextEdit(QStringLiteral("riga 1\nriga 2"), &window);
    auto *editable = new QComboBox(&window);
    editable->setEditable(true);
    editable->addItems({QStringLiteral("Cliente"), QStringLiteral("Fornitore")});
    editable->setCurrentIndex(1);
    auto *list = new QComboBox(&window);
    list->addItems({QStringLiteral("saldata"), QStringLiteral("parziale")});
    auto *date = new kit::DatePicker(&window);
    date->setValue(QDate(2004, 3, 5));
    // A spin box has a line edit inside it. Emptying the text boxes must not reach such inner
    // parts, so the value 7 has to stay.
    auto *spin = new QSpinBox(&window);
    spin->setValue(7);
    auto *label = new QLabel(QStringLiteral("Ragione sociale:"), &window);
    for (QWidget *w : {static_cast<QWidget *>(line), static_cast<QWidget *>(note),
                       static_cast<QWidget *>(editable), static_cast<QWidget *>(list),
                       static_cast<QWidget *>(date), static_cast<QWidget *>(spin),
                       static_cast<QWidget *>(label)})
        layout->addWidget(w);

    // The test runs no event loop of its own, so this turns true only if PulisciCampi handles
    // pending events itself.
    bool pendingRan = false;
    QTimer::singleShot(0, &window, [&] { pendingRan = true; });
    PulisciCampi(&window);

    EXPECT_EQ(line->text(), QString());
    EXPECT_EQ(note->toPlainText(), QString());
    // Index -1 means that no entry is chosen. The entries themselves stay, as the count of 2
    // shows.
    EXPECT_EQ(editable->currentIndex(), -1);
    EXPECT_EQ(editable->currentText(), QString());
    EXPECT_EQ(editable->count(), 2);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(date->value().date(), QDate(2004, 3, 5));
    EXPECT_EQ(spin->value(), 7);
    EXPECT_EQ(label->text(), QStringLiteral("Ragione sociale:"));
    EXPECT_EQ(tipo->text(), QStringLiteral("Tutti"));
    EXPECT_TRUE(pendingRan);
}

// What emptying a box sets going (here a queued change of another box, as a
// handler of the box's change would) runs before the next control is emptied,
// whatever parts Qt keeps inside the controls in between.
TEST_F(FunzioniFinestre, PulisciCampiRunsWhatEachEmptiedBoxSetsGoingBeforeTheNextOne)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(QStringLiteral("Rossi"), &window);
    auto *note = new QPlainTextEdit(QStringLiteral("una nota"), &window);
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Cliente"), QStringLiteral("Fornitore")});
    auto *last = new QLineEdit(QStringLiteral("Via Roma"), &window);
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(note),
                       static_cast<QWidget *>(combo), static_cast<QWidget *>(last)})
        layout->addWidget(w);
    // Emptying the first box queues "dopo" for the last one. If that runs before the last box's
    // turn, the text is wiped again; if it ran later, "dopo" would remain and the check on last
    // would fail.
    QObject::connect(
        first, &QLineEdit::textChanged, last, [last] { last->setText(QStringLiteral("dopo")); },
        Qt::QueuedConnection);
    // Fills the first box only while it is empty, so finding "prima" at the end proves that a
    // change of the last box was handled after the first had been emptied.
    QObject::connect(
        last, &QLineEdit::textChanged, first,
        [first] {
            if (first->text().isEmpty())
                first->setText(QStringLiteral("prima"));
        },
        Qt::QueuedConnection);

    PulisciCampi(&window);

    // The first box's change ran before the last box was emptied; the last
    // box's change ran before the end, after the first box had been emptied.
    EXPECT_EQ(last->text(), QString());
    EXPECT_EQ(first->text(), QStringLiteral("prima"));
    EXPECT_EQ(note->toPlainText(), QString());
}

// SelezionaTesto takes no argument and works on the control that has the focus, so the same
// handler serves the four controls.
TEST_F(FunzioniFinestre, SelezionaTestoSelectsEverythingWhetherEnteredByKeyOrByMouse)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(QStringLiteral("Bianchi Srl"), &window);
    auto *second = new QLineEdit(QStringLiteral("Via Roma 1"), &window);
    auto *note = new QPlainTextEdit(QStringLiteral("una nota"), &window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("Cliente"));
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                       static_cast<QWidget *>(note), static_cast<QWidget *>(combo)}) {
        layout->addWidget(w);
        kit::onGotFocus(w, [] { SelezionaTesto(); });
    }
    // The window has to be shown and active, because keyboard focus moves only within the active
    // window.
    harness::showWidget(&window);
    window.activateWindow();
    first->setFocus();
    QCoreApplication::processEvents();

    harness::pressKey(first, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(second->selectedText(), QStringLiteral("Via Roma 1"));

    // The harder case: the focus arrives before the mouse press is handled, and the press then
    // places the cursor and drops a selection. Selecting at the moment of focus alone would not
    // last.
    harness::clickOn(first);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(first->selectedText(), QStringLiteral("Bianchi Srl"));

    harness::clickOn(note);
    // QPlainTextEdit gives its selection through the text cursor, not directly as QLineEdit does.
    EXPECT_EQ(note->textCursor().selectedText(), QStringLiteral("una nota"));

    // A combo box is no text box: its text is left as it is.
    harness::clickOn(combo);
    EXPECT_EQ(combo->lineEdit()->selectedText(), QString());
}

TEST_F(FunzioniFinestre, AggiornaDatiRefreshesEveryDataControlOfTheWindow)
{
    testdb::DeliveredDb db;
    // The provider is set for the class and not for one control, so it serves the three controls
    // below and is taken away again at the end.
    kit::DataControl::setConnectionStringProvider(
        [] { return QStringLiteral("DSN=Quarzel;pwd=test;"); });
    db.exec(QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto) VALUES "
                           "('Bianchi', 'Cliente')"));
    QWidget window;
    // Created first and pointed at a table that does not exist: its failure must not keep the
    // controls after it from being refreshed.
    auto *broken = new kit::DataControl(&window);
    broken->setRecordSource(QStringLiteral("SELECT * FROM [Tabella Inesistente]"));
    auto *contacts = new kit::DataControl(&window);
    contacts->setRecordSource(QStringLiteral("SELECT * FROM [Elenco Contatti]"));
    // The panel puts one control a level deeper, so that a search of the window's direct children
    // alone would miss it.
    auto *panel = new QWidget(&window);
    auto *nested = new kit::DataControl(panel);
    nested->setRecordSource(QStringLiteral("SELECT * FROM [Elenco Contatti] WHERE TipoContatto "
                                           "= 'Fornitore'"));
    // Loads both controls before the second insert, so they hold old data: one contact here and no
    // supplier in the nested one. The counts of 2 and 1 below can then only come from
    // AggiornaDati.
    contacts->Refresh();
    nested->Refresh();
    db.exec(QStringLiteral("INSERT INTO [Elenco Contatti] (RagioneSociale, TipoContatto) VALUES "
                           "('Rossi', 'Fornitore')"));
    // Connected after the first loads, so those are not counted. A total of 2 means one completed
    // move for each working control and no double refresh.
    int moves = 0;
    QObject::connect(contacts, &kit::DataControl::MoveComplete, [&] { ++moves; });
    QObject::connect(nested, &kit::DataControl::MoveComplete, [&] { ++moves; });

    AggiornaDati(&window);
    EXPECT_EQ(contacts->recordset().recordCount(), 2);
    EXPECT_EQ(nested->recordset().recordCount(), 1);
    EXPECT_EQ(moves, 2);
    kit::DataControl::setConnectionStringProvider({});
}

TEST_F(FunzioniFinestre, PausaLasts500TicksAlsoAcrossTheCountersWrapAround)
{
    // 0xFFFFFF00 lies 256 ticks before the counter wraps: after 300 ticks it reads 44, and 44
    // minus the start in unsigned 32-bit arithmetic is 300 again. 0x7FFFFFFF is the last value
    // before the sign bit, where signed arithmetic would go wrong.
    const quint32 starts[] = {0u, 123456u, 0xFFFFFF00u, 0xFFFFFFFFu, 0x7FFFFFFFu};
    for (const quint32 start : starts) {
        quint32 now = start;
        QList<quint32> readings;
        // Returns the current value and then adds 60, so the first reading equals start and the
        // distances below count from it.
        setTickCounterForTesting([&] {
            readings.append(now);
            const quint32 reading = now;
            now += 60;
            return reading;
        });
        Pausa();
        // Must be fatal, since the line for beforeLast indexes the reading before the last.
        ASSERT_GE(readings.size(), 2) << start;
        const quint32 last = readings.last() - start;
        const quint32 beforeLast = readings[readings.size() - 2] - start;
        // Together the two checks pin the end to the first reading at 500 or more: with steps of
        // 60 that is 540, after 480 was still too early.
        EXPECT_GE(last, 500u) << start;
        EXPECT_LT(beforeLast, 500u) << start;
    }
}

TEST_F(FunzioniFinestre, PausaProcessesEventsWhileItWaits)
{
    quint32 now = 1000;
    // Ten ticks a reading make the wait some fifty readings long, which leaves room for events in
    // between.
    setTickCounterForTesting([&] { return now += 10; });
    QObject context;
    int ran = 0;
    QTimer::singleShot(0, &context, [&] { ++ran; });
    QMetaObject::invokeMethod(
        &context, [&] { ++ran; }, Qt::QueuedConnection);
    // Both the timer and the queued call are still waiting at this point, and nothing but Pausa
    // handles events before the check.
    Pausa();
    EXPECT_EQ(ran, 2);
}

TEST_F(FunzioniFinestre, AWindowClosedDuringThePauseStaysValidAndOpensAgain)
{
    harness::MdiHost host;
    auto *window = new WorkingWindow(QStringLiteral("Documenti"));
    harness::openWindow(window);
    quint32 now = 0;
    // At 25 ticks a reading the pause needs about twenty readings, so it is still going on when
    // the queued close is handled.
    setTickCounterForTesting([&] { return now += 25; });

    // The user closes the window while its save is pausing.
    QTimer::singleShot(0, window, [window] { window->subWindow()->close(); });
    // The click runs Salva, and its pause handles the close queued above. The guard then reports
    // the window as unloaded, and the save ends before it touches the text box.
    harness::clickTool(window->ActiveBar21, QStringLiteral("Salva"));
    EXPECT_TRUE(window->stoppedAfterPause);
    EXPECT_FALSE(window->isLoaded());
    EXPECT_EQ(window->name->text(), QString());

    // The same object is loaded a second time, so closing it in the middle of its own save must
    // not have destroyed it.
    harness::openWindow(window);
    EXPECT_EQ(window->loads, 2);
    // Nothing else clears this flag. Left true, it would make the second save look interrupted
    // too.
    window->stoppedAfterPause = false;
    // No close is queued this time, and the guard made by this click belongs to the new load, so
    // the save runs through to the text.
    harness::clickTool(window->ActiveBar21, QStringLiteral("Salva"));
    EXPECT_FALSE(window->stoppedAfterPause);
    EXPECT_EQ(window->name->text(), QStringLiteral("salvato"));
}

} // namespace
