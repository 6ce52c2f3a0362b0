/*
 * Builds small in-memory datasets in the shape the grids expect, and fills and reads them. A
 * document table is made empty with its line table nested in a field; documents are then appended
 * one at a time, the master row first and its lines through the nested dataset. The company list
 * is the simpler case, made and filled in one call. The factories hand ownership to the caller,
 * while the nested dataset is only lent.
 */
#include "GridDataSets.h"

#include "platform/dataset/Field.h"

using plat::FieldDef;
using plat::FieldType;

std::unique_ptr<plat::ClientDataSet> makeDocumentDataSet()
{
    auto ds = std::make_unique<plat::ClientDataSet>();
    FieldDef lines = FieldDef::make(QStringLiteral("sdsDocDetail"), FieldType::DataSet);
    lines.children = {
        FieldDef::make(QStringLiteral("Status"), FieldType::Memo),
        FieldDef::make(QStringLiteral("DTLKEY"), FieldType::Integer),
        FieldDef::make(QStringLiteral("SEQ"), FieldType::LargeInt),
        FieldDef::make(QStringLiteral("ITEMCODE"), FieldType::WideString, 30),
        FieldDef::make(QStringLiteral("AMOUNT"), FieldType::FMTBcd, 16),
        FieldDef::make(QStringLiteral("TAXINCLUSIVE"), FieldType::Integer),
    };
    // The index is the position of AMOUNT in the list above, so inserting a field before it means
    // changing this number too.
    lines.children[4].scale = 2;
    FieldDef amount = FieldDef::make(QStringLiteral("DOCAMT"), FieldType::FMTBcd, 16);
    amount.scale = 2;
    ds->FieldDefsList() = {
        FieldDef::make(QStringLiteral("Checked"), FieldType::WideString, 1),
        FieldDef::make(QStringLiteral("Status"), FieldType::Memo),
        FieldDef::make(QStringLiteral("DOCKEY"), FieldType::Integer),
        FieldDef::make(QStringLiteral("DOCNO"), FieldType::WideString, 20, true),
        amount,
        lines,
    };
    // The definitions, nested ones included, must be complete here, since the dataset's columns
    // are created from them.
    ds->CreateDataSet();
    return ds;
}

plat::ClientDataSet *detailOf(plat::ClientDataSet &master)
{
    return master.FieldByName(QStringLiteral("sdsDocDetail"))->NestedDataSet();
}

void appendDocument(plat::ClientDataSet &master, int docKey, const QString &docNo, double amount,
                    const QList<double> &lineAmounts, const QString &checked)
{
    master.Append();
    master.FieldByName(QStringLiteral("Checked"))->SetAsString(checked);
    master.FieldByName(QStringLiteral("DOCKEY"))->SetValue(plat::Variant(std::int32_t(docKey)));
    master.FieldByName(QStringLiteral("DOCNO"))->SetAsString(docNo);
    master.FieldByName(QStringLiteral("DOCAMT"))->SetValue(plat::Variant(amount));
    master.Post();
    // Fetched after the master row is posted, so that the lines go under a row that already exists
    // and is current.
    plat::ClientDataSet *lines = detailOf(master);
    int seq = 1;
    for (const double line : lineAmounts) {
        lines->Append();
        lines->FieldByName(QStringLiteral("DTLKEY"))
            ->SetValue(plat::Variant(std::int32_t(docKey * 100 + seq)));
        lines->FieldByName(QStringLiteral("SEQ"))->SetValue(plat::Variant(std::int64_t(seq)));
        lines->FieldByName(QStringLiteral("ITEMCODE"))
            ->SetAsString(QStringLiteral("ITEM-%1").arg(seq));
        lines->FieldByName(QStringLiteral("AMOUNT"))->SetValue(plat::Variant(line));
        lines->FieldByName(QStringLiteral("TAXINCLUSIVE"))
            ->SetValue(plat::Variant(std::int32_t(0)));
        lines->Post();
        ++seq;
    }
}

// Looks the field up once and then reads by row and column number, so the current record stays
// where it was. A dataset without rows gives an empty list.
QStringList columnTexts(const plat::ClientDataSet &dataSet, const QString &fieldName)
{
    QStringList texts;
    const int field = dataSet.FieldByName(fieldName)->Index();
    for (int row = 0; row < dataSet.RecordCount(); ++row)
        texts << dataSet.ValueAt(row, field).toText();
    return texts;
}

// The lists are matched by position, so names needs at least as many entries as codes; names
// beyond that are ignored.
std::unique_ptr<plat::ClientDataSet> makeCompanyList(const QStringList &codes,
                                                     const QStringList &names)
{
    auto ds = std::make_unique<plat::ClientDataSet>();
    ds->FieldDefsList() = {
        FieldDef::make(QStringLiteral("Code"), FieldType::WideString, 10),
        FieldDef::make(QStringLiteral("CompanyName"), FieldType::WideString, 100),
        FieldDef::make(QStringLiteral("CurrencyCode"), FieldType::WideString, 6),
    };
    ds->CreateDataSet();
    for (int i = 0; i < codes.size(); ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Code"))->SetAsString(codes.at(i));
        ds->FieldByName(QStringLiteral("CompanyName"))->SetAsString(names.at(i));
        ds->FieldByName(QStringLiteral("CurrencyCode"))->SetAsString(QStringLiteral("MYR"));
        ds->Post();
    }
    // Appending leaves the last row current, so go back to the first, where a user of the list
    // would expect to start.
    ds->First();
    return ds;
}
