/*
 * Reads version strings of a file through plat::ReadVersionInfo, from one fixed string table.
 * GetVersionText formats what GetFileVersionNumbers parses, while GetVersionInfoString fetches a
 * single value by name. Absent information gives zeros or empty text instead of an error.
 */
#include "support/VersionInfo.h"

#include "platform/system/ApplicationPaths.h"
#include "platform/system/VersionBlock.h"

#include <QStringList>
#include <limits>

namespace {

const QString kStringFilePath = QStringLiteral("StringFileInfo\\040904E4\\");

// The value of a part's leading digits; 0 when it has none.
int leadingNumber(const QString &part)
{
    qint64 value = 0;
    for (const QChar c : part) {
        // isDigit() also accepts digits of other scripts; the second test stops at those, since
        // subtracting '0' works for ASCII digits only.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the part is;
        // larger numbers end at the int maximum.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

} // namespace

void GetFileVersionNumbers(const QString &fileName, int &major, int &minor, int &release,
                           int &build)
{
    // Set first, so that each early return below leaves zeros.
    major = minor = release = build = 0;
    const auto info = plat::ReadVersionInfo(fileName);
    if (!info)
        return;
    const auto fileVersion = info->Query(kStringFilePath + QStringLiteral("FileVersion"));
    if (!fileVersion)
        return;
    // Build is everything after the third dot; parts that are missing stay 0.
    const QStringList parts = fileVersion->split(u'.');
    int *numbers[] = {&major, &minor, &release};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        *numbers[i] = leadingNumber(parts.at(i));
    // For "1.2.3.4.5" the rest is "4.5", and leadingNumber stops at the dot: build is 4.
    if (parts.size() > 3)
        build = leadingNumber(parts.mid(3).join(u'.'));
}

QString GetVersionText(const QString &fileName)
{
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    GetFileVersionNumbers(fileName, major, minor, release, build);
    return QStringLiteral("Version %1.%2.%3 (%4)").arg(major).arg(minor).arg(release).arg(build);
}

QString GetVersionInfoString(const QString &valueName, const QString &fileName)
{
    const QString file = fileName.isEmpty() ? plat::ApplicationFilePath() : fileName;
    const auto info = plat::ReadVersionInfo(file);
    if (!info)
        return {};
    return info->Query(kStringFilePath + valueName).value_or(QString());
}
