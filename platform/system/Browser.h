#pragma once

#include <QString>

namespace plat {

// Hands a web address to the user's default browser; false when no handler took it.
bool OpenUrl(const QString &url);

} // namespace plat
