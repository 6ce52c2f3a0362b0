#pragma once

#include "server/demo/ZipRecords.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace vantora {

// Writes a ZIP archive entry by entry: stored, deflated (method 8) or LZMA-compressed
// (method 14). Only what the sample archives need: files at the top level, no encryption,
// no ZIP64.
class ZipWriter
{
public:
    enum class Method { Stored = 0, Deflated = 8, Lzma = 14 };

    explicit ZipWriter(const QString &fileName);
    ~ZipWriter();

    void addFile(const QString &name, const QByteArray &data, Method method);
    // Writes the central directory and closes the file; fails with plat::FileOpenError.
    void finish();

private:
    void write(const QByteArray &bytes);

    QFile m_file;
    QList<zip::EntryRecord> m_entries;
    bool m_finished = false;
};

} // namespace vantora
