/*
 * Defines the field layouts of two kinds of document table and opens them. A layout is a list of
 * field definitions for the header, with the lines described inside its nested sdsDocDetail field.
 * The Prepare functions put a layout into the master, open it briefly to reach the line table,
 * give that its order and its total, close the master and return the line table.
 * CreateDocumentDataSet then opens the master for use and sets captions; it brings no definitions
 * of its own, so a Prepare function must have run on that master first.
 */
#include "import/DocumentDataSets.h"

#include "platform/dataset/ClientDataSet.h"

using plat::FieldDef;
using plat::FieldType;

namespace {

// Documents come from companies that write in any script: text is Unicode, and its size counts
// characters.
FieldDef text(const char *name, int size, bool required = false)
{
    // `required` is set for DOCNO alone, in both header layouts; other text fields may stay empty.
    return FieldDef::make(QString::fromLatin1(name), FieldType::WideString, size, required);
}
FieldDef memo(const char *name)
{
    // Takes no size, unlike text(), so no character limit is set here for such a field.
    return FieldDef::make(QString::fromLatin1(name), FieldType::WideMemo);
}
FieldDef blob(const char *name, int size = 0)
{
    return FieldDef::make(QString::fromLatin1(name), FieldType::Blob, size);
}
FieldDef decimal(const char *name, int precision, int scale)
{
    // make receives the total number of digits and the scale is added afterwards. A field of 18
    // and 8 leaves ten digits before the point, one of 16 and 2 leaves fourteen.
    FieldDef d = FieldDef::make(QString::fromLatin1(name), FieldType::FMTBcd, precision);
    d.scale = scale;
    return d;
}
FieldDef integer(const char *name)
{
    return FieldDef::make(QString::fromLatin1(name), FieldType::Integer);
}
FieldDef smallint(const char *name)
{
    return FieldDef::make(QString::fromLatin1(name), FieldType::SmallInt);
}
// Serves SEQ, the field the line tables are ordered by; the smaller SEQ1 beside it takes no part
// in that order.
FieldDef largeint(const char *name)
{
    return FieldDef::make(QString::fromLatin1(name), FieldType::LargeInt);
}
FieldDef date(const char *name)
{
    return FieldDef::make(QString::fromLatin1(name), FieldType::Date);
}
FieldDef nested(const char *name, const QList<FieldDef> &children)
{
    FieldDef d = FieldDef::make(QString::fromLatin1(name), FieldType::DataSet);
    // The child list becomes the layout of the table inside this field, so the line table needs no
    // definitions of its own.
    d.children = children;
    return d;
}

// Lines of the first layout. Quantities, rates and unit prices keep eight decimals, while money
// amounts keep two. AMOUNT and TAXAMT feed the TotalAmount expression and SEQ the line order, so
// renaming one of them means changing the Prepare code too. Names differ in case between here and
// there (SEQ and Seq), so the code relies on lookups that ignore case.
QList<FieldDef> quarnLines()
{
    return {memo("Status"), integer("DTLKEY"), integer("DOCKEY"), smallint("SEQ1"), largeint("SEQ"),
            text("STYLEID", 5), text("NUMBER", 5), text("ITEMCODE", 30), text("LOCATION", 20),
            text("PROJECT", 20), text("DESCRIPTION", 200), text("DESCRIPTION2", 200),
            // Loaded and posted as text only: a memo, so that its characters survive.
            memo("DESCRIPTION3"), decimal("QTY", 18, 8), text("UOM", 10), decimal("RATE", 16, 8),
            decimal("SQTY", 18, 8), decimal("SUOMQTY", 18, 8), decimal("UNITPRICE", 18, 8),
            text("DISC", 20), text("TAX", 10), decimal("TAXAMT", 16, 2),
            decimal("LOCALTAXAMT", 16, 2), decimal("AMOUNT", 16, 2), decimal("LOCALAMOUNT", 16, 2),
            decimal("LANDINGCOST1", 16, 2), decimal("LANDINGCOST2", 16, 2),
            decimal("AmountWithTax", 16, 2), text("PRINTABLE", 1), text("FROMDOCTYPE", 2),
            integer("FROMDOCKEY"), integer("FROMDTLKEY"), text("TRANSFERABLE", 1),
            text("REMARK1", 200), text("REMARK2", 200),
            // Filled only by a copy: no calculation is attached.
            text("CompanyItemCode", 30), integer("TAXINCLUSIVE"), text("TAXRATE", 20)};
}

// Header of the first layout. prepare() needs two of its fields by name: DOCNO for the order of
// the documents and sdsDocDetail for their lines. Loading also needs Checked, which it sets to "T"
// in each document it appends.
QList<FieldDef> quarnMaster()
{
    return {text("Checked", 1),
            memo("Status"),
            integer("DOCKEY"),
            text("DOCNO", 20, true),
            text("DOCNOEX", 20),
            date("DOCDATE"),
            date("POSTDATE"),
            text("CODE", 10),
            text("COMPANYNAME", 100),
            text("ADDRESS1", 40),
            text("ADDRESS2", 40),
            text("ADDRESS3", 40),
            text("ADDRESS4", 40),
            text("PHONE1", 30),
            text("FAX1", 30),
            text("ATTENTION", 70),
            text("AREA", 10),
            text("AGENT", 10),
            text("PROJECT", 20),
            text("TERMS", 10),
            text("CURRENCYCODE", 6),
            decimal("CURRENCYRATE", 14, 6),
            text("DESCRIPTION", 150),
            text("CANCELLED", 1),
            decimal("DOCAMT", 16, 2),
            decimal("LOCALDOCAMT", 16, 2),
            decimal("LANDINGCOST1", 16, 2),
            decimal("LANDINGCOST2", 16, 2),
            decimal("LOCALTOTALWITHCOST", 16, 2),
            text("D_DOCNO", 20),
            text("D_PAYMENTMETHOD", 10),
            text("D_CHEQUENUMBER", 20),
            decimal("D_BANKCHARGE", 19, 2),
            decimal("D_AMOUNT", 16, 2),
            text("VALIDITY", 150),
            text("DELIVERYTERM", 150),
            text("CC", 150),
            text("DOCREF1", 25),
            text("DOCREF2", 25),
            text("DOCREF3", 25),
            text("DOCREF4", 25),
            text("BRANCHNAME", 100),
            text("DADDRESS1", 40),
            text("DADDRESS2", 40),
            text("DADDRESS3", 40),
            text("DADDRESS4", 40),
            text("DATTENTION", 70),
            text("DPHONE1", 30),
            text("DFAX1", 30),
            blob("ATTACHMENTS", 1),
            blob("NOTE"),
            integer("UPDATECOUNT"),
            text("TRANSFERABLE", 1),
            integer("PRINTCOUNT"),
            text("CHANGED", 1),
            nested("sdsDocDetail", quarnLines())};
}

// Lines of the second layout. Loading copies packet fields by name, so a packet's field without a
// counterpart here is not taken over. Verify looks up ACCOUNT and PROJECT, and Change looks up
// TAX, so these must stay.
QList<FieldDef> acInvoiceLines()
{
    return {integer("DTLKEY"),        integer("DOCKEY"),
            memo("Status"),           smallint("SEQ1"),
            largeint("SEQ"),          text("ACCOUNT", 10),
            text("PROJECT", 20),      text("DESCRIPTION", 80),
            decimal("AMOUNT", 16, 2), decimal("AMOUNTWITHTAX", 16, 2),
            integer("FROMDTLKEY"),    text("Changed", 1),
            integer("TAXINCLUSIVE"),  text("TAX", 10),
            decimal("TAXAMT", 16, 2), text("TAXRATE", 20)};
}

QList<FieldDef> acInvoiceMaster()
{
    // Built apart from the list because the flag can be set only on a finished definition. The
    // copy from a packet passes over calculated fields, so an OUTSTANDING value in a packet does
    // not arrive here.
    FieldDef outstanding = decimal("OUTSTANDING", 16, 2);
    // A calculated field without a calculation: it stays empty.
    outstanding.calculated = true;
    return {text("Checked", 1),
            memo("Status"),
            integer("DOCKEY"),
            text("DOCNO", 20, true),
            text("DOCNOEX", 20),
            text("CODE", 10),
            date("DOCDATE"),
            date("POSTDATE"),
            text("JOURNAL", 10),
            text("TERMS", 10),
            date("DUEDATE"),
            text("DESCRIPTION", 150),
            text("AREA", 10),
            text("AGENT", 10),
            text("PROJECT", 20),
            text("CURRENCYCODE", 6),
            decimal("CURRENCYRATE", 14, 6),
            decimal("DOCAMT", 16, 2),
            decimal("LOCALDOCAMT", 16, 2),
            decimal("PAYMENTAMT", 16, 2),
            outstanding,
            text("FROMDOCTYPE", 2),
            text("CANCELLED", 1),
            integer("UPDATECOUNT"),
            blob("ATTACHMENTS", 1),
            blob("NOTE"),
            nested("sdsDocDetail", acInvoiceLines()),
            decimal("UnappliedAmt", 16, 2)};
}

// The line table is a child of the master's nested field; it exists once the master was open,
// and the same object serves every later opening.
plat::ClientDataSet *prepare(plat::ClientDataSet *master, const QList<FieldDef> &defs,
                             const QString &aggregate)
{
    // The definitions go in before CreateDataSet, which builds the fields from them.
    master->FieldDefsList() = defs;
    master->SetIndexFieldNames(QStringLiteral("DocNo"));
    // Opened just to bring the nested line table into being, so that its order and total can be
    // set once, ahead of real use.
    master->CreateDataSet();
    plat::ClientDataSet *lines =
        master->FieldByName(QStringLiteral("sdsDocDetail"))->NestedDataSet();
    lines->SetIndexFieldNames(QStringLiteral("Seq"));
    lines->AddAggregate(QStringLiteral("TotalAmount"), aggregate);
    // Closed again because the opening for use belongs to CreateDocumentDataSet, which first
    // switches the change log off.
    master->Close();
    return lines;
}

void label(plat::ClientDataSet *ds, const char *field, const char *caption)
{
    // A field the table lacks is skipped, which lets one set of captions serve both layouts:
    // STYLEID, ITEMCODE and QTY exist in the first layout's lines but not in the second's.
    if (plat::Field *f = ds->FindField(QString::fromLatin1(field)))
        f->SetDisplayLabel(QString::fromLatin1(caption));
}

} // namespace

