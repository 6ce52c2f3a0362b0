#include "server/PrivateFiles.h"

#include "platform/automation/AutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora {

namespace {

[[noreturn]] void failCreate(const QString &path, int error)
{
    throw plat::AutomationError(QStringLiteral("Cannot create \"%1\": %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void createPrivateFolders(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Walk down from the root so that every folder made on the way gets the private mode, which
    // the umask could only narrow.
    qsizetype at = 0;
    do {
        at = path.indexOf(u'/', at + 1);
        const QString level = at < 0 ? path : path.left(at);
        const QByteArray name = QFile::encodeName(level);
        if (::mkdir(name.constData(), 0700) == 0) {
            ::chmod(name.constData(), 0700);
            continue;
        }
        const int error = errno;
        if (error != EEXIST)
            failCreate(level, error);
        if (!QFileInfo(level).isDir())
            failCreate(level, ENOTDIR);
    } while (at >= 0);
}

void createPrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw plat::AutomationError(
                QStringLiteral("\"%1\" already exists; choose a new file").arg(path));
        failCreate(path, errno);
    }
    // The umask may have taken bits away; the owner keeps reading and writing.
    const bool private_ = ::fchmod(fd, 0600) == 0;
    const int error = errno;
    ::close(fd);
    if (!private_) {
        ::unlink(name.constData());
        failCreate(path, error);
    }
}

} // namespace vantora
