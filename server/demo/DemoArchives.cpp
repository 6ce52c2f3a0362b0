/*
 * Writes four ZIP archives of made-up trading documents, one XML packet per document, into a
 * folder. writeDemoArchives describes each archive with an ArchivePlan; writeStockArchive or
 * writeAccountArchive then builds the header and line values of each document, has
 * writeDocumentPacket turn them into bytes and adds these to a ZipWriter. Nothing is random:
 * partners, items, codes, dates and special cases are picked by arithmetic on the document index i
 * and the line index l, so a plan gives the same values on each run. The remainders used as
 * indexes must match the lengths of the tables they index.
 */
#include "server/demo/DemoArchives.h"

#include "server/demo/DocumentPacket.h"
#include "server/demo/ExportedDocument.h"
#include "server/demo/ZipWriter.h"

#include <QDate>
#include <QDir>

namespace vantora {

namespace {

using Values = QList<plat::Variant>;

// Two decimals, as in the DECIMAL(16,2) amount columns of the schema; quantities and prices below
// use 8 and currency rates 6.
plat::Variant money(double amount)
{
    return *plat::Decimal::fromDouble(amount, 2);
}

// Keeps a missing value apart from an empty one: a null pointer gives Null, while an empty string
// stays a text.
plat::Variant textOrNull(const char *text)
{
    return text ? plat::Variant(QString::fromUtf8(text)) : plat::Variant::null();
}

// The trading partners as the exporter names them: our own codes for most, and one code of the
// exporter's own that we do not know.
struct Partner
{
    // Converted as Latin-1, like the currency, area, agent and terms, so these stay plain ASCII.
    // The name is converted as UTF-8 and may use other scripts.
    const char *code;
    const char *name;
    const char *currency;
    const char *area;
    const char *agent;
    const char *terms;
};

// Four entries here and in the two partner tables below, because a partner is picked with i % 4; a
// shorter table would be read past its end.
const Partner Suppliers[] = {
    {"400-B001", "Brightwater Supplies Sdn Bhd", "MYR", "KL", "ALAN", "30 DAYS"},
    {"400-L001", "Lion City Electronics Pte Ltd", "SGD", "SG", "SARAH", "60 DAYS"},
    {"400-K001", "Kinta Furniture Works", "MYR", "PG", "MEI", "30 DAYS"},
    {"C-KESTREL", "Kestrel Bay Trading", "MYR", "SEL", "JOHN", "NET30"},
};
// The exporter of the purchase invoices also buys from a supplier named in Chinese script.
const Partner PurchaseSuppliers[] = {
    Suppliers[0],
    Suppliers[1],
    {"400-F001", "福源电子有限公司", "MYR", "PG", "MEI", "30 DAYS"},
    Suppliers[3],
};
const Partner Customers[] = {
    {"300-A001", "Anggerik Office Supplies Sdn Bhd", "MYR", "KL", "ALAN", "30 DAYS"},
    {"300-D001", "Dragonfly Hotels Berhad", "MYR", "KL", "SARAH", "C.O.D."},
    {"300-C001", "Causeway Retail Pte Ltd", "SGD", "SG", "RAJ", "30 DAYS"},
    {"S-KESTREL", "Kestrel Bay Trading", "MYR", "SEL", "JOHN", "NET30"},
};

struct Item
{
    const char *code;
    const char *description;
    const char *uom;
    double price;
    const char *ownDescription; // in the language its maker uses
};

// Nine entries, matching the % 9 in writeStockArchive. The English description is converted as
// UTF-8 in one place and as Latin-1 in another, so it has to stay plain ASCII.
const Item Items[] = {
    {"CBL-CAT6", "Cat 6 network cable, 305 m", "BOX", 415, "六类网线，305 米"},
    {"MSE-WL01", "Wireless optical mouse", "UNIT", 28.5, "Bezdrátová optická myš"},
    {"KB-US01", "USB keyboard, US layout", "UNIT", 34, "USB-клавиатура, раскладка US"},
    {"MON-24", "24-inch LED monitor", "UNIT", 585, "24 英寸 LED 显示器"},
    {"PAPER-A4", "A4 copier paper 80 gsm", "REAM", 15.5, "A4 复印纸，80 克"},
    {"USB-32G", "USB flash drive 32 GB", "UNIT", 18.9, "USB 闪存盘 32 GB"},
    {"ACC-PLUG9", "Travel adaptor, 9 plugs", "UNIT", 42, "Cestovní adaptér, 9 zástrček"},
    {"HUB-7P", "7-port powered USB hub", "UNIT", 57, "USB-концентратор на 7 портов"},
    {"CHAIR-ERG", "Ergonomic office chair", "UNIT", 575, "人体工学办公椅"},
};

// The lengths of this table and the next two, 5, 6 and 4, are repeated as remainders where they
// are indexed, so adding an entry means changing those too.
const char *const Locations[] = {"----", "WH-NORTH", "----", "WH-SOUTH", "WH-EAST"};
const char *const Projects[] = {"----", "RETAIL", "PRJ-ALPHA", "----", "PRJ-BETA", "PRJ-GAMMA"};
const char *const SalesTax[] = {"SR", "ZR", "SR", "SV"};

// writeDemoArchives fills this by position, so a new member belongs at the end, with a default
// value.
struct ArchivePlan
{
    QString fileName;
    QString exporterType; // the exporter's own document type, for the description
    QString numberPrefix; // the exporter's numbers
    bool supplierSide;    // the documents name our suppliers (purchase imports)
    int documents;
    // The exporter writes Unicode: its text fields are wide, its lines describe the items in
    // their makers' languages (with the English text as the second description).
    bool wideText = false;
};

// The third partner shows the difference between plans: i = 2 gives 300-C001 on the customer side,
// 400-K001 on the supplier side, and 400-F001 there when the text is wide.
const Partner &partnerFor(const ArchivePlan &plan, int i)
{
    if (!plan.supplierSide)
        return Customers[i % 4];
    return plan.wideText ? PurchaseSuppliers[i % 4] : Suppliers[i % 4];
}

// Cycles through the three methods, so an archive of three or more documents has entries of each
// kind: documents 0, 3 and 6 are Stored, 1 and 4 Deflated, 2 and 5 Lzma.
ZipWriter::Method methodFor(int index)
{
    static const ZipWriter::Method methods[] = {
        ZipWriter::Method::Stored, ZipWriter::Method::Deflated, ZipWriter::Method::Lzma};
    return methods[index % 3];
}

// The third document of each archive carries a number the demo company already holds.
QString numberFor(const ArchivePlan &plan, int i)
{
    // i counts from 0 but the numbers from 1, padded to two digits: the prefix PO-880 with i = 2
    // gives PO-88003.
    return plan.numberPrefix + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// Within a document the lines are built before the header, because the header carries their total.
QString writeStockArchive(const QString &folder, const ArchivePlan &plan)
{
    const QString path = folder + QLatin1Char('/') + plan.fileName;
    ZipWriter zip(path);
    const QDate firstDate(2024, 3, 4);
    for (int i = 0; i < plan.documents; ++i) {
        const Partner &p = partnerFor(plan, i);
        const QString docNo = numberFor(plan, i);
        const QDate date = firstDate.addDays(i * 3);
        // Line keys are derived from this one as docKey * 10 + l, so line index 2 of document 5001
        // gets 50012. They stay unique while a document has at most ten lines; lineCount runs from
        // 2 to 5.
        const int docKey = 5000 + i;
        // Every seventh document quotes a currency the partner does not trade in.
        const QString currency =
            i % 7 == 5 ? QStringLiteral("EUR") : QString::fromLatin1(p.currency);
        QList<Values> lines;
        double total = 0;
        const int lineCount = 2 + i % 4;
        for (int l = 0; l < lineCount; ++l) {
            // Each document starts three items further on and wraps at nine: i = 2 begins with
            // ACC-PLUG9, and its fourth line is CBL-CAT6 again.
            const Item &item = Items[(i * 3 + l) % 9];
            const double qty = 1 + (i + l) % 5;
            const double amount = qty * item.price;
            const char *tax = SalesTax[(i + l) % 4];
            // ZR bears no tax, SV, told by its second letter, 8 percent, and SR 10 percent. The
            // rate text in the line values repeats this rule and has to change with it. For i = 0
            // the lines are 1 x 415 with 41.50 tax and 2 x 28.50 at ZR, so the total is 513.50.
            const double taxAmt = QString::fromLatin1(tax) == QLatin1String("ZR")
                                      ? 0
                                      : amount * (tax[1] == 'V' ? 0.08 : 0.10);
            total += amount + taxAmt;
            const QString description =
                QString::fromUtf8(plan.wideText ? item.ownDescription : item.description);
            const QString description2 =
                plan.wideText ? QString::fromLatin1(item.description) : QString();
            const QString description3 =
                plan.wideText ? QStringLiteral("按客户订单包装\n小心轻放")
                              : QStringLiteral("Packed per customer order\nHandle with care");
            // The values carry no names, so their order has to be that of StockLineFields(); a new
            // field needs its value at the same place.
            lines.append(Values{docKey * 10 + l,
                                docKey,
                                (l + 1) * 1000,
                                textOrNull(nullptr),
                                QString::number(l + 1),
                                QString::fromLatin1(item.code),
                                QString::fromLatin1(Locations[(i + l) % 5]),
                                QString::fromLatin1(Projects[(i + 2 * l) % 6]),
                                description,
                                description2,
                                description3,
                                *plat::Decimal::fromDouble(qty, 8),
                                QString::fromLatin1(item.uom),
                                *plat::Decimal::fromDouble(1, 8),
                                *plat::Decimal::fromDouble(qty, 8),
                                *plat::Decimal::fromDouble(qty, 8),
                                *plat::Decimal::fromDouble(item.price, 8),
                                QString(),
                                QString::fromLatin1(tax),
                                QString::fromLatin1(tax[1] == 'V'   ? "8%"
                                                    : tax[0] == 'Z' ? "0%"
                                                                    : "10%"),
                                l % 3 == 2 ? 1 : 0,
                                money(taxAmt),
                                money(amount),
                                QString(),
                                QString()});
        }
        // In the order of StockHeaderFields(). Special cases hang on i: document 1 has an empty
        // agent, and documents 4 and 10 have 45 DAYS in place of their partner's terms. The rate
        // is 3.512345 for SGD and 1 otherwise. The ampersand in the "Purchasing" text is one that
        // XML needs escaped.
        const Values header{
            docKey,
            docNo,
            QString(),
            date,
            date,
            QString::fromLatin1(p.code),
            QString::fromUtf8(p.name),
            QStringLiteral("7 Jalan Kilang 2"),
            QStringLiteral("46050 Petaling Jaya"),
            QStringLiteral("Selangor"),
            QString(),
            QStringLiteral("03-7955 2100"),
            QString(),
            QStringLiteral("Purchasing \"Desk\" & Stores"),
            QString::fromLatin1(p.area),
            i == 1 ? plat::Variant(QString()) : plat::Variant(QString::fromLatin1(p.agent)),
            QString::fromLatin1(Projects[i % 6]),
            QString::fromLatin1(i % 6 == 4 ? "45 DAYS" : p.terms),
            currency,
            *plat::Decimal::fromDouble(currency == QLatin1String("SGD") ? 3.512345 : 1, 6),
            QStringLiteral("%1 %2").arg(plan.exporterType, docNo),
            QStringLiteral("F"),
            money(total),
            money(total),
            QStringLiteral("30 days"),
            QStringLiteral("Ex-works"),
            QString(),
            QStringLiteral("REF-%1").arg(docKey),
            QString(),
            QString(),
            QStringLiteral("Receiving Bay 2"),
            QStringLiteral("Port Klang"),
            QStringLiteral("Store Keeper"),
            QStringLiteral("03-3168 0000"),
            QStringLiteral("T")};
        // Header and line fields follow the same flag, so both parts of a packet agree on wide
        // text.
        const QList<PacketField> headerFields =
            plan.wideText ? Widened(StockHeaderFields()) : StockHeaderFields();
        const QList<PacketField> lineFields =
            plan.wideText ? Widened(StockLineFields()) : StockLineFields();
        zip.addFile(docNo + QStringLiteral(".XML"),
                    writeDocumentPacket(headerFields, header, lineFields, lines), methodFor(i));
    }
    // A ZIP file ends with the directory of its entries, so finish has to come after the last
    // addFile.
    zip.finish();
    return path;
}

// Works like writeStockArchive, with account codes in place of items and keys that start at 7000.
// It picks the partner without partnerFor and does not look at wideText, so setting that flag in
// an account plan changes nothing.
QString writeAccountArchive(const QString &folder, const ArchivePlan &plan)
{
    static const char *const Accounts[] = {"500-100", "600-100", "900-300", "900-200",
                                           "500-200", "300-100", "900-400", "999-999"};
    const QString path = folder + QLatin1Char('/') + plan.fileName;
    ZipWriter zip(path);
    const QDate firstDate(2024, 4, 1);
    for (int i = 0; i < plan.documents; ++i) {
        const Partner &p = plan.supplierSide ? Suppliers[i % 4] : Customers[i % 4];
        const QString docNo = numberFor(plan, i);
        const QDate date = firstDate.addDays(i * 2);
        const int docKey = 7000 + i;
        QList<Values> lines;
        double total = 0;
        const int lineCount = 1 + i % 3;
        for (int l = 0; l < lineCount; ++l) {
            // Amounts grow with the line and the document, and only the first line is taxed. For i
            // = 2 the lines are 175, 325 and 475 with 17.50 tax, 992.50 in total.
            const double amount = 150.0 * (l + 1) + 12.5 * i;
            const double taxAmt = l == 0 ? amount * 0.10 : 0;
            total += amount + taxAmt;
            lines.append(Values{
                docKey * 10 + l, docKey, (l + 1) * 1000, QString::fromLatin1(Accounts[(i + l) % 8]),
                QString::fromLatin1(Projects[(i + l) % 6]),
                QStringLiteral("Service charge %1/%2").arg(i + 1).arg(l + 1),
                QString::fromLatin1(l == 0 ? "SR" : ""), QString::fromLatin1(l == 0 ? "10%" : ""),
                money(amount), money(taxAmt), money(amount + taxAmt), 0});
        }
        // Terms are empty where i % 5 is 3, as in document 3. The due date is 30 days after the
        // document date whatever the terms say.
        const Values header{docKey,
                            docNo,
                            QString(),
                            QString::fromLatin1(p.code),
                            date,
                            date,
                            QStringLiteral("GENERAL"),
                            QString::fromLatin1(i % 5 == 3 ? "" : p.terms),
                            date.addDays(30),
                            QStringLiteral("%1 %2").arg(plan.exporterType, docNo),
                            QString::fromLatin1(p.area),
                            QString::fromLatin1(p.agent),
                            QString::fromLatin1(Projects[(i + 1) % 6]),
                            QString::fromLatin1(p.currency),
                            *plat::Decimal::fromDouble(1, 6),
                            money(total),
                            money(total),
                            money(0),
                            QStringLiteral("F")};
        zip.addFile(docNo + QStringLiteral(".XML"),
                    writeDocumentPacket(AccountHeaderFields(), header, AccountLineFields(), lines),
                    methodFor(i));
    }
    zip.finish();
    return path;
}

} // namespace

// Returns the paths in the order the archives are written. mkpath also makes missing parent
// folders and accepts a folder that exists; an archive's name is fixed, so a later run writes to
// the same paths.
QStringList writeDemoArchives(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList written;
    // The exporter's type mirrors ours: its sales invoice is a purchase invoice here, so the
    // partners come from the supplier side. This is the one plan that sets wideText.
    written << writeStockArchive(
        folder, {QStringLiteral("PH_PI-purchase-invoices-from-Brightwater.zip"),
                 QStringLiteral("Sales invoice"), QStringLiteral("IV-202401"), true, 12, true});
    written << writeStockArchive(folder, {QStringLiteral("SL_SO-sales-orders-from-Brightwater.zip"),
                                          QStringLiteral("Purchase order"),
                                          QStringLiteral("PO-880"), false, 9});
    written << writeAccountArchive(
        folder, {QStringLiteral("AR_IV-customer-invoices-from-Brightwater.zip"),
                 QStringLiteral("Supplier invoice"), QStringLiteral("INV-70"), false, 10});
    written << writeAccountArchive(
        folder, {QStringLiteral("AP_PI-supplier-invoices-from-Brightwater.zip"),
                 QStringLiteral("Customer invoice"), QStringLiteral("BW-55"), true, 8});
    return written;
}

} // namespace vantora
