#include "inifile.h"

#include "platform/base/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QVector>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ini {

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// How long a write waits for another process that is writing the same file.
constexpr int LockWaitMs = 10000;

// -1: writes are not limited (see testing::failWritesAfter).
std::atomic<qint64> writeLimit{-1};

enum class Kind { Other, Section, Key };

// One line of the file, as offsets into its bytes: [begin, contentEnd) is the
// text, [contentEnd, end) the line end ("\n", "\r\n" or nothing on the last line).
struct Line
{
    qsizetype begin = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
    Kind kind = Kind::Other;
    QString name;             // the section's or the key's name, trimmed
    bool nameValid = false;   // false: a name that is not UTF-8, which matches nothing
    qsizetype valueBegin = 0; // keys: first byte after "="
};

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The code page of the files that the earlier Windows release wrote: Latin-1
// but for 0x80-0x9F. The five bytes it leaves undefined map to the control
// characters of the same number, as Windows itself maps them.
QString decodeWindows1252(QByteArrayView bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const uchar b = uchar(c);
        *out++ = b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

// A value as the file holds it: UTF-8, or else the Windows code page.
QString decodeValue(QByteArrayView bytes)
{
    if (auto text = decodeUtf8(bytes))
        return *std::move(text);
    return decodeWindows1252(bytes);
}

// A file saved as UTF-16 with a byte order mark, as Windows editors save
// "Unicode" text, becomes UTF-8 with a byte order mark; anything else stays as it is.
QByteArray asUtf8(QByteArray bytes)
{
    std::optional<QStringConverter::Encoding> utf16;
    if (bytes.startsWith("\xFF\xFE"))
        utf16 = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        utf16 = QStringConverter::Utf16BE;
    if (!utf16)
        return bytes;
    QStringDecoder decoder(*utf16, QStringConverter::Flag::Stateless);
    const QString text = decoder(QByteArrayView(bytes).sliced(2));
    return Bom + text.toUtf8();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBytes(QByteArrayView bytes)
{
    qsizetype b = 0, e = bytes.size();
    while (b < e && isBlank(bytes[b]))
        ++b;
    while (e > b && isBlank(bytes[e - 1]))
        --e;
    return bytes.sliced(b, e - b);
}

// Names are trimmed of blanks and tabs, the same in the file and in a request.
QString trimmedName(const QString &name)
{
    qsizetype b = 0, e = name.size();
    while (b < e && (name[b] == QLatin1Char(' ') || name[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (name[e - 1] == QLatin1Char(' ') || name[e - 1] == QLatin1Char('\t')))
        --e;
    return name.mid(b, e - b);
}

void setName(Line &line, QByteArrayView raw)
{
    const auto name = decodeUtf8(trimmedBytes(raw));
    line.nameValid = name.has_value() && !name->isEmpty();
    if (line.nameValid)
        line.name = *name;
}

void classify(Line &line, const QByteArray &bytes)
{
    const QByteArrayView content(bytes.constData() + line.begin, line.contentEnd - line.begin);
    const QByteArrayView text = trimmedBytes(content);
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close > 0) {
            line.kind = Kind::Section;
            setName(line, text.sliced(1, close - 1));
            return;
        }
    }
    if (text.startsWith(';') || text.startsWith('#') || text.startsWith('['))
        return;
    const qsizetype eq = content.indexOf('=');
    if (eq < 0)
        return;
    line.kind = Kind::Key;
    setName(line, content.first(eq));
    line.valueBegin = line.begin + eq + 1;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Walks the file's lines in order, telling for each whether it lies in the
// section asked for (keys only). Lines are not kept, so a huge file costs no
// more than its bytes.
class Scanner
{
public:
    explicit Scanner(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        if (bytes.startsWith(Bom))
            m_pos = Bom.size();
        m_textBegin = m_pos;
    }

    bool next(Line &line)
    {
        if (m_pos >= m_bytes.size())
            return false;
        line = Line();
        line.begin = m_pos;
        const qsizetype nl = m_bytes.indexOf('\n', m_pos);
        line.end = nl < 0 ? m_bytes.size() : nl + 1;
        line.contentEnd = nl < 0 ? m_bytes.size() : nl;
        // A CR before the line end belongs to the line end, also on a cut-off last line.
        if (line.contentEnd > line.begin && m_bytes[line.contentEnd - 1] == '\r')
            --line.contentEnd;
        if (!m_newlineSeen && nl >= 0) {
            m_newlineSeen = true;
            if (line.contentEnd < nl)
                m_newline = "\r\n";
        }
        classify(line, m_bytes);
        m_pos = line.end;
        return true;
    }

    // The line end of the file's first line: new lines follow it.
    QByteArray newline() const { return m_newline; }
    qsizetype textBegin() const { return m_textBegin; }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_textBegin = 0;
    bool m_newlineSeen = false;
    QByteArray m_newline = "\n";
};

// What a write needs to know of the file about one key.
struct KeyPlaces
{
    QVector<Line> keys;             // every line of the key, in file order
    qsizetype sectionInsertAt = -1; // end of the first section's last key line or header
    bool sectionEndsWithoutNewline = false;
    QByteArray newline = "\n";
    qsizetype textBegin = 0;
};

KeyPlaces findKey(const QByteArray &bytes, const QString &section, const QString &key)
{
    KeyPlaces places;
    Scanner scanner(bytes);
    Line line;
    bool inSection = false;
    bool inFirstSection = false;
    bool firstSectionSeen = false;
    while (scanner.next(line)) {
        if (line.kind == Kind::Section) {
            inSection = line.nameValid && sameName(line.name, section);
            inFirstSection = inSection && !firstSectionSeen;
            if (inFirstSection) {
                firstSectionSeen = true;
                places.sectionInsertAt = line.end;
                places.sectionEndsWithoutNewline = line.end == line.contentEnd;
            }
        } else if (line.kind == Kind::Key && inSection) {
            // New keys go after the section's last key, so blank lines and comments
            // before the next section stay there.
            if (inFirstSection) {
                places.sectionInsertAt = line.end;
                places.sectionEndsWithoutNewline = line.end == line.contentEnd;
            }
            if (line.nameValid && sameName(line.name, key))
                places.keys.append(line);
        }
    }
    places.newline = scanner.newline();
    places.textBegin = scanner.textBegin();
    return places;
}

// The file's bytes; nullopt when it exists but cannot be read. A missing file is empty.
// The file is opened first and only then read, with no look at its name in
// between: while another program replaces it, the name leads to the old file
// or to the new one, and the old one, open, reads whole though it has no name
// any more.
std::optional<QByteArray> load(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QByteArray();
        return std::nullopt;
    }
    QByteArray bytes;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return asUtf8(std::move(bytes));
}

// The messages are for the user, in Italian and in UTF-8.
[[noreturn]] void fail(const QString &message)
{
    throw IniError(message.toStdString());
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void checkFileName(const QString &path)
{
    if (path.isEmpty())
        fail(QStringLiteral("Il file delle impostazioni non ha un nome"));
    if (QFileInfo(path).isDir())
        fail(QStringLiteral("Il file delle impostazioni %1 è una cartella").arg(shown(path)));
}

// The file's bytes for a write, whose caller has checked the name (before taking the lock).
QByteArray loadForWriting(const QString &path)
{
    auto bytes = load(path);
    if (!bytes)
        fail(QStringLiteral("Impossibile leggere il file delle impostazioni %1").arg(shown(path)));
    return std::move(*bytes);
}

[[noreturn]] void failWrite(const QString &path, const char *what, int error)
{
    fail(QStringLiteral("Impossibile scrivere il file delle impostazioni %1: %2 (%3)")
             .arg(shown(path), qz::systemReason(error), QString::fromUtf8(what)));
}

// Writes all bytes, through the limit a test may have set.
bool writeAll(int fd, const QByteArray &bytes)
{
    const qint64 limit = writeLimit.load();
    qsizetype done = 0;
    while (done < bytes.size()) {
        qsizetype chunk = bytes.size() - done;
        if (limit >= 0 && done + chunk > limit) {
            chunk = qMax<qsizetype>(0, limit - done);
            if (chunk == 0) {
                errno = ENOSPC;
                return false;
            }
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// A temporary file is "<name>.~qztmp~" and six letters and digits: a mark that
// no one types, so that the clean-up at start-up never takes a file of the
// user's ("quarzel.ini.bak123", "quarzel.ini.Backup"). Earlier releases used
// "<name>." and six letters and digits alone; a leftover of theirs cannot be
// told from a user's copy and is left where it is.
const QString TemporaryMark = QStringLiteral(".~qztmp~");
constexpr int TemporaryRandomChars = 6;

QString temporarySuffix()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix = TemporaryMark;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < TemporaryRandomChars; ++i)
        suffix += QLatin1Char(chars[random->bounded(int(sizeof chars - 1))]);
    return suffix;
}

bool isTemporaryName(const QString &fileName, const QString &baseName)
{
    const QString prefix = baseName + TemporaryMark;
    if (fileName.size() != prefix.size() + TemporaryRandomChars || !fileName.startsWith(prefix))
        return false;
    for (const QChar c : QStringView(fileName).sliced(prefix.size())) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

// Replaces the file by one holding `bytes`: a temporary file in the same folder
// is written, flushed to the disk and checked, then renamed over the file, and
// the folder is flushed so the rename survives a power cut. Whatever fails, the
// old file stays exactly as it was and IniError is raised.
void save(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // A read-only file stays unchanged, also for a user whom the system would let write it.
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        fail(QStringLiteral("Il file delle impostazioni %1 è di sola lettura").arg(shown(path)));
    // A link is followed: the file it points to is replaced, the link stays.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    const QByteArray native = QFile::encodeName(target);

    struct stat old = {};
    const bool existed = ::stat(native.constData(), &old) == 0;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = native + QFile::encodeName(temporarySuffix());
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            failWrite(path, "non si può creare il file temporaneo", errno);
    }
    int error = 0;
    const char *what = nullptr;
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
        what = "non si possono mantenere i permessi del file";
    } else if (!writeAll(fd, bytes)) {
        error = errno;
        what = "scrittura non riuscita";
    } else if (::fsync(fd) != 0) {
        error = errno;
        what = "salvataggio su disco non riuscito";
    } else {
        struct stat written = {};
        if (::fstat(fd, &written) != 0) {
            error = errno;
            what = "non si può verificare il file scritto";
        } else if (written.st_size != bytes.size()) {
            error = ENOSPC;
            what = "il file scritto è incompleto";
        }
    }
    if (::close(fd) != 0 && !what) {
        error = errno;
        what = "chiusura non riuscita";
    }
    if (!what && ::rename(temporary.constData(), native.constData()) != 0) {
        error = errno;
        what = "sostituzione del file non riuscita";
    }
    if (what) {
        ::unlink(temporary.constData());
        failWrite(path, what, error);
    }
    // The new file is in place; a folder that cannot be flushed does not undo that.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Why a file cannot be created in the folder of `path`, as far as the folder
// tells: a full disk, or no right to write there.
int folderError(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs disk = {};
    if (::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0)
        return ENOSPC;
    if (::access(folder.constData(), W_OK) != 0)
        return errno;
    return EIO;
}

// Serialises the read-modify-write of every process that writes the file,
// through a lock file beside it. A lock left by a process that died is taken over.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
        : m_lock(path + QStringLiteral(".lock"))
    {
        if (!m_lock.tryLock(LockWaitMs)) {
            if (m_lock.error() == QLockFile::LockFailedError)
                fail(QStringLiteral("Impossibile scrivere il file delle impostazioni %1: un "
                                    "altro programma lo sta scrivendo")
                         .arg(shown(path)));
            fail(QStringLiteral("Impossibile scrivere il file delle impostazioni %1: %2 (non si "
                                "può creare il file di blocco)")
                     .arg(shown(path), qz::systemReason(folderError(path))));
        }
    }

private:
    QLockFile m_lock;
};

bool fitsOnOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QChar(0));
}

void checkNames(const QString &section, const QString &key)
{
    if (section.isEmpty() || !fitsOnOneLine(section) || section.contains(QLatin1Char(']')))
        fail(QStringLiteral("Nome di sezione non valido per il file delle impostazioni"));
    if (key.isEmpty() || !fitsOnOneLine(key) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('#')))
        fail(QStringLiteral("Nome di chiave non valido per il file delle impostazioni"));
}

} // namespace

