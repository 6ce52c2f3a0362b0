/*
 * Owns the lookup datasets and refills them by kind from the accounting server. GetData puts a new
 * server object into a pointer shared by the whole file, and fill sends its statements through
 * that object. Agents, tax codes, customers and suppliers arrive as packets from SQL, accounts as
 * XML from a business object.
 */
#include "shell/dmVantoraUnit.h"

#include "platform/automation/BizApp.h"
#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"

#include <memory>

// Null while the main window is being made, and again once the module is destroyed.
TdmVantora *dmVantora = nullptr;

namespace {

// The server object of the latest fill; the next fill replaces it.
std::shared_ptr<plat::IBizApp> &lookupServer()
{
    static std::shared_ptr<plat::IBizApp> server;
    return server;
}

plat::ClientDataSet *newList(QObject *owner, const QString &name)
{
    // The owner deletes the dataset, so the module needs no clean-up of its lists.
    auto *dataSet = new plat::ClientDataSet(owner);
    dataSet->setObjectName(name);
    return dataSet;
}

void fill(plat::ClientDataSet *list, const QString &sql)
{
    // The query runs first: a failed one leaves the list as it was.
    const plat::Variant packet = lookupServer()->DBManager()->Execute(sql);
    list->Close();
    list->SetDataVariant(packet);
}

} // namespace

TdmVantora::TdmVantora(QObject *parent)
    : QObject(parent), cdsAgent(newList(this, QStringLiteral("cdsAgent"))),
      cdsArea(newList(this, QStringLiteral("cdsArea"))),
      cdsTerms(newList(this, QStringLiteral("cdsTerms"))),
      cdsAR_Customer(newList(this, QStringLiteral("cdsAR_Customer"))),
      cdsGL_Acc(newList(this, QStringLiteral("cdsGL_Acc"))),
      cdsAP_Supplier(newList(this, QStringLiteral("cdsAP_Supplier"))),
      cdsTax(newList(this, QStringLiteral("cdsTax"))),
      cdsProject(newList(this, QStringLiteral("cdsProject")))
{
    setObjectName(QStringLiteral("dmVantora"));
}

TdmVantora::~TdmVantora()
{
    // Only the module the global points to clears it and lets the server object go. The
    // application object owns the module, so this happens while that object is destroyed, before
    // static objects are.
    if (dmVantora == this) {
        dmVantora = nullptr;
        lookupServer().reset();
    }
}

plat::ClientDataSet *TdmVantora::DataSource(const QString &name) const
{
    const std::pair<const char *, plat::ClientDataSet *> sources[] = {
        {"dsAgent", cdsAgent},   {"dsArea", cdsArea},
        {"dsTerms", cdsTerms},   {"dsAR_Customer", cdsAR_Customer},
        {"dsGL_Acc", cdsGL_Acc}, {"dsAP_Supplier", cdsAP_Supplier},
        {"dsTax", cdsTax},       {"dsProject", cdsProject},
    };
    // The comparison is exact, upper and lower case included: dsagent finds nothing.
    for (const auto &[sourceName, dataSet] : sources) {
        if (name == QLatin1String(sourceName))
            return dataSet;
    }
    return nullptr;
}

void TdmVantora::GetData(const QString &lType)
{
    // Replaced before the kind is looked at, so an unknown kind makes a server object too. When
    // the creation throws, the earlier object stays.
    lookupServer() = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
    if (lType == QLatin1String("Tools")) {
        // Agents come first: if the tax query then fails, the agents are already new while the tax
        // codes keep their old rows.
        fill(cdsAgent, QStringLiteral("SELECT Code,Description FROM Agent ORDER BY Code"));
        fill(cdsTax, QStringLiteral("SELECT Code,Description, TaxRate FROM Tax ORDER BY Code"));
    } else if (lType == QLatin1String("AR")) {
        fill(cdsAR_Customer, QStringLiteral("SELECT Code,CompanyName,CurrencyCode FROM AR_Customer "
                                            "WHERE Status NOT IN ('I', 'S') ORDER BY Code"));
    } else if (lType == QLatin1String("AP")) {
        fill(cdsAP_Supplier, QStringLiteral("SELECT Code,CompanyName,CurrencyCode FROM AP_Supplier "
                                            "WHERE Status NOT IN ('I', 'S') ORDER BY Code"));
    } else if (lType == QLatin1String("GL")) {
        // The selection runs before the list is closed, so a failure leaves the old accounts in
        // place, as in fill. Accounts whose Parent is -1 are left out.
        const QString xml =
            lookupServer()
                ->BizObjects()
                ->Find(QStringLiteral("GL_Acc"))
                ->Select(QStringLiteral("Code,Description"),
                         QStringLiteral("Parent<>-1 AND (SpecialAccType IS NULL OR SpecialAccType "
                                        "= '' OR SpecialAccType = 'AD') "),
                         QStringLiteral("Code"), QStringLiteral("SX"), QString(), QString());
        cdsGL_Acc->Close();
        cdsGL_Acc->SetXMLData(xml);
    }
}
