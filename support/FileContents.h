#pragma once

#include <QByteArray>
#include <QString>

// Makes the bytes the whole content of the file. Every write, the flush to the disk and the file's
// final size are checked before the file counts as saved; any failure raises the write error naming
// the file, and the old file is never replaced by less than the new content.
//
// The new content goes to a temporary file beside the old one, which then takes its place. Only
// when no temporary file can be made there (a folder the user may not write to) is an existing file
// overwritten in place: room for the whole text is reserved first, so a full disk fails before any
// old byte is touched.
void SaveFileContents(const QString &fileName, const QByteArray &bytes);
