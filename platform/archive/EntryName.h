#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace plat {

// Where an archive entry lands below the target folder.
struct EntryPath
{
    QList<QByteArray> folders; // folder steps, outermost first; ".", ".." and empty steps resolved
    QByteArray fileName;       // empty when the entry only creates its folder
};

// Splits an entry name (UTF-8) into steps below the target folder. "/" separates folders, and so
// does "\", which archives made on Windows sometimes use. A name that is absolute (a leading
// separator, a drive such as "C:", a network path), whose ".." steps climb out of the target, or
// that names no file and no folder gives no path; *reason then says why.
std::optional<EntryPath> ParseEntryName(const QByteArray &name, QString *reason);

} // namespace plat
