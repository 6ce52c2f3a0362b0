/*
 * Chooses the decoder for an entry by its compression method and turns libzip's error codes into
 * reasons for the user. Stored and deflated entries are read through libzip, LZMA entries through
 * LzmaEntryReader, which fetches the compressed bytes with OpenZipEntry. Both report failures as
 * EntryFailure.
 */
#include "platform/archive/EntryReader.h"

#include "platform/archive/EntryFailure.h"
#include "platform/archive/LzmaEntryReader.h"

#include <QString>

namespace plat {

namespace {

// Stored and deflated entries: libzip inflates them through zlib.
class LibzipEntryReader final : public EntryReader
{
public:
    LibzipEntryReader(zip_t *archive, zip_uint64_t index) : m_file(OpenZipEntry(archive, index, 0))
    {
    }
    // The file handle belongs to this reader; the archive must stay open as long as the reader
    // lives.
    ~LibzipEntryReader() override { zip_fclose(m_file); }

    qint64 Read(char *data, qint64 size) override
    {
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(size));
        // A negative count is libzip's failure sign, and the CRC-32 mismatch found at the end of
        // the entry arrives this way too, so callers must read until 0 to have the check made.
        if (n < 0)
            throw EntryFailure(ZipEntryErrorText(zip_file_get_error(m_file)));
        return n;
    }

    // libzip checks the CRC-32 of what it reads once the entry has ended.
    bool ChecksCrc() const override { return true; }

private:
    zip_file_t *m_file;
};

} // namespace

QString ZipEntryErrorText(zip_error_t *error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC:
        return QStringLiteral("the data is damaged (CRC-32 mismatch)");
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_INCONS:
    case ZIP_ER_ZLIB:
        return QStringLiteral("the data is damaged (%1)")
            .arg(QString::fromLocal8Bit(zip_error_strerror(error)));
    case ZIP_ER_EOF:
    case ZIP_ER_INVAL:
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
        // The directory points at data that is not there.
        return QStringLiteral("the archive is damaged or incomplete (%1)")
            .arg(QString::fromLocal8Bit(zip_error_strerror(error)));
    default:
        return QString::fromLocal8Bit(zip_error_strerror(error));
    }
}

zip_file_t *OpenZipEntry(zip_t *archive, zip_uint64_t index, zip_flags_t flags)
{
    zip_file_t *file = zip_fopen_index(archive, index, flags);
    // When opening fails there is no file handle yet, so the error is taken from the archive.
    if (!file)
        throw EntryFailure(ZipEntryErrorText(zip_get_error(archive)));
    return file;
}

std::unique_ptr<EntryReader> OpenEntryReader(zip_t *archive, zip_uint64_t index,
                                             const zip_stat_t &stat)
{
    switch (stat.comp_method) {
    case ZIP_CM_STORE:
    case ZIP_CM_DEFLATE:
        return std::make_unique<LibzipEntryReader>(archive, index);
    case ZIP_CM_LZMA:
        return std::make_unique<LzmaEntryReader>(archive, index, stat);
    default:
        // The method is refused here, before a reader exists or a byte is decoded.
        throw EntryFailure(
            QStringLiteral("unsupported compression method %1").arg(stat.comp_method));
    }
}

} // namespace plat
