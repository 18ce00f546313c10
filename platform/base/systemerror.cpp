#include "systemerror.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qz {

namespace {

const int KnownErrors[] = {ENOSPC, EDQUOT,  EACCES, EPERM,  EROFS,        EIO,    ENOENT,
                           EISDIR, ENOTDIR, EMFILE, ENFILE, ENAMETOOLONG, EEXIST, EBUSY};

} // namespace

QString systemReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("spazio esaurito sul disco");
    case EDQUOT:
        return QStringLiteral("quota del disco esaurita");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case EROFS:
        return QStringLiteral("il disco è di sola lettura");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura del disco");
    case ENOENT:
        return QStringLiteral("il file o la cartella non esiste");
    case EISDIR:
        return QStringLiteral("è una cartella");
    case ENOTDIR:
        return QStringLiteral("una parte del percorso non è una cartella");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("troppi file aperti");
    case ENAMETOOLONG:
        return QStringLiteral("nome troppo lungo");
    case EEXIST:
        return QStringLiteral("il file esiste già");
    case EBUSY:
        return QStringLiteral("il file è in uso");
    default:
        return QStringLiteral("errore di sistema %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString fileReason(const QFileDevice &file)
{
    // Qt passes the system's words on as they are: they are matched back to the error.
    const QString said = file.errorString();
    for (const int error : KnownErrors) {
        if (said == QString::fromLocal8Bit(std::strerror(error)))
            return systemReason(error);
    }
    // Qt's own words for what it finds out itself.
    static const std::pair<const char *, const char *> qtWords[] = {
        {"Filename refers to a directory", "è una cartella"},
        {"Partial write. Partition full?", "scrittura incompleta: il disco è forse pieno"},
        {"Writing canceled by application", "scrittura annullata"},
        {"Unknown error", "errore sconosciuto"},
    };
    for (const auto &[english, italian] : qtWords) {
        if (said == QLatin1String(english))
            return QString::fromUtf8(italian);
    }
    return said;
}

} // namespace qz
