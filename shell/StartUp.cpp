#include "shell/StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString OptionsFileName()
{
    return QStringLiteral("ProjectOptions");
}

ProgramFolders NormalProgramFolders(const QString &exeFolder)
{
    const QString exe = QDir::fromNativeSeparators(exeFolder);
    return {exe + QStringLiteral("/Common/") + OptionsFileName(), exe + QStringLiteral("/Temp")};
}

ProgramFolders PreparePerUserFolders(const QString &documentsFolder,
                                     const QString &sourceOptionsFile)
{
    // An unknown Documents folder leaves the paths at the root, as the folder names are joined
    // to the empty text.
    const QString docs = QDir::fromNativeSeparators(documentsFolder);
    const QString base = docs + QStringLiteral("/Brenhold/Utilities/VantoraQuarnImp");
    if (!QFileInfo(base + QStringLiteral("/Common")).isDir()) {
        // One level at a time, each result ignored: what exists already stays as it is.
        QDir dir;
        dir.mkdir(docs + QStringLiteral("/Brenhold"));
        dir.mkdir(docs + QStringLiteral("/Brenhold/Utilities"));
        dir.mkdir(base);
        dir.mkdir(base + QStringLiteral("/Common"));
        dir.mkdir(base + QStringLiteral("/Temp"));
    }
    const ProgramFolders folders{base + QStringLiteral("/Common/") + OptionsFileName(),
                                 base + QStringLiteral("/Temp")};
    // QFile::copy never overwrites: a per-user copy, once made, keeps the user's changes.
    QFile::copy(sourceOptionsFile, folders.sOptionPath);
    return folders;
}

ProgramFolders PrepareProgramFolders(const QString &exeFolder, const QString &documentsFolder,
                                     const std::function<bool()> &commonFolderWritable)
{
    const ProgramFolders normal = NormalProgramFolders(exeFolder);
    if (commonFolderWritable())
        return normal;
    return PreparePerUserFolders(documentsFolder, normal.sOptionPath);
}
