/*
 * Lays out the master and line grids of the two document windows: which dataset fields become
 * columns, how they are formatted, totalled and edited, and what may be done with the rows. The
 * helpers each take a column by value and hand back a changed copy, so a column is built by
 * nesting calls around col, which starts it read-only. Both Declare functions then take the same
 * path for each grid: build the column list, fetch the shared options, set those that differ, and
 * hand dataset, columns and options to the view.
 */
#include "import/DocumentGrids.h"

#include "platform/widgets/GridView.h"

using plat::ColumnEditor;
using plat::FooterSummary;
using plat::GridColumn;

namespace {

// The semicolon splits a positive from a negative section: -1234.5 reads (1,234.50). The footers
// of the columns using this format pass none of their own.
const QString QuarnAmountFormat = QStringLiteral(",0.00;(,0.00)");
const QString ACAmountFormat = QStringLiteral("#,0.00;(#,0.00)");
const QString ACFooterFormat = QStringLiteral("#,0.00;-#,0.00");

// The name joins view and field, so DESCRIPTION becomes gvMainDESCRIPTION in one grid and
// gvDtlDESCRIPTION in the other and the two stay distinct. Field and caption are read as Latin-1;
// a caption with characters outside that set would need another conversion.
GridColumn col(const QString &view, const char *field, const char *caption, int width,
               bool visible = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.name = view + c.field;
    c.caption = QString::fromLatin1(caption);
    c.width = width;
    c.visible = visible;
    // Read-only is the starting state, so a new column takes input only when it is wrapped in
    // editable.
    c.readOnly = true;
    return c;
}

// The other settings pass through unchanged, so this can stand inside or outside withEditor,
// formatted and footer.
GridColumn editable(GridColumn c)
{
    c.readOnly = false;
    return c;
}

GridColumn withEditor(GridColumn c, ColumnEditor editor)
{
    c.editor = editor;
    return c;
}

// Touches the cells' format only; the footer's format is a separate setting, made through footer.
GridColumn formatted(GridColumn c, const QString &format)
{
    c.displayFormat = format;
    return c;
}

// A column holds one summary, so a second call on the same column replaces the first, including
// its format.
GridColumn footer(GridColumn c, FooterSummary::Kind kind, const QString &format = {})
{
    c.footer.kind = kind;
    c.footer.format = format;
    return c;
}

// The mark column: a check box storing "T"/"F" without a caption of its own.
GridColumn checkedColumn(const QString &view, int width, bool writeOnClick, bool moveable)
{
    // The field has to be the Checked field that PostMarkedDocuments reads, since a row is posted
    // when it holds exactly "T". Without editable the box would stay read-only, as col leaves it.
    GridColumn c = editable(withEditor(col(view, "Checked", " ", width), ColumnEditor::CheckBoxTF));
    c.writeOnClick = writeOnClick;
    c.moveable = moveable;
    return c;
}

GridColumn statusColumn(const QString &view)
{
    // Shared by all four grids, so a change of width or editor here shows in each of them.
    return editable(withEditor(col(view, "Status", "", 150), ColumnEditor::Memo));
}

plat::GridViewOptions masterOptions()
{
    // The caller still has to set deleting and filterButtons, on which the two windows differ.
    // Inserting and appending are off here, so neither master grid adds rows.
    plat::GridViewOptions o;
    o.multiSelect = true;
    o.enterMovesToNextCell = true;
    o.incSearch = true;
    o.columnHiding = true;
    o.autoWidth = true;
    o.footer = true;
    o.verticalLines = true;
    o.indicator = true;
    o.inserting = false;
    o.appending = false;
    return o;
}

plat::GridViewOptions detailOptions()
{
    // Appending, inserting and deleting are left to the caller, as the two line grids set them the
    // opposite way round.
    plat::GridViewOptions o;
    o.keyFieldNames = QStringLiteral("DtlKey");
    o.autoWidth = true;
    o.footer = true;
    o.verticalLines = true;
    return o;
}

} // namespace

