#pragma once

#include <QString>

namespace qz {

// The program's folder: where the executable, the settings file, "Export",
// "Report" and the delivered database live. Tests point it at a temporary folder.
QString appDir();
// The executable's name without extension ("quarzel"); the settings file is named after it.
QString appBaseName();
void setAppDirForTesting(const QString &dir, const QString &baseName = QStringLiteral("quarzel"));

} // namespace qz
