#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <memory>

namespace plat {
class IBizApp;
class IBizObject;
} // namespace plat

// The checks the document windows run against the user's own database, through the main
// window's server object. Each sends one statement, or none when there is nothing to look for.

// A single-quoted SQL literal; every quote inside is doubled.
QString QuotedSql(const QString &text);

// "SELECT <key> FROM <table> WHERE <key>=<quoted value>", or with a condition given,
// "SELECT <key> FROM <table> WHERE <condition>" (the condition exactly as passed).
QString VerifyRecordSql(const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                        const plat::Variant &lKeyValue);
// True when the statement finds a row; false without asking the server when the key is Null.
bool VerifyRecord(plat::IBizApp *bizApp, const QString &lBizObj, const QString &lKeyField,
                  const QString &lSQL, const plat::Variant &lKeyValue);

// The fixed query for a posting account (has a parent, no sub-accounts, not a DC or CC special
// account) followed by the quoted code.
QString VerifyGLAccSql(const QString &lGLCode);
bool VerifyGLAcc(plat::IBizApp *bizApp, const QString &lGLCode);

// True when the stock item exists and, unless lUOM is blank, has that unit of measure.
// bizObject receives the stock-item business object and stays with the caller.
bool VerifyStock(plat::IBizApp *bizApp, std::shared_ptr<plat::IBizObject> &bizObject,
                 const QString &lItemCode, const QString &lUOM);