// A trailing false in a col call makes the column start hidden; its editor, format and footer are
// set up all the same.
void DeclareQuarnGrids(plat::GridView *gvMain, plat::ClientDataSet *cdsMain, plat::GridView *gvDtl,
                       plat::ClientDataSet *cdsDtl)
{
    const QString m = QStringLiteral("gvMain");
    // Kept as a named variable because moveable, like the alignment of the currency column below,
    // has no helper and must be assigned before the column goes into the constant list.
    GridColumn docNo =
        footer(col(m, "DOCNO", "Doc No", 90), FooterSummary::Count, QStringLiteral("# record(s)"));
    docNo.moveable = false;
    GridColumn currency = col(m, "CurrencyCode", "Currency", 60);
    currency.alignment = Qt::AlignCenter;
    const GridColumn amount =
        footer(formatted(col(m, "DOCAMT", "Amount", 90), QuarnAmountFormat), FooterSummary::Sum);
    const QList<GridColumn> master{
        checkedColumn(m, 32, true, true),
        statusColumn(m),
        docNo,
        col(m, "DocDate", "Date", 75),
        col(m, "CODE", "Code", 70),
        col(m, "CompanyName", "Company", 200),
        currency,
        amount,
        col(m, "DOCKEY", "DocKey", 60, false),
        col(m, "POSTDATE", "Posting Date", 75, false),
        col(m, "AREA", "Area", 60, false),
        col(m, "AGENT", "Agent", 60, false),
        col(m, "TERMS", "Terms", 60, false),
        col(m, "CURRENCYRATE", "Rate", 60, false),
        footer(formatted(col(m, "LOCALDOCAMT", "Local Amount", 90, false), QuarnAmountFormat),
               FooterSummary::Sum),
        col(m, "D_AMOUNT", "Deposit", 80, false),
        col(m, "LANDINGCOST1", "", 80, false),
        col(m, "LANDINGCOST2", "", 80, false),
        col(m, "LOCALTOTALWITHCOST", "", 90, false),
        withEditor(col(m, "CANCELLED", "Cancelled", 60, false), ColumnEditor::CheckBoxTF),
        col(m, "DESCRIPTION", "Description", 150, false),
        col(m, "PRINTCOUNT", "Print Count", 60, false),
        col(m, "DOCREF1", "Ref 1", 80, false),
        col(m, "DOCREF2", "Ref 2", 80, false),
        col(m, "DOCREF3", "Ref 3", 80, false),
        col(m, "DOCREF4", "Ref 4", 80, false),
        col(m, "VALIDITY", "", 100, false),
        col(m, "DELIVERYTERM", "Delivery Term", 100, false),
        col(m, "CC", "", 100, false),
        col(m, "ATTENTION", "Attention", 100, false),
        col(m, "PHONE1", "Phone", 80, false),
        col(m, "FAX1", "Fax", 80, false),
        col(m, "BRANCHNAME", "Branch Name", 100, false),
        col(m, "PROJECT", "Project", 80, false),
        col(m, "DOCNOEX", "Ext. No", 90, false),
    };
    // Adjusts a copy, so the choices made here do not reach the other window, which allows
    // deleting and has no filter buttons.
    plat::GridViewOptions mo = masterOptions();
    mo.deleting = false;
    mo.filterButtons = true;
    gvMain->setDataSet(cdsMain);
    gvMain->setColumns(master);
    gvMain->setOptions(mo);

    const QString d = QStringLiteral("gvDtl");
    // Only the status, TAXRATE, TAXINCLUSIVE, DOCKEY and SEQ columns are editable, the last two
    // hidden. TAXINCLUSIVE takes the CheckBox10 editor and not the CheckBoxTF of PRINTABLE and
    // TRANSFERABLE, which fits StockLineFields: it sends the field as a number, not as true or
    // false text.
    const QList<GridColumn> lines{
        statusColumn(d),
        footer(col(d, "ITEMCODE", "Item Code", 90), FooterSummary::Count,
               QStringLiteral("# record(s)")),
        col(d, "DESCRIPTION", "Description", 200),
        footer(col(d, "QTY", "Qty", 60), FooterSummary::Sum),
        col(d, "UOM", "", 50),
        formatted(col(d, "UNITPRICE", "U/Price", 80), QuarnAmountFormat),
        col(d, "DISC", "Disc", 50),
        footer(formatted(col(d, "AMOUNT", "Sub Total", 90), QuarnAmountFormat), FooterSummary::Sum),
        col(d, "TAX", "Tax", 50),
        editable(col(d, "TAXRATE", "Tax Rate", 60)),
        col(d, "PROJECT", "Project", 70),
        editable(withEditor(col(d, "TAXINCLUSIVE", "Tax Incl.", 55), ColumnEditor::CheckBox10)),
        footer(col(d, "TAXAMT", "Tax Amount", 80), FooterSummary::Sum),
        footer(formatted(col(d, "AMOUNTWITHTAX", "Sub Total (Tax)", 95), QuarnAmountFormat),
               FooterSummary::Sum),
        editable(col(d, "DOCKEY", "DocKey", 60, false)),
        col(d, "STYLEID", "Style", 50, false),
        col(d, "NUMBER", "No.", 50, false),
        col(d, "CompanyItemCode", "Supplier Item", 90, false),
        col(d, "DESCRIPTION2", "2nd Description", 150, false),
        col(d, "DESCRIPTION3", "More Description", 150, false),
        col(d, "LOCATION", "Location", 70, false),
        col(d, "RATE", "Rate", 60, false),
        col(d, "SUOMQTY", "S/U QTY", 60, false),
        col(d, "SQTY", "Base Qty", 60, false),
        footer(col(d, "LANDINGCOST1", "L/Cost1", 70, false), FooterSummary::Sum),
        footer(col(d, "LANDINGCOST2", "L/Cost2", 70, false), FooterSummary::Sum),
        withEditor(col(d, "PRINTABLE", "Printable", 55, false), ColumnEditor::CheckBoxTF),
        withEditor(col(d, "TRANSFERABLE", "Transferable", 55, false), ColumnEditor::CheckBoxTF),
        col(d, "FROMDOCTYPE", "From DocType", 60, false),
        col(d, "FROMDOCNO", "From DocNo", 80, false),
        col(d, "REMARK1", "Remark 1", 100, false),
        col(d, "REMARK2", "Remark 2", 100, false),
        col(d, "FROMDOCNOEX", "From Ext. No", 80, false),
        col(d, "FROMDOCKEY", "From Doc Key", 60, false),
        editable(col(d, "SEQ", "", 50, false)),
    };
    // Lines can be added in this grid but not deleted; the account window's line grid has it the
    // other way round.
    plat::GridViewOptions dop = detailOptions();
    dop.appending = true;
    dop.inserting = true;
    dop.deleting = false;
    gvDtl->setDataSet(cdsDtl);
    gvDtl->setColumns(lines);
    gvDtl->setOptions(dop);
}

