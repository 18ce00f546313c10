#pragma once

#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

// The settings store: an ordinary INI file of "[section]" lines and
// "key=value" lines, in UTF-8.
//
// - Section and key names match without regard to case; values are kept exactly
//   as written (no trimming, quoting, escaping or list parsing).
// - Nothing is cached: every read opens the file, every write replaces it at once.
// - A write goes to a temporary file in the same folder that is flushed to the
//   disk, checked, then renamed over the file, so the file is always either the
//   old one or the new one; a write that cannot be completed (a full disk) leaves
//   the old file exactly as it was and raises IniError.
// - Writes of several processes take turns through a lock file beside the file
//   ("<name>.lock"), so none undoes another's change.
// - A file in UTF-16 with a byte order mark is read too; a write turns it into
//   UTF-8. A value that is not valid UTF-8 is read as Windows-1252, the code page
//   of the files the earlier Windows release wrote.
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
    // cannot be read.
    QString readKey(const QString &section, const QString &key) const;
    // Creates the file, the section or the key as needed. Throws IniError when
    // the file cannot be written, or when a name or the value would not fit on
    // one line of the file (a line break in it, "=" in a key, "]" in a section).
    void writeKey(const QString &section, const QString &key, const QString &value);
    // Writes several keys of one section in one replacement of the file, in
    // order, as writeKey would one by one: all of them are written or, when one
    // is refused or the file cannot be written, none.
    void writeKeys(const QString &section, const QList<std::pair<QString, QString>> &values);
    // A missing key, section or file is not an error. Throws IniError when the
    // file cannot be written.
    void deleteKey(const QString &section, const QString &key);

    // Why the file cannot hold settings at all (it is a folder), in a sentence
    // for the user; "" when it can.
    QString problem() const;
    // Removes the temporary files that writes cut off by a crash or a kill left
    // beside the file, and no other file: only names that carry the store's own
    // mark. Never throws.
    void removeStaleTemporaryFiles() const;

private:
    QString m_fileName;
};

namespace testing {
// Makes every later write of a settings file fail as on a full disk once
// `bytes` bytes of it are written; -1 lifts the limit.
void failWritesAfter(qint64 bytes);
} // namespace testing

} // namespace ini
