/*
 * Collects described entries and turns them into a zip file, so that a test can build ordinary
 * archives as well as ones with odd names, wrong checksums or false sizes. The add functions fill
 * in an entry and return the builder, so calls can be chained; nothing is compressed until the
 * archive is written. toBytes() then packs the entries in order and lays out the headers itself,
 * which save() puts on disk. saveWithLibzip() leaves the layout to libzip instead and takes over
 * only names, contents and the stored or deflated method.
 */
#include "ZipArchiveBuilder.h"

#include "server/demo/ZipRecords.h"

#include <QFile>
#include <cstring>
#include <lzma.h>
#include <zip.h>
#include <zlib.h>

namespace {

using vantora::zip::put16;
using vantora::zip::put32;

// The upper half of code page 437, from 0x80 on.
const char16_t cp437High[129] =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The packed bytes with the header flags that the packing itself calls for; toBytes() merges these
// with the entry's own.
struct Compressed
{
    QByteArray bytes;
    quint16 flags = 0;
};

// Bytes given as rawCompressed win over the method. A method not handled here gets its data
// unpacked, so the header can name a method that the bytes do not follow.
Compressed compress(const ZipArchiveBuilder::Entry &entry)
{
    if (!entry.rawCompressed.isEmpty())
        return {entry.rawCompressed, 0};
    switch (entry.method) {
    case ZipArchiveBuilder::Deflated:
        return {ZipArchiveBuilder::deflateRaw(entry.data), 0};
    case ZipArchiveBuilder::Lzma:
        // Bit 1 of the flags tells a reader that the LZMA stream closes with an end marker.
        return {ZipArchiveBuilder::lzmaPayload(entry.data, entry.lzmaEndMarker),
                quint16(entry.lzmaEndMarker ? 0x0002 : 0)};
    default:
        return {entry.data, 0};
    }
}

} // namespace

ZipArchiveBuilder &ZipArchiveBuilder::add(const Entry &entry)
{
    m_entries.append(entry);
    return *this;
}

ZipArchiveBuilder &ZipArchiveBuilder::addStored(const QString &name, const QByteArray &data)
{
    return addWithMethod(name, data, Stored);
}

ZipArchiveBuilder &ZipArchiveBuilder::addDeflated(const QString &name, const QByteArray &data)
{
    return addWithMethod(name, data, Deflated);
}

ZipArchiveBuilder &ZipArchiveBuilder::addLzma(const QString &name, const QByteArray &data,
                                              bool endMarker)
{
    Entry entry;
    entry.name = name.toUtf8();
    entry.data = data;
    entry.method = Lzma;
    entry.lzmaEndMarker = endMarker;
    return add(entry);
}

ZipArchiveBuilder &ZipArchiveBuilder::addWithMethod(const QString &name, const QByteArray &data,
                                                    quint16 method)
{
    Entry entry;
    entry.name = name.toUtf8();
    entry.data = data;
    entry.method = method;
    return add(entry);
}

// The trailing slash is what makes an entry a folder: "docs" is stored as "docs/", and a name that
// already ends in one is kept.
ZipArchiveBuilder &ZipArchiveBuilder::addFolder(const QString &name)
{
    Entry entry;
    entry.name = name.endsWith(u'/') ? name.toUtf8() : (name + u'/').toUtf8();
    entry.externalAttributes = 0x10; // the folder attribute
    return add(entry);
}

ZipArchiveBuilder &ZipArchiveBuilder::addUtf8(const QString &name, const QByteArray &data)
{
    Entry entry;
    entry.name = name.toUtf8();
    entry.data = data;
    // Flag bit 11 declares the name to be UTF-8.
    entry.flags = 0x0800;
    return add(entry);
}

ZipArchiveBuilder &ZipArchiveBuilder::addCp437(const QString &name, const QByteArray &data)
{
    Entry entry;
    entry.name = toCp437(name);
    entry.data = data;
    return add(entry);
}

ZipArchiveBuilder &ZipArchiveBuilder::addWithUnicodePath(const QByteArray &storedName,
                                                         const QString &unicodeName,
                                                         const QByteArray &data, bool matchingCrc)
{
    Entry entry;
    entry.name = storedName;
    entry.data = data;
    entry.extra = unicodePathField(storedName, unicodeName, matchingCrc);
    return add(entry);
}

// Builds the Info-ZIP Unicode path field: id, length, version, checksum of the stored name, then
// the real name. The length leaves out the four bytes of id and length, so a five-byte name gives
// 10 in a field of 14 bytes. Without matchingCrc every bit of the checksum is inverted, so it
// cannot match and a reader should fall back on the stored name.
QByteArray ZipArchiveBuilder::unicodePathField(const QByteArray &storedName,
                                               const QString &unicodeName, bool matchingCrc)
{
    const QByteArray utf8 = unicodeName.toUtf8();
    QByteArray field;
    put16(field, 0x7075);
    put16(field, quint16(1 + 4 + utf8.size()));
    field.append(char(1)); // version
    put32(field, crc32Of(storedName) ^ (matchingCrc ? 0u : 0xFFFFFFFFu));
    field.append(utf8);
    return field;
}

