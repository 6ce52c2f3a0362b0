/*
 * Reads a ZIP archive's structure straight from its bytes, without libzip. ReadCentralDirectory
 * locates the end record from the back of the file, switches to the ZIP64 end record where the
 * short fields are full, and then walks the directory held in memory. ReadLocalSpan takes one of
 * the resulting records and compares it with the header in front of the entry's data. Offsets and
 * lengths come from the file, so they are checked against the bytes really present before they are
 * used; readAt does this for the device.
 */
#include "platform/archive/CentralDirectory.h"

#include <QIODevice>
#include <QStringDecoder>

namespace plat {

namespace {

constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 Zip64EndSignature = 0x06064b50;
constexpr quint32 Zip64LocatorSignature = 0x07064b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr qint64 EndSize = 22;
constexpr qint64 CentralSize = 46;
constexpr qint64 LocalSize = 30;
// The comment length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557 bytes
// before the end of the file.
constexpr qint64 MaxComment = 0xFFFF;

quint16 u16(const QByteArray &b, qsizetype at)
{
    // Little-endian; the cast through quint8 keeps a byte such as 0xFF from being sign-extended,
    // so FF 01 gives 0x01FF = 511. The caller must make sure that at + 1 lies inside b.
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

quint64 u64(const QByteArray &b, qsizetype at)
{
    return quint64(u32(b, at)) | quint64(u32(b, at + 4)) << 32;
}

std::optional<QByteArray> readAt(QIODevice &device, quint64 offset, qint64 size)
{
    // Comparing size with what is left after offset, instead of adding the two, cannot wrap. A
    // directory size beyond the qint64 range arrives here negative, turns huge as quint64 and is
    // refused as well.
    if (offset > quint64(device.size()) || quint64(size) > quint64(device.size()) - offset ||
        !device.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = device.read(size);
    if (bytes.size() != size)
        return std::nullopt;
    return bytes;
}

struct DirectoryPlace
{
    quint64 offset = 0;
    quint64 size = 0;
    quint64 entries = 0;
};

// The ZIP64 end record, found through its locator just before the end record.
std::optional<DirectoryPlace> zip64Place(QIODevice &device, quint64 endOffset)
{
    if (endOffset < 20)
        return std::nullopt;
    const auto locator = readAt(device, endOffset - 20, 20);
    if (!locator || u32(*locator, 0) != Zip64LocatorSignature)
        return std::nullopt;
    const auto end = readAt(device, u64(*locator, 8), 56);
    if (!end || u32(*end, 0) != Zip64EndSignature)
        return std::nullopt;
    return DirectoryPlace{u64(*end, 48), u64(*end, 40), u64(*end, 32)};
}

std::optional<DirectoryPlace> findDirectory(QIODevice &device)
{
    const qint64 fileSize = device.size();
    if (fileSize < EndSize)
        return std::nullopt;
    const qint64 tailSize = std::min(fileSize, EndSize + MaxComment);
    const auto tail = readAt(device, quint64(fileSize - tailSize), tailSize);
    if (!tail)
        return std::nullopt;
    // The last end record whose comment reaches exactly to the end of the file.
    for (qsizetype at = tail->size() - EndSize; at >= 0; --at) {
        // The signature may also occur by chance inside a comment, so the lengths must add up: in
        // a file of 1000 bytes, a record at 968 with a 10-byte comment fits, as 968 + 22 + 10 =
        // 1000.
        if (u32(*tail, at) != EndSignature || at + EndSize + u16(*tail, at + 20) != tail->size())
            continue;
        const quint64 endOffset = quint64(fileSize - tailSize + at);
        DirectoryPlace place{u32(*tail, at + 16), u32(*tail, at + 12), u16(*tail, at + 10)};
        // One full field is enough to need the ZIP64 record, which then replaces all three values.
        if (place.offset == 0xFFFFFFFF || place.size == 0xFFFFFFFF || place.entries == 0xFFFF) {
            const auto wide = zip64Place(device, endOffset);
            if (!wide)
                return std::nullopt;
            place = *wide;
        }
        return place;
    }
    return std::nullopt;
}

// Takes the 64-bit values of the ZIP64 extra field (0x0001) for the fields that hold 0xFFFFFFFF.
bool applyZip64(CentralRecord &record, const QByteArray &extra)
{
    const bool needSize = record.size == 0xFFFFFFFF;
    const bool needCompressed = record.compressedSize == 0xFFFFFFFF;
    const bool needOffset = record.localOffset == 0xFFFFFFFF;
    if (!needSize && !needCompressed && !needOffset)
        return true;
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const quint16 id = u16(extra, at);
        const quint16 length = u16(extra, at + 2);
        const qsizetype data = at + 4;
        if (data + length > extra.size())
            return false;
        if (id == 0x0001) {
            qsizetype field = data;
            // The ZIP64 field holds values just for the full 32-bit fields, in the fixed order
            // size, compressed size, offset. If size and offset are full, size is read at data and
            // offset at data + 8. Changing the order of the calls below would mix the values up.
            const auto take = [&](quint64 &value) {
                if (field + 8 > data + length)
                    return false;
                value = u64(extra, field);
                field += 8;
                return true;
            };
            return (!needSize || take(record.size)) &&
                   (!needCompressed || take(record.compressedSize)) &&
                   (!needOffset || take(record.localOffset));
        }
        at = data + length;
    }
    // A field was full but no ZIP64 value exists for it, so the real number is unknown.
    return false;
}

} // namespace

std::optional<QList<CentralRecord>> ReadCentralDirectory(QIODevice &archive)
{
    const auto place = findDirectory(archive);
    // Each record takes at least 46 bytes: a count beyond that cannot be true.
    if (!place || place->entries > place->size / CentralSize)
        return std::nullopt;
    const auto directory = readAt(archive, place->offset, qint64(place->size));
    if (!directory)
        return std::nullopt;
    QList<CentralRecord> records;
    // The check against the directory's size also bounds this allocation: a directory of 460 bytes
    // can announce at most 10 records.
    records.reserve(qsizetype(place->entries));
    qsizetype at = 0;
    for (quint64 i = 0; i < place->entries; ++i) {
        if (at + CentralSize > directory->size() || u32(*directory, at) != CentralSignature)
            return std::nullopt;
        CentralRecord record;
        record.flags = u16(*directory, at + 8);
        record.method = u16(*directory, at + 10);
        record.compressedSize = u32(*directory, at + 20);
        record.size = u32(*directory, at + 24);
        const qsizetype nameLength = u16(*directory, at + 28);
        const qsizetype extraLength = u16(*directory, at + 30);
        const qsizetype commentLength = u16(*directory, at + 32);
        record.localOffset = u32(*directory, at + 42);
        const qsizetype name = at + CentralSize;
        // The three variable parts follow the fixed 46 bytes; testing their sum once covers both
        // mid calls and the step to the next record.
        if (name + nameLength + extraLength + commentLength > directory->size())
            return std::nullopt;
        record.name = directory->mid(name, nameLength);
        if (!applyZip64(record, directory->mid(name + nameLength, extraLength)))
            return std::nullopt;
        records.append(record);
        at = name + nameLength + extraLength + commentLength;
    }
    return records;
}

std::optional<EntrySpan> ReadLocalSpan(QIODevice &archive, const CentralRecord &record,
                                       QString *reason)
{
    const auto header = readAt(archive, record.localOffset, LocalSize);
    if (!header || u32(*header, 0) != LocalSignature) {
        *reason = QStringLiteral("the entry's local header is damaged (no header signature)");
        return std::nullopt;
    }
    if (u16(*header, 8) != record.method) {
        *reason = QStringLiteral("the entry's local header is damaged (its compression method "
                                 "differs from the directory's)");
        return std::nullopt;
    }
    const qint64 nameLength = u16(*header, 26);
    const qint64 extraLength = u16(*header, 28);
    const auto name = readAt(archive, record.localOffset + LocalSize, nameLength);
    if (!name || *name != record.name) {
        *reason = QStringLiteral(
            "the entry's local header is damaged (its name differs from the directory's)");
        return std::nullopt;
    }
    // The lengths are the local header's own, since its extra field may differ from the
    // directory's. The header was read at localOffset, so this sum stays close to the file size
    // and cannot wrap.
    const quint64 dataBegin = record.localOffset + LocalSize + quint64(nameLength + extraLength);
    const quint64 archiveSize = quint64(archive.size());
    if (dataBegin > archiveSize || record.compressedSize > archiveSize - dataBegin) {
        *reason = QStringLiteral("the entry's data reaches past the end of the archive");
        return std::nullopt;
    }
    return EntrySpan{record.localOffset, dataBegin + record.compressedSize};
}

QString Utf8NameFault(const QByteArray &name)
{
    for (const char c : name) {
        const auto byte = quint8(c);
        // Bytes from 0x80 up belong to UTF-8 sequences and pass here, because the unsigned value
        // is compared.
        if (byte < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return QStringLiteral("the entry name holds the control character 0x%1, which ZIP "
                                  "names may not hold")
                .arg(byte, 2, 16, QLatin1Char('0'));
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding runs when the QString is built, and hasError tells nothing before that; the text
    // itself is not needed.
    static_cast<void>(QString(decoder(name)));
    if (decoder.hasError())
        return QStringLiteral("the entry is marked as having a UTF-8 name, but its name is not "
                              "UTF-8");
    return QString();
}

} // namespace plat
