#pragma once

#include <QString>

namespace plat {

// Full path of the running executable. Works before (and without) an application object, since
// start-up code and tests ask for it early.
QString ApplicationFilePath();
// Folder of the running executable, without a trailing "/".
QString ApplicationDirPath();
// Makes ApplicationFilePath() answer the given path (and ApplicationDirPath() its folder), so tests
// can work against a copy of the program's folder; an empty path restores the real one.
void SetApplicationFilePathForTesting(const QString &filePath);

// The current user's Documents folder; the empty text when the system names none.
QString DocumentsFolderPath();

} // namespace plat
