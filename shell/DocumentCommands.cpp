/*
 * Holds the fixed table of document commands and finds a row in it by menu item name. Each row
 * ties an item to a window kind, a caption, two table names and a description. The table is built
 * on the first call and shared by all callers from then on, and a lookup walks it from the top
 * until an item matches.
 */
#include "shell/DocumentCommands.h"

#include "platform/core/Exceptions.h"

namespace {

// Arguments come in the field order of DocumentCommand. Five of the six are plain text, so two
// swapped ones would still compile and only show as a wrong caption or table.
DocumentCommand row(const char *item, WindowKind kind, const char *caption, const char *docTable,
                    const char *compTable, const char *desc)
{
    return {QString::fromLatin1(item),      kind,
            QString::fromLatin1(caption),   QString::fromLatin1(docTable),
            QString::fromLatin1(compTable), QString::fromLatin1(desc)};
}

} // namespace

const QList<DocumentCommand> &DocumentCommands()
{
    using K = WindowKind;
    // The captions and descriptions are the program's own: "Goods Receive..." with the
    // description "Goods Received", "Sales"/"Purchase" for the invoices, and every caption ends
    // with "..." even where the menu text has none.
    static const QList<DocumentCommand> table{
        row("dxbb_ARIV", K::ACInvoice, "Customer Invoice...", "AR_IV", "AR_Customer", "Sales"),
        row("dxbb_ARDN", K::ACInvoice, "Customer Debit Note...", "AR_DN", "AR_Customer",
            "Debit Note"),
        row("dxbb_ARCN", K::ACInvoice, "Customer Credit Note...", "AR_CN", "AR_Customer",
            "Credit Note"),
        row("dxbb_APPI", K::ACInvoice, "Supplier Invoice...", "AP_PI", "AP_Supplier", "Purchase"),
        row("dxbb_APSD", K::ACInvoice, "Supplier Debit Note...", "AP_SD", "AP_Supplier",
            "Debit Note"),
        row("dxbb_APSC", K::ACInvoice, "Supplier Credit Note...", "AP_SC", "AP_Supplier",
            "Credit Note"),
        row("dxbb_SL_QT", K::Quarn, "Quotation...", "SL_QT", "AR_Customer", "Quotation"),
        row("dxbb_SL_SO", K::Quarn, "Sales Order...", "SL_SO", "AR_Customer", "Sales Order"),
        row("dxbb_SL_DO", K::Quarn, "Delivery Order...", "SL_DO", "AR_Customer", "Delivery Order"),
        row("dxbb_SL_IV", K::Quarn, "Invoice...", "SL_IV", "AR_Customer", "Sales"),
        row("dxbb_SL_CS", K::Quarn, "Cash Sales...", "SL_CS", "AR_Customer", "Cash Sales"),
        row("dxbb_SL_DN", K::Quarn, "Debit Note...", "SL_DN", "AR_Customer", "Debit Note"),
        row("dxbb_SL_CN", K::Quarn, "Credit Note...", "SL_CN", "AR_Customer", "Credit Note"),
        row("dxbb_PH_PQ", K::Quarn, "Purchase Request...", "PH_PQ", "AP_Supplier",
            "Purchase Request"),
        row("dxbb_PH_PO", K::Quarn, "Purchase Order...", "PH_PO", "AP_Supplier", "Purchase Order"),
        row("dxbb_PH_GR", K::Quarn, "Goods Receive...", "PH_GR", "AP_Supplier", "Goods Received"),
        row("dxbb_PH_PI", K::Quarn, "Purchase Invoice...", "PH_PI", "AP_Supplier",
            "Purchase Invoice"),
        row("dxbb_PH_CP", K::Quarn, "Cash Purchase...", "PH_CP", "AP_Supplier", "Cash Purchase"),
        row("dxbb_PH_SD", K::Quarn, "Purchase Debit Note...", "PH_SD", "AP_Supplier",
            "Purchase Debit Note"),
        row("dxbb_PH_SC", K::Quarn, "Purchase Return...", "PH_SC", "AP_Supplier",
            "Purchase Return"),
    };
    // The table is a static local that lives until the program ends, so callers may keep
    // references to its rows.
    return table;
}

const DocumentCommand &DocumentCommandOf(const QString &item)
{
    for (const DocumentCommand &command : DocumentCommands()) {
        // The comparison is case-sensitive and takes the whole name: "dxbb_PH_PI" finds the
        // purchase invoice, "dxbb_ph_pi" finds nothing.
        if (command.item == item)
            return command;
    }
    // A reference cannot stand for "no row", so an unknown item has to end in an exception.
    throw plat::Exception(QStringLiteral("Unknown document command %1").arg(item));
}
