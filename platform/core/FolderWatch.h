#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>

namespace plat {

// Tells cheaply whether anything may have happened in a folder since the last look. A kernel
// watch reports writes, renames and removals in the folder as they happen, so a look is one read
// of an empty queue instead of a walk of a path. Where no watch can be set, and once a second in
// any case (a folder above it may have been moved), every look answers "maybe".
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // False only when certainly nothing happened in the folder since the previous call.
    bool mayHaveChanged();

private:
    bool watch();
    bool drained();

    QByteArray m_folder;
    int m_queue = -1;
    int m_watch = -1;
    timespec m_lastFullLook{};
};

} // namespace plat
