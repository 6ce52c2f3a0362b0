/*
 * Checks the lookup combo box of the widget library: a box that keeps a row's key as its value and
 * shows another column of that row as its text. The tests run against a three-row supplier list
 * built afresh for each of them, so no test depends on what another left behind. They set values
 * directly, type into the box, open the drop-down and measure its window, and use the box as a
 * cell editor inside a grid. The tests that compare screen positions or open a cell editor first
 * wait for their window to be exposed.
 */
#include "GridDataSets.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/ViewSortProxy.h"

#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTableView>
#include <QTest>

using plat::GridColumn;

namespace {

// Tests address these columns by position: 0 is the code, whose footer counts rows, and 3 is the
// hidden agent. The visible widths add up to 121 + 221 + 58 = 400, which the drop-down width test
// repeats, so reordering or resizing columns means changing those tests too. The definition keeps
// the bare pointer, so the data set has to outlive it.
plat::GridViewDef supplierView(plat::ClientDataSet *ds)
{
    plat::GridViewDef def;
    def.name = "gvAPSupplier";
    def.dataSet = ds;
    def.columns = {
        GridColumn{.name = "gvAPSupplierCode",
                   .field = "CODE",
                   .caption = "Code",
                   .width = 121,
                   .footer = {plat::FooterSummary::Count, "# record(s)"}},
        GridColumn{.name = "gvAPSupplierCompanyName",
                   .field = "CompanyName",
                   .caption = "Company Name",
                   .width = 221},
        GridColumn{.name = "gvAPSupplierCurrencyCode",
                   .field = "CurrencyCode",
                   .caption = "Currency",
                   .width = 58,
                   .alignment = Qt::AlignCenter},
        GridColumn{
            .name = "gvAPSupplierAgent", .field = "AGENT", .caption = "Agent", .visible = false},
    };
    def.options.footer = true;
    def.options.autoWidth = true;
    return def;
}

std::unique_ptr<plat::ClientDataSet> suppliers()
{
    // Codes and names pair up by position. Every code starts with "S-" while two names start with
    // "B", so typing "B" can only find rows through the company name.
    return makeCompanyList({"S-ALPHA", "S-BETA", "S-BRAVO"},
                           {"Alpha Trading", "Beta Supplies", "Bravo Works"});
}

// A box that looks up the suppliers: it holds the code and shows the list column given.
struct SupplierLookup
{
    explicit SupplierLookup(const char *listColumn = "gvAPSupplierCompanyName")
    {
        box.setListView(&def);
        // The key is spelled "Code" here and "CODE" in the view, so the lookup relies on field
        // names matching whatever their case.
        box.setKeyFieldNames("Code");
        box.setListColumn(listColumn);
    }

    // Declaration order matters: the definition needs the data set when it is initialised, and the
    // box is given the definition's address. Members are destroyed in reverse, so the box goes
    // first and never outlives what it points to.
    std::unique_ptr<plat::ClientDataSet> ds = suppliers();
    const plat::GridViewDef def = supplierView(ds.get());
    plat::LookupComboBox box;
};

} // namespace

class tst_LookupComboBox : public QObject
{
    Q_OBJECT
private slots:
    void valueIsTheKeyTextIsTheListColumn()
    {
        SupplierLookup lookup;
        plat::LookupComboBox &box = lookup.box;
        QVERIFY(box.value().isEmpty());
        QSignalSpy changed(&box, &plat::LookupComboBox::changed);
        QSignalSpy valueChanged(&box, &plat::LookupComboBox::valueChanged);

        box.setValue(plat::Variant(QStringLiteral("S-BETA")));
        QCOMPARE(box.text(), QStringLiteral("Beta Supplies"));
        QCOMPARE(box.value().toText(), QStringLiteral("S-BETA"));
        // One assignment must give exactly one valueChanged, while changed may fire more than
        // once.
        QCOMPARE(valueChanged.count(), 1);
        QVERIFY(changed.count() >= 1);

        // switching the list column shows the same row's other column
        box.setListColumn("gvAPSupplierCode");
        QCOMPARE(box.text(), QStringLiteral("S-BETA"));
        QCOMPARE(box.value().toText(), QStringLiteral("S-BETA"));

        // Clearing drops both halves: the value becomes null and the text empty.
        box.clear();
        QVERIFY(box.value().isNull());
        QCOMPARE(box.text(), QString());
    }

