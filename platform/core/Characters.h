#pragma once

#include <QString>
#include <QStringView>

namespace plat {

// Sizes of Unicode text count characters (code points): a surrogate pair is one character, and a
// combining mark is one of its own.
qsizetype characterCount(QStringView text);
// The text cut to its first `count` characters; a surrogate pair is never split.
QString leftCharacters(const QString &text, qsizetype count);

} // namespace plat
