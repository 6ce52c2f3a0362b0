/*
 * Serializes the fixed-layout records of a ZIP archive into byte arrays, every number
 * little-endian whatever the host's byte order. The functions only append to the caller's buffer
 * and keep no state, so the caller decides the order: local header and data for each entry, then
 * the central records, then the end record.
 */
#include "server/demo/ZipRecords.h"

#include <QtEndian>

namespace vantora::zip {

void put16(QByteArray &out, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

namespace {

// The fields from "version needed" to the extra field's length, alike in both headers.
void putCommon(QByteArray &out, const EntryRecord &entry)
{
    put16(out, entry.versionNeeded);
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, entry.dosTime);
    put16(out, entry.dosDate);
    put32(out, entry.crc);
    put32(out, entry.compressedSize);
    put32(out, entry.size);
    // Lengths count bytes, not characters; the name and extra bytes themselves follow the fixed
    // fields in this order.
    put16(out, quint16(entry.name.size()));
    put16(out, quint16(entry.extra.size()));
}

} // namespace

void appendLocalHeader(QByteArray &out, const EntryRecord &entry)
{
    put32(out, 0x04034b50);
    putCommon(out, entry);
    out.append(entry.name).append(entry.extra);
}

void appendCentralRecord(QByteArray &out, const EntryRecord &entry)
{
    put32(out, 0x02014b50);
    put16(out, entry.versionMadeBy);
    putCommon(out, entry);
    put16(out, 0); // comment
    put16(out, 0); // disk
    put16(out, 0); // internal attributes
    put32(out, entry.externalAttributes);
    put32(out, entry.offset);
    out.append(entry.name).append(entry.extra);
}

void appendEndOfCentralDirectory(QByteArray &out, quint16 count, quint32 size, quint32 offset)
{
    put32(out, 0x06054b50);
    put16(out, 0); // this disk
    put16(out, 0); // the disk where the directory starts
    // Written twice: the records on this disk and in total, equal in a single-disk archive.
    put16(out, count);
    put16(out, count);
    put32(out, size);
    put32(out, offset);
    put16(out, 0); // comment
}

} // namespace vantora::zip
