#include "inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVector>

#include <optional>

namespace ini {

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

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
std::optional<QByteArray> load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QByteArray loadForWriting(const QString &path)
{
    if (path.isEmpty())
        throw IniError("settings file: no file name");
    if (QFileInfo(path).isDir())
        throw IniError("settings file: " + path.toStdString() + " is a folder");
    auto bytes = load(path);
    if (!bytes)
        throw IniError("settings file: cannot read " + path.toStdString());
    return std::move(*bytes);
}

void save(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // A read-only file stays unchanged, also for a user whom the system would let write it.
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        throw IniError("settings file: " + path.toStdString() + " is read-only");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniError("settings file: cannot write " + path.toStdString() + ": " +
                       file.errorString().toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw IniError("settings file: cannot write " + path.toStdString() + ": " +
                       file.errorString().toStdString());
}

bool fitsOnOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QChar(0));
}

void checkNames(const QString &section, const QString &key)
{
    if (section.isEmpty() || !fitsOnOneLine(section) || section.contains(QLatin1Char(']')))
        throw IniError("settings file: unusable section name");
    if (key.isEmpty() || !fitsOnOneLine(key) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('#')))
        throw IniError("settings file: unusable key name");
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
                return decodeUtf8(raw).value_or(QString());
            }
        }
    } catch (...) {
        // Out of memory on a huge file: the key reads as missing.
    }
    return QString();
}

void IniFile::writeKey(const QString &section, const QString &key, const QString &value)
{
    const QString s = trimmedName(section), k = trimmedName(key);
    checkNames(s, k);
    if (!fitsOnOneLine(value))
        throw IniError("settings file: a value cannot hold a line break");
    QByteArray bytes = loadForWriting(m_fileName);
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
    save(m_fileName, bytes);
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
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

} // namespace ini
