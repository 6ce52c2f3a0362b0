#pragma once

#include <QtGlobal>

namespace plat::archive_limits {

// An entry declaring more than this is refused before anything of it is written; the decoders
// also stop as soon as an entry yields more than it declares, so a small archive cannot fill the
// disk.
constexpr quint64 MaxEntrySize = quint64(2) << 30; // 2 GiB

// What one archive may unpack to, all entries together: the declared sizes are summed before
// anything is written, and no entry yields more than it declares.
constexpr quint64 MaxArchiveSize = quint64(2) << 30; // 2 GiB

// LZMA allocates its whole dictionary up front. The dictionary is first cut to the entry's
// declared size (a larger one is never used); what remains above this is refused.
constexpr quint32 MaxLzmaDictionary = quint32(256) << 20; // 256 MiB

// Data moves from the archive to the files in chunks of this size.
constexpr qsizetype ChunkSize = 256 * 1024;

} // namespace plat::archive_limits
