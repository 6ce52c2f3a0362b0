#pragma once

#include "platform/automation/BizApp.h"
#include "server/RecordSet.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace vantora {

class CompanySession;
class DocumentWriter;
class NewRecordValues;
struct DocumentType;

// What a business object works on: its main table and key, and its detail datasets.
struct BizObjectLayout
{
    struct Detail
    {
        QString dataSetName; // "cdsDocDetail", "cdsUOM"
        QString table;
        QString linkColumn; // column of the detail table that holds the main record's key
    };

    QString name;  // "SL_IV", "ST_ITEM", "GL_Acc"
    QString table; // main table
    QString keyColumn;
    QList<Detail> details;
    const DocumentType *document = nullptr; // set for the twenty document types: New and Save

    // The layout of a business object known by that name (case-insensitive); nullopt otherwise.
    static std::optional<BizObjectLayout> find(const QString &name);
};

// How a business object reaches its company for one call: server objects take the program's
// session anew each time (ProgramSession), so they never work on another company than the one
// the program works with; building the demo company uses that company throughout.
using CompanyAccess = std::function<std::shared_ptr<CompanySession>()>;

// A business object of the accounting application: reads its table, loads one record with its
// details, and (for document types) builds a new document in memory and stores it with Save.
class BizObject : public plat::IBizObject
{
public:
    BizObject(CompanyAccess company, BizObjectLayout layout);
    ~BizObject() override;

    std::shared_ptr<plat::IServerDataSets> DataSets() override;
    void New() override;
    void Save() override;
    void Close() override;
    QString Select(const QString &fields, const QString &condition, const QString &order,
                   const QString &format, const QString &reserved1,
                   const QString &reserved2) override;
    plat::Variant FindKeyByRef(const QString &fieldName, const plat::Variant &value) override;
    std::shared_ptr<plat::IServerParams> Params() override;
    void Open() override;

private:
    void requireDocumentType(const char *member) const;
    void resetDataSets(bool editable);

    CompanyAccess m_company;
    BizObjectLayout m_layout;
    std::shared_ptr<RecordSet> m_main;
    QList<std::shared_ptr<RecordSet>> m_details;
    std::shared_ptr<plat::IServerDataSets> m_dataSets;
    std::shared_ptr<plat::IServerParams> m_params;
    // Document types only: what New starts with and how Save stores it.
    std::unique_ptr<NewRecordValues> m_newDocument;
    std::unique_ptr<DocumentWriter> m_writer;
    bool m_building = false;
};

} // namespace vantora
