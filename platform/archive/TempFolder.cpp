/*
 * Empties an import folder, fills it from an archive and lists the XML files it then holds.
 * Deleting and listing both walk the folder's top level through ListDirectory and choose entries
 * by kind. Nothing is remembered between calls, so each works on what the folder holds at that
 * moment. UnZipFile deletes before it extracts, to keep files of an earlier import out of the next
 * list.
 */
#include "platform/archive/TempFolder.h"

#include "platform/archive/DirectoryEntries.h"
#include "platform/archive/ZipFile.h"

#include <QFile>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool isBlankOrControl(QChar c)
{
    // A no-break space (U+00A0) counts as text: the trimming stops at code units above 0x20.
    return c.unicode() <= 0x20;
}

QString trimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// File-name wildcard match: "*" any text, "?" one character, letter case ignored. Greedy with
// one back-track point, so it runs in linear-times-pattern time whatever the name.
bool wildcardMatch(const QString &pattern, const QString &name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == u'?' || sameLetter(pattern.at(p), name.at(n)))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            // After a mismatch the last star takes one more character and matching resumes behind
            // it. With "*.XML" and "A.B.XML" the first point leads to "B" instead of "X", so the
            // star grows until it covers "A.B".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

struct FileId
{
    dev_t device;
    ino_t inode;
};

// Device and inode identify a file under any spelling of its path. As stat follows links, a link
// to the kept archive counts as the archive too.
std::optional<FileId> fileId(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

void deleteFiles(const QString &tempFolder, const std::optional<FileId> &keep)
{
    const QByteArray folder = QFile::encodeName(tempFolder) + '/';
    for (const DirectoryEntry &entry : ListDirectory(tempFolder)) {
        if (entry.kind == DirectoryEntryKind::Folder)
            continue;
        const QByteArray path = folder + entry.localName;
        if (keep) {
            const std::optional<FileId> id = fileId(path);
            if (id && id->device == keep->device && id->inode == keep->inode)
                continue;
        }
        // What cannot be deleted stays; the extraction replaces it or reports it.
        ::unlink(path.constData());
    }
}

} // namespace

void DelTempFile(const QString &tempFolder)
{
    deleteFiles(tempFolder, std::nullopt);
}

void UnZipFile(const QString &tempFolder, const QString &archiveFile)
{
    // An archive picked from the temporary folder itself is kept: emptying the folder must not
    // destroy the very file about to be extracted.
    deleteFiles(tempFolder, fileId(QFile::encodeName(archiveFile)));
    ZipFile::ExtractZipFile(archiveFile, tempFolder);
}

QString GetXMLList(const QString &tempFolder, const QString &prefix)
{
    // Only the blank test trims; the pattern takes the prefix as given. "INV" gives "INV.*.XML",
    // which matches "inv.001.xml" but not "INV.XML", because both points must be present.
    const QString pattern = trimBlanksAndControls(prefix).isEmpty()
                                ? QStringLiteral("*.XML")
                                : prefix + QStringLiteral(".*.XML");
    QString list;
    for (const DirectoryEntry &entry : ListDirectory(tempFolder)) {
        if (entry.kind != DirectoryEntryKind::RegularFile || !wildcardMatch(pattern, entry.name))
            continue;
        list += trimBlanksAndControls(entry.name);
        list += QStringLiteral("\r\n");
    }
    return list;
}

} // namespace plat
