#pragma once

// The report previews and layout files of the window tests that print.
// Header-only: it is for tests that link the report library.

#include "platform/report/report.h"
#include "platform/report/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace harness {

// The report previews on screen, in the order of the top-level windows.
inline QList<report::ReportPreview *> shownPreviews()
{
    QList<report::ReportPreview *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<report::ReportPreview *>(w); p && p->isVisible())
            shown << p;
    return shown;
}

// Closes the previews on screen and lets their deferred deletion run; their titles.
inline QStringList closePreviews()
{
    QStringList titles;
    for (report::ReportPreview *p : shownPreviews()) {
        titles << p->windowTitle();
        p->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return titles;
}

// Copies the two delivered invoice layouts from the folder layoutDir into the
// "Report" folder of the program folder programDir, where the program looks.
inline void copyDeliveredLayouts(const QString &layoutDir, const QString &programDir)
{
    QDir(programDir).mkdir(QStringLiteral("Report"));
    for (const char *name : {"FATTURA_modello_default.rpx", "FATTURA_modello_1.rpx"})
        QFile::copy(layoutDir + QLatin1Char('/') + QLatin1String(name),
                    programDir + QStringLiteral("/Report/") + QLatin1String(name));
}

// The texts printed on the report's pages, in page order, blank ones left out.
inline QStringList printedTexts(const report::Report &r)
{
    QStringList out;
    if (!r.pages())
        return out;
    for (const report::Page &page : r.pages()->pages) {
        for (const report::PageItem &item : page.items) {
            if (item.kind == report::PageItem::Text && !item.text.isEmpty())
                out << item.text;
        }
    }
    return out;
}

// The text printed right after a label (the value beside it).
inline QString textAfter(const QStringList &texts, const QString &label)
{
    const qsizetype at = texts.indexOf(label);
    return at >= 0 && at + 1 < texts.size() ? texts.at(at + 1) : QStringLiteral("<assente>");
}

} // namespace harness