void IniFile::setFileName(const QString &path)
{
    m_fileName = path;
}

QString IniFile::fileName() const
{
    return m_fileName;
}

QString IniFile::readKey(const QString &section, const QString &key) const
{
    if (m_fileName.isEmpty())
        return QString();
    try {
        const auto bytes = load(m_fileName);
        if (!bytes)
            return QString();
        const QString s = trimmedName(section), k = trimmedName(key);
        Scanner scanner(*bytes);
        Line line;
        bool inSection = false;
        while (scanner.next(line)) {
            if (line.kind == Kind::Section) {
                inSection = line.nameValid && sameName(line.name, s);
            } else if (line.kind == Kind::Key && inSection && line.nameValid &&
                       sameName(line.name, k)) {
                const QByteArrayView raw(bytes->constData() + line.valueBegin,
                                         line.contentEnd - line.valueBegin);
                return decodeValue(raw);
            }
        }
    } catch (...) {
        // Out of memory on a huge file: the key reads as missing.
    }
    return QString();
}

namespace {

// Puts `value` under the key in the file's bytes, as writeKey describes.
void putValue(QByteArray &bytes, const QString &s, const QString &k, const QString &value)
{
    const KeyPlaces places = findKey(bytes, s, k);
    const QByteArray valueBytes = value.toUtf8();
    const QByteArray &nl = places.newline;

    if (!places.keys.isEmpty()) {
        // The first copy counts; it keeps the key as the file spells it, blanks included.
        const Line &line = places.keys.first();
        bytes.replace(line.valueBegin, line.contentEnd - line.valueBegin, valueBytes);
    } else if (places.sectionInsertAt >= 0) {
        QByteArray insert;
        if (places.sectionEndsWithoutNewline)
            insert += nl;
        insert += k.toUtf8() + '=' + valueBytes + nl;
        bytes.insert(places.sectionInsertAt, insert);
    } else {
        QByteArray block;
        if (bytes.size() > places.textBegin) {
            if (!bytes.endsWith('\n'))
                block += nl;
            if (!bytes.endsWith("\n\n") && !bytes.endsWith("\n\r\n"))
                block += nl;
        }
        block += '[' + s.toUtf8() + ']' + nl + k.toUtf8() + '=' + valueBytes + nl;
        bytes += block;
    }
}

void checkValue(const QString &value)
{
    if (!fitsOnOneLine(value))
        fail(QStringLiteral("Un valore del file delle impostazioni non può andare a capo"));
}

} // namespace

