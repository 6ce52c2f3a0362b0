#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace plat {

// The system ANSI code page is Windows-1252 here, whatever the locale: option values, 8-bit
// string fields and packets without a UTF-8 declaration are stored in it.
// Characters it cannot represent become '?'.
QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);
// One character: the byte of a code point ('?' when the code page has none), the UTF-16 unit of a
// byte.
char ansiByte(char32_t codePoint);
char16_t ansiUnit(unsigned char byte);

} // namespace plat
