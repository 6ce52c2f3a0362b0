#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <memory>

namespace plat {
class IBizApp;
class IBizObject;
class IDBManager;
} // namespace plat

// The checks the document windows run against the user's own database, through the main
// window's server object. Each sends one statement, or none when there is nothing to look for.

// A single-quoted SQL literal; every quote inside is doubled.
QString QuotedSql(const QString &text);

// "SELECT <key> FROM <table> WHERE <key>=<quoted value>", or with a condition given,
// "SELECT <key> FROM <table> WHERE <condition>" (the condition exactly as passed).
QString VerifyRecordSql(const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                        const plat::Variant &lKeyValue);
// The server object's query object, asked for at the first check and kept for the next ones while
// the server object stays the same. Each DBManager call looks at the login record, and so does
// each Execute: keeping the query object spares one look per check, and a logout still stops the
// next check.
class CheckQueries
{
public:
    // Fails as every check does when there is no server object.
    plat::IDBManager &of(const std::shared_ptr<plat::IBizApp> &bizApp);

private:
    std::shared_ptr<plat::IBizApp> m_server; // held, so another server object is never taken for it
    std::shared_ptr<plat::IDBManager> m_queries;
};

// True when the statement finds a row, asked through the kept query object of bizApp; false
// without asking the server when the key is Null.
bool VerifyRecord(CheckQueries &queries, const std::shared_ptr<plat::IBizApp> &bizApp,
                  const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                  const plat::Variant &lKeyValue);

// The fixed query for a posting account (has a parent, no sub-accounts, not a DC or CC special
// account) followed by the quoted code.
QString VerifyGLAccSql(const QString &lGLCode);
bool VerifyGLAcc(CheckQueries &queries, const std::shared_ptr<plat::IBizApp> &bizApp,
                 const QString &lGLCode);

// True when the stock item exists and, unless lUOM is blank, has that unit of measure.
// bizObject receives the stock-item business object and stays with the caller.
bool VerifyStock(plat::IBizApp *bizApp, std::shared_ptr<plat::IBizObject> &bizObject,
                 const QString &lItemCode, const QString &lUOM);
