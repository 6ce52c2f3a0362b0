#pragma once

#include <QString>

namespace vantora {

// Company books are nobody else's business on a shared machine: the files and folders made for
// them can be read by their owner only.

// Creates folder and the folders above it that are missing, each with mode 0700. Folders that
// exist already are left as they are.
void createPrivateFolders(const QString &folder);

// Creates path as a new empty file with mode 0600; fails when something exists there.
void createPrivateFile(const QString &path);

} // namespace vantora
