#pragma once

#include <QString>
#include <functional>

// Where the options file and the temporary folder lie for this run.
struct ProgramFolders
{
    QString sOptionPath; // the options file "ProjectOptions"
    QString sOthersPath; // the temporary folder, no trailing separator
};

// Base name of the options file, in the folder "Common".
QString OptionsFileName();

// The places beside the executable: <exe>/Common/ProjectOptions and <exe>/Temp.
ProgramFolders NormalProgramFolders(const QString &exeFolder);

// The per-user places under <documents>/Brenhold/Utilities/VantoraQuarnImp. The folders are
// created (each step on its own, failures ignored) only when its "Common" does not exist yet;
// the options file is copied there from sourceOptionsFile unless a copy already exists.
ProgramFolders PreparePerUserFolders(const QString &documentsFolder,
                                     const QString &sourceOptionsFile);

// Decides anew at every start: the normal places when commonFolderWritable answers true,
// otherwise the per-user places.
ProgramFolders PrepareProgramFolders(const QString &exeFolder, const QString &documentsFolder,
                                     const std::function<bool()> &commonFolderWritable);
