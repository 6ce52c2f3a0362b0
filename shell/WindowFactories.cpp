/*
 * Keeps one creation function per window kind; a kind has to be registered before a window of it
 * is asked for, and a later registration replaces the earlier one.
 */
#include "shell/WindowFactories.h"

#include "platform/core/Exceptions.h"

#include <QHash>
#include <QString>

namespace {

QHash<WindowKind, WindowFactory> &factories()
{
    // Made at the first call, so registrations during static initialisation find it ready.
    static QHash<WindowKind, WindowFactory> registered;
    return registered;
}

} // namespace

void RegisterWindowFactory(WindowKind kind, WindowFactory create)
{
    factories().insert(kind, std::move(create));
}

void CreateWindowOfKind(WindowKind kind)
{
    const auto found = factories().constFind(kind);
    if (found == factories().cend() || !*found)
        throw plat::Exception(
            QStringLiteral("No window is registered for this command (kind %1).").arg(int(kind)));
    (*found)();
}
