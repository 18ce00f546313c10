#pragma once

#include <QIcon>
#include <QString>

namespace kit {

// The theme the program's pictures come from: elementary-xfce (Debian's
// elementary-xfce-icon-theme, full-colour pictures for every tool, falling back
// on Adwaita for the few it lacks), else Adwaita. Without a desktop that names a
// theme, Qt knows neither a theme nor where themes are installed.
void chooseIconTheme();

// The picture named `name` in the icon theme; when the theme has none, one of
// the style's own pictures, so that a tool never shows a bare word.
QIcon themeIcon(const QString &name);

} // namespace kit
