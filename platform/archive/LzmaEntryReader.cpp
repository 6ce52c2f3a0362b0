/*
 * Decodes LZMA entries with liblzma from the compressed bytes that libzip hands over. The
 * constructor reads the small header in front of the data and sets up a raw decoder from it. After
 * that, Read alternates between refilling m_input and calling lzma_code until output appears.
 * m_stream carries the state between calls, and its input pointer refers to m_input, so that
 * buffer must not change while unread input remains.
 */
#include "platform/archive/LzmaEntryReader.h"

#include "platform/archive/ArchiveLimits.h"
#include "platform/archive/EntryFailure.h"

#include <QString>
#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr int HeaderSize = 4;     // version (2 bytes), properties size (2 bytes)
constexpr int PropertiesSize = 5; // lc/lp/pb byte, dictionary size (4 bytes)

QString lzmaErrorText(lzma_ret ret)
{
    switch (ret) {
    case LZMA_DATA_ERROR:
        return QStringLiteral("the LZMA data is damaged");
    case LZMA_BUF_ERROR:
        return QStringLiteral("the LZMA data ends too early");
    case LZMA_MEM_ERROR:
        return QStringLiteral("not enough memory to decode the LZMA data");
    case LZMA_OPTIONS_ERROR:
        return QStringLiteral("the LZMA properties are not supported");
    default:
        return QStringLiteral("the LZMA data cannot be decoded (error %1)").arg(int(ret));
    }
}

quint32 readLe32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

LzmaEntryReader::LzmaEntryReader(zip_t *archive, zip_uint64_t index, const zip_stat_t &stat)
    : m_file(OpenZipEntry(archive, index, ZIP_FL_COMPRESSED))
{
    try {
        // A small entry gets a small buffer, but never below 64 bytes: an empty buffer would make
        // zip_fread return 0 and look like the end of the data.
        m_input.resize(
            qsizetype(std::clamp<zip_uint64_t>(stat.comp_size, 64, archive_limits::ChunkSize)));
        readHeader(stat.size);
    } catch (...) {
        // The destructor does not run when a constructor throws, so both resources are released
        // here.
        lzma_end(&m_stream);
        zip_fclose(m_file);
        throw;
    }
}

LzmaEntryReader::~LzmaEntryReader()
{
    lzma_end(&m_stream);
    zip_fclose(m_file);
}

void LzmaEntryReader::readHeader(zip_uint64_t uncompressedSize)
{
    unsigned char header[HeaderSize + PropertiesSize];
    qint64 got = 0;
    // zip_fread may deliver fewer bytes than asked for, so the 9 header bytes are collected in a
    // loop.
    while (got < qint64(sizeof header)) {
        const zip_int64_t n = zip_fread(m_file, header + got, sizeof header - got);
        if (n < 0)
            throw EntryFailure(ZipEntryErrorText(zip_file_get_error(m_file)));
        if (n == 0)
            throw EntryFailure(QStringLiteral("the LZMA data ends too early"));
        got += n;
    }
    // The properties size is a little-endian 16-bit number: low byte 5, high byte 0.
    if (header[2] != PropertiesSize || header[3] != 0)
        throw EntryFailure(QStringLiteral("the LZMA properties are not supported"));

    const unsigned char *props = header + HeaderSize;
    // The byte packs (pb * 5 + lp) * 9 + lc. For 93: lc = 93 % 9 = 3, the rest is 10, lp = 10 % 5
    // = 0 and pb = 10 / 5 = 2. The largest valid value is 224.
    unsigned d = props[0];
    if (d >= 9 * 5 * 5)
        throw EntryFailure(QStringLiteral("the LZMA properties are not supported"));

    lzma_options_lzma options;
    std::memset(&options, 0, sizeof options);
    options.lc = d % 9;
    d /= 9;
    options.lp = d % 5;
    options.pb = d / 5;

    // No match reaches further back than the output's start, so a dictionary larger than the
    // entry is never used: cutting it keeps a hostile header from allocating gigabytes.
    const quint64 needed = std::max<quint64>(uncompressedSize, LZMA_DICT_SIZE_MIN);
    // An entry of 1000 bytes that declares a 16 MiB dictionary gets 4096 bytes, liblzma's minimum.
    // The minimum with a 32-bit value makes the cast lossless.
    options.dict_size = quint32(std::min<quint64>(readLe32(props + 1), needed));
    // Raises a declared dictionary that is too small, 0 included, to the minimum.
    options.dict_size = std::max<quint32>(options.dict_size, LZMA_DICT_SIZE_MIN);
    if (options.dict_size > archive_limits::MaxLzmaDictionary)
        throw EntryFailure(QStringLiteral("the LZMA dictionary of %1 MiB is larger than %2 MiB")
                               .arg(options.dict_size >> 20)
                               .arg(archive_limits::MaxLzmaDictionary >> 20));

    // The size from the directory ends the stream; an end marker after it is accepted as well,
    // whatever the entry's flags claim.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, uncompressedSize);

    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret ret = lzma_raw_decoder(&m_stream, filters);
    if (ret != LZMA_OK)
        throw EntryFailure(lzmaErrorText(ret));
}

bool LzmaEntryReader::fillInput()
{
    const zip_int64_t n = zip_fread(m_file, m_input.data(), zip_uint64_t(m_input.size()));
    if (n < 0)
        throw EntryFailure(ZipEntryErrorText(zip_file_get_error(m_file)));
    m_stream.next_in = reinterpret_cast<const uint8_t *>(m_input.constData());
    m_stream.avail_in = size_t(n);
    // An empty read marks the end for good; Read then stops refilling and tells the decoder to
    // finish.
    m_inputEnded = n == 0;
    return n > 0;
}

qint64 LzmaEntryReader::Read(char *data, qint64 size)
{
    if (m_finished || size <= 0)
        return 0;
    m_stream.next_out = reinterpret_cast<uint8_t *>(data);
    m_stream.avail_out = size_t(size);
    int idleRounds = 0;
    for (;;) {
        if (m_stream.avail_in == 0 && !m_inputEnded)
            fillInput();
        // LZMA_FINISH says that no input will follow, which lets liblzma report a truncated stream
        // instead of waiting for more.
        const lzma_ret ret = lzma_code(&m_stream, m_inputEnded ? LZMA_FINISH : LZMA_RUN);
        const qint64 produced = size - qint64(m_stream.avail_out);
        if (ret == LZMA_STREAM_END) {
            m_finished = true;
            return produced;
        }
        if (ret != LZMA_OK)
            throw EntryFailure(lzmaErrorText(ret));
        // A partly filled buffer is returned at once. With nothing produced the loop goes on,
        // because answering 0 would tell the caller that the entry has ended.
        if (produced > 0)
            return produced;
        // liblzma reports a stall itself; this only guards against looping on a quiet one.
        if (m_inputEnded && m_stream.avail_in == 0 && ++idleRounds > 2)
            throw EntryFailure(lzmaErrorText(LZMA_BUF_ERROR));
    }
}

} // namespace plat
