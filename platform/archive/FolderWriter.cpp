/*
 * Writes below the target folder using descriptors and single name steps instead of whole paths,
 * so that a link met on the way is refused by the kernel at the moment of opening. Folder walks
 * down from m_root and caches the last descriptor, and CreateFile makes a file in the folder it is
 * given. Both note what they created, which RemoveWhatWasWritten later takes back.
 */
#include "platform/archive/FolderWriter.h"

#include "platform/archive/EntryFailure.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openFolderNoFollow(int parent, const char *name)
{
    int fd;
    do {
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FolderWriter::FolderWriter(const QString &targetFolder)
{
    if (!QDir().mkpath(targetFolder))
        throw EntryFailure(QStringLiteral("the folder \"%1\" cannot be created").arg(targetFolder));
    // The target itself may be a link, as the caller chose it; O_NOFOLLOW applies to the steps
    // below it. Folders made by mkpath are not recorded and stay after a cleanup.
    m_root =
        ::open(QFile::encodeName(targetFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_root < 0)
        throw EntryFailure(QStringLiteral("the folder \"%1\" cannot be opened: %2")
                               .arg(targetFolder, systemError(errno)));
}

FolderWriter::~FolderWriter()
{
    if (m_cachedFd >= 0 && m_cachedFd != m_root)
        ::close(m_cachedFd);
    if (m_root >= 0)
        ::close(m_root);
}

int FolderWriter::Folder(const QList<QByteArray> &steps)
{
    if (steps.isEmpty())
        return m_root;
    if (m_cachedFd >= 0 && steps == m_cachedSteps)
        return m_cachedFd;
    // The old descriptor is closed and the cache emptied before the walk, so that a walk ending in
    // an exception leaves no closed descriptor behind for the destructor to close again.
    if (m_cachedFd >= 0 && m_cachedFd != m_root)
        ::close(m_cachedFd);
    m_cachedFd = -1;
    m_cachedSteps.clear();

    int current = m_root;
    QByteArray walked;
    QList<QByteArray> stepsSoFar;
    for (const QByteArray &step : steps) {
        walked += walked.isEmpty() ? step : "/" + step;
        stepsSoFar.append(step);
        int next = openFolderNoFollow(current, step.constData());
        if (next < 0 && errno == ENOENT) {
            // EEXIST means that someone else made the name since the failed open. It is then
            // opened like an existing folder but not recorded, so the cleanup leaves it alone.
            if (::mkdirat(current, step.constData(), 0777) == 0)
                m_createdFolders.append(stepsSoFar);
            else if (errno != EEXIST) {
                const int error = errno;
                if (current != m_root)
                    ::close(current);
                throw EntryFailure(QStringLiteral("the folder \"%1\" cannot be created: %2")
                                       .arg(QString::fromUtf8(walked), systemError(error)));
            }
            next = openFolderNoFollow(current, step.constData());
        }
        // errno is saved first because close may overwrite it. The parent is released after each
        // step, except m_root, which the writer keeps.
        const int error = errno;
        if (current != m_root)
            ::close(current);
        if (next < 0) {
            if (error == ELOOP || error == ENOTDIR)
                throw EntryFailure(QStringLiteral("\"%1\" is a link or a file, not a folder")
                                       .arg(QString::fromUtf8(walked)));
            throw EntryFailure(QStringLiteral("the folder \"%1\" cannot be opened: %2")
                                   .arg(QString::fromUtf8(walked), systemError(error)));
        }
        current = next;
    }
    m_cachedFd = current;
    m_cachedSteps = steps;
    return current;
}

int FolderWriter::CreateFile(int folderFd, const QByteArray &name)
{
    // O_EXCL never follows a link; whatever holds the name is removed first, one attempt only,
    // so a racing creator cannot keep us looping.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folderFd, name.constData(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {
        if (::unlinkat(folderFd, name.constData(), 0) != 0) {
            const int error = errno;
            // Without AT_REMOVEDIR unlinkat does not remove folders; Linux reports one as EISDIR,
            // POSIX names EPERM.
            if (error == EISDIR || error == EPERM)
                throw EntryFailure(QStringLiteral("a folder of that name is in the way"));
            throw EntryFailure(
                QStringLiteral("the existing file cannot be replaced: %1").arg(systemError(error)));
        }
        fd = ::openat(folderFd, name.constData(), flags, 0666);
    }
    if (fd < 0)
        throw EntryFailure(
            QStringLiteral("the file cannot be created: %1").arg(systemError(errno)));
    // The path is recorded, not the descriptor, which the next Folder call may close. The steps
    // come from the cache, so folderFd must be the result of the latest Folder call.
    m_createdFiles.append({folderFd == m_root ? QList<QByteArray>() : m_cachedSteps, name});
    return fd;
}

int FolderWriter::openExisting(const QList<QByteArray> &steps) const
{
    // Starting from a duplicate lets the loop close each descriptor it leaves without ever closing
    // m_root; the caller closes the result, even for empty steps.
    int current = ::fcntl(m_root, F_DUPFD_CLOEXEC, 0);
    for (const QByteArray &step : steps) {
        if (current < 0)
            return -1;
        const int next = openFolderNoFollow(current, step.constData());
        ::close(current);
        current = next;
    }
    return current;
}

void FolderWriter::RemoveWhatWasWritten() noexcept
{
    for (const auto &[steps, name] : std::as_const(m_createdFiles)) {
        const int folder = openExisting(steps);
        if (folder >= 0) {
            ::unlinkat(folder, name.constData(), 0);
            ::close(folder);
        }
    }
    m_createdFiles.clear();
    // Inner folders were made after their parents: removing from the end empties them first.
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it) {
        // For the record [a, b] the parent is [a] and the name is b. [a] was recorded earlier and
        // so comes later here, when b is gone; unlinkat fails on a folder that still holds
        // something, which keeps it.
        QList<QByteArray> parent = *it;
        const QByteArray name = parent.takeLast();
        const int folder = openExisting(parent);
        if (folder >= 0) {
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
            ::close(folder);
        }
    }
    m_createdFolders.clear();
}

void FolderWriter::RemoveFile(int folderFd, const QByteArray &name) noexcept
{
    ::unlinkat(folderFd, name.constData(), 0);
}

} // namespace plat
