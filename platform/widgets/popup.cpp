#include "popup.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kit {

namespace {

constexpr int NoticeWidth = 340;
constexpr int MaxNoticeHeight = 220;
constexpr int ScreenMargin = 12;
constexpr int Gap = 6;
constexpr int MaxRecent = 100;

QList<QPointer<QWidget>> &openList()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

QList<PopupNotice> &recentList()
{
    static QList<PopupNotice> list;
    return list;
}

// Places the open notices from the lower right corner upwards, oldest lowest;
// a new column starts on the left when one is full.
void restack()
{
    auto &list = openList();
    list.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int right = area.right() - ScreenMargin;
    int bottom = area.bottom() - ScreenMargin;
    for (const QPointer<QWidget> &w : std::as_const(list)) {
        const QSize size = w->size();
        if (bottom - size.height() < area.top() + ScreenMargin &&
            bottom != area.bottom() - ScreenMargin) {
            right -= NoticeWidth + Gap;
            bottom = area.bottom() - ScreenMargin;
        }
        w->move(right - size.width() + 1, bottom - size.height() + 1);
        bottom -= size.height() + Gap;
    }
}

QWidget *createNotice(const PopupNotice &notice)
{
    // A tool-tip window: never activated and never given the focus, on every platform.
    auto *window =
        new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setObjectName(QStringLiteral("PopupNotice"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFocusPolicy(Qt::NoFocus);
    window->setFrameShape(QFrame::Box);
    window->setStyleSheet(
        QStringLiteral("QFrame#PopupNotice { background: rgb(255,255,225); border: 1px solid "
                       "rgb(0,0,192); }"));

    auto *text = new QTextEdit(window);
    text->setObjectName(QStringLiteral("PopupNoticeText"));
    text->setReadOnly(true);
    text->setFocusPolicy(Qt::NoFocus);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    text->setFrameShape(QFrame::NoFrame);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Long words break too, so no text is ever wider than the notice.
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    font.setBold(notice.bold);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 225));
    palette.setColor(QPalette::Text, notice.textColor);
    text->setPalette(palette);
    text->setPlainText(notice.text);

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(text);

    // The height the wrapped text needs, capped: beyond that it scrolls.
    const QMargins margins = layout->contentsMargins();
    const int textWidth = NoticeWidth - margins.left() - margins.right() - 2;
    text->document()->setTextWidth(textWidth - text->verticalScrollBar()->sizeHint().width());
    const int textHeight = int(text->document()->size().height()) + 4;
    const int height = std::min(MaxNoticeHeight, textHeight + margins.top() + margins.bottom() + 2);
    window->setFixedSize(NoticeWidth, height);

    auto *timer = new QTimer(window);
    timer->setObjectName(QStringLiteral("PopupNoticeTimer"));
    timer->setSingleShot(true);
    timer->setInterval(std::max(0, notice.displayTime));
    QObject::connect(timer, &QTimer::timeout, window, &QWidget::close);
    QObject::connect(window, &QObject::destroyed, [] { QTimer::singleShot(0, restack); });
    timer->start();
    return window;
}

} // namespace

PopupAlert::PopupAlert(QObject *parent)
    : QObject(parent)
{}

void PopupAlert::ShowMessage(const QString &text)
{
    const PopupNotice notice{text, m_displayTime, m_bold, m_textColor};
    auto &recent = recentList();
    recent.append(notice);
    while (recent.size() > MaxRecent)
        recent.removeFirst();

    QWidget *window = createNotice(notice);
    openList().append(window);
    restack();
    window->show();
}

QList<QWidget *> PopupAlert::openNotices()
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &w : std::as_const(openList())) {
        if (w && w->isVisible())
            result.append(w);
    }
    return result;
}

void PopupAlert::closeAll()
{
    const auto list = openList();
    for (const QPointer<QWidget> &w : list) {
        if (w) {
            w->close();
            delete w.data(); // at once, so no window is left for the next check
        }
    }
    openList().clear();
}

QList<PopupNotice> PopupAlert::recentNotices()
{
    return recentList();
}

void PopupAlert::clearRecentNotices()
{
    recentList().clear();
}

} // namespace kit
