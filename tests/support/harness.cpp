/*
 * Plays the user for window tests: it answers dialogs from queues filled beforehand and sends real
 * mouse and key events to the widgets. A test creates the ScriptedSeam and usually an MdiHost,
 * opens windows through openWindow, then acts on toolbars, combos and grids. Answers must be
 * queued before the action that raises the dialog, since the dialog takes them while that action
 * runs. Problems are reported as test failures here, not thrown to the caller.
 */
#include "harness.h"

#include "platform/widgets/dbgrid.h"
#include "platform/widgets/toolbar.h"
#include "platform/widgets/window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace harness {

ScriptedSeam::ScriptedSeam()
{
    kit::setDialogSeam(this);
}

ScriptedSeam::~ScriptedSeam()
{
    // Sets none rather than an earlier seam, so keep one alive at a time.
    kit::setDialogSeam(nullptr);
}

ScriptedSeam &ScriptedSeam::answer(kit::Answer answer)
{
    m_answers.push_back(answer);
    return *this;
}

ScriptedSeam &ScriptedSeam::type(const std::optional<QString> &text)
{
    m_typed.push_back(text);
    return *this;
}

ScriptedSeam &ScriptedSeam::chooseFile(const QString &path)
{
    m_files.push_back(path);
    return *this;
}

kit::Answer ScriptedSeam::message(const kit::MessageRequest &request)
{
    // Recorded before an answer is picked, so boxes that got the fallback answer show up too.
    messages.push_back(request);
    // A queued answer is returned as it is, without a check that the box offers that button.
    if (!m_answers.empty()) {
        const kit::Answer next = m_answers.front();
        m_answers.pop_front();
        return next;
    }
    switch (request.buttons) {
    case kit::Buttons::YesNo:
        return kit::Answer::No;
    case kit::Buttons::OkCancel:
        return kit::Answer::Cancel;
    case kit::Buttons::Ok:
        break;
    }
    return kit::Answer::Ok;
}

std::optional<QString> ScriptedSeam::input(const kit::InputRequest &request)
{
    inputs.push_back(request);
    // An empty queue and a queued nullopt look the same to the program: the box was cancelled.
    if (m_typed.empty())
        return std::nullopt;
    std::optional<QString> next = m_typed.front();
    m_typed.pop_front();
    return next;
}

QString ScriptedSeam::openFile(const kit::FileRequest &request)
{
    files.push_back(request);
    // An empty path stands for a cancelled chooser.
    if (m_files.empty())
        return QString();
    const QString next = m_files.front();
    m_files.pop_front();
    return next;
}

MdiHost::MdiHost()
    : m_area(new QMdiArea(this))
{
    setCentralWidget(m_area);
    resize(1024, 768);
    kit::Window::setWorkArea(m_area);
    show();
    // EXPECT, not ASSERT: a constructor can't return a value, and ASSERT's return statement would
    // not compile here.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
}

MdiHost::~MdiHost()
{
    // Cleared only while it is still this host's area. If a new host is built before the old one
    // is destroyed, the new area stays set.
    if (kit::Window::workArea() == m_area)
        kit::Window::setWorkArea(nullptr);
}

void openWindow(kit::Window *window)
{
    window->Show();
    // For a window inside the host this is the host itself. One that stays hidden after Show() is
    // not waited for, as it would never be exposed.
    QWidget *top = window->window();
    if (top->isVisible()) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(top));
    }
    QCoreApplication::processEvents();
}

void showWidget(QWidget *widget)
{
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
}

void clickTool(kit::Toolbar *toolbar, const QString &name)
{
    kit::Tool *tool = toolbar ? toolbar->tool(name) : nullptr;
    // ASSERT leaves only this function; the calling test goes on, with the failure recorded.
    ASSERT_TRUE(tool) << "no tool " << name.toStdString();
    ASSERT_TRUE(tool->widget()->isVisible()) << "tool not on screen: " << name.toStdString();
    QTest::mouseClick(tool->widget(), Qt::LeftButton);
}

bool pickComboItem(kit::Toolbar *toolbar, const QString &name, const QString &item)
{
    kit::Tool *tool = toolbar ? toolbar->tool(name) : nullptr;
    auto *combo = tool ? qobject_cast<QComboBox *>(tool->widget()) : nullptr;
    if (!combo || !combo->isVisible()) {
        ADD_FAILURE() << "no combo tool on screen: " << name.toStdString();
        return false;
    }
    // Opened before the item is looked up, because the drop-down event may change the list.
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    const int row = combo->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0 || !list->isVisible()) {
        combo->hidePopup();
        return false;
    }
    // Down or up the open list to the item, then Enter, as from the keyboard.
    for (int step = 0; step <= combo->count() && list->currentIndex().row() != row; ++step)
        QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    // Reached without a match when the keys can't land on the item, such as a disabled one; the
    // step limit above keeps that from looping forever.
    if (list->currentIndex().row() != row) {
        combo->hidePopup();
        return false;
    }
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

void clickOn(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // keyClick with a char covers plain ASCII only; other characters, such as "à", travel as
        // the text of a key event.
        if (c.unicode() < 0x80 && c.isPrint())
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, key, modifiers);
}

void pressGridKey(kit::DBGrid *grid, Qt::Key key, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(grid->view(), key);
}

void clickGridRow(kit::DBGrid *grid, int row)
{
    QTableView *view = grid->view();
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolled first, since the rectangle of a row out of view would put the click outside the
    // viewport. The viewport receives the click because visualRect uses its coordinates.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(index).center());
}

void expectNoTopLevelWindowsLeft()
{
    QCoreApplication::processEvents();
    // processEvents() does not by itself run every deleteLater(); without this, closed windows
    // awaiting deletion would count as left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        const QString what = QString::fromLatin1(top->metaObject()->className()) +
                             QLatin1Char(' ') + top->objectName() + QLatin1String(" \"") +
                             top->windowTitle() + QLatin1Char('"');
        EXPECT_FALSE(top->isVisible()) << "window still shown: " << what.toStdString();
        // Hidden windows count too: one without a parent has no owner to delete it.
        EXPECT_TRUE(top->parent()) << "window left behind: " << what.toStdString();
    }
}

} // namespace harness
