#include "reportpreview.h"

#include "pagepainter.h"
#include "report.h"

#include "platform/widgets/icons.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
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

// As tall as the screen's free area allows and at most 900 wide, its frame
// inside that area too, the page fitted to the width.
void ReportPreview::fitToScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize size(qMin(900, free.width() - 2 * border), free.height() - title - 2 * border);
    resize(size.expandedTo(minimumSizeHint()).boundedTo(free.size()));
    move(free.x() + (free.width() - width()) / 2, free.y() + title + border);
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
    add("previous", tr("Pagina precedente"), "go-previous", {QKeySequence(Qt::Key_PageUp)},
        [this] { setCurrentPage(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    add("next", tr("Pagina successiva"), "go-next", {QKeySequence(Qt::Key_PageDown)},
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
    m_view->setCurrentPage(qBound(1, page, qMax(1, pageCount())));
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    if (m_pageLabel)
        m_pageLabel->setText(tr("Pagina %1 di %2").arg(currentPage()).arg(pageCount()));
}

void ReportPreview::paintPages(QPrinter *printer)
{
    QPainter painter(printer);
    PagePainter::beginTwips(painter, printer->resolution(), printer->resolution());
    const PagePainter pages(*m_pages);
    for (int i = 0; i < m_pages->count(); ++i) {
        if (i > 0)
            printer->newPage();
        pages.paint(painter, i);
    }
}

void ReportPreview::print()
{
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(tr("Stampa %1").arg(windowTitle()));
    if (dialog.exec() == QDialog::Accepted)
        paintPages(m_printer.get());
    // Back to the preview's keys, also where no window manager returns them.
    activateWindow();
}

ReportPreview *showPreview(Report &report, QWidget *parent)
{
    // A layout that did not load: the page says so and why, rather than staying empty.
    std::shared_ptr<const Pages> pages;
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
