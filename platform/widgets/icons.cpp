/*
 * Selects an icon theme for Qt and looks pictures up in it. chooseIconTheme widens the theme
 * search paths and names the first theme found there; themeIcon asks the current theme for a
 * picture and falls back on one from the widget style. The two share no variable of their own: the
 * link is QIcon's global theme state, so the choice has to come before the lookups that should use
 * it.
 */
#include "icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStyle>

namespace kit {

namespace {

// The folders that hold a theme of that name, in Qt's search order.
bool themeInstalled(const QStringList &paths, const QString &theme)
{
    for (const QString &path : paths) {
        // The index.theme file decides, not the folder: Adwaita under /usr/share/icons counts only
        // if /usr/share/icons/Adwaita/index.theme is a file.
        if (QFileInfo(QDir(path).filePath(theme + QStringLiteral("/index.theme"))).isFile())
            return true;
    }
    return false;
}

} // namespace

void chooseIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        // Skips folders already in the list and those that do not exist. New ones go at the end,
        // so the paths Qt had keep their precedence.
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    // Set before the theme is named, so the name is looked up in the widened list. The list stays
    // widened even when neither theme is found.
    QIcon::setThemeSearchPaths(paths);
    // The order is the preference: with both installed the first wins. With neither, the theme
    // name stays as it was.
    for (const QString &theme : {QStringLiteral("elementary-xfce"), QStringLiteral("Adwaita")}) {
        if (themeInstalled(paths, theme)) {
            QIcon::setThemeName(theme);
            return;
        }
    }
}

QIcon themeIcon(const QString &name)
{
    // Each name the program asks for, with the style's picture closest to it.
    static const QHash<QString, QStyle::StandardPixmap> fallbacks = {
        {QStringLiteral("accessories-calculator"), QStyle::SP_FileDialogListView},
        {QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("application-pdf"), QStyle::SP_FileIcon},
        {QStringLiteral("dialog-information"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("dialog-warning"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("document-new"), QStyle::SP_FileIcon},
        {QStringLiteral("document-open"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("document-print"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("document-print-preview"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("document-properties"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("document-save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("edit-copy"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("edit-delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("edit-select-all"), QStyle::SP_FileDialogListView},
        {QStringLiteral("edit-undo"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("folder"), QStyle::SP_DirIcon},
        {QStringLiteral("go-down"), QStyle::SP_ArrowDown},
        {QStringLiteral("go-first"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("go-last"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("go-next"), QStyle::SP_ArrowRight},
        {QStringLiteral("go-previous"), QStyle::SP_ArrowLeft},
        {QStringLiteral("go-up"), QStyle::SP_ArrowUp},
        {QStringLiteral("list-add"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("preferences-system"), QStyle::SP_ComputerIcon},
        {QStringLiteral("task-past-due"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("view-page-continuous"), QStyle::SP_TitleBarMaxButton},
        {QStringLiteral("view-refresh"), QStyle::SP_BrowserReload},
        {QStringLiteral("x-office-address-book"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("x-office-calendar"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("x-office-document"), QStyle::SP_FileIcon},
        {QStringLiteral("x-office-document-template"), QStyle::SP_FileLinkIcon},
        {QStringLiteral("x-office-spreadsheet"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("zoom-fit-best"), QStyle::SP_TitleBarNormalButton},
        {QStringLiteral("zoom-in"), QStyle::SP_ArrowUp},
        {QStringLiteral("zoom-out"), QStyle::SP_ArrowDown},
    };
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // A name absent from the table too gets the plain file picture, so an unknown name still
    // yields an icon request the style can answer.
    return QApplication::style()->standardIcon(fallbacks.value(name, QStyle::SP_FileIcon));
}

} // namespace kit
