/*
 * Builds a ZIP archive in one forward pass. Each entry is compressed whole in memory, so its sizes
 * and checksum are known before its local header goes out and nothing has to be patched later. The
 * entry records are kept until finish writes them again as the central directory. Until finish
 * succeeds the archive counts as incomplete, and the destructor deletes it.
 */
#include "server/demo/ZipWriter.h"

#include "platform/core/Exceptions.h"

#include <lzma.h>
#include <zlib.h>

namespace vantora {

namespace {

using zip::put16;
using zip::put32;

constexpr quint16 FlagLzmaEndMarker = 0x0002;
constexpr quint16 FlagUtf8Name = 0x0800;
// 1980-01-01 00:00 in DOS form: a fixed stamp keeps generated archives identical run to run.
constexpr quint16 DosTime = 0;
// Years since 1980 from bit 9, month from bit 5, day from bit 0: 0 + 32 + 1 = 33.
constexpr quint16 DosDate = (0 << 9) | (1 << 5) | 1;

QByteArray deflateRaw(const QByteArray &data)
{
    z_stream zs{};
    // Negative window bits give a raw deflate stream; ZIP entries carry no zlib header or trailer.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw plat::Exception(QStringLiteral("Cannot start the deflate compressor"));
    // deflateBound leaves room for the worst case, so one deflate call with Z_FINISH can complete
    // the stream.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    // Checked after deflateEnd so the compressor's memory is released on failure too.
    if (rc != Z_STREAM_END)
        throw plat::Exception(QStringLiteral("Deflating an archive entry failed"));
    return out;
}

// The ZIP form of LZMA: version 2 bytes, properties size 2 bytes (5), the five properties bytes,
// then the raw LZMA1 stream, which liblzma ends with an end-of-stream marker.
QByteArray compressLzma(const QByteArray &data)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6))
        throw plat::Exception(QStringLiteral("Cannot set up the LZMA compressor"));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&strm, filters) != LZMA_OK)
        throw plat::Exception(QStringLiteral("Cannot start the LZMA compressor"));
    // Half as much again plus 1024 bytes, so 100 bytes of input get 1174 of room; if that were too
    // little, lzma_code would not return LZMA_STREAM_END and the entry fails.
    QByteArray stream(int(data.size() + data.size() / 2 + 1024), Qt::Uninitialized);
    strm.next_in = reinterpret_cast<const uint8_t *>(data.constData());
    strm.avail_in = size_t(data.size());
    strm.next_out = reinterpret_cast<uint8_t *>(stream.data());
    strm.avail_out = size_t(stream.size());
    const lzma_ret rc = lzma_code(&strm, LZMA_FINISH);
    stream.truncate(int(strm.total_out));
    lzma_end(&strm);
    if (rc != LZMA_STREAM_END)
        throw plat::Exception(QStringLiteral("LZMA compression of an archive entry failed"));

    QByteArray out;
    out.append(char(16)); // version of the LZMA SDK the format follows: 16.04
    out.append(char(4));
    put16(out, 5);
    // Preset 6 has pb 2, lp 0 and lc 3, so the byte is (2 * 5 + 0) * 9 + 3 = 93.
    out.append(char((options.pb * 5 + options.lp) * 9 + options.lc));
    put32(out, options.dict_size);
    out.append(stream);
    return out;
}

} // namespace

ZipWriter::ZipWriter(const QString &fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plat::FileOpenError(fileName, m_file.errorString());
}

ZipWriter::~ZipWriter()
{
    if (!m_finished) {
        m_file.close();
        m_file.remove();
    }
}

void ZipWriter::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size())
        throw plat::FileOpenError(m_file.fileName(), m_file.errorString());
}

void ZipWriter::addFile(const QString &name, const QByteArray &data, Method method)
{
    zip::EntryRecord e;
    e.name = name.toUtf8();
    e.versionMadeBy = (3 << 8) | 63; // Unix
    // The format version a reader must support, times ten: 6.3 for LZMA, 2.0 otherwise.
    e.versionNeeded = method == Method::Lzma ? 63 : 20;
    e.flags = FlagUtf8Name;
    e.method = quint16(method);
    e.dosTime = DosTime;
    e.dosDate = DosDate;
    e.crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                          uInt(data.size())));
    e.size = quint32(data.size());
    // The upper 16 bits hold the Unix mode: a regular file, rw-r--r--.
    e.externalAttributes = quint32(0100644) << 16;
    QByteArray body;
    switch (method) {
    case Method::Stored:
        body = data;
        break;
    case Method::Deflated:
        body = deflateRaw(data);
        break;
    case Method::Lzma:
        body = compressLzma(data);
        e.flags |= FlagLzmaEndMarker;
        break;
    }
    e.compressedSize = quint32(body.size());
    // Taken before the header is written, since the central directory points at the local header.
    e.offset = quint32(m_file.pos());

    QByteArray header;
    zip::appendLocalHeader(header, e);
    write(header);
    write(body);
    m_entries.append(e);
}

void ZipWriter::finish()
{
    const quint32 start = quint32(m_file.pos());
    QByteArray dir;
    for (const zip::EntryRecord &e : m_entries)
        zip::appendCentralRecord(dir, e);
    QByteArray end;
    zip::appendEndOfCentralDirectory(end, quint16(m_entries.size()), quint32(dir.size()), start);
    write(dir);
    write(end);
    if (!m_file.flush())
        throw plat::FileOpenError(m_file.fileName(), m_file.errorString());
    m_file.close();
    // Set last: a throw above leaves it false, and the destructor removes the partial file.
    m_finished = true;
}

} // namespace vantora
