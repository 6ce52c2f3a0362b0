/*
 * Gathers facts about the running system from uname, the os-release files, sysinfo and the
 * resolver. Each function can be called alone and in any order. When a source fails, its part of
 * the answer stays zero or empty and no error is reported.
 */
#include "platform/system/SystemDescription.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat {

namespace {

// PRETTY_NAME of os-release, unquoted; the empty text when neither file names one.
QString distributionName()
{
    // The first PRETTY_NAME line found wins. A file that opens but has no such line also leads on
    // to the next path.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
                continue;
            QString value = line.mid(12);
            // Quotes go only as a matching pair; the length check keeps a lone quote character
            // from counting as both ends.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace

void ParseKernelRelease(const QString &release, int &major, int &minor, std::uint32_t &patch)
{
    major = 0;
    minor = 0;
    patch = 0;
    // The groups are nested from the left, so reading stops at the first part that does not fit:
    // "6.1-rc1" gives 6 and 1, and the empty third capture converts to 0.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = pattern.match(release);
    if (!match.hasMatch())
        return;
    major = match.captured(1).toInt();
    minor = match.captured(2).toInt();
    patch = match.captured(3).toUInt();
}

SystemVersion GetSystemVersion()
{
    SystemVersion version;
    version.platformId = PlatformNT;
    utsname names{};
    if (uname(&names) == 0) {
        version.name = QString::fromLocal8Bit(names.sysname);
        ParseKernelRelease(QString::fromLocal8Bit(names.release), version.major, version.minor,
                           version.build);
    }
    version.servicePack = distributionName();
    return version;
}

std::uint32_t TotalPhysicalMemory32()
{
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
        return 0;
    // A unit of 0 counts as one byte, and the product is formed in 64 bits before it is limited.
    const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const unsigned long long total = static_cast<unsigned long long>(info.totalram) * unit;
    // Limited rather than cut off: the low 32 bits of 8 GiB would be 0.
    return static_cast<std::uint32_t>(
        std::min<unsigned long long>(total, std::numeric_limits<std::uint32_t>::max()));
}

QString LocalIPv4Address()
{
    char host[256] = {};
    // One byte is held back from the call, so the zeroed buffer always ends the name.
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    // Only the first result is used. Its address is copied into the string before the list is
    // freed.
    QString address;
    if (found->ai_family == AF_INET && found->ai_addr != nullptr) {
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr)
            address = QString::fromLatin1(text);
    }
    freeaddrinfo(found);
    return address;
}

} // namespace plat