ZipArchiveBuilder &ZipArchiveBuilder::addSymlink(const QString &name, const QString &target)
{
    Entry entry;
    entry.name = name.toUtf8();
    entry.data = target.toUtf8();
    // The high byte 3 says the entry was made on Unix, which makes readers take the upper half of
    // the external attributes as a file mode. Mode 0120777 there is a symbolic link, and the
    // entry's data is its target.
    entry.versionMadeBy = (3 << 8) | 30;
    entry.externalAttributes = quint32(0120777) << 16;
    return add(entry);
}

QByteArray ZipArchiveBuilder::toBytes() const
{
    QByteArray out;
    QByteArray central;
    for (const Entry &entry : m_entries) {
        const Compressed packed = compress(entry);
        vantora::zip::EntryRecord record;
        record.name = entry.name;
        record.extra = entry.extra;
        record.versionMadeBy = entry.versionMadeBy;
        // Version 6.3 of the format brought LZMA; 2.0 is enough for deflate and folders.
        record.versionNeeded = entry.method == Lzma ? 63 : 20;
        record.flags = entry.flags | packed.flags;
        record.method = entry.method;
        record.dosTime = (12 << 11) | (30 << 5);    // 12:30:00
        record.dosDate = (44 << 9) | (5 << 5) | 17; // 2024-05-17
        // Taken over the unpacked data, even when rawCompressed replaces the packed bytes.
        // Damaging flips a single bit, so the result is sure to differ from the true checksum.
        record.crc = crc32Of(entry.data) ^ (entry.damageCrc ? 0x00010000u : 0u);
        record.compressedSize = quint32(packed.bytes.size());
        // A negative declaredSize means the real size; zero counts as a declared size.
        record.size =
            entry.declaredSize >= 0 ? quint32(entry.declaredSize) : quint32(entry.data.size());
        record.externalAttributes = entry.externalAttributes;
        // Must be read before the local header is appended, as the central record has to point at
        // that header's start.
        record.offset = quint32(out.size());
        vantora::zip::appendLocalHeader(out, record);
        out.append(packed.bytes);
        vantora::zip::appendCentralRecord(central, record);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    vantora::zip::appendEndOfCentralDirectory(out, quint16(m_entries.size()),
                                              quint32(central.size()), centralOffset);
    return out;
}

// A small write may only reach QFile's buffer and still succeed; the flush brings out an error
// such as a full disk.
bool ZipArchiveBuilder::save(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(toBytes()) >= 0 &&
           file.flush();
}

// Handles folders and stored or deflated entries. Whatever cannot be added ends the loop early,
// which leaves the archive with fewer entries than the list; the count after the loop detects
// that, and the archive is discarded.
bool ZipArchiveBuilder::saveWithLibzip(const QString &path) const
{
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const Entry &entry : m_entries) {
        if (entry.name.endsWith('/')) {
            if (zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                break;
            continue;
        }
        if (entry.method != Stored && entry.method != Deflated)
            break;
        // The final 0 leaves the buffer with the entry: libzip neither copies nor frees it and
        // reads it as late as zip_close(), so m_entries must not change before then.
        zip_source_t *source =
            zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // Adding a file hands the source to the archive only on success; after a failure it is
            // still ours to free.
            zip_source_free(source);
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 entry.method == Deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_get_num_entries(archive, 0) != m_entries.size()) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// ASCII passes unchanged, and other characters become 0x80 plus their place in the table: 'é' is
// at index 2 and gives 0x82. Anything not in the table turns into '?', and a character outside the
// basic plane into two, one for each surrogate.
QByteArray ZipArchiveBuilder::toCp437(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        const char16_t *hit = std::char_traits<char16_t>::find(cp437High, 128, c.unicode());
        out.append(hit ? char(0x80 + (hit - cp437High)) : '?');
    }
    return out;
}

QByteArray ZipArchiveBuilder::deflateRaw(const QByteArray &data)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits leave out the zlib header and trailer, which a zip entry must not have.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives room for the worst case, so the single Z_FINISH call below can
    // complete; the buffer is then cut to the bytes written.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A zip entry's LZMA data starts with its own small header: version, properties size, and the five
// property bytes, namely one for lc, lp and pb and four for the dictionary size. The raw stream
// follows. The result is empty if encoding fails.
QByteArray ZipArchiveBuilder::lzmaPayload(const QByteArray &data, bool endMarker)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1u << 20;
    // The extended filter is used because it lets this flag decide on the end marker. Without the
    // marker a reader has to stop by the entry's size.
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    QByteArray out;
    out.append(char(9)).append(char(20)); // encoder version 9.20
    put16(out, 5);                        // properties size
    // Preset 6 has lc 3, lp 0 and pb 2, so this byte is (2 * 5 + 0) * 9 + 3 = 93.
    out.append(char((options.pb * 5 + options.lp) * 9 + options.lc));
    put32(out, options.dict_size);

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return {};
    // Leaves room for data that does not shrink: 1000 bytes get a buffer of 2524. If it were still
    // too small, lzma_code() would not report the stream's end and the result would be empty.
    QByteArray stream_out(data.size() + data.size() / 2 + 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<const uint8_t *>(data.constData());
    stream.avail_in = size_t(data.size());
    stream.next_out = reinterpret_cast<uint8_t *>(stream_out.data());
    stream.avail_out = size_t(stream_out.size());
    const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    stream_out.resize(qsizetype(stream.total_out));
    lzma_end(&stream);
    return ret == LZMA_STREAM_END ? out + stream_out : QByteArray();
}

quint32 ZipArchiveBuilder::crc32Of(const QByteArray &data)
{
    return quint32(
        ::crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}
