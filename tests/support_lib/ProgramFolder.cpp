/*
 * Sets up a throwaway program folder and redirects HOME and the application path to it for the
 * object's life. Both are settings of the whole process, so build it before any code that looks
 * them up.
 */
#include "ProgramFolder.h"

#include "platform/system/ApplicationPaths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

ProgramFolder::ProgramFolder()
{
    // Must be read before the application path is replaced below.
    const QString shipped = plat::ApplicationDirPath() + QStringLiteral("/Common/");
    QDir root(m_dir.path());
    if (!root.mkpath(QStringLiteral("Common")) || !root.mkpath(QStringLiteral("Temp")) ||
        !root.mkpath(QStringLiteral("home/Documents")))
        qFatal("ProgramFolder: cannot create the program folder copy");
    for (const QString &name : {QStringLiteral("ProjectOptions"), QStringLiteral("History.rtf")}) {
        const QString target = root.filePath(QStringLiteral("Common/") + name);
        if (!QFile::copy(shipped + name, target))
            qFatal("ProgramFolder: cannot copy %s", qPrintable(shipped + name));
        // The copies inherit the shipped files' permissions, and the start-up has to be able to
        // rewrite them.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(homePath()));
    plat::SetApplicationFilePathForTesting(root.filePath(QStringLiteral("VantoraQuarnImpV5")));
}

ProgramFolder::~ProgramFolder()
{
    plat::SetApplicationFilePathForTesting(QString());
    qputenv("HOME", m_savedHome);
}
