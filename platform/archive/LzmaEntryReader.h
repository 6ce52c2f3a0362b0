#pragma once

#include "platform/archive/EntryReader.h"

#include <QByteArray>
#include <lzma.h>

namespace plat {

// An LZMA entry (method 14). Its stored bytes start with a 2-byte version, a 2-byte properties
// size and the 5 properties bytes; the raw LZMA stream follows. The stream may or may not end
// with an end marker: the uncompressed size from the directory bounds the output either way.
class LzmaEntryReader final : public EntryReader
{
public:
    LzmaEntryReader(zip_t *archive, zip_uint64_t index, const zip_stat_t &stat);
    ~LzmaEntryReader() override;
    LzmaEntryReader(const LzmaEntryReader &) = delete;
    LzmaEntryReader &operator=(const LzmaEntryReader &) = delete;

    qint64 Read(char *data, qint64 size) override;

private:
    void readHeader(zip_uint64_t uncompressedSize);
    bool fillInput();

    zip_file_t *m_file = nullptr;
    lzma_stream m_stream = LZMA_STREAM_INIT;
    QByteArray m_input;
    bool m_inputEnded = false;
    bool m_finished = false;
};

} // namespace plat
