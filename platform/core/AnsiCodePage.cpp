#include "platform/core/AnsiCodePage.h"

#include <array>

namespace plat {

namespace {

// Bytes 0x80..0x9F of Windows-1252; the five bytes the code page leaves undefined map to the C1
// control with the same number, as the system does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeUnit(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

char ansiByte(char32_t codePoint)
{
    return codePoint > 0xFFFF ? '?' : encodeUnit(char16_t(codePoint));
}

char16_t ansiUnit(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? HighControls[byte - 0x80] : char16_t(byte);
}

QByteArray toAnsi(QStringView text)
{
    QByteArray out;
    out.resize(text.size());
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // one character outside the code page gives one '?'
            out[n++] = '?';
            continue;
        }
        out[n++] = encodeUnit(unit);
    }
    out.truncate(n);
    return out;
}

QString fromAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        dst[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(HighControls[byte - 0x80]) : QChar(byte);
    }
    return out;
}

} // namespace plat
