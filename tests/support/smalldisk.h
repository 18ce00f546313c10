#pragma once

// A small disk of its own for a test of a full disk: a tmpfs mounted on a
// folder for as long as the object lives (it needs the right to mount, which
// root has), and a file that fills it to the last byte.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testdisk {

class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes)
        : m_at(QFile::encodeName(folder))
    {
        const QByteArray size = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", m_at.constData(), "tmpfs", 0, size.constData()) != 0) {
            m_error = errno;
            m_at.clear();
        }
    }
    ~SmallDisk()
    {
        if (!m_at.isEmpty())
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return !m_at.isEmpty(); }
    // Why it could not be mounted.
    const char *whyNot() const { return std::strerror(m_error); }

private:
    QByteArray m_at;
    int m_error = 0;
};

// Writes into a file opened unbuffered until its disk has no byte left.
inline void fillUp(QFile &file)
{
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size()) {
    }
    while (file.write("x", 1) == 1) {
    }
}

} // namespace testdisk
