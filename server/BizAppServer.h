#pragma once

#include "platform/automation/BizApp.h"

#include <QString>
#include <memory>

namespace vantora {

class CompanySession;

inline constexpr char BizAppProgId[] = "Vantora.BizApp";

// Registers the stand-in accounting server under the ProgID "Vantora.BizApp", so that
// plat::CreateOleObject("Vantora.BizApp") creates a BizAppServer. The program's main and the
// tests call it once before creating server objects.
void RegisterBizAppServer();

// The server object: works on the company database that the user's login record names. The
// database is bound when DBManager or BizObjects is first used and stays bound for the object's
// life.
class BizAppServer : public plat::IBizApp
{
public:
    bool IsLogin() override;
    std::shared_ptr<plat::IDBManager> DBManager() override;
    std::shared_ptr<plat::IBizObjects> BizObjects() override;

private:
    std::shared_ptr<CompanySession> session();

    std::shared_ptr<CompanySession> m_session;
};

} // namespace vantora
