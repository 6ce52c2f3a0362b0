#pragma once

#include <QString>

namespace plat {

// The temporary folder into which import archives are extracted. Paths use "/" and carry no
// trailing separator.

// Deletes every file directly inside the folder; folders, and files that cannot be deleted,
// stay, silently. Links are removed themselves, never what they point to. A missing folder is
// no error.
void DelTempFile(const QString &tempFolder);

// Empties the folder as DelTempFile does, then extracts the whole archive into it (creating it
// when missing). The archive itself is not deleted when it lies in the folder. Raises ArchiveError
// when the archive cannot be extracted; what was written before the failure is removed again.
void UnZipFile(const QString &tempFolder, const QString &archiveFile);

// The XML files directly inside the folder, one name a line, each line ended by CR LF; the
// empty text when there is none or the folder does not exist. With a prefix that is not blank,
// only names of the form prefix + "." + any text + ".XML" are listed, otherwise every name
// ending in ".XML"; letter case does not matter. Only regular files count: folders, links,
// devices, pipes and sockets are left out. Names are trimmed of leading and trailing blanks and
// control characters and keep the order in which the file system gives them.
QString GetXMLList(const QString &tempFolder, const QString &prefix);

} // namespace plat
