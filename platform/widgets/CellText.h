#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/FieldType.h"

#include <QString>

namespace plat {

// A value as grid cells show it: numbers through the display format when one is given, in the
// locale's notation otherwise; dates in the locale's short form; memo bytes decoded from the
// ANSI code page (WideMemo as UTF-16), line breaks shown as blanks when `oneLine`.
QString CellText(const Variant &value, FieldType type, const QString &displayFormat,
                 bool oneLine = true);

// Full text of a value for editing (memo text with its line breaks, numbers plain).
QString EditText(const Variant &value, FieldType type);

// Orders two values of one field: Null first, numbers by value, texts without regard to case.
int CompareValues(const Variant &a, const Variant &b);

} // namespace plat
