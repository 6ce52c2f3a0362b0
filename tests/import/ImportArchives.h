#pragma once

// Archives of document packets for the document-window tests: each document is given by the
// values of its header and lines by field name; a field without a value writes none (Null).

#include "ZipArchiveBuilder.h"
#include "platform/core/Currency.h"
#include "server/demo/DocumentPacket.h"
#include "server/demo/ExportedDocument.h"

#include <QDate>
#include <QMap>

using Values = QMap<QString, plat::Variant>;
using PacketFields = QList<vantora::PacketField>;

struct TestDocument
{
    Values header;
    QList<Values> lines;
    QString fileName; // defaults to the document number + ".XML"
};

inline plat::Variant fixed(double value, int decimals)
{
    return *plat::Decimal::fromDouble(value, decimals);
}

// The fields these tests write: a short header, the standard lines.
inline PacketFields stockHeaderFields()
{
    return vantora::PacketFieldsNamed(vantora::StockHeaderFields(),
                                      {"DocKey", "DocNo", "DocDate", "Code", "CompanyName", "Terms",
                                       "Agent", "Area", "Project", "CurrencyCode", "CurrencyRate",
                                       "DocAmt", "Description"});
}

// Every packet field the sales and purchase window reads from a line.
inline PacketFields stockLineFields()
{
    return vantora::StockLineFields();
}

// A short header whose date is written as text, with a field the window does not know.
inline PacketFields accountHeaderFields()
{
    PacketFields fields = vantora::PacketFieldsNamed(
        vantora::AccountHeaderFields(), {"DocKey", "DocNo", "Code", "Terms", "Description", "Area",
                                         "Agent", "Project", "CurrencyCode", "DocAmt"});
    fields.insert(3, {"DocDate", vantora::PacketField::Kind::String, 20});
    fields << vantora::PacketField{"Unknown", vantora::PacketField::Kind::String, 10};
    return fields;
}

inline PacketFields accountLineFields()
{
    return vantora::PacketFieldsNamed(vantora::AccountLineFields(),
                                      {"DtlKey", "DocKey", "Seq", "Account", "Project",
                                       "Description", "Tax", "Amount", "TaxAmt", "AmountWithTax"});
}

inline QList<plat::Variant> valuesOf(const PacketFields &fields, const Values &values)
{
    QList<plat::Variant> list;
    for (const vantora::PacketField &f : fields)
        list << values.value(f.name, plat::Variant::null());
    return list;
}

inline QByteArray documentPacket(const PacketFields &headerFields, const PacketFields &lineFields,
                                 const TestDocument &doc)
{
    QList<QList<plat::Variant>> lines;
    for (const Values &line : doc.lines)
        lines << valuesOf(lineFields, line);
    return vantora::writeDocumentPacket(headerFields, valuesOf(headerFields, doc.header),
                                        lineFields, lines);
}

// Writes the documents into a ZIP archive at path, one packet each, in the order given.
inline bool writeArchive(const QString &path, const PacketFields &headerFields,
                         const PacketFields &lineFields, const QList<TestDocument> &docs)
{
    ZipArchiveBuilder zip;
    for (const TestDocument &doc : docs) {
        const QString name = doc.fileName.isEmpty()
                                 ? doc.header.value("DocNo").toText() + QStringLiteral(".XML")
                                 : doc.fileName;
        zip.addDeflated(name, documentPacket(headerFields, lineFields, doc));
    }
    return zip.save(path);
}

// A purchase document of the demo supplier 400-B001 that passes every check.
inline TestDocument goodStockDocument(const QString &docNo, int docKey, int lineCount = 2)
{
    TestDocument doc;
    doc.header = {{"DocKey", docKey},
                  {"DocNo", docNo},
                  {"DocDate", QDate(2024, 5, 2)},
                  {"Code", QStringLiteral("400-B001")},
                  {"CompanyName", QStringLiteral("Brightwater Supplies Sdn Bhd")},
                  {"Terms", QStringLiteral("30 DAYS")},
                  {"Agent", QStringLiteral("ALAN")},
                  {"Area", QStringLiteral("KL")},
                  {"Project", QStringLiteral("----")},
                  {"CurrencyCode", QStringLiteral("MYR")},
                  {"CurrencyRate", fixed(1, 6)},
                  {"DocAmt", fixed(100 * lineCount, 2)}};
    for (int l = 0; l < lineCount; ++l) {
        doc.lines << Values{{"DtlKey", docKey * 10 + l},
                            {"Dockey", docKey},
                            {"Seq", (lineCount - l) * 1000}, // written last line first
                            {"ItemCode", QStringLiteral("PAPER-A4")},
                            {"Location", QStringLiteral("----")},
                            {"Project", QStringLiteral("----")},
                            {"Description", QStringLiteral("Line %1").arg(l + 1)},
                            {"Qty", fixed(2, 8)},
                            {"UOM", QStringLiteral("REAM")},
                            {"UnitPrice", fixed(50, 8)},
                            {"Tax", QStringLiteral("SR")},
                            {"TaxRate", QStringLiteral("10%")},
                            {"TaxInclusive", 0},
                            {"TaxAmt", fixed(10, 2)},
                            {"Amount", fixed(100, 2)}};
    }
    return doc;
}

// A supplier invoice of 400-B001 whose header and lines pass every check.
inline TestDocument goodAccountDocument(const QString &docNo, int docKey, int lineCount = 1)
{
    TestDocument doc;
    doc.header = {{"DocKey", docKey},
                  {"DocNo", docNo},
                  {"Code", QStringLiteral("400-B001")},
                  {"DocDate", QStringLiteral("2024-05-02")},
                  {"Terms", QStringLiteral("30 DAYS")},
                  {"Area", QStringLiteral("KL")},
                  {"Agent", QStringLiteral("ALAN")},
                  {"Project", QStringLiteral("----")},
                  {"CurrencyCode", QStringLiteral("MYR")},
                  {"DocAmt", fixed(110 * lineCount, 2)}};
    for (int l = 0; l < lineCount; ++l) {
        doc.lines << Values{{"DtlKey", docKey * 10 + l},
                            {"DocKey", docKey},
                            {"Seq", (l + 1) * 1000},
                            {"Account", QStringLiteral("900-100")},
                            {"Project", QStringLiteral("----")},
                            {"Description", QStringLiteral("Rent %1").arg(l + 1)},
                            {"Tax", QStringLiteral("SR")},
                            {"Amount", fixed(100, 2)},
                            {"TaxAmt", fixed(10, 2)},
                            {"AmountWithTax", fixed(110, 2)}};
    }
    return doc;
}
