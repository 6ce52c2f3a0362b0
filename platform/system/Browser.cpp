/*
 * Opens an address through the desktop's handler, parsed strictly so malformed text is not
 * repaired.
 */
#include "platform/system/Browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace plat {

bool OpenUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

} // namespace plat
