#pragma once

#include <QString>

namespace plat {

// Formats a number with a display format of the classic kind:
//   "pos;neg;zero" sections (the negative section is written without a sign; a one-section
//   format gets a leading '-'); '0' a digit or zero, '#' a digit or nothing, '.' the decimal
//   point, ',' anywhere in the integer part switches on thousands separators; anything else
//   (and text in '...' or "...") is copied. Separators are the locale's (QLocale()).
// The value is rounded half away from zero to the format's decimals at 15 significant digits;
// a value that rounds to zero takes the zero section, or the first one when there is none.
// As the classic formatter, a format without any '0' gives no digits for zero ("#,###" -> "").
QString FormatFloat(const QString &format, double value);

} // namespace plat
