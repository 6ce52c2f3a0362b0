#pragma once

#include <QString>
#include <cstdint>

namespace plat {

// Platform families as the version texts distinguish them.
enum SystemPlatform : int {
    PlatformLegacy = 1, // old single-user family: only the low 16 bits of the build are meaningful
    PlatformNT = 2,     // full multi-user family: the whole build number
};

// The running system's version. On Linux: platform PlatformNT, name from uname's sysname
// ("Linux"), major and minor from the kernel release ("6.1.0-18-amd64" gives 6 and 1), build from
// its patch number (0 there), and as service-pack text the distribution's PRETTY_NAME from
// os-release (empty when there is none).
struct SystemVersion
{
    int platformId = 0;
    QString name;
    int major = 0;
    int minor = 0;
    std::uint32_t build = 0;
    QString servicePack;
};

SystemVersion GetSystemVersion();

// Reads "MAJOR.MINOR.PATCH..." as uname reports it; parts that are missing or not numeric give 0.
void ParseKernelRelease(const QString &release, int &major, int &minor, std::uint32_t &patch);

// Total physical memory in bytes, held to 32 bits as the memory texts have always shown it:
// machines with 4 GiB or more report 4294967295.
std::uint32_t TotalPhysicalMemory32();

// The dotted IPv4 address of the local host name, or the empty text when the host name cannot be
// read or does not resolve to an IPv4 address. Blocks while the look-up runs.
QString LocalIPv4Address();

} // namespace plat
