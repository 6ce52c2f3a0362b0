#include "server/demo/ZipWriter.h"

#include "platform/core/Exceptions.h"

#include <QtEndian>
#include <lzma.h>
#include <zlib.h>

namespace vantora {

namespace {

constexpr quint16 FlagLzmaEndMarker = 0x0002;
constexpr quint16 FlagUtf8Name = 0x0800;
// 1980-01-01 00:00 in DOS form: a fixed stamp keeps generated archives identical run to run.
constexpr quint16 DosTime = 0;
constexpr quint16 DosDate = (0 << 9) | (1 << 5) | 1;

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray deflateRaw(const QByteArray &data)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw plat::Exception(QStringLiteral("Cannot start the deflate compressor"));
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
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
    Entry e;
    e.name = name.toUtf8();
    e.crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                          uInt(data.size())));
    e.size = quint32(data.size());
    e.method = quint16(method);
    e.flags = FlagUtf8Name;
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
    e.offset = quint32(m_file.pos());

    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, method == Method::Lzma ? 63 : 20); // version needed to extract
    put16(header, e.flags);
    put16(header, e.method);
    put16(header, DosTime);
    put16(header, DosDate);
    put32(header, e.crc);
    put32(header, e.compressedSize);
    put32(header, e.size);
    put16(header, quint16(e.name.size()));
    put16(header, 0);
    header.append(e.name);
    write(header);
    write(body);
    m_entries.append(e);
}

void ZipWriter::finish()
{
    const quint32 start = quint32(m_file.pos());
    QByteArray dir;
    for (const Entry &e : m_entries) {
        put32(dir, 0x02014b50);
        put16(dir, (3 << 8) | 63); // made by: Unix
        put16(dir, e.method == 14 ? 63 : 20);
        put16(dir, e.flags);
        put16(dir, e.method);
        put16(dir, DosTime);
        put16(dir, DosDate);
        put32(dir, e.crc);
        put32(dir, e.compressedSize);
        put32(dir, e.size);
        put16(dir, quint16(e.name.size()));
        put16(dir, 0); // extra
        put16(dir, 0); // comment
        put16(dir, 0); // disk
        put16(dir, 0); // internal attributes
        put32(dir, quint32(0100644) << 16);
        put32(dir, e.offset);
        dir.append(e.name);
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint16(m_entries.size()));
    put16(end, quint16(m_entries.size()));
    put32(end, quint32(dir.size()));
    put32(end, start);
    put16(end, 0);
    write(dir);
    write(end);
    if (!m_file.flush())
        throw plat::FileOpenError(m_file.fileName(), m_file.errorString());
    m_file.close();
    m_finished = true;
}

} // namespace vantora
