#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QIODevice;

namespace plat {

// One record of an archive's central directory, as far as the checks before extraction need it.
struct CentralRecord
{
    QByteArray name; // the name field's bytes
    quint16 flags = 0;
    quint16 method = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 localOffset = 0; // of the entry's local header
};

// The central directory's records in their order, read from the archive's bytes; nullopt when
// the directory cannot be found or read whole.
std::optional<QList<CentralRecord>> ReadCentralDirectory(QIODevice &archive);

// Where an entry's local header and data lie in the archive: [begin, end).
struct EntrySpan
{
    quint64 begin = 0;
    quint64 end = 0;
};

// Reads the entry's local header and answers the bytes its header and data take; nullopt, with
// *reason saying why, when the header is damaged: a wrong signature, or a name or compression
// method other than the directory's.
std::optional<EntrySpan> ReadLocalSpan(QIODevice &archive, const CentralRecord &record,
                                       QString *reason);

// Why libzip refuses a name marked as UTF-8: the empty text when the name is fine. Names may hold
// neither control characters nor bytes that are not UTF-8.
QString Utf8NameFault(const QByteArray &name);

} // namespace plat
