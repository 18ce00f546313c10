#include "systemerror.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qz {

namespace {

// The system's errors a user may meet with a file, in Italian.
const std::pair<int, const char *> Reasons[] = {
    {ENOSPC, "spazio esaurito sul disco"},
    {EDQUOT, "quota del disco esaurita"},
    {EACCES, "permesso negato"},
    {EPERM, "permesso negato"},
    {EROFS, "il disco è di sola lettura"},
    {EIO, "errore di lettura o scrittura del disco"},
    {ENOENT, "il file o la cartella non esiste"},
    {EISDIR, "è una cartella"},
    {ENOTDIR, "una parte del percorso non è una cartella"},
    {EMFILE, "troppi file aperti"},
    {ENFILE, "troppi file aperti"},
    {ENAMETOOLONG, "nome troppo lungo"},
    {EEXIST, "il file esiste già"},
    {EBUSY, "il file è in uso"},
};

} // namespace

QString systemReason(int error)
{
    for (const auto &[known, italian] : Reasons) {
        if (known == error)
            return QString::fromUtf8(italian);
    }
    return QStringLiteral("errore di sistema %1 (%2)")
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString fileReason(const QFileDevice &file)
{
    // Qt passes the system's words on as they are: they are matched back to the error.
    const QString said = file.errorString();
    for (const auto &[error, italian] : Reasons) {
        if (said == QString::fromLocal8Bit(std::strerror(error)))
            return QString::fromUtf8(italian);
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