void DeclareACInvoiceGrids(plat::GridView *gvMain, plat::ClientDataSet *cdsMainDataSet,
                           plat::GridView *gvDtl, plat::ClientDataSet *cdsDocDetail)
{
    const QString m = QStringLiteral("gvMain");
    // The mark column is narrower here than in the other window, and neither writes on click nor
    // moves. The rate shows four decimals, so 4.2 reads 4.2000, while amounts show two.
    const QList<GridColumn> master{
        checkedColumn(m, 20, false, false),
        statusColumn(m),
        footer(col(m, "DocNo", "Doc No.", 90), FooterSummary::Count, QStringLiteral("# doc(s)")),
        col(m, "CODE", "Code", 70),
        col(m, "DocDate", "Date", 75),
        col(m, "DESCRIPTION", "Description", 200),
        col(m, "TERMS", "Terms", 60),
        formatted(col(m, "CurrencyRate", "Rate", 60), QStringLiteral("0.0000;(0.0000)")),
        footer(formatted(col(m, "DocAmt", "Amount", 90), ACAmountFormat), FooterSummary::Sum,
               ACFooterFormat),
        col(m, "DOCKEY", "", 60, false),
        col(m, "POSTDATE", "Posting Date", 75, false),
        col(m, "AGENT", "Agent", 60, false),
        col(m, "AREA", "Area", 60, false),
        col(m, "CURRENCYCODE", "Currency", 60, false),
        withEditor(col(m, "CANCELLED", "Cancelled", 60, false), ColumnEditor::CheckBoxTF),
    };
    plat::GridViewOptions mo = masterOptions();
    mo.deleting = true;
    mo.filterButtons = false;
    mo.headerMenus = true;
    // The sort goes by field name and does not need a visible column: DOCKEY starts hidden in the
    // list above.
    mo.sortField = QStringLiteral("DOCKEY");
    mo.sortOrder = Qt::AscendingOrder;
    gvMain->setDataSet(cdsMainDataSet);
    gvMain->setColumns(master);
    gvMain->setOptions(mo);

    const QString d = QStringLiteral("gvDtl");
    GridColumn total = col(d, "DESCRIPTION", "Description", 200);
    // Replaces kind and format together. For the Text kind the string is the label itself, shown
    // in the same footer row as the sum of the amounts.
    total.footer = {FooterSummary::Text, QStringLiteral("Total:")};
    // TAXINCLUSIVE is edited as a number here, where the other window offers a check box. The tax
    // columns are editable, while account, description, project and amount stay read-only.
    const QList<GridColumn> lines{
        statusColumn(d),
        footer(col(d, "ACCOUNT", "GL A/C", 80), FooterSummary::Count, QStringLiteral("# records")),
        total,
        col(d, "PROJECT", "Project", 70),
        footer(formatted(col(d, "AMOUNT", "Amount", 90), ACAmountFormat), FooterSummary::Sum,
               ACFooterFormat),
        editable(withEditor(col(d, "TAXINCLUSIVE", "Tax Incl.", 55), ColumnEditor::Number)),
        editable(col(d, "TAX", "Tax", 50)),
        editable(col(d, "TAXRATE", "Tax Rate", 60)),
        editable(col(d, "TAXAMT", "TaxAmt", 80)),
        editable(col(d, "AMOUNTWITHTAX", "SubTotal (Tax)", 95)),
        col(d, "SEQ", "Seq", 50, false),
    };
    plat::GridViewOptions dop = detailOptions();
    dop.appending = false;
    dop.inserting = false;
    dop.deleting = true;
    dop.headerMenus = true;
    gvDtl->setDataSet(cdsDocDetail);
    gvDtl->setColumns(lines);
    gvDtl->setOptions(dop);
}
