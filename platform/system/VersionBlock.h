#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace plat {

// Version information that the build embeds in an executable (cmake/VersionInfo.cmake): named
// string values such as "StringFileInfo\040904E4\FileVersion", kept in one marked byte block.
class VersionInfo
{
public:
    using Values = QList<QPair<QString, QString>>;

    explicit VersionInfo(Values values) : m_values(std::move(values)) {}

    // The value stored under a full path, compared without regard to case; nullopt when none.
    std::optional<QString> Query(const QString &path) const;
    const Values &AllValues() const { return m_values; }

private:
    Values m_values;
};

// Reads the version block of any file by name, scanning its bytes in bounded chunks. nullopt when
// the file cannot be read or holds no valid block.
std::optional<VersionInfo> ReadVersionInfo(const QString &fileName);

// The bytes of a version block holding the given values, exactly as the build embeds them.
QByteArray EncodeVersionBlock(const VersionInfo::Values &values);

} // namespace plat