    void typingChoosesByTheListColumn()
    {
        SupplierLookup lookup;
        plat::LookupComboBox &box = lookup.box;
        box.setIncrementalFiltering(false);
        // Lower-case "br" finds "Bravo Works", so case is ignored, and the second letter rules out
        // "Beta Supplies".
        QVERIFY(box.chooseByText("br"));
        QCOMPARE(box.value().toText(), QStringLiteral("S-BRAVO"));
        QCOMPARE(box.text(), QStringLiteral("Bravo Works"));
        // A text with no match returns false and leaves the earlier choice in place.
        QVERIFY(!box.chooseByText("zz"));
        QCOMPARE(box.value().toText(), QStringLiteral("S-BRAVO"));
    }

    void incrementalFilteringOnOrOff_data()
    {
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<int>("rowsShown");
        // "B" matches Beta Supplies and Bravo Works, so two rows remain with filtering; without it
        // all three stay.
        QTest::newRow("filtering on") << true << 2;
        QTest::newRow("filtering off") << false << 3;
    }
    void incrementalFilteringOnOrOff()
    {
        QFETCH(bool, filtering);
        QFETCH(int, rowsShown);
        SupplierLookup lookup;
        plat::LookupComboBox &box = lookup.box;
        box.setIncrementalFiltering(filtering);
        box.resize(215, 24);
        box.show();
        QSignalSpy changed(&box, &plat::LookupComboBox::changed);
        box.showPopup();
        QTest::keyClicks(box.lineEdit(), "B");
        QVERIFY(changed.count() >= 1);
        QVERIFY(box.popupGrid());
        QCOMPARE(box.popupGrid()->rowCount(), rowsShown);
        QCOMPARE(box.popupGrid()->incrementalFilterText(),
                 filtering ? QStringLiteral("B") : QString());
        // The footer counts the rows shown, not those in the data set: "2 record(s)" when
        // filtered, "3 record(s)" when not.
        QCOMPARE(box.popupGrid()->footerText(0), QStringLiteral("%1 record(s)").arg(rowsShown));
        // the first match is focused; Enter takes it
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        // Without filtering, Alpha Trading is still the top row, so this result also proves that
        // typing moved the focus down to the first match.
        QCOMPARE(box.value().toText(), QStringLiteral("S-BETA"));
        QCOMPARE(box.text(), QStringLiteral("Beta Supplies"));
        QVERIFY(!box.isPopupVisible());
    }

    void dropDownIsSizedAndResizable()
    {
        SupplierLookup lookup("gvAPSupplierCode");
        plat::LookupComboBox &box = lookup.box;
        box.setDropDownWidth(400);
        box.resize(211, 24);
        box.show();
        box.showPopup();
        QVERIFY(box.isPopupVisible());
        // A width that was set wins over the box's own 211 pixels.
        QCOMPARE(box.popup()->width(), 400);
        QVERIFY(box.popup()->findChild<QSizeGrip *>());
        QVERIFY(!box.popupGrid()->isColumnVisible(3));
        box.hidePopup();
    }

    // Without a set width the drop-down is as wide as its columns, not as the box.
    void dropDownTakesItsColumnsWidth()
    {
        SupplierLookup lookup;
        plat::LookupComboBox &box = lookup.box;
        box.resize(215, 24);
        box.move(20, 20);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.showPopup();
        QVERIFY(box.isPopupVisible());
        // A lower bound, because the popup may need room beyond the columns' 400 pixels; the 215
        // pixel box alone would fall short.
        QVERIFY2(box.popup()->width() >= 121 + 221 + 58,
                 qPrintable(QString::number(box.popup()->width())));
        QTableView *table = box.popupGrid()->tableView();
        QVERIFY(table->columnWidth(0) >= 121);
        QVERIFY(table->columnWidth(1) >= 221);
        box.hidePopup();
    }

