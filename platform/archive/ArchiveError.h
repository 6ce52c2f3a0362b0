#pragma once

#include "platform/core/Exceptions.h"

namespace plat {

// An archive that cannot be opened, or an entry of it that cannot be extracted. The message
// names the archive and, when one is at fault, the entry:
//   Cannot extract "docs/b.xml" from "/home/x/in.zip": unsupported compression method 12
class ArchiveError : public Exception
{
public:
    ArchiveError(const QString &archive, const QString &reason);
    ArchiveError(const QString &archive, const QString &entry, const QString &reason);

    const QString &Archive() const noexcept { return m_archive; }
    const QString &Entry() const noexcept { return m_entry; } // empty for the archive itself
    const QString &Reason() const noexcept { return m_reason; }

private:
    QString m_archive;
    QString m_entry;
    QString m_reason;
};

} // namespace plat
