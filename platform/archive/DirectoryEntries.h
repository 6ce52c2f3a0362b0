#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace plat {

enum class DirectoryEntryKind { RegularFile, Folder, Link, Other };

struct DirectoryEntry
{
    QString name;
    QByteArray localName; // the name as the file system holds it
    DirectoryEntryKind kind;
};

// The entries directly inside a folder, hidden ones included, in the order the file system gives
// them; "." and ".." are left out and links are not followed. Empty when the folder does not
// exist or cannot be read.
QList<DirectoryEntry> ListDirectory(const QString &folder);

} // namespace plat
