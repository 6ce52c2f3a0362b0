#include "support/FileContents.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Returns 0 or the error number of the write that failed.
int writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += written;
    }
    return 0;
}

// Returns 0 or the error number: the bytes are on the disk and the file holds exactly them.
int checkSaved(int fd, qint64 size)
{
    if (::fsync(fd) != 0)
        return errno;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return errno;
    return status.st_size == size ? 0 : EIO;
}

// Returns 0 or the error number of the failed reservation.
int reserveRoom(int fd, qint64 size)
{
    if (size == 0)
        return 0;
    return ::posix_fallocate(fd, 0, size);
}

void overwriteInPlace(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        throw plat::FileOpenError(fileName, file.errorString());
    const QByteArray old = file.readAll();
    const int fd = file.handle();
    int error = reserveRoom(fd, bytes.size());
    if (error != 0) {
        // The reservation may have grown the file; its old bytes are untouched.
        static_cast<void>(::ftruncate(fd, old.size()));
        throw plat::FileWriteError(fileName, systemReason(error));
    }
    error = writeAll(fd, bytes);
    if (error == 0 && ::ftruncate(fd, bytes.size()) != 0)
        error = errno;
    if (error == 0)
        error = checkSaved(fd, bytes.size());
    if (error != 0) {
        // Put the old text back as far as the disk lets us.
        static_cast<void>(writeAll(fd, old));
        static_cast<void>(::ftruncate(fd, old.size()));
        throw plat::FileWriteError(fileName, systemReason(error));
    }
}

} // namespace

void SaveFileContents(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    // Qt's own fallback truncates the file before the new text is written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (QFileInfo(fileName).isFile()) {
            overwriteInPlace(fileName, bytes);
            return;
        }
        throw plat::FileOpenError(fileName, file.errorString());
    }
    // Written past Qt's buffer: its last flush inside commit() can fail without a word.
    const int fd = file.handle();
    int error = writeAll(fd, bytes);
    if (error == 0)
        error = checkSaved(fd, bytes.size());
    if (error != 0) {
        file.cancelWriting();
        throw plat::FileWriteError(fileName, systemReason(error));
    }
    if (!file.commit())
        throw plat::FileWriteError(fileName, file.errorString());
}
