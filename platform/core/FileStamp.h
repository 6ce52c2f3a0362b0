#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>
#include <sys/types.h>

namespace plat {

// What a file was when it was read, to tell later without reading it again whether it is still
// the same: its identity, size and change times. A write can fall within the same tick of the
// file system's clock as the reading, leaving every time as it was; while the times are that
// recent the file is kept open and its contents are compared instead.
class FileStamp
{
public:
    FileStamp() = default;
    ~FileStamp();
    FileStamp(FileStamp &&other) noexcept;
    FileStamp &operator=(FileStamp &&other) noexcept;
    FileStamp(const FileStamp &) = delete;
    FileStamp &operator=(const FileStamp &) = delete;

    // Takes the file as it is now; call it before reading the file for use, so that a write in
    // between shows as a change.
    void take(const QString &fileName);
    // True only when the file is certainly as it was taken: false when it may have changed, can
    // no longer be examined, or nothing was taken.
    bool unchanged(const QString &fileName);
    void clear();
    bool taken() const { return m_taken; }

private:
    struct Status
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Status &other) const;
    };
    static bool status(const QByteArray &path, Status &into);
    bool tooRecent() const;
    bool keepContents();
    bool sameContents();
    void closeFile();

    QString m_name;
    QByteArray m_path;
    Status m_status;
    timespec m_takenAt{};
    // Kept only while the times are too recent to tell. The open file is read again for each
    // comparison: cheaper than opening it every time, and while it is open its identity cannot
    // pass to a new file.
    int m_file = -1;
    QByteArray m_contents;
    QByteArray m_scratch;
    bool m_taken = false;
};

} // namespace plat
