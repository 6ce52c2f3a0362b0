#pragma once

#include "platform/core/Exceptions.h"

namespace plat {

// A failure reported by an automation server or by the creation of one. The message is the
// server's own text, shown to the user as it stands.
class AutomationError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace plat
