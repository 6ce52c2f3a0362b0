/*
 * Gives automation clients their entry objects: a query runner and a lookup of business objects by
 * name. None of these objects stores a company; each asks ProgramSession for it when called, so
 * they follow the session's state at that moment. Registration has to come before the first
 * creation by ProgID.
 */
#include "server/BizAppServer.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/OleRegistry.h"
#include "server/BizObject.h"
#include "server/CompanySession.h"
#include "server/ProgramSession.h"
#include "server/QueryResult.h"

namespace vantora {

namespace {

class DBManagerObject : public plat::IDBManager
{
public:
    plat::Variant Execute(const QString &sql) override
    {
        const auto company = ProgramSession::instance().company();
        return QueryResult::run(company->queries(), sql).toPacket();
    }
};

class BizObjectsList : public plat::IBizObjects
{
public:
    std::shared_ptr<plat::IBizObject> Find(const QString &name) override
    {
        auto layout = BizObjectLayout::find(name);
        if (!layout)
            throw plat::AutomationError(QStringLiteral("Business object '%1' not found").arg(name));
        // The object gets a function instead of the company itself, so each of its calls goes
        // through the session's check again.
        return std::make_shared<BizObject>([] { return ProgramSession::instance().company(); },
                                           std::move(*layout));
    }
};

} // namespace

void RegisterBizAppServer()
{
    plat::RegisterOleClass(QString::fromLatin1(BizAppProgId),
                           [] { return std::make_shared<BizAppServer>(); });
}

bool BizAppServer::IsLogin()
{
    return ProgramSession::instance().isLoggedIn();
}

std::shared_ptr<plat::IDBManager> BizAppServer::DBManager()
{
    // Like every member, it fails at once when the session does not reach the company.
    ProgramSession::instance().company();
    return std::make_shared<DBManagerObject>();
}

std::shared_ptr<plat::IBizObjects> BizAppServer::BizObjects()
{
    // The result is dropped on purpose: the call is made for the exception it throws when the
    // company can't be reached.
    ProgramSession::instance().company();
    return std::make_shared<BizObjectsList>();
}

} // namespace vantora
