/*
 * Builds empty in-memory document tables for the import tests and fills them row by row, with
 * lines reached through the master's nested dataset field.
 */
#include "PostingDataSets.h"

#include "import/DocumentDataSets.h"
#include "platform/dataset/Field.h"

std::unique_ptr<plat::ClientDataSet> makeStockDocuments()
{
    auto master = std::make_unique<plat::ClientDataSet>();
    PrepareQuarnDataSets(master.get());
    CreateDocumentDataSet(master.get());
    return master;
}

std::unique_ptr<plat::ClientDataSet> makeAccountDocuments()
{
    auto master = std::make_unique<plat::ClientDataSet>();
    PrepareACInvoiceDataSets(master.get());
    CreateDocumentDataSet(master.get());
    return master;
}

plat::ClientDataSet *linesOf(plat::ClientDataSet &master)
{
    return master.FieldByName(QStringLiteral("sdsDocDetail"))->NestedDataSet();
}

void appendRow(plat::ClientDataSet &dataSet, const Values &values)
{
    dataSet.Append();
    // QHash iterates in no fixed order, so the result must not depend on one field being set
    // before another.
    for (auto it = values.begin(); it != values.end(); ++it)
        dataSet.FieldByName(it.key())->SetValue(it.value());
    dataSet.Post();
}

plat::Variant money(const char *text)
{
    // Parsing from text avoids a double, so 15.50 picks up no binary rounding; the text must be a
    // valid decimal.
    return *plat::Decimal::fromString(QString::fromLatin1(text));
}

plat::Variant bytes(const char *text)
{
    // Copies up to the first zero byte, so a blob with embedded zeros cannot be made this way.
    return QByteArray(text);
}
