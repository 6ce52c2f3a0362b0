#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantora {

// The document types the accounting application keeps: sales and purchase documents carry
// stock lines, customer and supplier documents carry general-ledger account lines.
struct DocumentType
{
    enum class Lines { Stock, Account };

    QString name;         // business object and header table: "SL_IV", "AP_PI", ...
    QString caption;      // "Sales Invoice"
    QString numberPrefix; // new numbers are prefix + five digits: "IV-00001"
    QString companyTable; // "AR_Customer" or "AP_Supplier"
    Lines lines;

    QString lineTable() const { return name + QStringLiteral("DTL"); }
};

const QList<DocumentType> &documentTypes();
// The type of that name (case-insensitive), or nullptr.
const DocumentType *findDocumentType(const QString &name);

} // namespace vantora
