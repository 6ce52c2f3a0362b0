/*
 * Generates document packets in memory as input for dataset benchmarks. For each document,
 * makeDocumentPackets() creates a dataset from the header definitions, whose nested field carries
 * the line definitions, fills one header row and then the requested lines, and keeps the
 * serialised Data(). fill() picks a value by field type and size, so a new field needs nothing but
 * its definition, provided fill() has a case for its type. One generator, seeded by the caller, is
 * handed through the calls, so inserting a field shifts the random values drawn after it.
 */
#include "DocumentPackets.h"

#include "platform/dataset/ClientDataSet.h"

#include <QRandomGenerator>

using namespace plat;

namespace {

FieldDef text(const char *name, int size)
{
    return FieldDef::make(QString::fromLatin1(name), FieldType::String, size);
}

// make() receives the precision as its size; the scale has to be set on the definition afterwards.
// number("Qty", 18, 8) declares precision 18 with scale 8.
FieldDef number(const char *name, int precision, int scale)
{
    FieldDef d = FieldDef::make(QString::fromLatin1(name), FieldType::FMTBcd, precision);
    d.scale = scale;
    return d;
}

FieldDef field(const char *name, FieldType type, int size = 0)
{
    return FieldDef::make(QString::fromLatin1(name), type, size);
}

// Defines the 38 fields of one nested line. bench_packet.cpp prints this count and the header's 55
// as fixed text, so a change to either list has to be carried over there. Changed is a Boolean
// here but a one-character string in the header, so the two take different branches in fill().
FieldDefs lineFields()
{
    return {field("DtlKey", FieldType::Integer),
            field("DocKey", FieldType::Integer),
            field("Seq1", FieldType::SmallInt),
            field("Seq", FieldType::LargeInt),
            text("StyleID", 5),
            text("Number", 5),
            text("ItemCode", 30),
            text("Location", 20),
            text("Project", 20),
            text("Description", 200),
            text("Description2", 200),
            field("Description3", FieldType::Memo),
            number("Qty", 18, 8),
            text("UOM", 10),
            number("Rate", 16, 8),
            number("SQty", 18, 8),
            number("SUOMQty", 18, 8),
            number("UnitPrice", 18, 8),
            text("Disc", 20),
            text("Tax", 10),
            number("TaxAmt", 16, 2),
            number("LocalTaxAmt", 16, 2),
            number("Amount", 16, 2),
            number("LocalAmount", 16, 2),
            number("LandingCost1", 16, 2),
            number("LandingCost2", 16, 2),
            text("Printable", 1),
            text("FromDocType", 2),
            field("FromDocKey", FieldType::Integer),
            field("FromDtlKey", FieldType::Integer),
            text("Transferable", 1),
            text("Remark1", 200),
            text("Remark2", 200),
            text("CompanyItemCode", 30),
            field("TaxInclusive", FieldType::SmallInt),
            text("TaxRate", 20),
            field("Changed", FieldType::Boolean),
            field("LastModified", FieldType::DateTime)};
}

FieldDefs headerFields()
{
    // The nested table is itself one of the 55 header fields. Its children must be set before the
    // definition is copied into the returned list, and makeDocumentPackets() finds it again by
    // this name.
    FieldDef lines = field("sdsDocDetail", FieldType::DataSet);
    lines.children = lineFields();
    return {field("DocKey", FieldType::Integer),
            text("DocNo", 20),
            text("DocNoEx", 20),
            field("DocDate", FieldType::Date),
            field("PostDate", FieldType::Date),
            text("Code", 10),
            text("CompanyName", 100),
            text("Address1", 40),
            text("Address2", 40),
            text("Address3", 40),
            text("Address4", 40),
            text("Phone1", 30),
            text("Fax1", 30),
            text("Attention", 70),
            text("Area", 10),
            text("Agent", 10),
            text("Project", 20),
            text("Terms", 10),
            text("CurrencyCode", 6),
            number("CurrencyRate", 14, 6),
            text("Description", 150),
            text("Cancelled", 1),
            number("DocAmt", 16, 2),
            number("LocalDocAmt", 16, 2),
            number("LandingCost1", 16, 2),
            number("LandingCost2", 16, 2),
            number("LocalTotalWithCost", 16, 2),
            text("D_DocNo", 20),
            text("D_PaymentMethod", 10),
            text("D_ChequeNumber", 20),
            number("D_BankCharge", 19, 2),
            number("D_Amount", 16, 2),
            text("Validity", 150),
            text("DeliveryTerm", 150),
            text("CC", 150),
            text("DocRef1", 25),
            text("DocRef2", 25),
            text("DocRef3", 25),
            text("DocRef4", 25),
            text("BranchName", 100),
            text("DAddress1", 40),
            text("DAddress2", 40),
            text("DAddress3", 40),
            text("DAddress4", 40),
            text("DAttention", 70),
            text("DPhone1", 30),
            text("DFax1", 30),
            field("Attachments", FieldType::Blob, 1),
            field("Note", FieldType::Memo),
            field("UpdateCount", FieldType::Integer),
            text("Transferable", 1),
            field("PrintCount", FieldType::Integer),
            text("Changed", 1),
            field("LastModified", FieldType::DateTime),
            lines};
}

// Joins one to six words from the pool and cuts the result to maxChars. Six words of 8 letters
// with five spaces make 53 characters at most, so the cut affects narrower fields alone and may
// fall inside a word. The entry with an ampersand gives the packets a character that XML has to
// escape.
QString words(QRandomGenerator &rng, int maxChars)
{
    static const char *const pool[] = {
        "Steel",    "bracket", "Office", "chair", "Sdn",    "Bhd",      "Jalan",   "Ampang",
        "Lot",      "Unit",    "Blue",   "paint", "5L",     "Carton",   "of",      "twelve",
        "Delivery", "to",      "site",   "Kuala", "Lumpur", "Services", "Trading", "& Co"};
    QString out;
    const int n = 1 + int(rng.bounded(6));
    for (int i = 0; i < n; ++i) {
        if (!out.isEmpty())
            out += u' ';
        out += QString::fromLatin1(pool[rng.bounded(int(std::size(pool)))]);
    }
    return out.left(maxChars);
}

// serial goes into the Integer and LargeInt fields, so these are equal within a row: DtlKey and
// DocKey of a line hold the same number. Types without a case, the nested DataSet field among
// them, are left untouched.
void fill(Field *f, QRandomGenerator &rng, int serial)
{
    const FieldDef &d = f->Def();
    switch (d.type) {
    case FieldType::String:
        // The size decides the kind of text: one character is a T/F flag, up to ten a code,
        // anything wider a run of words. C and at most five digits make six characters, so left()
        // shortens narrower codes alone: in the two characters of FromDocType, C48213 becomes C4.
        if (d.size == 1)
            f->SetAsString(rng.bounded(2) ? "T" : "F");
        else if (d.size <= 10)
            f->SetAsString(QStringLiteral("C%1").arg(rng.bounded(100000)).left(d.size));
        else
            f->SetAsString(words(rng, d.size));
        break;
    case FieldType::Integer:
        f->SetValue(Variant(std::int32_t(serial)));
        break;
    case FieldType::SmallInt:
        f->SetValue(Variant(std::int16_t(rng.bounded(100))));
        break;
    case FieldType::LargeInt:
        f->SetValue(Variant(std::int64_t(serial)));
        break;
    case FieldType::FMTBcd:
        // Draws a whole number below ten million and pairs it with 2, whatever scale the field
        // itself declares.
        f->SetValue(Variant(Decimal(rng.bounded(10000000), 2)));
        break;
    case FieldType::Date:
        // Adds 0 to 364 days. 2024 is a leap year, so the latest possible date is 30 December.
        f->SetValue(Variant(QDate(2024, 1, 1).addDays(rng.bounded(365))));
        break;
    case FieldType::DateTime:
        f->SetValue(Variant(
            QDateTime(QDate(2024, 1, 1).addDays(rng.bounded(365)), QTime(10, rng.bounded(60), 5))));
        break;
    case FieldType::Boolean:
        f->SetValue(Variant(rng.bounded(2) == 1));
        break;
    case FieldType::Memo:
        // Two texts joined by CR LF, so the packets carry line breaks inside a value.
        f->SetAsString(words(rng, 120) + "\r\n" + words(rng, 120));
        break;
    case FieldType::Blob:
        // About one blob in four gets 48 copies of a single random byte; the others stay unset and
        // draw nothing further.
        if (rng.bounded(4) == 0)
            f->SetAsBytes(QByteArray(48, char(rng.bounded(256))));
        break;
    default:
        break;
    }
}

} // namespace

