#pragma once

#include "platform/core/FileStamp.h"
#include "platform/core/FolderWatch.h"

#include <QString>
#include <memory>

namespace plat {

// A FileStamp whose file's folder is watched: while nothing at all happened in the folder, the
// file is not even looked at. Otherwise the stamp decides, as it would alone.
class WatchedFileStamp
{
public:
    // Watches the file's folder, then takes the file as it is now; call it before reading the
    // file for use, so that a write from then on shows as a change.
    void take(const QString &fileName);
    // True only when the file taken is certainly as it was taken.
    bool unchanged(const QString &fileName);
    // Forgets the file taken; the folder stays watched.
    void clear();

private:
    QString m_fileName;
    QString m_folderName;
    std::unique_ptr<FolderWatch> m_folder;
    FileStamp m_stamp;
};

} // namespace plat
