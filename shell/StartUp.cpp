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
        // With every missing parent, the Documents folder included: many Linux homes have none.
        // Results are ignored; a failure shows later when the options file is read.
        QDir dir;
        dir.mkpath(base + QStringLiteral("/Common"));
        dir.mkpath(base + QStringLiteral("/Temp"));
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
