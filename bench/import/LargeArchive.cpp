/*
 * Writes a zip archive of invented but plausible purchase documents. The content follows from the
 * document index alone, without random numbers, so the same arguments give the same packets. For
 * each document, documentPacket() collects its values by field name, inOrder() arranges them to
 * match the exporter's field lists, and writeDocumentPacket() turns fields and rows into the
 * packet. writeLargeArchive() adds the packets one at a time and returns the path, the document
 * count and both sizes.
 */
#include "LargeArchive.h"

#include "platform/core/Currency.h"
#include "platform/core/Variant.h"
#include "server/demo/DocumentPacket.h"
#include "server/demo/ExportedDocument.h"
#include "server/demo/ZipWriter.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>

using vantora::PacketField;
using Values = QHash<QString, plat::Variant>;

namespace {

// Suppliers of the demo company trading in its base currency, with their own details.
struct Supplier
{
    const char *code;
    const char *name;
    // Three lines are held here; documentPacket() leaves the header's Address4 empty.
    const char *address[3];
    const char *area;
    const char *agent;
    const char *terms;
};
// documentPacket() chooses with i % 2, so even documents come from the first supplier and odd ones
// from the second. An added entry stays unused until that divisor changes with it.
const Supplier Suppliers[] = {
    {"400-B001",
     "Brightwater Supplies Sdn Bhd",
     {"7 Jalan Kilang 2", "46050 Petaling Jaya", "Selangor"},
     "KL",
     "ALAN",
     "30 DAYS"},
    {"400-K001",
     "Kinta Furniture Works",
     {"Lot 5 Kawasan Perindustrian", "31200 Chemor", "Perak"},
     "PG",
     "MEI",
     "30 DAYS"},
};

struct Item
{
    const char *code;
    const char *description;
    const char *uom;
    double price;
};
// The divisor 12 in documentPacket() is the length of this table. The two must change together:
// with fewer entries the index would run past the end.
const Item Items[] = {
    {"CBL-CAT6", "Cat 6 network cable, 305 m", "BOX", 415},
    {"MSE-WL01", "Wireless optical mouse", "UNIT", 28.5},
    {"KB-US01", "USB keyboard, US layout", "UNIT", 34},
    {"MON-24", "24-inch LED monitor", "UNIT", 585},
    {"SSD-1TB", "Solid-state drive 1 TB", "UNIT", 389},
    {"PAPER-A4", "A4 copier paper 80 gsm", "REAM", 15.5},
    {"USB-32G", "USB flash drive 32 GB", "UNIT", 18.9},
    {"HUB-7P", "7-port powered USB hub", "UNIT", 57},
    {"LAP-14", "14-inch business laptop", "UNIT", 3299},
    {"CHAIR-ERG", "Ergonomic office chair", "UNIT", 575},
    {"DESK-120", "Office desk 120 cm", "UNIT", 450},
    {"INK-BK", "Black ink cartridge", "UNIT", 69},
};

// The sizes of these three tables are likewise written out as divisors in documentPacket(): 3, 4
// and 4.
const char *const Locations[] = {"----", "WH-NORTH", "WH-SOUTH"};
const char *const Projects[] = {"----", "RETAIL", "PRJ-ALPHA", "PRJ-BETA"};
// SR stands twice, so about half the lines carry it. documentPacket() derives the rate from the
// letters: a first letter Z means 0%, a second letter V 8%, anything else 10%.
const char *const SalesTax[] = {"SR", "ZR", "SR", "SV"};

plat::Variant text(const char *value)
{
    return QString::fromLatin1(value);
}

// The result of fromDouble() is dereferenced at once, so callers have to pass values that convert
// at the given scale.
plat::Variant fixed(double value, int scale)
{
    return *plat::Decimal::fromDouble(value, scale);
}

// The field list decides order and length. A field without a value becomes null, and a value whose
// name is not in the list is dropped without a message. Names are matched with their case: the
// line values use the key Dockey, the header values DocKey.
QList<plat::Variant> inOrder(const QList<PacketField> &fields, const Values &values)
{
    QList<plat::Variant> out;
    out.reserve(fields.size());
    for (const PacketField &f : fields)
        out << values.value(f.name, plat::Variant::null());
    return out;
}

// Builds document i, counted from 0. The lines come first because the header needs their total.
// The two field lists are static, so they are fetched on the first call and shared by later ones.
QByteArray documentPacket(int i, int lineCount)
{
    // The exporter writes every field: 55 in the header, 38 in each line.
    static const QList<PacketField> headerFields =
        vantora::StockHeaderFields(vantora::ExportScope::Full);
    static const QList<PacketField> lineFields =
        vantora::StockLineFields(vantora::ExportScope::Full);
    const Supplier &s = Suppliers[i % 2];
    const int docKey = 100000 + i;
    // Runs from 2 January to 26 December 2024 and starts again after 360 documents.
    const QDate date = QDate(2024, 1, 2).addDays(i % 360);
    // The number is i + 1 padded to seven digits, so document 0 is BI-0000001. writeLargeArchive()
    // names the archive entry by the same pattern; change both together.
    const QString docNo = QStringLiteral("BI-%1").arg(i + 1, 7, 10, QLatin1Char('0'));

    QList<QList<plat::Variant>> lines;
    double total = 0;
    for (int l = 0; l < lineCount; ++l) {
        // Lines step through the table one by one, and each document starts seven entries after
        // the one before: document 0 at CBL-CAT6, document 1 at HUB-7P. As 7 and 12 share no
        // factor, twelve documents pass before a starting item repeats.
        const Item &item = Items[(i * 7 + l) % 12];
        const char *tax = SalesTax[(i + l) % 4];
        // Gives quantities from 1 to 9; the lines of document 0 get 1, 4, 7, 1 and so on.
        const double qty = 1 + (i + 3 * l) % 9;
        const double amount = qty * item.price;
        const double rate = tax[0] == 'Z' ? 0 : tax[1] == 'V' ? 0.08 : 0.10;
        const double taxAmt = amount * rate;
        // Adds the unrounded figures; the total is brought to two decimals when the header is
        // built.
        total += amount + taxAmt;
        // DtlKey is docKey * 100 + l, so document 0 has 10000000, 10000001 and onwards, and keys
        // stay distinct up to 100 lines per document. FromDocKey and FromDtlKey follow the same
        // scheme from 50000 + i, the number that the header's DocRef2 shows after PO-. The local
        // amounts repeat the document amounts because the currency rate is 1.
        const Values line{
            {"DtlKey", docKey * 100 + l},
            {"Dockey", docKey},
            {"Seq1", l + 1},
            {"Seq", (l + 1) * 1000},
            {"Number", QString::number(l + 1)},
            {"ItemCode", text(item.code)},
            {"Location", text(Locations[(i + l) % 3])},
            {"Project", text(Projects[(i + 2 * l) % 4])},
            {"Description", text(item.description)},
            {"Description2", QStringLiteral("Delivered to receiving bay %1, pallet %2")
                                 .arg(1 + l % 3)
                                 .arg(i * 10 + l)},
            {"Description3", QStringLiteral("Packed per purchase order %1\r\nHandle with care, "
                                            "keep dry and upright")
                                 .arg(docNo)},
            {"Qty", fixed(qty, 8)},
            {"UOM", text(item.uom)},
            {"Rate", fixed(1, 8)},
            {"SQty", fixed(qty, 8)},
            {"SUOMQty", fixed(qty, 8)},
            {"UnitPrice", fixed(item.price, 8)},
            {"Disc", QString()},
            {"Tax", text(tax)},
            {"TaxAmt", fixed(taxAmt, 2)},
            {"LocalTaxAmt", fixed(taxAmt, 2)},
            {"Amount", fixed(amount, 2)},
            {"LocalAmount", fixed(amount, 2)},
            {"LandingCost1", fixed(0, 2)},
            {"LandingCost2", fixed(0, 2)},
            {"Printable", text("T")},
            {"FromDocType", text("SO")},
            {"FromDocKey", 50000 + i},
            {"FromDtlKey", (50000 + i) * 100 + l},
            {"Transferable", text("T")},
            {"Remark1", QStringLiteral("Batch %1-%2").arg(i % 97).arg(l)},
            {"Remark2", QString()},
            {"CompanyItemCode", text(item.code)},
            {"TaxInclusive", l % 3 == 2 ? 1 : 0},
            {"TaxRate", text(tax[1] == 'V'   ? "8%"
                             : tax[0] == 'Z' ? "0%"
                                             : "10%")},
            {"Changed", text("F")},
            {"LastModified", date},
        };
        lines << inOrder(lineFields, line);
    }

    // The quotes and ampersand in Attention and the line break in Note are characters that need
    // encoding in XML, so the packets exercise the writer's and the reader's handling of them.
    // Attachments gets no entry here, so inOrder() would give null for a field of that name.
    const Values header{
        {"DocKey", docKey},
        {"DocNo", docNo},
        {"DocNoEx", QString()},
        {"DocDate", date},
        {"PostDate", date},
        {"Code", text(s.code)},
        {"CompanyName", text(s.name)},
        {"Address1", text(s.address[0])},
        {"Address2", text(s.address[1])},
        {"Address3", text(s.address[2])},
        {"Address4", QString()},
        {"Phone1", QStringLiteral("03-7955 2100")},
        {"Fax1", QStringLiteral("03-7955 2101")},
        {"Attention", QStringLiteral("Purchasing \"Desk\" & Stores")},
        {"Area", text(s.area)},
        {"Agent", text(s.agent)},
        {"Project", text(Projects[i % 4])},
        {"Terms", text(s.terms)},
        {"CurrencyCode", QStringLiteral("MYR")},
        {"CurrencyRate", fixed(1, 6)},
        {"Description", QStringLiteral("Sales invoice %1").arg(docNo)},
        {"Cancelled", text("F")},
        {"DocAmt", fixed(total, 2)},
        {"LocalDocAmt", fixed(total, 2)},
        {"LandingCost1", fixed(0, 2)},
        {"LandingCost2", fixed(0, 2)},
        {"LocalTotalWithCost", fixed(total, 2)},
        {"D_DocNo", QString()},
        {"D_PaymentMethod", QString()},
        {"D_ChequeNumber", QString()},
        {"D_BankCharge", fixed(0, 2)},
        {"D_Amount", fixed(0, 2)},
        {"Validity", QStringLiteral("Prices valid for 30 days from the date of issue")},
        {"DeliveryTerm", QStringLiteral("Ex-works, delivery within 14 days of order")},
        {"CC", QStringLiteral("Accounts department; stores")},
        {"DocRef1", QStringLiteral("REF-%1").arg(docKey)},
        {"DocRef2", QStringLiteral("PO-%1").arg(50000 + i)},
        {"DocRef3", QString()},
        {"DocRef4", QString()},
        {"BranchName", QStringLiteral("Head office")},
        {"DAddress1", QStringLiteral("Receiving Bay 2")},
        {"DAddress2", QStringLiteral("Port Klang")},
        {"DAddress3", QStringLiteral("42000 Selangor")},
        {"DAddress4", QString()},
        {"DAttention", QStringLiteral("Store Keeper")},
        {"DPhone1", QStringLiteral("03-3168 0000")},
        {"DFax1", QString()},
        {"Note", QStringLiteral("Goods remain our property until paid in full.\r\n"
                                "Quote the document number on every payment.")},
        {"UpdateCount", 1},
        {"Transferable", text("T")},
        {"PrintCount", i % 3},
        {"Changed", text("F")},
        {"LastModified", date},
        {"BranchCode", QStringLiteral("HQ")},
    };
    return vantora::writeDocumentPacket(headerFields, inOrder(headerFields, header), lineFields,
                                        lines);
}

} // namespace

// Packets are created, counted and added one by one, so this function holds a single uncompressed
// packet at a time, however many documents are asked for.
LargeArchive writeLargeArchive(const QString &path, int documents, int linesPerDocument)
{
    LargeArchive archive;
    archive.path = path;
    archive.documents = documents;
    vantora::ZipWriter zip(path);
    for (int i = 0; i < documents; ++i) {
        const QByteArray packet = documentPacket(i, linesPerDocument);
        archive.uncompressedBytes += packet.size();
        zip.addFile(QStringLiteral("BI-%1.XML").arg(i + 1, 7, 10, QLatin1Char('0')), packet,
                    vantora::ZipWriter::Method::Deflated);
    }
    // A zip file ends with its directory of entries, so the archive has to be finished before its
    // size is read from disk.
    zip.finish();
    archive.compressedBytes = QFileInfo(path).size();
    return archive;
}
