/*
 * Edits a table that pairs sales tax codes with purchase tax codes and keeps it as XML in the
 * TaxList option. Opening reads the option, or creates an empty table, and then attaches the tax
 * list to both columns as a drop-down. Closing ends any open edit and writes the table back. The
 * grid must be defined before FormCreate(), because Decorate() looks its columns up by field name.
 */
#include "import/fmTaxUnit.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "support/OptionsFile.h"
#include "ui_fmTax.h"

#include <QMdiSubWindow>

namespace {

const QString kTaxList = QStringLiteral("TaxList");

// The window's outer width never exceeds this.
constexpr int MaxWindowWidth = 550;

// Control characters such as tabs and line breaks count as blank too, and so does an empty text.
// Decorate() relies on this to tell a missing map from a stored one.
bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

plat::GridColumn taxColumn(const char *name, const char *field, const char *caption, int width)
{
    plat::GridColumn column;
    column.name = QString::fromLatin1(name);
    column.field = QString::fromLatin1(field);
    column.caption = QString::fromLatin1(caption);
    column.width = width;
    column.headerAlignment = Qt::AlignCenter;
    column.editor = plat::ColumnEditor::Lookup;
    return column;
}

} // namespace

TfmTax::TfmTax() : cdsMainDataSet(new plat::ClientDataSet(this)), ui(std::make_unique<Ui::TfmTax>())
{
    ui->setupUi(this);
    gvBrowse = ui->BrowseControl;
    declareGrid();
    // The starting size comes from the size hint first; the maximum width then caps it and any
    // later resizing by the user.
    subWindow()->resize(subWindow()->sizeHint());
    subWindow()->setMaximumWidth(MaxWindowWidth);
    FormCreate();
    ShowChild();
}

TfmTax::~TfmTax() = default;

QSize TfmTax::sizeHint() const
{
    // The client area the window opens with.
    return {534, 341};
}

void TfmTax::declareGrid()
{
    plat::GridViewDef view;
    view.name = QStringLiteral("gvBrowse");
    view.dataSet = cdsMainDataSet;
    view.columns = {taxColumn("gvBrowseSLTax", "SLTax", "Sales Tax", 233),
                    taxColumn("gvBrowsePHTax", "PHTax", "Purchase Tax", 285)};
    view.columns[0].footer = {plat::FooterSummary::Count, QStringLiteral("# record(s)")};
    plat::GridViewOptions &o = view.options;
    o.navigator = true;
    o.appending = true;
    o.inserting = false;
    o.multiSelect = true;
    o.incSearch = true;
    o.enterMovesToNextCell = true;
    o.focusFirstCellOnNewRow = true;
    o.editorOnFirstClick = false;
    o.filterButtons = false;
    o.autoWidth = true;
    o.verticalLines = true;
    o.indicator = true;
    o.footer = true;
    o.headerMenus = true;
    // The definition holds the address of the style and not a copy, so the style has to outlive
    // the grid.
    view.styleSheet = &fmMain->cxStyle.gvStyleDevExpress();
    gvBrowse->setDefinition(view);

    plat::NavigatorBar *nav = gvBrowse->navigator();
    nav->setHint(plat::NavigatorBar::Append, QStringLiteral("Insert New Record"));
    nav->setHint(plat::NavigatorBar::Delete, QStringLiteral("Delete"));
    nav->setHint(plat::NavigatorBar::Edit, QStringLiteral("Edit"));
    nav->setHint(plat::NavigatorBar::Post, QStringLiteral("Post/Save"));
    nav->setHint(plat::NavigatorBar::Cancel, QStringLiteral("Cancel"));
    nav->setHintsShown(true);
}

void TfmTax::FormCreate()
{
    // The caption is set first because the window-list entry records the caption of that moment.
    SetCaption(fmMain->lCaption);
    AddWindowListEntry();
    // A failure leaves the window open without its map or drop-down lists.
    plat::runGuarded([this] { Decorate(); }, this);
}

void TfmTax::Decorate()
{
    plat::Variant stored;
    ReadOptionValue(fmMain->sOptionPath, kTaxList, stored);
    const QString xml = stored.toText();
    if (isBlank(xml))
        CreateEmptyMap();
    else
        cdsMainDataSet->SetXMLData(xml);

    // The map is loaded before this call, so if fetching the tax codes fails, the stored rows are
    // still there and only the drop-down lists are missing.
    dmVantora->GetData(QStringLiteral("Tools"));

    const plat::GridViewDef &taxes = GetVantoraComLookup()->gvTax;
    // The index is negative when the list has no Code column; the lookup then gets an empty column
    // name instead of an access out of range.
    const int codeColumn = taxes.columnIndexByField(QStringLiteral("Code"));
    for (const char *field : {"SLTax", "PHTax"}) {
        const int index = gvBrowse->columnIndexByField(QString::fromLatin1(field));
        // This is a copy of the column, so the lookup settings take effect only through setColumn
        // below.
        plat::GridColumn column = gvBrowse->column(index);
        // The column points at the shared tax list, which therefore has to stay alive as long as
        // this grid uses it.
        column.lookup.listView = &taxes;
        column.lookup.keyFieldNames = QStringLiteral("Code");
        column.lookup.listColumn = codeColumn >= 0 ? taxes.columns.at(codeColumn).name : QString();
        column.lookup.dropDownWidth = 400;
        column.lookup.immediatePost = true;
        gvBrowse->setColumn(index, column);
    }
}

void TfmTax::CreateEmptyMap()
{
    // Seq numbers the rows by itself and is read-only, so the user fills in only the two tax
    // codes, each up to 10 characters.
    plat::FieldDef seq = plat::FieldDef::make(QStringLiteral("Seq"), plat::FieldType::AutoInc);
    seq.readOnly = true;
    // The field definitions are replaced only while the table is closed; CreateDataSet() then
    // opens it with the new ones and no rows.
    cdsMainDataSet->Close();
    cdsMainDataSet->FieldDefsList() = {
        seq,
        plat::FieldDef::make(QStringLiteral("SLTax"), plat::FieldType::String, 10),
        plat::FieldDef::make(QStringLiteral("PHTax"), plat::FieldType::String, 10),
    };
    cdsMainDataSet->CreateDataSet();
}

void TfmTax::FormClose(CloseAction &Action)
{
    Action = CloseAction::Free;
    // The table is still closed when Decorate() failed before loading it. Writing then would
    // replace the stored map with nothing, so the window just closes.
    if (!cdsMainDataSet->Active())
        return;
    // A code still in an open cell goes into its row first; when it cannot, the window stays
    // open with it (the grid has shown why).
    if (!gvBrowse->postEditValue()) {
        // None cancels the closing, and returning here also keeps the option from being written
        // without the rejected code.
        Action = CloseAction::None;
        return;
    }
    // A pending edit is ended first, so that a new row left empty does not count as a row.
    cdsMainDataSet->CheckBrowseMode();
    // Nothing is written for a table without rows, so the option keeps the value it had.
    if (cdsMainDataSet->RecordCount() == 0)
        return;
    // The change log stays in the stored packet: it is never merged.
    WriteOptionValue(fmMain->sOptionPath, kTaxList, cdsMainDataSet->XMLData(),
                     QStringLiteral("Memo"));
}
