/*
 * Answers where the running executable and the Documents folder are. A path set for testing wins
 * over /proc/self/exe, which wins over Qt's own answer, and the executable's folder is cut from
 * whichever path won.
 */
#include "platform/system/ApplicationPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace plat {

namespace {

QString &testingFilePath()
{
    static QString path;
    return path;
}

} // namespace

QString ApplicationFilePath()
{
    if (!testingFilePath().isEmpty())
        return testingFilePath();
    // /proc/self/exe names the executable even when no application object exists yet.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!target.isEmpty())
        return target;
    return QCoreApplication::applicationFilePath();
}

QString ApplicationDirPath()
{
    return QFileInfo(ApplicationFilePath()).absolutePath();
}

void SetApplicationFilePathForTesting(const QString &filePath)
{
    // Made absolute here, so a later change of working directory does not alter the answer.
    testingFilePath() = filePath.isEmpty() ? QString() : QFileInfo(filePath).absoluteFilePath();
}

QString DocumentsFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace plat
