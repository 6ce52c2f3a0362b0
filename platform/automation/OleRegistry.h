#pragma once

#include "platform/automation/BizApp.h"

#include <QString>
#include <functional>
#include <memory>

namespace plat {

using OleFactory = std::function<std::shared_ptr<IBizApp>()>;

// Registers the class that CreateOleObject makes for progId (matched without regard to case),
// replacing an earlier registration of the same ProgID.
void RegisterOleClass(const QString &progId, OleFactory factory);
void UnregisterOleClass(const QString &progId);

// A new object of the class registered under progId. An unknown ProgID fails with
// AutomationError "Invalid class string: the automation server "X" is not installed".
std::shared_ptr<IBizApp> CreateOleObject(const QString &progId);

} // namespace plat
