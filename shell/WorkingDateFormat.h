#pragma once

#include <QString>

// The locale's date format with a two-digit year ("yy") widened to four digits, so that the
// working date shows, and takes when typed, its whole year.
QString WholeYearDateFormat(const QString &format);
