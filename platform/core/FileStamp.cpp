#include "platform/core/FileStamp.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace plat {

namespace {

// Longer than the coarsest clock tick of a file system's times (two seconds on FAT).
constexpr time_t kSettleSeconds = 3;

timespec now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

bool operator==(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool readAll(const QByteArray &path, QByteArray &into)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    into = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

bool FileStamp::Status::operator==(const Status &other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
}

bool FileStamp::status(const QByteArray &path, Status &into)
{
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0)
        return false;
    into.device = st.st_dev;
    into.inode = st.st_ino;
    into.size = st.st_size;
    into.modified = st.st_mtim;
    into.changed = st.st_ctim;
    return true;
}

bool FileStamp::tooRecent() const
{
    // A later write leaves a change time of at least the taking time less one tick.
    const time_t latest = std::max(m_status.modified.tv_sec, m_status.changed.tv_sec);
    return latest + kSettleSeconds >= m_takenAt.tv_sec;
}

void FileStamp::take(const QString &fileName)
{
    clear();
    m_path = QFile::encodeName(fileName);
    m_takenAt = now();
    if (!status(m_path, m_status))
        return;
    if (tooRecent() && !readAll(m_path, m_contents))
        return;
    m_taken = true;
}

bool FileStamp::unchanged(const QString &fileName)
{
    if (!m_taken || QFile::encodeName(fileName) != m_path)
        return false;
    const timespec checkedAt = now();
    Status current;
    if (!status(m_path, current) || !(current == m_status))
        return false;
    if (!tooRecent())
        return true;
    QByteArray contents;
    if (!readAll(m_path, contents) || contents != m_contents)
        return false;
    // The same contents at this later moment: writes from now on show in the times.
    m_takenAt = checkedAt;
    if (!tooRecent())
        m_contents.clear();
    return true;
}

void FileStamp::clear()
{
    m_path.clear();
    m_status = {};
    m_takenAt = {};
    m_contents.clear();
    m_taken = false;
}

} // namespace plat
