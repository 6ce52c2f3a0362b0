#include "platform/core/FileStamp.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Reads the file from its start into `into`, at most `limit` bytes.
bool readFrom(int file, QByteArray &into, qsizetype limit)
{
    into.resize(limit);
    qsizetype done = 0;
    while (done < limit) {
        const ssize_t got = ::pread(file, into.data() + done, size_t(limit - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    into.resize(done);
    return true;
}

} // namespace

bool FileStamp::Status::operator==(const Status &other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
}

FileStamp::~FileStamp()
{
    closeFile();
}

FileStamp::FileStamp(FileStamp &&other) noexcept
    : m_name(std::move(other.m_name)), m_path(std::move(other.m_path)), m_status(other.m_status),
      m_takenAt(other.m_takenAt), m_file(std::exchange(other.m_file, -1)),
      m_contents(std::move(other.m_contents)), m_taken(std::exchange(other.m_taken, false))
{
    other.clear();
}

FileStamp &FileStamp::operator=(FileStamp &&other) noexcept
{
    if (this != &other) {
        clear();
        m_name = std::move(other.m_name);
        m_path = std::move(other.m_path);
        m_status = other.m_status;
        m_takenAt = other.m_takenAt;
        m_file = std::exchange(other.m_file, -1);
        m_contents = std::move(other.m_contents);
        m_taken = std::exchange(other.m_taken, false);
        other.clear();
    }
    return *this;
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

bool FileStamp::keepContents()
{
    m_file = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_file < 0)
        return false;
    // The file opened must be the one whose status was taken, and read whole.
    struct stat st
    {
    };
    if (::fstat(m_file, &st) != 0 || st.st_dev != m_status.device || st.st_ino != m_status.inode ||
        st.st_size != m_status.size)
        return false;
    return readFrom(m_file, m_contents, qsizetype(m_status.size) + 1) &&
           m_contents.size() == qsizetype(m_status.size);
}

bool FileStamp::sameContents()
{
    // One byte more than kept, so that a file grown since shows.
    return readFrom(m_file, m_scratch, m_contents.size() + 1) && m_scratch == m_contents;
}

void FileStamp::closeFile()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_contents.clear();
    m_scratch.clear();
}

void FileStamp::take(const QString &fileName)
{
    clear();
    m_name = fileName;
    m_path = QFile::encodeName(fileName);
    m_takenAt = now();
    if (!status(m_path, m_status))
        return;
    if (tooRecent() && !keepContents()) {
        closeFile();
        return;
    }
    m_taken = true;
}

bool FileStamp::unchanged(const QString &fileName)
{
    if (!m_taken || fileName != m_name)
        return false;
    const timespec checkedAt = now();
    Status current;
    if (!status(m_path, current) || !(current == m_status))
        return false;
    if (!tooRecent())
        return true;
    if (!sameContents())
        return false;
    // The same contents at this later moment: writes from now on show in the times.
    m_takenAt = checkedAt;
    if (!tooRecent())
        closeFile();
    return true;
}

void FileStamp::clear()
{
    closeFile();
    m_name.clear();
    m_path.clear();
    m_status = {};
    m_takenAt = {};
    m_taken = false;
}

} // namespace plat