plat::ClientDataSet *PrepareQuarnDataSets(plat::ClientDataSet *cdsMain)
{
    // The total includes tax: lines of 100.00 with 6.00 tax and 50.00 with 3.00 tax add up to
    // 159.00.
    return prepare(cdsMain, quarnMaster(), QStringLiteral("SUM(Amount+TaxAmt)"));
}

plat::ClientDataSet *PrepareACInvoiceDataSets(plat::ClientDataSet *cdsMainDataSet)
{
    // Tax stays out of this total, so lines of 100.00 and 50.00 give 150.00 whatever their TAXAMT
    // holds.
    return prepare(cdsMainDataSet, acInvoiceMaster(), QStringLiteral("SUM(Amount)"));
}

void CreateDocumentDataSet(plat::ClientDataSet *master)
{
    // The documents are never written as a packet, so a change log would serve nobody; it would
    // keep a copy of every header at each of its edits (Change, Verify and Post each edit every
    // one) and every deleted document until the window closes.
    master->SetLogChanges(false);
    // Opens with the definitions and order that prepare() left in the master. The log setting
    // comes before it, to hold from the first row on.
    master->CreateDataSet();
    plat::ClientDataSet *lines =
        master->FieldByName(QStringLiteral("sdsDocDetail"))->NestedDataSet();
    // Captions are set after the opening, since label() looks for fields in the open tables and
    // would silently pass over missing ones.
    label(master, "PROJECT", "Project");
    label(master, "CANCELLED", "Cancelled");
    label(lines, "PROJECT", "Project");
    label(lines, "STYLEID", "Style");
    label(lines, "ITEMCODE", "Item Code");
    label(lines, "QTY", "Qty");
}
