#include "popup.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>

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

// The corners a stack of notices can grow from, the preferred one first.
enum class Corner { BottomRight, BottomLeft, TopRight, TopLeft };

// The places of notices of these sizes stacked from a corner of the area, the
// first nearest the corner; a new column starts towards the middle when one is full.
QList<QRect> stackFrom(Corner corner, const QList<QSize> &sizes, const QRect &area)
{
    const bool right = corner == Corner::BottomRight || corner == Corner::TopRight;
    const bool bottom = corner == Corner::BottomRight || corner == Corner::BottomLeft;
    const int firstY = bottom ? area.bottom() - ScreenMargin : area.top() + ScreenMargin;
    int x = right ? area.right() - ScreenMargin : area.left() + ScreenMargin;
    int y = firstY;
    QList<QRect> places;
    for (const QSize &size : sizes) {
        const bool full = bottom ? y - size.height() < area.top() + ScreenMargin
                                 : y + size.height() > area.bottom() - ScreenMargin;
        if (full && y != firstY) {
            x += right ? -(NoticeWidth + Gap) : NoticeWidth + Gap;
            y = firstY;
        }
        const QPoint topLeft(right ? x - size.width() + 1 : x, bottom ? y - size.height() + 1 : y);
        places.append(QRect(topLeft, size));
        y += bottom ? -(size.height() + Gap) : size.height() + Gap;
    }
    return places;
}

// A part of the active window that a notice should not cover, and how much
// covering it weighs against covering another.
struct Protetto
{
    QRect rect; // screen coordinates
    int weight;
};

QRect onScreen(const QWidget *w, const QRect &local)
{
    return QRect(w->mapToGlobal(local.topLeft()), local.size());
}

// What a notice must not cover, in the active window: the controls the user
// works with (buttons, boxes, lists to pick from, tabs); the columns and rows
// that a grid fills, with its header; the pages of a print preview. The empty
// part of a grid and the labels may be covered for a while.
QList<Protetto> protectedAreas()
{
    QList<QWidget *> windows;
    if (QWidget *active = QApplication::activeWindow()) {
        windows.append(active);
    } else {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() != QLatin1String("PopupNotice"))
                windows.append(w);
        }
    }
    QList<Protetto> areas;
    for (QWidget *window : std::as_const(windows)) {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *w : std::as_const(widgets)) {
            if (!w->isVisible())
                continue;
            const bool control =
                qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTabBar *>(w) ||
                (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget()) &&
                 !qobject_cast<QAbstractSpinBox *>(w->parentWidget()));
            if (control) {
                areas.append({onScreen(w, w->rect()), 4});
            } else if (auto *table = qobject_cast<QTableView *>(w)) {
                // The cells in use, from the header to the last row.
                QWidget *cells = table->viewport();
                const int rows = table->model() ? table->model()->rowCount() : 0;
                const int right = table->horizontalHeader()->length();
                const int bottom =
                    rows > 0 ? table->rowViewportPosition(rows - 1) + table->rowHeight(rows - 1)
                             : 0;
                const QRect used = QRect(0, 0, right, bottom).intersected(cells->rect());
                if (!used.isEmpty())
                    areas.append({onScreen(cells, used), 1});
                if (QHeaderView *header = table->horizontalHeader(); header->isVisible())
                    areas.append({onScreen(header, QRect(0, 0, qMin(right, header->width()),
                                                         header->height())),
                                  1});
            } else if (auto *pages = qobject_cast<QGraphicsView *>(w)) {
                areas.append({onScreen(pages->viewport(), pages->viewport()->rect()), 1});
            }
        }
    }
    return areas;
}

// How much of the protected areas the notices placed there would cover.
qint64 coveredWeight(const QList<QRect> &places, const QList<Protetto> &areas)
{
    qint64 weight = 0;
    for (const Protetto &a : areas) {
        for (const QRect &p : places) {
            const QRect both = p.intersected(a.rect);
            if (!both.isEmpty())
                weight += qint64(both.width()) * both.height() * a.weight;
        }
    }
    return weight;
}

// Places the open notices, oldest nearest the corner, at the corner of the
// screen where they cover the least of the active window: the lower right one
// unless it would hide the buttons the user is about to press, the cells of a
// grid or the pages of a preview.
void restack()
{
    auto &list = openList();
    list.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    if (list.isEmpty())
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QList<QSize> sizes;
    for (const QPointer<QWidget> &w : std::as_const(list))
        sizes.append(w->size());
    const QList<Protetto> areas = protectedAreas();
    QList<QRect> best;
    qint64 least = -1;
    for (const Corner corner :
         {Corner::BottomRight, Corner::BottomLeft, Corner::TopRight, Corner::TopLeft}) {
        const QList<QRect> places = stackFrom(corner, sizes, area);
        const qint64 covered = coveredWeight(places, areas);
        if (least < 0 || covered < least) {
            least = covered;
            best = places;
        }
        if (covered == 0)
            break;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i]->pos() != best[i].topLeft())
            list[i]->move(best[i].topLeft());
    }
}

// While notices are open they follow what the user opens after them: another
// window made active, a tab shown, a grid filled.
void followTheActiveWindow()
{
    static QTimer *timer = [] {
        auto *t = new QTimer(qApp);
        t->setInterval(400);
        QObject::connect(t, &QTimer::timeout, t, [t] {
            restack();
            if (openList().isEmpty())
                t->stop();
        });
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, t, [] { restack(); });
        return t;
    }();
    if (!timer->isActive())
        timer->start();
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
    // Measured on a copy: the box lays its own document out at the width it
    // has now, far narrower than the notice, which would make it much taller.
    const std::unique_ptr<QTextDocument> misura(text->document()->clone());
    misura->setTextWidth(textWidth - text->verticalScrollBar()->sizeHint().width());
    const int textHeight = int(misura->size().height()) + 4;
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
    followTheActiveWindow();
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
