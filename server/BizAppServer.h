#pragma once

#include "platform/automation/BizApp.h"

#include <QString>
#include <memory>

namespace vantora {

inline constexpr char BizAppProgId[] = "Vantora.BizApp";

// Registers the stand-in accounting server under the ProgID "Vantora.BizApp", so that
// plat::CreateOleObject("Vantora.BizApp") creates a BizAppServer. The program's main and the
// tests call it once before creating server objects.
void RegisterBizAppServer();

// The server object. Every server object of the program works in the program's one session
// (ProgramSession): each call reaches the company the login record names at that moment, as long
// as it is the company this program started with, and fails otherwise.
class BizAppServer : public plat::IBizApp
{
public:
    bool IsLogin() override;
    std::shared_ptr<plat::IDBManager> DBManager() override;
    std::shared_ptr<plat::IBizObjects> BizObjects() override;
};

} // namespace vantora
