/*
 * Passes each input from libFuzzer to exercisePacket, which aborts when a check fails.
 */
#include "PacketExercise.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    exercisePacket(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
