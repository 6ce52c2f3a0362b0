#pragma once

#include <QString>

namespace plat {

// The ZIP archive reader.
class ZipFile
{
public:
    // Extracts every entry of the archive into the folder, in the order of the archive's central
    // directory:
    // - methods 0 (stored), 8 (deflate) and 14 (LZMA); any other method fails at that entry;
    // - names decoded as ZIP lays down (Unicode path extra field with a matching CRC, else UTF-8
    //   when flag bit 11 is set, else code page 437); "/" separates folders;
    // - folders are created on the way, the target folder too; existing files are replaced;
    // - an absolute name or one that climbs out of the folder is refused before anything of it is
    //   written; links already below the folder are never followed;
    // - each entry's size and CRC-32 are checked; a damaged entry leaves no file behind;
    // - a symbolic-link entry is written as a plain file holding the link's text;
    // - before anything is written, every local header must agree with the directory, no entry's
    //   data may lie inside another's, and all entries together may unpack to at most 2 GiB.
    // Any failure raises ArchiveError naming the archive and the entry; what the extraction wrote
    // before it, files and the folders it made, is removed again.
    static void ExtractZipFile(const QString &archiveFile, const QString &targetFolder);
};

} // namespace plat
