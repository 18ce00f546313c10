#pragma once

#include "platform/ini/inifile.h"
#include "platform/widgets/dialogs.h"

#include <QMainWindow>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QMdiArea;

namespace kit {
class DBGrid;
class Toolbar;
class Window;
} // namespace kit

// Drives the program's windows in tests as a user would: clicks, keys and
// answers to the message boxes, on Qt's offscreen platform.
namespace harness {

// Answers every message box, input box and file chooser from a script and
// records what was asked. Installed for as long as it lives.
class ScriptedSeam : public kit::DialogSeam
{
public:
    ScriptedSeam();
    ~ScriptedSeam() override;

    // The next answers, in order. A box with no answer left gets its negative
    // one (Ok for a box with Ok alone, No, Cancel), an input box and a file
    // chooser are cancelled.
    ScriptedSeam &answer(kit::Answer answer);
    ScriptedSeam &type(const std::optional<QString> &text);
    ScriptedSeam &chooseFile(const QString &path);

    std::vector<kit::MessageRequest> messages;
    std::vector<kit::InputRequest> inputs;
    std::vector<kit::FileRequest> files;

    kit::Answer message(const kit::MessageRequest &request) override;
    std::optional<QString> input(const kit::InputRequest &request) override;
    QString openFile(const kit::FileRequest &request) override;

private:
    std::deque<kit::Answer> m_answers;
    std::deque<std::optional<QString>> m_typed;
    std::deque<QString> m_files;
};

// Every write of the settings file fails as on a full disk while it lives.
struct SettingsWritesFail
{
    SettingsWritesFail() { ini::testing::failWritesAfter(0); }
    ~SettingsWritesFail() { ini::testing::failWritesAfter(-1); }
    SettingsWritesFail(const SettingsWritesFail &) = delete;
    SettingsWritesFail &operator=(const SettingsWritesFail &) = delete;
};

// A main window with a work area, set as the area of every working window.
class MdiHost : public QMainWindow
{
public:
    MdiHost();
    ~MdiHost() override;
    QMdiArea *area() const { return m_area; }

private:
    QMdiArea *m_area;
};

// Shows a working window (inside the host's area when there is one) and waits
// until it is on screen.
void openWindow(kit::Window *window);
void showWidget(QWidget *widget);

// A click on the tool as the user makes it. The tool must exist and be on screen.
void clickTool(kit::Toolbar *toolbar, const QString &name);
// Opens a combo tool's list with the mouse (its drop-down event runs) and
// clicks the item with that text; false when the list has no such item.
bool pickComboItem(kit::Toolbar *toolbar, const QString &name, const QString &item);

// A click in the middle of the widget: it takes the focus as on screen.
void clickOn(QWidget *widget);
// Types the text key by key into the widget, accented letters included.
void typeText(QWidget *widget, const QString &text);
void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Keys to the grid's view (Qt::Key_Down, Key_Up, Key_PageDown...).
void pressGridKey(kit::DBGrid *grid, Qt::Key key, int times = 1);
void clickGridRow(kit::DBGrid *grid, int row);

// Fails the test when a top-level window is still shown, or a window object
// with no owner is left behind.
void expectNoTopLevelWindowsLeft();

} // namespace harness