QList<QByteArray> makeDocumentPackets(int count, int linesPerDocument, unsigned seed)
{
    QRandomGenerator rng(seed);
    QList<QByteArray> out;
    out.reserve(count);
    for (int doc = 0; doc < count; ++doc) {
        // A new dataset for each document, so no rows carry over from the one before.
        ClientDataSet ds;
        // The definitions must be complete before CreateDataSet() uses them. Logging goes off
        // before the first Append(), so the generated rows are not entered in the change log.
        ds.FieldDefsList() = headerFields();
        ds.CreateDataSet();
        ds.SetLogChanges(false);
        ds.Append();
        for (int i = 0; i < ds.FieldCount(); ++i)
            fill(ds.Fields(i), rng, doc + 1);
        ds.Post();
        // The header row is posted first; the lines then go in through the dataset nested in that
        // row.
        ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
        // With ten lines, the first document's lines get the serials 100 to 109 and the second's
        // start at 200. Beyond 100 lines the serials would run into those of the next document.
        for (int line = 0; line < linesPerDocument; ++line) {
            lines->Append();
            for (int i = 0; i < lines->FieldCount(); ++i)
                fill(lines->Fields(i), rng, (doc + 1) * 100 + line);
            lines->Post();
        }
        out.push_back(ds.Data());
    }
    return out;
}