void IniFile::writeKey(const QString &section, const QString &key, const QString &value)
{
    writeKeys(section, {{key, value}});
}

void IniFile::writeKeys(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    if (values.isEmpty())
        return;
    const QString s = trimmedName(section);
    for (const auto &[key, value] : values) {
        checkNames(s, trimmedName(key));
        checkValue(value);
    }
    checkFileName(m_fileName);
    WriteLock lock(m_fileName);
    QByteArray bytes = loadForWriting(m_fileName);
    for (const auto &[key, value] : values)
        putValue(bytes, s, trimmedName(key), value);
    save(m_fileName, bytes);
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    checkFileName(m_fileName);
    WriteLock lock(m_fileName);
    QByteArray bytes = loadForWriting(m_fileName);
    const KeyPlaces places = findKey(bytes, trimmedName(section), trimmedName(key));
    if (places.keys.isEmpty())
        return;
    for (qsizetype i = places.keys.size() - 1; i >= 0; --i) {
        const Line &line = places.keys[i];
        bytes.remove(line.begin, line.end - line.begin);
    }
    save(m_fileName, bytes);
}

QString IniFile::problem() const
{
    if (m_fileName.isEmpty())
        return QString();
    const QFileInfo info(m_fileName);
    if (info.isDir())
        return QStringLiteral("%1 è una cartella: le impostazioni non possono essere salvate.")
            .arg(QDir::toNativeSeparators(m_fileName));
    return QString();
}

void IniFile::removeStaleTemporaryFiles() const
{
    if (m_fileName.isEmpty())
        return;
    const QFileInfo info(m_fileName);
    const QString base = info.fileName();
    QDir folder = info.absoluteDir();
    const auto leftovers = [&] {
        QStringList found;
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (isTemporaryName(name, base))
                found << name;
        }
        return found;
    };
    // Most starts find none, and then take no lock.
    if (leftovers().isEmpty())
        return;
    // Under the lock no write is under way, so every temporary file is a leftover.
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(1000))
        return;
    for (const QString &name : leftovers())
        folder.remove(name);
}

namespace testing {

void failWritesAfter(qint64 bytes)
{
    writeLimit = bytes;
}

} // namespace testing

} // namespace ini
