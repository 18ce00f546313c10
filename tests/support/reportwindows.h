#pragma once

// The report previews and layout files of the window tests that print.
// Header-only: it is for tests that link the report library.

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

} // namespace harness
