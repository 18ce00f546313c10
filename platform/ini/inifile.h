#pragma once

#include <QString>

#include <stdexcept>

// The settings store: an ordinary INI file of "[section]" lines and
// "key=value" lines, in UTF-8.
//
// - Section and key names match without regard to case; values are kept exactly
//   as written (no trimming, quoting, escaping or list parsing).
// - Nothing is cached: every read opens the file, every write replaces it at once.
// - A write goes to a temporary file in the same folder that is then renamed over
//   the file, so the file is always either the old one or the new one.
// - A write changes only its own line: every other line (comments, blank lines,
//   lines it cannot make sense of, a byte order mark, the line ends) stays as it was.
// - Where a key is written twice, the first one counts; deleting a key removes
//   every copy of it.
namespace ini {

class IniError : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class IniFile
{
public:
    void setFileName(const QString &path);
    QString fileName() const;

    // Never throws: "" when the key, its section or the file is missing or
    // cannot be read, and for a value that is not valid UTF-8.
    QString readKey(const QString &section, const QString &key) const;
    // Creates the file, the section or the key as needed. Throws IniError when
    // the file cannot be written, or when a name or the value would not fit on
    // one line of the file (a line break in it, "=" in a key, "]" in a section).
    void writeKey(const QString &section, const QString &key, const QString &value);
    // A missing key, section or file is not an error. Throws IniError when the
    // file cannot be written.
    void deleteKey(const QString &section, const QString &key);

private:
    QString m_fileName;
};

} // namespace ini
