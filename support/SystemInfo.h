#pragma once

#include "platform/system/SystemDescription.h"

#include <QLocale>
#include <QString>
#include <cstdint>

class QLabel;

// The running system's description, e.g. "Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))".
void ShowWindowsVersion(QLabel *label);
// The total physical memory, e.g. "4,194,303 KB".
void ShowPhysicalMemory(QLabel *label);
// The dotted IPv4 address of the local host name, or the empty text.
QString GetLocalIPAddress();

// The description of a system version: "%s %d.%d (Build %d: %s)", "%s %d.%d (Build %d)" for the
// two known families, "%s %d.%d" for others. The system's own name, when known, replaces the family
// name; the legacy family shows only the build's low 16 bits, unknown families build 0.
QString SystemVersionText(const plat::SystemVersion &version);
// "#,### KB" of a 32-bit byte count shifted right by 10, with the locale's group separator.
QString PhysicalMemoryText(std::uint32_t totalBytes, const QLocale &locale = QLocale());
