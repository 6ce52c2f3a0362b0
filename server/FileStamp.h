#pragma once

#include <QByteArray>
#include <cstdint>

namespace vantora {

// What one look at a file's metadata tells without reading the file: enough to see that it was
// written, replaced or removed since an earlier look. Replacing a file by renaming a new one over
// it gives another inode; writing in place moves the modification time and usually the size.
struct FileStamp
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    // The stamp of the file at the encoded path; a file that cannot be looked at has the stamp
    // of a missing one.
    static FileStamp of(const QByteArray &encodedPath);

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace vantora
