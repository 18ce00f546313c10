/*
 * Tells where the program lives and its base name from the running executable, unless a non-empty
 * override has been set.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qz {

namespace {
QString &dirOverride()
{
    static QString dir;
    return dir;
}
QString &nameOverride()
{
    static QString name;
    return name;
}
} // namespace

QString appDir()
{
    if (!dirOverride().isEmpty())
        return dirOverride();
    return QCoreApplication::applicationDirPath();
}

QString appBaseName()
{
    if (!nameOverride().isEmpty())
        return nameOverride();
    // completeBaseName cuts only the last extension: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setAppDirForTesting(const QString &dir, const QString &baseName)
{
    dirOverride() = dir;
    nameOverride() = baseName;
}

} // namespace qz
