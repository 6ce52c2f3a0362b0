/*
 * Extracts a ZIP archive into a folder, all or nothing. The archive is opened with libzip, then
 * its directory and local headers are read a second time straight from the file and checked as a
 * whole, and only then are entries written one by one through a FolderWriter. Code that handles a
 * single entry throws EntryFailure with just a reason; the callers, which know the archive and
 * entry names, turn it into ArchiveError. The entry index ties the two readings together, so both
 * must list the same entries in the same order.
 */
#include "platform/archive/ZipFile.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/ArchiveLimits.h"
#include "platform/archive/CentralDirectory.h"
#include "platform/archive/EntryFailure.h"
#include "platform/archive/EntryName.h"
#include "platform/archive/EntryReader.h"
#include "platform/archive/FolderWriter.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace plat {

namespace {

// zip_discard frees the handle without writing anything back, which suits an archive that is
// opened only for reading.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

// libzip refuses a whole archive as inconsistent when one UTF-8 name holds what such names may
// not; the user is told which entry and why.
void explainInconsistency(const QString &archiveFile)
{
    QFile file(archiveFile);
    // Each plain return from this function means that no better explanation was found; openArchive
    // then raises its general message.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto records = ReadCentralDirectory(file);
    if (!records)
        return;
    for (const CentralRecord &record : *records) {
        constexpr quint16 Utf8Name = 1 << 11;
        if (!(record.flags & Utf8Name))
            continue;
        const QString fault = Utf8NameFault(record.name);
        if (!fault.isEmpty())
            throw ArchiveError(archiveFile, QString::fromUtf8(record.name), fault);
    }
}

// Gives a handle that is never null; every failure leaves as ArchiveError. The cases that
// QFileInfo can tell apart are tested first, so that they get a plain message instead of libzip's.
ArchiveHandle openArchive(const QString &archiveFile)
{
    const QFileInfo info(archiveFile);
    if (!info.exists())
        throw ArchiveError(archiveFile, QStringLiteral("the file does not exist"));
    if (info.isDir())
        throw ArchiveError(archiveFile, QStringLiteral("it is a folder, not a ZIP archive"));
    // libzip takes an empty file for an empty archive; here it is no archive at all.
    if (info.size() == 0)
        throw ArchiveError(archiveFile, QStringLiteral("the file is empty"));

    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &code);
    if (archive)
        return ArchiveHandle(archive);

    // zip_open reports only a number, so an error object is built from it to get libzip's text. It
    // must be released on every path out of the switch.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString reason;
    switch (code) {
    case ZIP_ER_NOZIP:
        reason = QStringLiteral("the file is not a ZIP archive");
        break;
    case ZIP_ER_INCONS:
        // Released before the call, because explainInconsistency may throw and the release after
        // the switch would then be skipped.
        zip_error_fini(&error);
        explainInconsistency(archiveFile);
        throw ArchiveError(archiveFile, QStringLiteral("the archive is damaged or incomplete"));
    case ZIP_ER_MULTIDISK:
        reason = QStringLiteral("archives split into several parts are not supported");
        break;
    default:
        reason = QString::fromLocal8Bit(zip_error_strerror(&error));
    }
    zip_error_fini(&error);
    throw ArchiveError(archiveFile, reason);
}

void writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // write may accept fewer bytes than asked, so the loop moves on by what was taken. An
        // interrupted call wrote nothing and is simply repeated.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EntryFailure(QStringLiteral("the file cannot be written: %1")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        data += n;
        size -= n;
    }
}

// Copies the entry's data into the open file, checking its size and CRC-32 on the way.
void copyEntry(EntryReader &reader, int fd, const zip_stat_t &stat, QByteArray &buffer)
{
    quint64 total = 0;
    // The checksum is computed here only when the reader does not verify it itself.
    const bool checkCrc = !reader.ChecksCrc();
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        const qint64 n = reader.Read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        total += quint64(n);
        // Tested before the chunk is written, so the file never grows past the declared size. If
        // 10 bytes are declared and reads give 8 and then 4, the total of 12 fails and the second
        // chunk is not written.
        if (total > stat.size)
            throw EntryFailure(QStringLiteral("the entry holds more data than it declares"));
        if (checkCrc)
            crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
        writeAll(fd, buffer.constData(), n);
    }
    if (total != stat.size)
        throw EntryFailure(QStringLiteral("the entry holds less data than it declares"));
    if (checkCrc && crc != stat.crc)
        throw EntryFailure(QStringLiteral("the data is damaged (CRC-32 mismatch)"));
}

