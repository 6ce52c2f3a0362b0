/*
 * Keeps the current login as a small JSON file that is replaced whole instead of being edited in
 * place. Writing goes through a temporary file and a rename. Reading tells a missing record, which
 * means that nobody is logged in, from an unusable one, which throws. Nothing is cached here, so
 * each call works on the file as it is then.
 */
#include "server/LoginRecord.h"

#include "platform/automation/AutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora {

namespace {

[[noreturn]] void failWrite(const QString &path, int error)
{
    throw plat::AutomationError(QStringLiteral("Cannot write the login record \"%1\": %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// Writes all bytes to a new file created with mode 0600 and renames it over the target, so a
// reader never sees a half-written record and the record is never readable by others.
void writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds for a folder that exists, so the mode set next is applied to an old
    // folder too.
    if (!QDir().mkpath(folder))
        failWrite(path, EACCES);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The temporary file lies beside its target because rename works only within one file system.
    const QString temp = path + QStringLiteral(".new");
    const QByteArray tempName = QFile::encodeName(temp);
    ::unlink(tempName.constData());
    // O_EXCL insists on a new file, since an existing one would keep its old mode; a leftover from
    // an interrupted write is therefore unlinked first.
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        failWrite(path, errno);
    qsizetype done = 0;
    // One write may take only part of the bytes: if 60 of 100 are taken, the next round offers 40
    // from offset 60.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is saved first because the cleanup calls may overwrite it.
            const int error = errno;
            ::close(fd);
            ::unlink(tempName.constData());
            failWrite(path, error);
        }
        done += n;
    }
    // The bytes are flushed before the rename, so that the record's name does not come to stand
    // for data that never reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        failWrite(path, error);
    }
    if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        failWrite(path, error);
    }
}

} // namespace

QString LoginRecord::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VantoraBooks/login");
}

std::optional<LoginRecord> LoginRecord::read()
{
    return read(filePath());
}

std::optional<LoginRecord> LoginRecord::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw plat::AutomationError(QStringLiteral("Cannot read the login record \"%1\": %2")
                                        .arg(file.fileName(), file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject object = doc.object();
    LoginRecord record{object.value(QStringLiteral("database")).toString(),
                       object.value(QStringLiteral("user")).toString()};
    // Text that does not parse gives an empty object and so an empty database; a missing or
    // non-string database ends here as well. An empty user is accepted.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || record.database.isEmpty())
        throw plat::AutomationError(
            QStringLiteral("The login record \"%1\" is damaged; log in again")
                .arg(file.fileName()));
    return record;
}

void LoginRecord::write() const
{
    QJsonObject object;
    object.insert(QStringLiteral("database"), database);
    object.insert(QStringLiteral("user"), user);
    writePrivateFile(filePath(), QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool LoginRecord::remove()
{
    QFile file(filePath());
    // Logging out twice is no error; the second call returns false.
    if (!file.exists())
        return false;
    if (!file.remove())
        throw plat::AutomationError(QStringLiteral("Cannot remove the login record \"%1\": %2")
                                        .arg(file.fileName(), file.errorString()));
    return true;
}

} // namespace vantora
