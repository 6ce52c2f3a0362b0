/*
 * Turns what the platform layer reports about the running system into display text. The two Show
 * functions query the system and fill a label, or do nothing when it is null. The text builders
 * they call work from their arguments, so they can also describe values that do not come from this
 * machine.
 */
#include "support/SystemInfo.h"

#include <QLabel>

namespace {

// The pattern "#,###": thousands grouped, no decimals, and no digit at all for 0.
QString groupThousands(std::uint32_t value, const QString &separator)
{
    if (value == 0)
        return {};
    const QString digits = QString::number(value);
    QString grouped;
    // A separator goes in wherever a multiple of three digits remains: 4194303 has seven, so they
    // fall before index 1 and index 4, giving 4,194,303.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

QString SystemVersionText(const plat::SystemVersion &version)
{
    QString name;
    int build = 0;
    switch (version.platformId) {
    case plat::PlatformLegacy:
        name = QStringLiteral("Windows 95");
        // The high 16 bits are masked off: 0x040003B6 shows as 950.
        build = static_cast<int>(version.build & 0xFFFFu);
        break;
    case plat::PlatformNT:
        name = QStringLiteral("Windows NT");
        build = static_cast<int>(version.build);
        break;
    default:
        name = QStringLiteral("Windows");
        break;
    }
    if (!version.name.isEmpty())
        name = version.name;

    const bool known =
        version.platformId == plat::PlatformLegacy || version.platformId == plat::PlatformNT;
    // One pass over the pattern, so a '%' in the system's own texts stays as it is.
    const QString major = QString::number(version.major);
    const QString minor = QString::number(version.minor);
    // Other platforms return here, so their build and service pack are not shown.
    if (!known)
        return QStringLiteral("%1 %2.%3").arg(name, major, minor);
    if (version.servicePack.isEmpty())
        return QStringLiteral("%1 %2.%3 (Build %4)")
            .arg(name, major, minor, QString::number(build));
    return QStringLiteral("%1 %2.%3 (Build %4: %5)")
        .arg(name, major, minor, QString::number(build), version.servicePack);
}

QString PhysicalMemoryText(std::uint32_t totalBytes, const QLocale &locale)
{
    // The largest 32-bit count, 4294967295, gives 4194303. Below 1024 bytes the shift gives 0 and
    // the text is just " KB".
    return groupThousands(totalBytes >> 10, locale.groupSeparator()) + QStringLiteral(" KB");
}

void ShowWindowsVersion(QLabel *label)
{
    if (label != nullptr)
        label->setText(SystemVersionText(plat::GetSystemVersion()));
}

void ShowPhysicalMemory(QLabel *label)
{
    if (label != nullptr)
        label->setText(PhysicalMemoryText(plat::TotalPhysicalMemory32()));
}

QString GetLocalIPAddress()
{
    return plat::LocalIPv4Address();
}
