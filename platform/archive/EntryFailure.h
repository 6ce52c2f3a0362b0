#pragma once

#include <QString>
#include <stdexcept>

namespace plat {

// Why one entry could not be extracted. Raised inside the extraction, where the archive is not
// known, and turned into an ArchiveError naming archive and entry by the extraction loop.
class EntryFailure : public std::runtime_error
{
public:
    explicit EntryFailure(const QString &reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {
    }
    const QString &Reason() const noexcept { return m_reason; }

private:
    QString m_reason;
};

} // namespace plat
