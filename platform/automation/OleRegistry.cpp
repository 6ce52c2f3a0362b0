/*
 * Keeps a process-wide table from ProgID to factory and creates automation servers from it.
 * Registration, removal and lookup share one mutex and one key form, trimmed and in lower case.
 */
#include "platform/automation/OleRegistry.h"

#include "platform/automation/AutomationError.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace plat {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, OleFactory> factories;
};

Registry &registry()
{
    // Built on first use, so classes may be registered even during static initialisation.
    static Registry instance;
    return instance;
}

QString keyOf(const QString &progId)
{
    return progId.trimmed().toLower();
}

} // namespace

void RegisterOleClass(const QString &progId, OleFactory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.insert(keyOf(progId), std::move(factory));
}

void UnregisterOleClass(const QString &progId)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.remove(keyOf(progId));
}

std::shared_ptr<IBizApp> CreateOleObject(const QString &progId)
{
    // The factory is copied under the lock but called after its release: a factory that itself
    // uses the registry would otherwise deadlock, as QMutex is not recursive.
    OleFactory factory;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(keyOf(progId));
    }
    if (!factory)
        throw AutomationError(
            QStringLiteral("Invalid class string: the automation server \"%1\" is not installed")
                .arg(progId));
    std::shared_ptr<IBizApp> object = factory();
    if (!object)
        throw AutomationError(
            QStringLiteral("The automation server \"%1\" could not be started").arg(progId));
    return object;
}

} // namespace plat
