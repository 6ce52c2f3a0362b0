/*
 * Lists a folder through readdir and sorts what it finds into four kinds. The type readdir
 * delivers is used where there is one, which saves a system call per entry; otherwise kindOf asks
 * fstatat.
 */
#include "platform/archive/DirectoryEntries.h"

#include <QFile>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace plat {

namespace {

DirectoryEntryKind kindFromMode(mode_t mode)
{
    if (S_ISREG(mode))
        return DirectoryEntryKind::RegularFile;
    if (S_ISDIR(mode))
        return DirectoryEntryKind::Folder;
    if (S_ISLNK(mode))
        return DirectoryEntryKind::Link;
    return DirectoryEntryKind::Other;
}

DirectoryEntryKind kindOf(DIR *dir, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return DirectoryEntryKind::RegularFile;
    case DT_DIR:
        return DirectoryEntryKind::Folder;
    case DT_LNK:
        return DirectoryEntryKind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return DirectoryEntryKind::Other;
    }
    // Some file systems do not fill in the type.
    struct stat st;
    // The name is looked up relative to the open folder, so no path has to be built, and a link is
    // reported as itself. An entry that has vanished meanwhile counts as Other.
    if (::fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DirectoryEntryKind::Other;
    return kindFromMode(st.st_mode);
}

} // namespace

QList<DirectoryEntry> ListDirectory(const QString &folder)
{
    QList<DirectoryEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // The raw bytes are kept because decoding a name to QString and encoding it again need not
        // give the same bytes.
        const QByteArray localName(entry->d_name);
        entries.append({QFile::decodeName(localName), localName, kindOf(dir, entry)});
    }
    ::closedir(dir);
    return entries;
}

} // namespace plat
