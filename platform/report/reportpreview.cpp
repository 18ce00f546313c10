#include "reportpreview.h"

#include "pagepainter.h"
#include "report.h"

#include "platform/widgets/icons.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>

namespace report {

namespace {

// The print job's name, which the print dialog proposes as the name of the
// file it prints to: the caption without the characters a file name cannot
// hold ("Fattura 0001/2027" prints to "Fattura 0001_2027.pdf").
QString nomeLavoro(const QString &caption)
{
    QString nome = caption;
    for (QChar &c : nome) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return nome.trimmed();
}

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<const Pages> pages, const QString &caption,
                             QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_pages(std::move(pages))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    const QSize portrait = m_pages->landscape ? m_pages->paper.transposed() : m_pages->paper;
    m_printer->setPageLayout(QPageLayout(
        QPageSize(QSizeF(portrait.width() / 20.0, portrait.height() / 20.0), QPageSize::Point),
        m_pages->landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    m_printer->setFullPage(true);
    m_printer->setDocName(nomeLavoro(caption));

    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);
    setCentralWidget(m_view);
    createActions();
    m_view->setZoomMode(QPrintPreviewWidget::FitToWidth);
    m_view->updatePreview();
    fitToScreen();
}

// The window frame's width on each side: the real one once the window
// manager has framed the window, before that the frame of the window it opens
// over, and where there is none the style's estimate of a title bar and border.
QMargins ReportPreview::frameMargins() const
{
    const auto margins = [](const QWidget *w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    if (isVisible() && frameGeometry() != geometry())
        return margins(this);
    if (const QWidget *opener = parentWidget() ? parentWidget()->window() : nullptr;
        opener && opener->isVisible() && opener->frameGeometry() != opener->geometry()) {
        const QMargins m = margins(opener);
        // A maximised window may have no side and bottom border: keep one.
        const int border = qMax(m.left(), style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
        return QMargins(border, qMax(m.top(), border), border, qMax(m.bottom(), border));
    }
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QMargins(border, title + border, border, border);
}

// As tall as the screen's free area allows and at most 900 wide, its frame
// inside that area too, the page fitted to the width.
void ReportPreview::fitToScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QMargins frame = frameMargins();
    const QSize inside = free.marginsRemoved(frame).size();
    resize(QSize(qMin(900, inside.width()), inside.height())
               .expandedTo(minimumSizeHint())
               .boundedTo(inside));
    // move() places the frame's corner.
    move(free.x() + (free.width() - width() - frame.left() - frame.right()) / 2, free.y());
}

// Once the window manager has framed the window, its real frame is known:
// the window is fitted again so that the frame too stays on the screen.
void ReportPreview::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (!m_framed && isVisible() && frameGeometry() != geometry()) {
        m_framed = true;
        const QRect free = screen() ? screen()->availableGeometry() : QRect();
        if (!free.contains(frameGeometry()))
            fitToScreen();
    }
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::createActions()
{
    auto *bar = addToolBar(tr("Anteprima"));
    bar->setMovable(false);
    auto add = [this, bar](const char *name, const QString &text, const char *icon,
                           const QList<QKeySequence> &keys, auto slot) {
        QAction *a = bar->addAction(kit::themeIcon(QLatin1String(icon)), text);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        if (!keys.isEmpty())
            a->setToolTip(text + QLatin1String(" (") +
                          keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("first", tr("Prima pagina"), "go-first", {}, [this] { setCurrentPage(1); });
    add("previous", tr("Pagina precedente"), "go-previous", {},
        [this] { setCurrentPage(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    add("next", tr("Pagina successiva"), "go-next", {},
        [this] { setCurrentPage(currentPage() + 1); });
    add("last", tr("Ultima pagina"), "go-last", {}, [this] { setCurrentPage(pageCount()); });
    bar->addSeparator();
    add("zoomIn", tr("Ingrandisci"), "zoom-in",
        {QKeySequence(Qt::Key_Plus), QKeySequence(QKeySequence::ZoomIn)},
        [this] { m_view->zoomIn(); });
    add("zoomOut", tr("Riduci"), "zoom-out",
        {QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)},
        [this] { m_view->zoomOut(); });
    add("fitWidth", tr("Adatta alla larghezza"), "view-page-continuous", {},
        [this] { m_view->fitToWidth(); });
    add("fitPage", tr("Pagina intera"), "zoom-fit-best", {}, [this] { m_view->fitInView(); });
    bar->addSeparator();
    add("print", tr("Stampa..."), "document-print", {QKeySequence(QKeySequence::Print)},
        [this] { print(); });
    // PgDn and PgUp scroll by a screen through the pages, so that the end of
    // a page taller than the window is reached too; Home and End go to the
    // top of the first page and to the end of the last.
    const auto scroll = [this](const char *name, Qt::Key key, QAbstractSlider::SliderAction step) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, [this, step] {
            if (QScrollBar *bar = verticalScrollBar())
                bar->triggerAction(step);
        });
        addAction(a);
    };
    scroll("scrollDown", Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd);
    scroll("scrollUp", Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub);
    scroll("end", Qt::Key_End, QAbstractSlider::SliderToMaximum);
    scroll("home", Qt::Key_Home, QAbstractSlider::SliderToMinimum);
    if (QScrollBar *bar = verticalScrollBar())
        connect(bar, &QScrollBar::valueChanged, this, &ReportPreview::updatePageLabel,
                Qt::QueuedConnection);

    // Escape closes the preview, as it closes a dialog.
    auto *close = new QAction(tr("Chiudi"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

QAction *ReportPreview::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

QScrollBar *ReportPreview::verticalScrollBar() const
{
    const auto *pages = m_view->findChild<QAbstractScrollArea *>();
    return pages ? pages->verticalScrollBar() : nullptr;
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::setCurrentPage(int page)
{
    // With 5 pages, 6 becomes 5 and 0 becomes 1, so the previous and next actions need no check at
    // the ends. qMax keeps the range valid while there are no pages.
    m_view->setCurrentPage(qBound(1, page, qMax(1, pageCount())));
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    // previewChanged is connected before createActions() makes the label, hence the check.
    if (m_pageLabel)
        m_pageLabel->setText(tr("Pagina %1 di %2").arg(currentPage()).arg(pageCount()));
}

void ReportPreview::paintPages(QPrinter *printer)
{
    QPainter painter(printer);
    PagePainter::beginTwips(painter, printer->resolution(), printer->resolution());
    const PagePainter pages(*m_pages);
    for (int i = 0; i < m_pages->count(); ++i) {
        // The painter already starts on a first page, so a new one is begun only between pages;
        // otherwise a blank sheet would be added.
        if (i > 0)
            printer->newPage();
        pages.paint(painter, i);
    }
}

void ReportPreview::print()
{
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(tr("Stampa %1").arg(windowTitle()));
    // The dialog puts the chosen settings into m_printer, the printer the preview also works with.
    if (dialog.exec() == QDialog::Accepted)
        paintPages(m_printer.get());
    // Back to the preview's keys, also where no window manager returns them.
    activateWindow();
}

ReportPreview *showPreview(Report &report, QWidget *parent)
{
    // A layout that did not load: the page says so and why, rather than staying empty.
    std::shared_ptr<const Pages> pages;
    // Tested before run(), which would raise the stored error again. Errors of run() itself reach
    // the caller before any window exists.
    if (!report.layoutError().isEmpty()) {
        pages = report.layoutErrorPages();
    } else {
        if (!report.isCurrent())
            report.run();
        pages = report.pages();
    }
    auto *preview = new ReportPreview(std::move(pages), report.caption(), parent);
    preview->show();
    // The keys go to the preview the user asked for, also where no window
    // manager hands it the focus.
    preview->raise();
    preview->activateWindow();
    return preview;
}

} // namespace report
