#include "server/BizAppServer.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/OleRegistry.h"
#include "server/BizObject.h"
#include "server/CompanySession.h"
#include "server/LoginRecord.h"
#include "server/QueryResult.h"

namespace vantora {

namespace {

class DBManagerObject : public plat::IDBManager
{
public:
    explicit DBManagerObject(std::shared_ptr<CompanySession> session)
        : m_session(std::move(session))
    {
    }

    plat::Variant Execute(const QString &sql) override
    {
        return QueryResult::run(m_session->reader(), sql).toPacket();
    }

private:
    std::shared_ptr<CompanySession> m_session;
};

class BizObjectsList : public plat::IBizObjects
{
public:
    explicit BizObjectsList(std::shared_ptr<CompanySession> session) : m_session(std::move(session))
    {
    }

    std::shared_ptr<plat::IBizObject> Find(const QString &name) override
    {
        auto layout = BizObjectLayout::find(name);
        if (!layout)
            throw plat::AutomationError(QStringLiteral("Business object '%1' not found").arg(name));
        return std::make_shared<BizObject>(m_session, std::move(*layout));
    }

private:
    std::shared_ptr<CompanySession> m_session;
};

} // namespace

void RegisterBizAppServer()
{
    plat::RegisterOleClass(QString::fromLatin1(BizAppProgId),
                           [] { return std::make_shared<BizAppServer>(); });
}

bool BizAppServer::IsLogin()
{
    try {
        const auto record = LoginRecord::read();
        if (!record)
            return false;
        CompanySession probe(record->database);
        return true;
    } catch (const plat::Exception &) {
        // A record that names a database which does not open counts as nobody logged in.
        return false;
    }
}

std::shared_ptr<CompanySession> BizAppServer::session()
{
    if (!m_session) {
        const auto record = LoginRecord::read();
        if (!record)
            throw plat::AutomationError(
                QStringLiteral("Nobody is logged in to Vantora Books; log in first (vantora-books "
                               "login DB --user NAME)"));
        m_session = std::make_shared<CompanySession>(record->database);
    }
    return m_session;
}

std::shared_ptr<plat::IDBManager> BizAppServer::DBManager()
{
    return std::make_shared<DBManagerObject>(session());
}

std::shared_ptr<plat::IBizObjects> BizAppServer::BizObjects()
{
    return std::make_shared<BizObjectsList>(session());
}

} // namespace vantora
