#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace plat {

// Creates folders and files below one target folder without ever following a link found below
// it, so an entry can neither be redirected out of the target by a link that is already there.
// Failures are raised as EntryFailure.
class FolderWriter
{
public:
    // Creates the target folder (and the folders on its way) when it does not exist.
    explicit FolderWriter(const QString &targetFolder);
    ~FolderWriter();
    FolderWriter(const FolderWriter &) = delete;
    FolderWriter &operator=(const FolderWriter &) = delete;

    // The folder below the target that the steps name, created where missing. A link or a file
    // in the way is refused. The descriptor stays owned by the writer and is valid until the
    // next call.
    int Folder(const QList<QByteArray> &steps);

    // A new empty file in the folder, opened for writing. An existing file or link of that name
    // is replaced (the link itself, never what it points to); a folder of that name is refused.
    int CreateFile(int folderFd, const QByteArray &name);

    // Removes a file created by CreateFile whose content failed; quietly, as cleanup.
    static void RemoveFile(int folderFd, const QByteArray &name) noexcept;

    // Removes every file this writer created and then the folders it created, quietly, as the
    // cleanup of a failed extraction. A folder that holds something else stays.
    void RemoveWhatWasWritten() noexcept;

private:
    // The folder the steps name, opened without creating anything; -1 when it is not there.
    int openExisting(const QList<QByteArray> &steps) const;

    int m_root = -1;
    QList<QList<QByteArray>> m_createdFolders; // in the order they were made
    QList<QPair<QList<QByteArray>, QByteArray>> m_createdFiles;
    int m_cachedFd = -1; // the folder of the last entry, reused while entries share it
    QList<QByteArray> m_cachedSteps;
};

} // namespace plat