void extractEntry(zip_t *archive, zip_uint64_t index, const zip_stat_t &stat, FolderWriter &target,
                  QByteArray &buffer)
{
    QString reason;
    const std::optional<EntryPath> path = ParseEntryName(QByteArray(stat.name), &reason);
    if (!path)
        throw EntryFailure(reason);

    // A name without a file part stands for a folder. It is created and the entry is done, without
    // the size, method and encryption checks that apply to file data.
    if (path->fileName.isEmpty()) {
        target.Folder(path->folders);
        return;
    }

    constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    // A field of the stat record means something only when its bit in valid is set, so the bits
    // are tested before size, crc and method are relied on.
    if ((stat.valid & needed) != needed)
        throw EntryFailure(QStringLiteral("the entry's directory record is incomplete"));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw EntryFailure(QStringLiteral("the entry is encrypted"));
    if (stat.size > archive_limits::MaxEntrySize)
        throw EntryFailure(QStringLiteral("the entry declares %1 bytes, more than the limit of "
                                          "%2 bytes")
                               .arg(stat.size)
                               .arg(archive_limits::MaxEntrySize));

    // Everything that can refuse the entry comes before its folders and file are made.
    const std::unique_ptr<EntryReader> reader = OpenEntryReader(archive, index, stat);
    const int folder = target.Folder(path->folders);
    const int fd = target.CreateFile(folder, path->fileName);
    try {
        copyEntry(*reader, fd, stat, buffer);
        if (::close(fd) != 0)
            throw EntryFailure(QStringLiteral("the file cannot be written: %1")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        ::close(fd);
        FolderWriter::RemoveFile(folder, path->fileName);
        throw;
    }
}

QString entryName(zip_t *archive, zip_uint64_t index, const CentralRecord &record)
{
    // The strict flag makes libzip decode the name by the ZIP rules and return UTF-8. Without a
    // name from libzip, the raw directory bytes serve for the message.
    const char *name = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    return name ? QString::fromUtf8(name) : QString::fromUtf8(record.name);
}

// Before anything is written: every entry's local header is whole and agrees with the directory,
// no entry's data lies inside another's (a few bytes could otherwise unpack many times over), and
// all entries together stay within the archive limit.
void checkEntries(const QString &archiveFile, zip_t *archive)
{
    QFile file(archiveFile);
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError(archiveFile, file.errorString());
    const auto records = ReadCentralDirectory(file);
    // Below, position i in these records is also used as libzip's entry index, so a differing
    // count would attach errors to the wrong entries.
    if (!records || records->size() != zip_get_num_entries(archive, 0))
        throw ArchiveError(archiveFile, QStringLiteral("the archive's directory cannot be read"));

    std::vector<std::pair<EntrySpan, zip_uint64_t>> spans;
    spans.reserve(std::size_t(records->size()));
    quint64 total = 0;
    for (qsizetype i = 0; i < records->size(); ++i) {
        const CentralRecord &record = records->at(i);
        QString reason;
        const auto span = ReadLocalSpan(file, record, &reason);
        if (!span)
            throw ArchiveError(archiveFile, entryName(archive, zip_uint64_t(i), record), reason);
        spans.emplace_back(*span, zip_uint64_t(i));
        // Each size is capped at one byte over the limit. An entry declaring 2^64 - 1 bytes still
        // pushes the total over the limit, but cannot make the sum wrap round to a small number.
        total += std::min(record.size, archive_limits::MaxArchiveSize + 1);
    }
    // Sorting by start lets the loop below compare neighbours only: when each span starts at or
    // after the end of the one before it, no two overlap. Equal starts are ordered by index, so
    // the same archive always gives the same message.
    std::sort(spans.begin(), spans.end(), [](const auto &a, const auto &b) {
        return a.first.begin < b.first.begin ||
               (a.first.begin == b.first.begin && a.second < b.second);
    });
    for (std::size_t k = 1; k < spans.size(); ++k) {
        const auto &[before, beforeIndex] = spans[k - 1];
        const auto &[span, index] = spans[k];
        // The end is exclusive: spans 0 to 100 and 100 to 150 pass, while 0 to 100 and 40 to 60
        // fail.
        if (span.begin < before.end)
            throw ArchiveError(
                archiveFile, entryName(archive, index, records->at(qsizetype(index))),
                QStringLiteral("the entry's data overlaps that of \"%1\"")
                    .arg(entryName(archive, beforeIndex, records->at(qsizetype(beforeIndex)))));
    }
    if (total > archive_limits::MaxArchiveSize)
        throw ArchiveError(archiveFile, QStringLiteral("its entries together unpack to more than "
                                                       "the limit of %1 bytes")
                                            .arg(archive_limits::MaxArchiveSize));
}

void extractEntries(const QString &archiveFile, zip_t *archive, FolderWriter &target)
{
    // One buffer serves all entries; its size sets how much is read, checked and written at a
    // time.
    QByteArray buffer(archive_limits::ChunkSize, Qt::Uninitialized);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Without a stat record there is no name to report, so the message gives the entry's
        // position counted from 1.
        if (zip_stat_index(archive, index, ZIP_FL_ENC_STRICT, &stat) != 0 || !stat.name)
            throw ArchiveError(archiveFile, QStringLiteral("entry %1").arg(i + 1),
                               ZipEntryErrorText(zip_get_error(archive)));
        // Only EntryFailure is translated here; other exceptions pass through unchanged to the
        // clean-up in ExtractZipFile.
        try {
            extractEntry(archive, index, stat, target, buffer);
        } catch (const EntryFailure &failure) {
            throw ArchiveError(archiveFile, QString::fromUtf8(stat.name), failure.Reason());
        }
    }
}

} // namespace

void ZipFile::ExtractZipFile(const QString &archiveFile, const QString &targetFolder)
{
    const ArchiveHandle archive = openArchive(archiveFile);
    // Runs before the FolderWriter exists, so an archive refused here leaves the target folder
    // untouched.
    checkEntries(archiveFile, archive.get());
    // Optional, so that a failure to set up the folder can be translated in its own try block
    // while the writer still outlives the extraction and can undo it.
    std::optional<FolderWriter> target;
    try {
        target.emplace(targetFolder);
    } catch (const EntryFailure &failure) {
        throw ArchiveError(archiveFile, failure.Reason());
    }
    try {
        extractEntries(archiveFile, archive.get(), *target);
    } catch (...) {
        // A failed extraction takes back what it wrote: half an archive is no use to anyone, and
        // its files would fill the folder until the next extraction.
        target->RemoveWhatWasWritten();
        throw;
    }
}

} // namespace plat
