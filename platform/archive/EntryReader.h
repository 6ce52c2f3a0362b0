#pragma once

#include <QtGlobal>
#include <memory>
#include <zip.h>

namespace plat {

// The uncompressed bytes of one archive entry, read in chunks. Failures are raised as
// EntryFailure.
class EntryReader
{
public:
    virtual ~EntryReader() = default;
    // Fills at most size bytes and answers how many; 0 once the entry has ended.
    virtual qint64 Read(char *data, qint64 size) = 0;
    // Whether the reader itself fails an entry whose bytes do not match its CRC-32 (at the end,
    // with "the data is damaged (CRC-32 mismatch)"), so that nobody need compute it again.
    virtual bool ChecksCrc() const { return false; }
};

// A reader for a stored (0), deflated (8) or LZMA (14) entry; any other method is refused.
std::unique_ptr<EntryReader> OpenEntryReader(zip_t *archive, zip_uint64_t index,
                                             const zip_stat_t &stat);

// Opens the entry through libzip; with ZIP_FL_COMPRESSED the bytes come as stored.
zip_file_t *OpenZipEntry(zip_t *archive, zip_uint64_t index, zip_flags_t flags);

// The reason text for a libzip failure on an entry.
QString ZipEntryErrorText(zip_error_t *error);

} // namespace plat
