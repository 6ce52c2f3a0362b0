/*
 * Describes which fields an exported document has, in what order and with what types and sizes.
 * Stock documents keep one master table each for header and lines, from which the requested scope
 * is filtered; account documents have a single fixed list. The resulting lists can be narrowed to
 * chosen names or switched to Unicode text before they go to writeDocumentPacket, which pairs them
 * with values by position.
 */
#include "server/demo/ExportedDocument.h"

#include "platform/core/Exceptions.h"

#include <algorithm>

namespace vantora {

namespace {

using K = PacketField::Kind;

struct ExportedField
{
    PacketField field;
    bool standard; // written by the standard export too
};

// Filtering keeps the table's order. Full takes every field and any other scope just those marked
// standard, so LandingCost1 of the stock header, for instance, appears in a full export alone.
QList<PacketField> inScope(const QList<ExportedField> &all, ExportScope scope)
{
    QList<PacketField> fields;
    for (const ExportedField &f : all)
        if (scope == ExportScope::Full || f.standard)
            fields << f.field;
    return fields;
}

// The table is built on the first call and shared afterwards, so callers get a reference to
// constant data. The numbers after the kind are width and then decimals: DocAmt is 16 digits, 2 of
// them after the point. Inserting or moving a field shifts the position of every value after it,
// so lists of values written in field order must follow.
const QList<ExportedField> &stockHeader()
{
    static const QList<ExportedField> fields = {
        {{"DocKey", K::Integer}, true},
        {{"DocNo", K::String, 20}, true},
        {{"DocNoEx", K::String, 20}, true},
        {{"DocDate", K::Date}, true},
        {{"PostDate", K::Date}, true},
        {{"Code", K::String, 10}, true},
        {{"CompanyName", K::String, 100}, true},
        {{"Address1", K::String, 40}, true},
        {{"Address2", K::String, 40}, true},
        {{"Address3", K::String, 40}, true},
        {{"Address4", K::String, 40}, true},
        {{"Phone1", K::String, 30}, true},
        {{"Fax1", K::String, 30}, true},
        {{"Attention", K::String, 70}, true},
        {{"Area", K::String, 10}, true},
        {{"Agent", K::String, 10}, true},
        {{"Project", K::String, 20}, true},
        {{"Terms", K::String, 10}, true},
        {{"CurrencyCode", K::String, 6}, true},
        {{"CurrencyRate", K::Fixed, 14, 6}, true},
        {{"Description", K::String, 150}, true},
        {{"Cancelled", K::String, 1}, true},
        {{"DocAmt", K::Fixed, 16, 2}, true},
        {{"LocalDocAmt", K::Fixed, 16, 2}, true},
        {{"LandingCost1", K::Fixed, 16, 2}, false},
        {{"LandingCost2", K::Fixed, 16, 2}, false},
        {{"LocalTotalWithCost", K::Fixed, 16, 2}, false},
        {{"D_DocNo", K::String, 20}, false},
        {{"D_PaymentMethod", K::String, 10}, false},
        {{"D_ChequeNumber", K::String, 20}, false},
        {{"D_BankCharge", K::Fixed, 19, 2}, false},
        {{"D_Amount", K::Fixed, 16, 2}, false},
        {{"Validity", K::String, 150}, true},
        {{"DeliveryTerm", K::String, 150}, true},
        {{"CC", K::String, 150}, true},
        {{"DocRef1", K::String, 25}, true},
        {{"DocRef2", K::String, 25}, true},
        {{"DocRef3", K::String, 25}, false},
        {{"DocRef4", K::String, 25}, false},
        {{"BranchName", K::String, 100}, true},
        {{"DAddress1", K::String, 40}, true},
        {{"DAddress2", K::String, 40}, true},
        {{"DAddress3", K::String, 40}, false},
        {{"DAddress4", K::String, 40}, false},
        {{"DAttention", K::String, 70}, true},
        {{"DPhone1", K::String, 30}, true},
        {{"DFax1", K::String, 30}, false},
        {{"Attachments", K::Memo}, false},
        {{"Note", K::Memo}, false},
        {{"UpdateCount", K::Integer}, false},
        {{"Transferable", K::String, 1}, true},
        {{"PrintCount", K::Integer}, false},
        {{"Changed", K::String, 1}, false},
        {{"LastModified", K::Date}, false},
        {{"BranchCode", K::String, 10}, false},
    };
    return fields;
}

// The key of the parent document is spelled "Dockey" here but "DocKey" in the stock header and the
// account lists. PacketFieldsNamed compares names exactly, so the spelling has to be taken from
// the right table. TaxRate is text, which leaves room for a percent sign, whereas Rate is a number
// with 8 decimals.
const QList<ExportedField> &stockLine()
{
    static const QList<ExportedField> fields = {
        {{"DtlKey", K::Integer}, true},
        {{"Dockey", K::Integer}, true},
        {{"Seq1", K::Integer}, false},
        {{"Seq", K::Integer}, true},
        {{"StyleID", K::String, 5}, true},
        {{"Number", K::String, 5}, true},
        {{"ItemCode", K::String, 30}, true},
        {{"Location", K::String, 20}, true},
        {{"Project", K::String, 20}, true},
        {{"Description", K::String, 200}, true},
        {{"Description2", K::String, 200}, true},
        {{"Description3", K::Memo}, true},
        {{"Qty", K::Fixed, 18, 8}, true},
        {{"UOM", K::String, 10}, true},
        {{"Rate", K::Fixed, 16, 8}, true},
        {{"SQty", K::Fixed, 18, 8}, true},
        {{"SUOMQty", K::Fixed, 18, 8}, true},
        {{"UnitPrice", K::Fixed, 18, 8}, true},
        {{"Disc", K::String, 20}, true},
        {{"Tax", K::String, 10}, true},
        {{"TaxRate", K::String, 20}, true},
        {{"TaxInclusive", K::Integer}, true},
        {{"TaxAmt", K::Fixed, 16, 2}, true},
        {{"LocalTaxAmt", K::Fixed, 16, 2}, false},
        {{"Amount", K::Fixed, 16, 2}, true},
        {{"LocalAmount", K::Fixed, 16, 2}, false},
        {{"LandingCost1", K::Fixed, 16, 2}, false},
        {{"LandingCost2", K::Fixed, 16, 2}, false},
        {{"Printable", K::String, 1}, false},
        {{"FromDocType", K::String, 2}, false},
        {{"FromDocKey", K::Integer}, false},
        {{"FromDtlKey", K::Integer}, false},
        {{"Transferable", K::String, 1}, false},
        {{"Remark1", K::String, 200}, true},
        {{"Remark2", K::String, 200}, true},
        {{"CompanyItemCode", K::String, 30}, false},
        {{"Changed", K::String, 1}, false},
        {{"LastModified", K::Date}, false},
    };
    return fields;
}

} // namespace

QList<PacketField> StockHeaderFields(ExportScope scope)
{
    return inScope(stockHeader(), scope);
}

QList<PacketField> StockLineFields(ExportScope scope)
{
    return inScope(stockLine(), scope);
}

// There is no scope parameter because account documents have one layout for all exports. The order
// differs from the stock header, with Code ahead of DocDate, so a value list made for one does not
// fit the other.
QList<PacketField> AccountHeaderFields()
{
    return {
        {"DocKey", K::Integer},
        {"DocNo", K::String, 20},
        {"DocNoEx", K::String, 20},
        {"Code", K::String, 10},
        {"DocDate", K::Date},
        {"PostDate", K::Date},
        {"Journal", K::String, 10},
        {"Terms", K::String, 10},
        {"DueDate", K::Date},
        {"Description", K::String, 150},
        {"Area", K::String, 10},
        {"Agent", K::String, 10},
        {"Project", K::String, 20},
        {"CurrencyCode", K::String, 6},
        {"CurrencyRate", K::Fixed, 14, 6},
        {"DocAmt", K::Fixed, 16, 2},
        {"LocalDocAmt", K::Fixed, 16, 2},
        {"PaymentAmt", K::Fixed, 16, 2},
        {"Cancelled", K::String, 1},
    };
}

// Description holds 80 characters here against 200 on a stock line, and the line names an Account
// where a stock line has an ItemCode.
QList<PacketField> AccountLineFields()
{
    return {
        {"DtlKey", K::Integer},
        {"DocKey", K::Integer},
        {"Seq", K::Integer},
        {"Account", K::String, 10},
        {"Project", K::String, 20},
        {"Description", K::String, 80},
        {"Tax", K::String, 10},
        {"TaxRate", K::String, 20},
        {"Amount", K::Fixed, 16, 2},
        {"TaxAmt", K::Fixed, 16, 2},
        {"AmountWithTax", K::Fixed, 16, 2},
        {"TaxInclusive", K::Integer},
    };
}

// The result follows the order of names, not of fields: asking AccountHeaderFields for Code and
// DocNo puts Code first, although DocNo precedes it there. A name given twice yields the field
// twice, and an empty list yields an empty result.
QList<PacketField> PacketFieldsNamed(const QList<PacketField> &fields, const QStringList &names)
{
    QList<PacketField> named;
    named.reserve(names.size());
    for (const QString &name : names) {
        auto found = std::find_if(fields.cbegin(), fields.cend(),
                                  [&](const PacketField &f) { return f.name == name; });
        // An unknown name stops the export instead of being skipped, because a dropped field would
        // pair every later value with the wrong one.
        if (found == fields.cend())
            throw plat::Exception(
                QStringLiteral("The exported document has no field named %1").arg(name));
        named << *found;
    }
    return named;
}

// The list is taken by value, so the caller's own copy keeps its 8-bit kinds. Widths stay in
// characters, and fieldElements doubles them when writing: DocNo keeps 20 here and is declared
// with 40. Numbers, dates and fields that are already wide pass through unchanged, so a second
// call has no further effect.
QList<PacketField> Widened(QList<PacketField> fields)
{
    for (PacketField &f : fields) {
        if (f.kind == K::String)
            f.kind = K::WideString;
        else if (f.kind == K::Memo)
            f.kind = K::WideMemo;
    }
    return fields;
}

} // namespace vantora
