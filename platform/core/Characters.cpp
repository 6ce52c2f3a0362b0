#include "platform/core/Characters.h"

namespace plat {

namespace {

bool pairAt(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

// The number of UTF-16 units that the first `count` characters take.
qsizetype unitsOf(QStringView text, qsizetype count)
{
    qsizetype i = 0;
    for (qsizetype n = 0; n < count && i < text.size(); ++n)
        i += pairAt(text, i) ? 2 : 1;
    return i;
}

} // namespace

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++count)
        i += pairAt(text, i) ? 2 : 1;
    return count;
}

QString leftCharacters(const QString &text, qsizetype count)
{
    // Each character takes at least one unit: a text no longer than `count` units fits.
    if (text.size() <= count)
        return text;
    return text.left(unitsOf(text, count));
}

} // namespace plat
