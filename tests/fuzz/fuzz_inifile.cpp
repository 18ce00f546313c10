// libFuzzer target for the settings store: any file content must read without
// a crash, and a write must read back and leave the rest of the file in place
// (in UTF-8: a UTF-16 file is converted by its first write).

#include "platform/ini/inifile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString scratchFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("quarzel.ini"));
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

QByteArray get(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = scratchFile();
    put(path, content);

    ini::IniFile ini;
    ini.setFileName(path);

    // Names taken from the input itself, so that the fuzzer finds keys of its own file.
    const QList<QByteArray> lines = content.split('\n');
    const QString section =
        QString::fromUtf8(lines.value(0)).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QString key = QString::fromUtf8(lines.value(1).split('=').value(0));
    const QString value = QString::fromUtf8(lines.value(1).split('=').value(1));
    (void)ini.readKey(section, key);
    (void)ini.readKey(QStringLiteral("SetUp"), QStringLiteral("IVA"));

    // A key in a section the file cannot hold yet: appended, the old bytes stay in front.
    const QString fresh = QStringLiteral("FuzzSection");
    const bool freshIsNew = !QString::fromUtf8(content).contains(fresh, Qt::CaseInsensitive);
    // A UTF-16 file is rewritten in UTF-8 by its first write.
    const bool utf16 = content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF");
    ini.writeKey(fresh, QStringLiteral("K"), QStringLiteral(" v,1 "));
    check(ini.readKey(fresh, QStringLiteral("k")) == QStringLiteral(" v,1 "));
    if (freshIsNew && !utf16)
        check(get(path).startsWith(content));

    try {
        ini.writeKey(section, key, value);
        check(ini.readKey(section, key) == value);
        check(ini.readKey(fresh, QStringLiteral("K")) == QStringLiteral(" v,1 ") ||
              QString::compare(section.trimmed(), fresh, Qt::CaseInsensitive) == 0);
        ini.deleteKey(section, key);
        check(ini.readKey(section, key).isEmpty());
    } catch (const ini::IniError &) {
        // Names or values that cannot go on one line are refused; nothing to check.
    }
    return 0;
}
