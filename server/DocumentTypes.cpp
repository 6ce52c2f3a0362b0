/*
 * Keeps the fixed table of document types and looks them up by name. The list is built on the
 * first call and never changes afterwards, so pointers and references to its entries stay valid
 * while the program runs; business object layouts and document writers can hold on to them without
 * owning them.
 */
#include "server/DocumentTypes.h"

namespace vantora {

const QList<DocumentType> &documentTypes()
{
    using L = DocumentType::Lines;
    const QString ar = QStringLiteral("AR_Customer");
    const QString ap = QStringLiteral("AP_Supplier");
    // Each row gives name, caption, number prefix, company table and kind of lines, in the order
    // of the struct's fields.
    static const QList<DocumentType> types = {
        {"SL_QT", "Quotation", "QT-", ar, L::Stock},
        {"SL_SO", "Sales Order", "SO-", ar, L::Stock},
        {"SL_DO", "Delivery Order", "DO-", ar, L::Stock},
        {"SL_IV", "Sales Invoice", "IV-", ar, L::Stock},
        {"SL_CS", "Cash Sales", "CS-", ar, L::Stock},
        {"SL_DN", "Sales Debit Note", "DN-", ar, L::Stock},
        {"SL_CN", "Sales Credit Note", "CN-", ar, L::Stock},
        {"PH_PQ", "Purchase Request", "PQ-", ap, L::Stock},
        {"PH_PO", "Purchase Order", "PO-", ap, L::Stock},
        {"PH_GR", "Goods Received", "GR-", ap, L::Stock},
        {"PH_PI", "Purchase Invoice", "PI-", ap, L::Stock},
        {"PH_CP", "Cash Purchase", "CP-", ap, L::Stock},
        {"PH_SD", "Purchase Debit Note", "SD-", ap, L::Stock},
        {"PH_SC", "Purchase Return", "SC-", ap, L::Stock},
        {"AR_IV", "Customer Invoice", "ARIV-", ar, L::Account},
        {"AR_DN", "Customer Debit Note", "ARDN-", ar, L::Account},
        {"AR_CN", "Customer Credit Note", "ARCN-", ar, L::Account},
        {"AP_PI", "Supplier Invoice", "APPI-", ap, L::Account},
        {"AP_SD", "Supplier Debit Note", "APSD-", ap, L::Account},
        {"AP_SC", "Supplier Credit Note", "APSC-", ap, L::Account},
    };
    return types;
}

const DocumentType *findDocumentType(const QString &name)
{
    // Iterates by reference, so that the address returned is that of the list's entry and not of a
    // local copy.
    for (const DocumentType &type : documentTypes())
        if (type.name.compare(name, Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

} // namespace vantora
