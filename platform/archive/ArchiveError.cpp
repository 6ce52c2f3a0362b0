/*
 * Composes the message of an archive failure and keeps its parts; the texts enter through one arg
 * call, so a "%2" inside a file name stays literal.
 */
#include "platform/archive/ArchiveError.h"

namespace plat {

ArchiveError::ArchiveError(const QString &archive, const QString &reason)
    : Exception(QStringLiteral("Cannot open archive \"%1\": %2").arg(archive, reason)),
      m_archive(archive), m_reason(reason)
{
}

ArchiveError::ArchiveError(const QString &archive, const QString &entry, const QString &reason)
    : Exception(
          QStringLiteral("Cannot extract \"%1\" from \"%2\": %3").arg(entry, archive, reason)),
      m_archive(archive), m_entry(entry), m_reason(reason)
{
}

} // namespace plat
