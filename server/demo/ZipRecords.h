#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vantora::zip {

// What the local header and the central directory record of one ZIP entry say about it.
struct EntryRecord
{
    QByteArray name;  // the name field's bytes
    QByteArray extra; // extra fields, the same in both headers
    quint16 versionMadeBy = 20;
    quint16 versionNeeded = 20;
    quint16 flags = 0;
    quint16 method = 0;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 externalAttributes = 0;
    quint32 offset = 0; // of the local header from the start of the archive
};

void put16(QByteArray &out, quint16 value); // little-endian
void put32(QByteArray &out, quint32 value);

// The local header, name and extra fields included; the compressed data follows it.
void appendLocalHeader(QByteArray &out, const EntryRecord &entry);
// The entry's record in the central directory, name and extra fields included.
void appendCentralRecord(QByteArray &out, const EntryRecord &entry);
// The end of the central directory, which holds `count` records in `size` bytes from `offset`.
void appendEndOfCentralDirectory(QByteArray &out, quint16 count, quint32 size, quint32 offset);

} // namespace vantora::zip