    // The drop-down opens below the box where it fits, above it near the screen's bottom, and
    // never past the screen's edges.
    void dropDownOpensWhereItFits_data()
    {
        QTest::addColumn<QString>("corner");
        QTest::addColumn<bool>("below");
        QTest::newRow("top left") << "top left" << true;
        QTest::newRow("bottom left") << "bottom left" << false;
        QTest::newRow("bottom right") << "bottom right" << false;
        QTest::newRow("top right") << "top right" << true;
    }

    void dropDownOpensWhereItFits()
    {
        QFETCH(QString, corner);
        QFETCH(bool, below);
        SupplierLookup lookup;
        plat::LookupComboBox &box = lookup.box;
        box.resize(215, 24);
        const QRect area = box.screen()->availableGeometry();
        const int x = corner.endsWith("right") ? area.right() - 215 : area.left();
        // A 24 pixel high box placed 30 above the bottom edge leaves only a few pixels beneath it,
        // too few for a drop-down.
        const int y = corner.startsWith("bottom") ? area.bottom() - 30 : area.top();
        box.move(x, y);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.showPopup();
        const QRect popup = box.popup()->geometry();
        // Measured from the shown window instead of reusing x and y, since a window frame can
        // shift the contents away from the position passed to move().
        const QRect boxRect(box.mapToGlobal(QPoint(0, 0)), box.size());
        QVERIFY2(area.contains(popup), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(popup.x())
                                                      .arg(popup.y())
                                                      .arg(popup.width())
                                                      .arg(popup.height())));
        // QRect::bottom() is the last row inside the box, so a popup overlapping by that one row
        // would still pass here; the intersects check below excludes it.
        QCOMPARE(popup.top() >= boxRect.bottom(), below);
        QVERIFY(!popup.intersects(boxRect));
        box.hidePopup();
    }

    // Edits a grid cell through a lookup into a second data set. The tax view is passed by
    // address, so it is declared before the grid and outlives it.
    void lookupCellStoresTheKey()
    {
        auto taxes = makeCompanyList({"SR", "ZR", "TX"}, {"Standard", "Zero", "Taxable"});
        plat::GridViewDef taxView;
        taxView.dataSet = taxes.get();
        taxView.columns = {
            GridColumn{.name = "gvTaxCode", .field = "CODE", .caption = "Tax", .width = 104},
            GridColumn{.name = "gvTaxDescription", .field = "CompanyName", .width = 190}};

        auto map = std::make_unique<plat::ClientDataSet>();
        map->FieldDefsList() = {plat::FieldDef::make("SLTax", plat::FieldType::WideString, 10),
                                plat::FieldDef::make("PHTax", plat::FieldType::WideString, 10)};
        map->CreateDataSet();
        map->Append();
        // PHTax stays unset, so a value found there later can only come from the editor.
        map->FieldByName("SLTax")->SetAsString("SR");
        map->Post();

        plat::GridViewDef def;
        def.dataSet = map.get();
        def.columns = {
            GridColumn{
                .name = "gvBrowseSLTax", .field = "SLTax", .caption = "Sales Tax", .width = 233},
            GridColumn{.name = "gvBrowsePHTax",
                       .field = "PHTax",
                       .caption = "Purchase Tax",
                       .width = 285}};
        plat::GridView grid(def);
        const int column = grid.columnIndexByField("phtax");
        QCOMPARE(column, 1);
        // Works on a copy of the column, which takes effect once setColumn hands it back.
        GridColumn c = grid.column(column);
        c.editor = plat::ColumnEditor::Lookup;
        c.lookup = {&taxView, "Code", "gvTaxCode", 400, true, true};
        grid.setColumn(column, c);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QModelIndex cell = grid.viewModel()->index(0, column);
        grid.tableView()->setCurrentIndex(cell);
        grid.tableView()->edit(cell);
        // Item views parent their cell editors to the viewport, so the open editor is found there.
        auto *editor = grid.tableView()->viewport()->findChild<plat::LookupComboBox *>();
        QVERIFY(editor);
        editor->setValue(plat::Variant(QStringLiteral("ZR")));
        // written to the row at once
        QCOMPARE(map->FieldByName("PHTax")->AsString(), QStringLiteral("ZR"));
        QCOMPARE(cell.data().toString(), QStringLiteral("ZR"));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included at the end,
// after the class definition.
QTEST_MAIN(tst_LookupComboBox)
#include "tst_lookupcombobox.moc"
