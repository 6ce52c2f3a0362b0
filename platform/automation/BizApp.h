#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <memory>

// Typed interfaces of the accounting application's automation server. The members keep the
// names the server publishes; every failure is raised as plat::AutomationError carrying the
// server's message. Objects are shared: a holder keeps a std::shared_ptr and releases it when
// the pointer is replaced or destroyed.
namespace plat {

// A field of a server dataset's current record.
class IServerField
{
public:
    virtual ~IServerField() = default;
    virtual QString FieldName() const = 0;
    virtual QString AsString() const = 0;
    virtual void SetAsString(const QString &text) = 0;
    virtual Variant Value() const = 0;
    // Takes a one-byte integer, currency, Boolean, text, date or Null; a value the field's
    // column cannot hold fails.
    virtual void SetValue(const Variant &value) = 0;
};

// A dataset of a business object ("MainDataSet", "cdsDocDetail", "cdsUOM").
class IServerDataSet
{
public:
    virtual ~IServerDataSet() = default;
    // Case-insensitive; an unknown name fails with "Field 'NAME' not found".
    virtual std::shared_ptr<IServerField> FindField(const QString &name) = 0;
    // Starts a new record, which becomes current.
    virtual void Append() = 0;
    // Stores the current record.
    virtual void Post() = 0;
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
    // The rows as data-packet XML text.
    virtual QString XMLData() = 0;
};

class IServerDataSets
{
public:
    virtual ~IServerDataSets() = default;
    virtual std::shared_ptr<IServerDataSet> Find(const QString &name) = 0;
};

class IServerParam
{
public:
    virtual ~IServerParam() = default;
    virtual Variant Value() const = 0;
    virtual void SetValue(const Variant &value) = 0;
};

class IServerParams
{
public:
    virtual ~IServerParams() = default;
    virtual std::shared_ptr<IServerParam> Find(const QString &name) = 0;
};

// A business object: a document type, the stock item or the general-ledger account.
class IBizObject
{
public:
    virtual ~IBizObject() = default;
    virtual std::shared_ptr<IServerDataSets> DataSets() = 0;
    // Starts a new empty document, dropping one that was being built.
    virtual void New() = 0;
    // Stores the document being built as a new document.
    virtual void Save() = 0;
    // Drops the document being built; nothing of it is stored.
    virtual void Close() = 0;
    // Rows of the object's table as data-packet XML text.
    virtual QString Select(const QString &fields, const QString &condition, const QString &order,
                           const QString &format, const QString &reserved1,
                           const QString &reserved2) = 0;
    // The key of the record whose field holds the value; Null when none does.
    virtual Variant FindKeyByRef(const QString &fieldName, const Variant &value) = 0;
    virtual std::shared_ptr<IServerParams> Params() = 0;
    // Loads the record that the "DocKey" parameter names.
    virtual void Open() = 0;
};

class IBizObjects
{
public:
    virtual ~IBizObjects() = default;
    virtual std::shared_ptr<IBizObject> Find(const QString &name) = 0;
};

class IDBManager
{
public:
    virtual ~IDBManager() = default;
    // Runs one read-only statement; the result rows as data-packet bytes (a byte-array Variant),
    // or Null.
    virtual Variant Execute(const QString &sql) = 0;
};

// The server object that CreateOleObject("Vantora.BizApp") gives.
class IBizApp
{
public:
    virtual ~IBizApp() = default;
    virtual bool IsLogin() = 0;
    virtual std::shared_ptr<IDBManager> DBManager() = 0;
    virtual std::shared_ptr<IBizObjects> BizObjects() = 0;
};

} // namespace plat
