/*
 * Replays formatted pages through PagePainter onto a QPdfWriter, one PDF page for each Page. The
 * bytes go through a QSaveFile, so the target file is replaced only when commit() succeeds, and
 * each failure checked here leaves as a ReportError with err::FileAccess.
 */
#include "pagepainter.h"
#include "report.h"
#include "reporterror.h"

#include "platform/base/systemerror.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {
[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw ReportError(err::FileAccess,
                      QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, why));
}
} // namespace

void exportPdf(const Pages &pages, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, qz::fileReason(file));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1440); // one device unit is one twip
        writer.setCreator(QStringLiteral("Quarzel!"));
        writer.setTitle(pages.title);
        // The orientation is passed separately, so the size must be the upright one: a landscape
        // paper of 16838 x 11906 twips turns back to 11906 x 16838, which is 595.3 x 841.9 points.
        const QSize portrait = pages.landscape ? pages.paper.transposed() : pages.paper;
        const QPageSize size(QSizeF(portrait.width() / 20.0, portrait.height() / 20.0),
                             QPageSize::Point, QString(), QPageSize::FuzzyMatch);
        writer.setPageLayout(QPageLayout(
            size, pages.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            cannotWrite(path, QStringLiteral("il PDF non si può creare"));
        const PagePainter pagePainter(pages);
        for (int i = 0; i < pages.count(); ++i) {
            if (i > 0)
                writer.newPage();
            pagePainter.paint(painter, i);
        }
        // Finishes the document, so its last bytes are written before the error check and commit()
        // below.
        painter.end();
    }
    if (file.error() != QFileDevice::NoError)
        cannotWrite(path, qz::fileReason(file));
    if (!file.commit())
        cannotWrite(path, qz::fileReason(file));
}

} // namespace report
