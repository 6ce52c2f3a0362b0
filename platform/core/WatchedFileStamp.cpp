#include "platform/core/WatchedFileStamp.h"

#include <QFileInfo>

namespace plat {

void WatchedFileStamp::take(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!m_folder || folder != m_folderName) {
        m_folder = std::make_unique<FolderWatch>(folder);
        m_folderName = folder;
    }
    // The watch is read before the stamp is taken: a write from then on shows in one or the other.
    m_folder->mayHaveChanged();
    m_fileName = fileName;
    m_stamp.take(fileName);
}

bool WatchedFileStamp::unchanged(const QString &fileName)
{
    // The watch is read first: a write after it shows at the next call.
    const bool maybeChanged = !m_folder || m_folder->mayHaveChanged();
    if (!maybeChanged && m_stamp.taken() && fileName == m_fileName)
        return true;
    return m_stamp.unchanged(fileName);
}

void WatchedFileStamp::clear()
{
    m_fileName.clear();
    m_stamp.clear();
}

} // namespace plat
