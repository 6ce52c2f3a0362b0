/*
 * Turns one stat call into a comparable stamp; since stat follows symbolic links, the stamp
 * describes the file a link leads to.
 */
#include "server/FileStamp.h"

#include <sys/stat.h>

namespace vantora {

namespace {

std::int64_t nanoseconds(const timespec &time)
{
    // 2 s and 5 ns give 2'000'000'005.
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const QByteArray &encodedPath)
{
    struct stat info;
    if (::stat(encodedPath.constData(), &info) != 0)
        return {};
    return {true,
            std::uint64_t(info.st_dev),
            std::uint64_t(info.st_ino),
            std::int64_t(info.st_size),
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

} // namespace vantora
