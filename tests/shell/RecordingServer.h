#pragma once

#include "platform/automation/BizApp.h"

#include <QStringList>
#include <memory>

// Passes every call to a real server object and records the statements sent to Execute, so
// tests can read exactly what went to the server.
class RecordingServer final : public plat::IBizApp
{
public:
    explicit RecordingServer(std::shared_ptr<plat::IBizApp> server) : m_server(std::move(server)) {}

    QStringList statements;
    int dbManagerCalls = 0;

    bool IsLogin() override { return m_server->IsLogin(); }
    std::shared_ptr<plat::IDBManager> DBManager() override
    {
        ++dbManagerCalls;
        return std::make_shared<RecordingDBManager>(m_server->DBManager(), statements);
    }
    std::shared_ptr<plat::IBizObjects> BizObjects() override { return m_server->BizObjects(); }

private:
    class RecordingDBManager final : public plat::IDBManager
    {
    public:
        RecordingDBManager(std::shared_ptr<plat::IDBManager> inner, QStringList &log)
            : m_inner(std::move(inner)), m_log(log)
        {
        }
        plat::Variant Execute(const QString &sql) override
        {
            m_log << sql;
            return m_inner->Execute(sql);
        }

    private:
        std::shared_ptr<plat::IDBManager> m_inner;
        QStringList &m_log;
    };

    std::shared_ptr<plat::IBizApp> m_server;
};
