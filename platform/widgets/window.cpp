#include "window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kit {

namespace {

QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> theArea;
    return theArea;
}

class FocusWatcher : public QObject
{
public:
    FocusWatcher(QWidget *widget, std::function<void()> handler)
        : QObject(widget)
        , m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched == parent())
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

// The window that holds the work area takes the focus from a working window
// that goes away; with no work area the focus is simply dropped.
void giveFocusToMainWindow(QWidget *leaving)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == leaving || leaving->isAncestorOf(focus)))
        focus->clearFocus();
    if (QMdiArea *workArea = area())
        workArea->window()->setFocus(Qt::OtherFocusReason);
}

} // namespace

Window::Window(QWidget *parent)
    : QWidget(parent)
{
    hide();
}

Window::~Window()
{
    // The frame is not ours to delete while it is deleting us; otherwise it
    // would stay behind empty.
    if (m_subWindow)
        m_subWindow->deleteLater();
}

void Window::setWorkArea(QMdiArea *workArea)
{
    area() = workArea;
}

QMdiArea *Window::workArea()
{
    return area();
}

void Window::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    ++m_loadNumber;
    Form_Load();
    emit Loaded();
}

void Window::Show()
{
    Load();
    if (!m_loaded) // Form_Load may have closed it again
        return;
    QMdiArea *workArea = area();
    if (workArea && !m_subWindow) {
        m_subWindow = workArea->addSubWindow(this);
        // The work area deletes a closed frame and the window with it; ours only hide.
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (m_subWindow) {
        QWidget::show();
        m_subWindow->showMaximized();
        if (QMdiArea *owner = m_subWindow->mdiArea())
            owner->setActiveSubWindow(m_subWindow);
    } else {
        showMaximized();
        raise();
        activateWindow();
    }
}

void Window::Unload()
{
    if (!m_loaded || m_unloading)
        return;
    m_unloading = true;
    Form_Unload();
    QWidget *frame = m_subWindow ? static_cast<QWidget *>(m_subWindow) : this;
    QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == frame || frame->isAncestorOf(focus));
    frame->hide();
    // A hidden window keeps no keys: Qt would pass its focus on to whatever
    // comes next in its chain, which may be another hidden control of it.
    if (hadFocus)
        giveFocusToMainWindow(frame);
    m_loaded = false;
    m_unloading = false;
    resetWindow();
    emit Unloaded();
}

void Window::closeEvent(QCloseEvent *event)
{
    // Closing never destroys a working window: it unloads it.
    event->ignore();
    Unload();
}

LoadGuard::LoadGuard(Window *window)
    : m_window(window)
    , m_loadNumber(window ? window->loadNumber() : 0)
{}

bool LoadGuard::stillLoaded() const
{
    return m_window && m_window->isLoaded() && m_window->loadNumber() == m_loadNumber;
}

void onGotFocus(QWidget *widget, std::function<void()> handler)
{
    new FocusWatcher(widget, std::move(handler));
}

} // namespace kit
