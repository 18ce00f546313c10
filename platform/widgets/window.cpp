#include "window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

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

// What holds a working window inside its frame: at least as large as the
// window's own minimum, so that its fields keep their natural height; when the
// frame is smaller, the window scrolls. It passes the window's caption and icon
// on to the frame, and a close of the frame to the window.
class WindowScroller : public QScrollArea
{
public:
    explicit WindowScroller(Window *window)
    {
        setObjectName(QStringLiteral("WindowScroller"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(false);
        setWidget(window);
        setWindowTitle(window->windowTitle());
        setWindowIcon(window->windowIcon());
    }

    // The window's own preferred size, not the scroll area's capped one.
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget()) {
            switch (event->type()) {
            case QEvent::LayoutRequest:
                fit();
                break;
            case QEvent::WindowTitleChange:
                setWindowTitle(widget()->windowTitle());
                break;
            case QEvent::WindowIconChange:
                setWindowIcon(widget()->windowIcon());
                break;
            default:
                break;
            }
        }
        return QScrollArea::eventFilter(watched, event);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }

    void closeEvent(QCloseEvent *event) override
    {
        event->setAccepted(!widget() || widget()->close());
    }

private:
    // The room there is, but never less than the window's minimum at that
    // width; a scroll bar that this brings takes its own room first.
    void fit()
    {
        QWidget *window = widget();
        if (!window)
            return;
        const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
        const auto minimumHeight = [&](int width) {
            const QLayout *layout = window->layout();
            if (layout && layout->hasHeightForWidth())
                return qMax(minimum.height(), layout->totalMinimumHeightForWidth(width));
            return minimum.height();
        };
        const QSize room = maximumViewportSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int width = qMax(room.width(), minimum.width());
        int height = qMax(room.height(), minimumHeight(width));
        if (height > room.height()) {
            width = qMax(room.width() - bar, minimum.width());
            height = qMax(room.height(), minimumHeight(width));
        }
        if (width > room.width())
            height = qMax(room.height() - bar, minimumHeight(width));
        window->resize(width, height);
    }
};

// The work area's free room, where a frame that is not maximised stays.
QRect roomIn(const QMdiArea *workArea)
{
    return workArea->viewport()->rect();
}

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
    // would stay behind empty. While it deletes us its own destructor has run:
    // it is a QMdiSubWindow no more, and m_subWindow must not be read as one.
    // So it is looked for among our parents, where it casts only while whole.
    for (QObject *p = parent(); p; p = p->parent()) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(p)) {
            if (frame == m_subWindow)
                frame->deleteLater();
            break;
        }
    }
}

void Window::setWorkArea(QMdiArea *workArea)
{
    area() = workArea;
    // A frame that the user makes larger than the area can be scrolled to.
    if (workArea) {
        workArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        workArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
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
        m_subWindow = workArea->addSubWindow(new WindowScroller(this));
        // The work area deletes a closed frame and the window with it; ours only hide.
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        // Restored, the frame keeps within the area (a queued call: the frame
        // takes back its old size after it tells of the change).
        connect(
            m_subWindow, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) {
                if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                    keepWithinWorkArea();
            },
            Qt::QueuedConnection);
    }
    if (m_subWindow) {
        QWidget::show();
        if (!m_subWindow->isVisible() && !m_subWindow->isMaximized()) {
            // The size it takes back when the user restores it, within the
            // area when the area has its size already, else at the restore.
            m_subWindow->resize(m_subWindow->sizeHint());
            if (m_subWindow->mdiArea()->isVisible())
                keepWithinWorkArea();
        }
        m_subWindow->showMaximized();
        if (QMdiArea *owner = m_subWindow->mdiArea())
            owner->setActiveSubWindow(m_subWindow);
    } else {
        showMaximized();
        raise();
        activateWindow();
    }
}

void Window::keepWithinWorkArea()
{
    QMdiArea *owner = m_subWindow ? m_subWindow->mdiArea() : nullptr;
    if (!owner || m_subWindow->isMaximized() || m_subWindow->isMinimized())
        return;
    const QRect room = roomIn(owner);
    QRect frame = m_subWindow->geometry();
    frame.setSize(frame.size().boundedTo(room.size()));
    frame.moveLeft(qBound(room.left(), frame.left(), room.right() + 1 - frame.width()));
    frame.moveTop(qBound(room.top(), frame.top(), room.bottom() + 1 - frame.height()));
    if (frame != m_subWindow->geometry())
        m_subWindow->setGeometry(frame);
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
