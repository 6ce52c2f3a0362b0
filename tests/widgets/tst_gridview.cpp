/*
 * Checks the grid view and the parts it is built from: the model over a client dataset, the proxy
 * that sorts and filters, the footer and the row and column headers. Tests fill an in-memory
 * document dataset, mostly put a grid or a bare model on it, change the dataset or use the grid,
 * and compare texts, positions and the signals sent. Much of it is about timing: the view may put
 * off following the dataset until events run or it is asked, so a question such as rowCount() can
 * itself make it catch up, and the order of checks matters. Datasets are created before the models
 * and grids that point to them and so outlive them.
 */
#include "GridDataSets.h"
#include "ScriptedPrompts.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/ViewSortProxy.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <functional>

using plat::ColumnEditor;
using plat::FooterSummary;
using plat::GridColumn;

namespace {

// The tests address columns by their position in this list: 0 is the check box, 1 the status memo,
// 2 the hidden key, 3 the document number and 4 the amount. Inserting a column shifts all of
// those. Field names are spelt in another case than elsewhere (DOCNO, DocNo), so the lookup has to
// ignore case.
QList<GridColumn> masterColumns()
{
    return {
        GridColumn{.name = "gvMainChecked",
                   .field = "Checked",
                   .width = 32,
                   .editor = ColumnEditor::CheckBoxTF,
                   .writeOnClick = true},
        GridColumn{.name = "gvMainStatus", .field = "STATUS", .editor = ColumnEditor::Memo},
        GridColumn{.name = "gvMainDocKey", .field = "DocKey", .visible = false, .readOnly = true},
        GridColumn{.name = "gvMainDocNo",
                   .field = "DOCNO",
                   .caption = "Doc No",
                   .readOnly = true,
                   .moveable = false,
                   .footer = {FooterSummary::Count, "# record(s)"}},
        GridColumn{.name = "gvMainAmount",
                   .field = "DocAmt",
                   .caption = "Amount",
                   .readOnly = true,
                   .displayFormat = ",0.00;(,0.00)",
                   .footer = {FooterSummary::Sum, "#,0.00;-#,0.00"}},
    };
}

// Position 1 is the item code and 2 the amount. The amount's sum has no format of its own, and the
// tests expect it to be written in the column's display format, so -20.50 appears as (20.50) in
// the footer too.
QList<GridColumn> detailColumns()
{
    return {
        GridColumn{.name = "gvDtlStatus", .field = "Status", .editor = ColumnEditor::Memo},
        GridColumn{.name = "gvDtlItemCode",
                   .field = "ItemCode",
                   .caption = "Item Code",
                   .readOnly = true,
                   .footer = {FooterSummary::Count, "# record(s)"}},
        GridColumn{.name = "gvDtlAmount",
                   .field = "AMOUNT",
                   .caption = "Sub Total",
                   .readOnly = true,
                   .displayFormat = ",0.00;(,0.00)",
                   .footer = {FooterSummary::Sum, {}}},
        GridColumn{.name = "gvDtlTaxIncl",
                   .field = "TaxInclusive",
                   .caption = "Tax Incl.",
                   .editor = ColumnEditor::CheckBox10},
    };
}

// The definition carries the raw dataset pointer, so the dataset has to live longer than any grid
// built from it. Tests that need other options change the returned copy before they build their
// grid.
plat::GridViewDef masterDef(plat::ClientDataSet *ds)
{
    plat::GridViewDef def;
    def.name = "gvMain";
    def.dataSet = ds;
    def.columns = masterColumns();
    def.options.multiSelect = true;
    def.options.footer = true;
    def.options.indicator = true;
    def.options.incSearch = true;
    def.options.enterMovesToNextCell = true;
    return def;
}

// The lines of a document table, with a footer.
plat::GridViewDef detailDef(plat::ClientDataSet &master)
{
    plat::GridViewDef def;
    // The detail dataset is looked up once. The same object is expected to hold other lines
    // whenever the master moves to another document.
    def.dataSet = detailOf(master);
    def.columns = detailColumns();
    def.options.footer = true;
    return def;
}

// Three documents: D-001 (key 30, 100.00, lines 60 + 40), D-002 (key 10, -20.50, line -20.50),
// D-003 (key 20, 1000.25, no lines).
void fill(plat::ClientDataSet &ds)
{
    // The keys 30, 10, 20 run in another order than the document numbers, so sorting by key gives
    // D-002, D-003, D-001 and cannot be mistaken for the stored order. The amounts add up to
    // 1,079.75.
    appendDocument(ds, 30, "D-001", 100.0, {60.0, 40.0});
    appendDocument(ds, 10, "D-002", -20.5, {-20.5});
    appendDocument(ds, 20, "D-003", 1000.25);
    ds.First();
}

QStringList shownTexts(const plat::GridView &view, int column)
{
    QStringList texts;
    // Rows are read in view order, after sorting and filtering, so the list can be shorter than
    // the dataset or ordered differently. Compare it with columnTexts(), which reads the dataset.
    for (int row = 0; row < view.rowCount(); ++row)
        texts << view.viewModel()->index(row, column).data().toString();
    return texts;
}

QRect cellRect(plat::GridView &view, int row, int column)
{
    return view.tableView()->visualRect(view.viewModel()->index(row, column));
}

// Counts how often a header measures a section's contents.
class MeasuringStyle : public QProxyStyle
{
public:
    // Mutable because sizeFromContents() is const in QStyle and still has to count.
    mutable int measured = 0;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_HeaderSection)
            ++measured;
        // The base style's answer is passed on unchanged, so counting does not alter the layout
        // being measured.
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

// Collects what a widget is asked to paint.
class PaintRecorder : public QObject
{
public:
    // Regions add up over several paint events until a test clears them, so a row painted in two
    // parts still counts as painted.
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // False lets the event go on to the widget, which then paints as usual.
        return false;
    }
};

// Hands every event of the widget it watches to a function.
class EventProbe : public QObject
{
public:
    // The function runs before the watched widget handles the event, so for a paint it sees the
    // state that is about to be drawn.
    explicit EventProbe(std::function<void(QEvent *)> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_seen;
};

// count documents "D-001", "D-002"... of 1.00 each, on the first.
std::unique_ptr<plat::ClientDataSet> numberedDocuments(int count)
{
    auto ds = makeDocumentDataSet();
    // The number is padded to three digits, so 7 becomes D-007, and the texts sort like the
    // numbers up to 999.
    for (int i = 1; i <= count; ++i)
        appendDocument(*ds, i, QStringLiteral("D-%1").arg(i, 3, 10, QLatin1Char('0')), 1.0);
    ds->First();
    return ds;
}

// Shows a grid at 600 x 300; false when it never came on screen.
bool shownForTest(plat::GridView &view)
{
    view.resize(600, 300);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// A row's band in the row headers' viewport.
QRect rowBand(const QHeaderView *rows, int row)
{
    // The position is relative to the viewport and takes scrolling into account, so the band can
    // be compared with paint regions and used for clicks. For a row scrolled out of sight it lies
    // outside the viewport.
    return QRect(0, rows->sectionViewportPosition(row), rows->viewport()->width(),
                 rows->sectionSize(row));
}

} // namespace

class tst_GridView : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests. The expected texts use a comma for thousands and a point
    // for decimals, which would differ under the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Both models are watched by a tester while records are appended, edited, deleted and changed
    // with controls disabled. Each move of the master also swaps the rows of the detail model, so
    // its tester checks those replacements as well.
    void modelPassesTheModelTester()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::DataSetModel model(ds.get(), masterColumns());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        plat::DataSetModel lines(detailOf(*ds), detailColumns());
        QAbstractItemModelTester lineTester(&lines,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);

        appendDocument(*ds, 40, "D-004", 5.0, {5.0});
        ds->SetRecNo(2);
        ds->Edit();
        ds->FieldByName("Status")->SetAsString("Ok");
        ds->Post();
        ds->SetRecNo(1);
        ds->Delete();
        // The record appended here is not announced singly. The models learn of it when controls
        // are enabled again, and their row counts have to agree with the datasets afterwards.
        ds->DisableControls();
        appendDocument(*ds, 50, "D-005", 1.0);
        ds->EnableControls();
        ds->Last();
        QCOMPARE(model.rowCount(), ds->RecordCount());
        QCOMPARE(lines.rowCount(), detailOf(*ds)->RecordCount());
    }

    // Listens to the four kinds of model signals and checks that a change is announced as narrowly
    // as possible. A needless reset would make views drop their selection and scroll position.
    void modelTellsExactlyWhatChanged()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::DataSetModel model(ds.get(), masterColumns());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        ds->SetRecNo(2);
        ds->Edit();
        ds->FieldByName("Status")->SetAsString("Checked");
        ds->Post();
        QCOMPARE(reset.count(), 0);
        QVERIFY(changed.count() >= 1);
        // Several notices for one edit are allowed, but each has to begin and end at row 1, the
        // row of record 2.
        for (const auto &args : changed) {
            QCOMPARE(args.at(0).toModelIndex().row(), 1);
            QCOMPARE(args.at(1).toModelIndex().row(), 1);
        }
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Checked"));

        changed.clear();
        appendDocument(*ds, 40, "D-004", 7.0);
        QCOMPARE(reset.count(), 0);
        // The net number of rows is compared, so a new row that is shown while pending, taken out
        // and put back when posted still counts as one.
        QCOMPARE(inserted.count() - removed.count(), 1);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(3, 3).data().toString(), QStringLiteral("D-004"));

        inserted.clear();
        removed.clear();
        ds->SetRecNo(1);
        ds->Delete();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model.rowCount(), 3);

        // nothing while controls are disabled, one reset when they come back
        removed.clear();
        changed.clear();
        ds->DisableControls();
        ds->First();
        // Each of the three records is edited and posted here, and not a single signal may come of
        // it until controls are enabled.
        while (!ds->Eof()) {
            ds->Edit();
            ds->FieldByName("CHECKED")->SetAsString("F");
            ds->Post();
            ds->Next();
        }
        QCOMPARE(changed.count() + inserted.count() + removed.count() + reset.count(), 0);
        ds->EnableControls();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 0);
    }

    void columnsShowCaptionsFormatsAndCheckBoxes()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        // Column 1 has no caption of its own, so its header falls back on this label. Column 3 has
        // the caption "Doc No", which is what its header shows.
        ds->FieldByName("Status")->SetDisplayLabel("Status Label");
        plat::DataSetModel model(ds.get(), masterColumns());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Checked"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status Label"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Doc No"));
        QCOMPARE(model.index(1, 4).data().toString(), QStringLiteral("(20.50)"));
        QCOMPARE(model.index(2, 4).data().toString(), QStringLiteral("1,000.25"));
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A check box cell gives its value through the check state alone. Text beside it would be
        // drawn next to the box.
        QCOMPARE(model.index(0, 0).data().toString(), QString());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 3)) & Qt::ItemIsEditable));
        // The role's value also holds the vertical alignment, so it is masked down to the
        // horizontal part before it is compared.
        QCOMPARE(Qt::Alignment(model.index(0, 4).data(Qt::TextAlignmentRole).toInt()) &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);

        // a column whose field the table lacks stays empty instead of failing
        plat::DataSetModel missing(
            ds.get(), {GridColumn{.name = "gvAgent", .field = "AGENT", .caption = "Agent"}});
        QCOMPARE(missing.index(0, 0).data().toString(), QString());

        // memo text on one line, whole in the tool tip
        ds->SetRecNo(1);
        // The line break is stored in the field as it is. The cell's text replaces it with a
        // single space, and the tool tip returns the stored text.
        ds->Edit();
        ds->FieldByName("Status")->SetAsString("Code not found\r\nTerms not found");
        ds->Post();
        QCOMPARE(model.index(0, 1).data().toString(),
                 QStringLiteral("Code not found Terms not found"));
        QCOMPARE(model.index(0, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Code not found\r\nTerms not found"));
    }

    // Rows count from 0 and RecNo from 1, so in an unsorted, unfiltered grid they differ by
    // exactly one. Moves are made from both sides, by the dataset and by the view, and the other
    // side has to follow.
    void focusedRowAndRecNoStayInStep()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        view.resize(600, 300);
        view.show();
        QCOMPARE(view.focusedRowIndex(), 0);

        ds->SetRecNo(3);
        QCOMPARE(view.focusedRowIndex(), 2);
        view.setFocusedRowIndex(1);
        QCOMPARE(ds->RecNo(), 2);
        QTest::keyClick(view.tableView(), Qt::Key_Up);
        QCOMPARE(ds->RecNo(), 1);
        ds->Last();
        QCOMPARE(view.focusedRowIndex(), 2);
        appendDocument(*ds, 40, "D-004", 1.0);
        // Compared with wherever the dataset stands, not with a fixed number, so the check does
        // not depend on which record is current after the append. The same goes for the delete
        // below.
        QCOMPARE(view.focusedRowIndex(), ds->RecNo() - 1);
        ds->SetRecNo(2);
        ds->Delete();
        QCOMPARE(view.focusedRowIndex(), ds->RecNo() - 1);
    }

    // A walk over many records moves the view once, when events run or the view is asked or
    // used, not once per record; it then shows the dataset's record.
    void viewFollowsAWalkOnceNotPerRecord()
    {
        auto ds = numberedDocuments(200);
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        QCOMPARE(view.focusedRowIndex(), 0);
        QSignalSpy moves(view.tableView()->selectionModel(), &QItemSelectionModel::currentChanged);
        QSignalSpy changed(view.viewModel(), &QAbstractItemModel::dataChanged);

        // The empty body matters: no events run and the view is not asked during the walk, so
        // nothing makes it catch up in between.
        for (ds->First(); !ds->Eof(); ds->Next()) {
        }
        ds->SetRecNo(150);
        QCOMPARE(moves.count(), 0);
        // Waiting here lets events run. The 200 steps and the jump to record 150 must arrive as
        // one move, straight to row 149.
        QTRY_COMPARE(moves.count(), 1);
        // a walk changes no row: none is told changed
        QCOMPARE(changed.count(), 0);
        const QModelIndex current = view.tableView()->currentIndex();
        QCOMPARE(current.row(), 149);
        // Being current is not enough: the row also has to be scrolled into sight, since 200 rows
        // do not fit into a window 300 pixels high.
        QVERIFY(
            view.tableView()->viewport()->rect().contains(view.tableView()->visualRect(current)));
        QCOMPARE(view.selectedRows(), QList<int>({149}));

        // The row indicator is told to the row headers once as well, covering both rows.
        QSignalSpy indicator(view.dataSetModel(), &QAbstractItemModel::headerDataChanged);
        ds->SetRecNo(40);
        // The indicator leaves row 149 and ends on row 29, with record 40 passed on the way. One
        // notice has to span both ends, or the old row would keep its mark.
        ds->SetRecNo(30);
        QCOMPARE(indicator.count(), 0);
        QTRY_COMPARE(indicator.count(), 1);
        QCOMPARE(indicator.first().at(0).value<Qt::Orientation>(), Qt::Vertical);
        QVERIFY(indicator.first().at(1).toInt() <= 29);
        QVERIFY(indicator.first().at(2).toInt() >= 149);

        // Asked or used before events run, the view is where the dataset is.
        ds->SetRecNo(20);
        QCOMPARE(view.focusedRowIndex(), 19);
        ds->SetRecNo(10);
        // The key has to act on record 10, where the dataset is, and lead to record 11. Had the
        // view still stood on row 19, the key would have led to record 21.
        QTest::keyClick(view.tableView(), Qt::Key_Down);
        QCOMPARE(ds->RecNo(), 11);
        QCOMPARE(view.focusedRowIndex(), 10);
    }

    // The master is moved through its grid and through the dataset, and the detail grid is asked
    // straight afterwards. It has to have the new document's lines and their footer without events
    // having run.
    void nestedDetailFollowsTheMaster()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView master(masterDef(ds.get()));
        plat::GridView detail(detailDef(*ds));
        QCOMPARE(detail.rowCount(), 2);
        QCOMPARE(detail.footerText(2), QStringLiteral("100.00"));
        QCOMPARE(detail.footerText(1), QStringLiteral("2 record(s)"));

        master.setFocusedRowIndex(1);
        QCOMPARE(detail.rowCount(), 1);
        QCOMPARE(shownTexts(detail, 2), QStringList({"(20.50)"}));
        QCOMPARE(detail.footerText(2), QStringLiteral("(20.50)"));
        master.setFocusedRowIndex(2);
        // D-003 has no lines. An empty sum shows nothing at all, and "#" writes no digit for a
        // count of zero, which leaves " record(s)" with its leading blank.
        QCOMPARE(detail.rowCount(), 0);
        QCOMPARE(detail.footerText(2), QString());
        QCOMPARE(detail.footerText(1), QStringLiteral(" record(s)"));
        ds->First();
        QCOMPARE(shownTexts(detail, 1), QStringList({"ITEM-1", "ITEM-2"}));
    }

    // A walk over the documents gives the detail table new rows at every one: the detail grid
    // takes the table in once per catching up, shows the lines of the document the walk is on
    // whenever it is asked, and a line added meanwhile is a row of the lines as they are then.
    void detailTakesAWalkOfItsMasterInOncePerCatchingUp()
    {
        auto ds = makeDocumentDataSet();
        for (int doc = 1; doc <= 60; ++doc) {
            QList<double> amounts;
            // Document n has n % 4 lines with the amounts 10n + 1, 10n + 2 and so on, so an amount
            // tells which document it belongs to. Document 43 gets 431, 432 and 433, and document
            // 60 gets none.
            for (int line = 1; line <= doc % 4; ++line)
                amounts << doc * 10.0 + line;
            appendDocument(*ds, doc, QStringLiteral("D-%1").arg(doc, 3, 10, QLatin1Char('0')), 1.0,
                           amounts);
        }
        ds->First();
        plat::GridView master(masterDef(ds.get()));
        plat::GridView detail(detailDef(*ds));
        QVERIFY(shownForTest(detail));
        QCOMPARE(detail.rowCount(), 1);
        QSignalSpy resets(detail.viewModel(), &QAbstractItemModel::modelReset);

        for (ds->First(); !ds->Eof(); ds->Next()) {
        }
        ds->SetRecNo(43);
        // The walk over sixty documents and the jump to number 43 come to a single reset, with no
        // events run since the spy was attached.
        QCOMPARE(resets.count(), 1);
        // a paint before the grid catches up paints the lines there are
        detail.grab();
        // The table's own header is asked, because the grid's rowCount() is a question that lets
        // the grid catch up and would hide a paint made with old rows.
        QCOMPARE(detail.tableView()->verticalHeader()->count(), 3);
        QCOMPARE(detail.rowCount(), 3);
        QCOMPARE(shownTexts(detail, 2), QStringList({"431.00", "432.00", "433.00"}));
        QCOMPARE(detail.footerText(2), QStringLiteral("1,296.00"));

        // Documents 10 and 6 both have two lines, so the row count alone would not show lines left
        // over from the wrong one. The amounts 61.00 and 62.00 checked at the end do.
        ds->SetRecNo(10);
        ds->SetRecNo(6);
        plat::ClientDataSet *lines = detailOf(*ds);
        lines->Append();
        lines->FieldByName("ITEMCODE")->SetAsString(QStringLiteral("ADDED"));
        lines->FieldByName("AMOUNT")->SetValue(plat::Variant(5.0));
        // Checked before the line is posted and before any event runs: the current cell is already
        // the first one of the new row, behind the two lines of document 6.
        QCOMPARE(detail.tableView()->currentIndex(), detail.viewModel()->index(2, 0));
        QCOMPARE(detail.rowCount(), 3);
        QVERIFY(detail.isNewRow(2));
        QCOMPARE(shownTexts(detail, 1), QStringList({"ITEM-1", "ITEM-2", "ADDED"}));
        lines->Post();
        QTRY_COMPARE(detail.focusedRowIndex(), 2);
        // 61 + 62 + 5 gives 128, so the posted line is part of the sum.
        QCOMPARE(detail.footerText(2), QStringLiteral("128.00"));
        QCOMPARE(shownTexts(detail, 2), QStringList({"61.00", "62.00", "5.00"}));
    }

    void footerCountsAndSumsTheRowsShown()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        QCOMPARE(view.footerText(3), QStringLiteral("3 record(s)"));
        QCOMPARE(view.footerText(4), QStringLiteral("1,079.75"));
        // A column without a summary has an empty footer text, not a zero.
        QCOMPARE(view.footerText(1), QString());

        appendDocument(*ds, 40, "D-004", -2000.0);
        QCOMPARE(view.footerText(3), QStringLiteral("4 record(s)"));
        QCOMPARE(view.footerText(4), QStringLiteral("-920.25"));

        // a view filter counts only what it shows
        view.setColumnFilter(3, "D-003");
        QCOMPARE(view.rowCount(), 1);
        QCOMPARE(view.footerText(3), QStringLiteral("1 record(s)"));
        QCOMPARE(view.footerText(4), QStringLiteral("1,000.25"));
        view.clearColumnFilter(3);
        QCOMPARE(view.footerText(3), QStringLiteral("4 record(s)"));

        // A summary of kind Text shows its string as it stands, with nothing computed from the
        // rows.
        view.setFooterSummary(1, {FooterSummary::Text, "Total:"});
        QCOMPARE(view.footerText(1), QStringLiteral("Total:"));
        // The filter and the summaries worked on the view alone, so the dataset still holds all
        // four records.
        QCOMPARE(ds->RecordCount(), 4);
    }

    void footerIsComputedOnceForManyChanges()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        QCOMPARE(view.footerText(3), QStringLiteral("3 record(s)"));
        // The question above has already brought the footer up to date, so the count starts from a
        // settled state. Twenty appended records followed by one question may add just one
        // computation.
        const int before = view.footer()->computeCount();
        for (int i = 0; i < 20; ++i)
            appendDocument(*ds, 100 + i, QStringLiteral("X-%1").arg(i), 1.0);
        QCOMPARE(view.footerText(3), QStringLiteral("23 record(s)"));
        QCOMPARE(view.footer()->computeCount(), before + 1);
    }

    // The footer reads the same after each kind of change as it would computed afresh, also
    // after changes made while the dataset's controls were disabled.
    void footerFollowsEveryKindOfChange_data()
    {
        // "change" selects the branch in the test below, "count" is the expected footer of the
        // document number column and "sum" that of the amount column. Without a change they read 3
        // record(s) and 1,079.75.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("sum");
        // Record 2 goes from -20.50 to 30.00, so the sum is 100 + 30 + 1000.25 = 1,130.25. The
        // unposted edit in the next row has to give the same sum.
        QTest::newRow("edit posted") << "edit"
                                     << "3 record(s)"
                                     << "1,130.25";
        QTest::newRow("edit not yet posted") << "edit open"
                                             << "3 record(s)"
                                             << "1,130.25";
        QTest::newRow("edit cancelled") << "edit cancel"
                                        << "3 record(s)"
                                        << "1,079.75";
        QTest::newRow("append") << "append"
                                << "4 record(s)"
                                << "-920.25";
        QTest::newRow("insert cancelled") << "insert cancel"
                                          << "3 record(s)"
                                          << "1,079.75";
        QTest::newRow("delete") << "delete"
                                << "2 record(s)"
                                << "979.75";
        QTest::newRow("view filter") << "filter"
                                     << "1 record(s)"
                                     << "1,000.25";
        // The first amount becomes 0, a record of 5.50 is added and the one of -20.50 is deleted:
        // 0 + 1000.25 + 5.50 = 1,005.75, again with three records.
        QTest::newRow("batch with controls disabled") << "batch"
                                                      << "3 record(s)"
                                                      << "1,005.75";
        // An emptied amount adds nothing to the sum, 1000.25 - 20.50 = 979.75, but its record
        // still counts. The delete above gives the same sum with one record fewer.
        QTest::newRow("amount emptied") << "clear"
                                        << "3 record(s)"
                                        << "979.75";
    }

    void footerFollowsEveryKindOfChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, count);
        QFETCH(QString, sum);
        auto ds = makeDocumentDataSet();
        fill(*ds); // 100.00, -20.50, 1000.25
        plat::GridView view(masterDef(ds.get()));
        view.resize(600, 300);
        view.show();
        QCOMPARE(view.footerText(4), QStringLiteral("1,079.75"));
        plat::Field *amount = ds->FieldByName("DOCAMT");
        // Leaves the record in Edit state. The branches decide whether it is posted, cancelled or
        // kept open while the footer is read.
        const auto setAmount = [&](int recNo, double value) {
            ds->SetRecNo(recNo);
            ds->Edit();
            amount->SetValue(plat::Variant(value));
        };
        if (change == "edit") {
            setAmount(2, 30.0);
            ds->Post();
        } else if (change == "edit open") {
            setAmount(2, 30.0);
        } else if (change == "edit cancel") {
            setAmount(2, 30.0);
            // Asking now makes the footer take in the pending value, so the cancel after it has to
            // take 30.00 out again and bring back -20.50. Without this question the cancelled
            // value might never have been counted.
            QCOMPARE(view.footerText(4), QStringLiteral("1,130.25"));
            ds->Cancel();
        } else if (change == "append") {
            appendDocument(*ds, 40, "D-004", -2000.0);
        } else if (change == "insert cancel") {
            ds->Insert();
            amount->SetValue(plat::Variant(9.0));
            ds->Cancel();
        } else if (change == "delete") {
            ds->SetRecNo(1);
            ds->Delete();
        } else if (change == "filter") {
            view.setColumnFilter(3, "D-003");
        } else if (change == "batch") {
            ds->DisableControls();
            setAmount(1, 0.0);
            ds->Post();
            appendDocument(*ds, 40, "D-004", 5.5);
            ds->SetRecNo(2);
            ds->Delete();
            // Three changes have been made by now, yet the footer still reads the sum from before
            // them, because the view is not told while controls are disabled.
            QCOMPARE(view.footerText(4), QStringLiteral("1,079.75"));
            ds->EnableControls();
        } else if (change == "clear") {
            ds->SetRecNo(1);
            ds->Edit();
            amount->Clear();
            ds->Post();
        }
        QCOMPARE(view.footerText(3), count);
        QCOMPARE(view.footerText(4), sum);
        // Read once more after events have run: work that was put off must not count a change
        // twice or bring back an older sum.
        QCoreApplication::processEvents();
        QCOMPARE(view.footerText(4), sum);
    }

    void footerSummariesOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("sum") << int(FooterSummary::Sum) << "1,079.75";
        QTest::newRow("min") << int(FooterSummary::Min) << "-20.50";
        QTest::newRow("max") << int(FooterSummary::Max) << "1,000.25";
        // The average is 1079.75 / 3 = 359.9166..., rounded to two decimals by the format.
        QTest::newRow("average") << int(FooterSummary::Average) << "359.92";
        QTest::newRow("count") << int(FooterSummary::Count) << "3";
    }

    void footerSummariesOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        view.setFooterSummary(4, {FooterSummary::Kind(kind), "#,0.00;-#,0.00"});
        // Replaces the summary set just above. With an empty format the count is written as a
        // plain 3, without the decimals of the amount format.
        if (kind == int(FooterSummary::Count))
            view.setFooterSummary(4, {FooterSummary::Count, {}});
        QCOMPARE(view.footerText(4), text);
    }

    // The row indicator follows the current record: its old and new rows are repainted, and
    // neither its moves nor rows appended make the row headers measure their rows.
    void rowIndicatorRepaintsItsRowsWithoutMeasuringRows()
    {
        auto ds = numberedDocuments(300);
        // Declared before the view, because QWidget::setStyle() does not take ownership and the
        // header must not be left with a style that is gone.
        MeasuringStyle style;
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        QHeaderView *rows = view.tableView()->verticalHeader();
        rows->setStyle(&style);
        PaintRecorder recorder;
        rows->viewport()->installEventFilter(&recorder);
        QCoreApplication::processEvents();
        // Waits for a first paint of the row headers, so that showing the window is not mistaken
        // for a repaint caused by the indicator.
        QTRY_VERIFY(!recorder.painted.isEmpty());
        const int headerWidth = rows->width();
        // Giving the header a new style and showing it may measure sections. Counting starts here,
        // after that is done.
        style.measured = 0;
        recorder.painted = QRegion();

        ds->SetRecNo(5);
        // Record 5 stands in row 4, whose whole band has to be repainted. Row 0, where the
        // indicator was, is checked next, since it would otherwise keep showing the old mark.
        QTRY_VERIFY(recorder.painted.contains(rowBand(rows, 4)));
        QVERIFY(recorder.painted.contains(rowBand(rows, 0)));
        QCOMPARE(view.dataSetModel()->headerData(4, Qt::Vertical).toString(), QString(u'\u25B6'));
        QCOMPARE(view.dataSetModel()->headerData(0, Qt::Vertical).toString(), QString());
        // an edit shows in the indicator's row
        recorder.painted = QRegion();
        ds->Edit();
        QTRY_VERIFY(recorder.painted.contains(rowBand(rows, 4)));
        QCOMPARE(view.dataSetModel()->headerData(4, Qt::Vertical).toString(), QStringLiteral("I"));
        ds->Cancel();
        // whatever else repaints, a told change of a row header repaints that row
        QTest::qWait(50);
        recorder.painted = QRegion();
        // The signal is sent by hand without any change to the data, and on row 7, which the steps
        // before did not touch. The repaint must therefore come from the notice itself.
        emit view.dataSetModel()->headerDataChanged(Qt::Vertical, 7, 7);
        QTRY_VERIFY(recorder.painted.contains(rowBand(rows, 7)));

        // as a table's own row headers: a click on a row's header goes to that row, and the
        // selected row's header is highlighted
        QVERIFY(rows->highlightSections());
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rowBand(rows, 2).center());
        QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(view.selectedRows(), QList<int>({2}));

        for (int i = 301; i <= 600; ++i)
            appendDocument(*ds, i, QStringLiteral("D-%1").arg(i), 1.0);
        // Events run after each step, so the view gets the chance to follow all along the 600
        // records. That gives any measuring per move or per row plenty of occasions to show in the
        // counter.
        for (ds->First(); !ds->Eof(); ds->Next())
            QCoreApplication::processEvents();
        ds->SetRecNo(20);
        QTRY_COMPARE(view.tableView()->currentIndex().row(), 19);
        QCoreApplication::processEvents();
        // The header keeps the width it had with 300 rows, although the number of rows has
        // doubled.
        QCOMPARE(rows->width(), headerWidth);
        // the glyphs are measured at most once more; rows are never measured
        QVERIFY2(style.measured <= 3, qPrintable(QString::number(style.measured)));
    }

    // While the grid follows a walk at screen speed, every paint of the row headers shows the
    // indicator on the highlighted row, not on a record the highlight has not reached yet.
    void rowIndicatorMovesWithTheHighlight()
    {
        auto ds = numberedDocuments(300);
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        QHeaderView *rows = view.tableView()->verticalHeader();
        const QString indicator(u'\u25B6');
        int paints = 0;
        QStringList apart;
        // The lambda refers to the view, the dataset and both counters, all declared earlier, so
        // they are still there for as long as the probe can call it.
        EventProbe probe([&](QEvent *event) {
            if (event->type() != QEvent::Paint)
                return;
            ++paints;
            // The highlighted row is used directly as a row of the dataset's model. That holds
            // here because the grid is neither sorted nor filtered, so both number their rows
            // alike.
            const int highlighted = view.tableView()->currentIndex().row();
            if (view.dataSetModel()->headerData(highlighted, Qt::Vertical).toString() != indicator)
                apart << QStringLiteral("highlight on row %1, record %2")
                             .arg(highlighted)
                             .arg(ds->RecNo());
        });
        rows->viewport()->installEventFilter(&probe);

        // A long action: a step per record, events let through after each, some frames long.
        QElapsedTimer walk;
        walk.start();
        // 300 steps with a pause of at least 300 microseconds take 90 milliseconds or more, well
        // over the 48 that the check below demands. A walk within one frame would not show the
        // view following in stages.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QCoreApplication::processEvents();
            QThread::usleep(300);
        }
        QVERIFY2(walk.elapsed() > 3 * 16, "the walk must span several frames");
        QTRY_COMPARE(view.tableView()->currentIndex().row(), 299);
        QTRY_COMPARE(view.dataSetModel()->headerData(299, Qt::Vertical).toString(), indicator);
        // Without a single paint the list of mismatches would be empty as well, and the test would
        // pass without having looked at anything.
        QVERIFY(paints > 0);
        QVERIFY2(apart.isEmpty(), qPrintable(apart.mid(0, 5).join(QStringLiteral("; "))));
    }

    // An action that changes every row while the grid follows at screen speed: the changes
    // reach the view in batches, every changed row is told before the grid settles, and the
    // footer sums the rows as the dataset holds them even before that.
    void rowChangesOfALongActionAreToldInBatches()
    {
        auto ds = numberedDocuments(300);
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        const QString before = view.footerText(4);
        // Collects the rows named by the notices, whether they come one at a time or as a range. A
        // set is used because a row may be told more than once.
        QSet<int> told;
        int notices = 0;
        connect(view.viewModel(), &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &first, const QModelIndex &last) {
                    ++notices;
                    for (int row = first.row(); row <= last.row(); ++row)
                        told.insert(row);
                });
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName("DocAmt")->SetAsString(QStringLiteral("2"));
            ds->Post();
            // Events run at records 25, 75, 125 and so on up to 275, six times in all, so the view
            // catches up in the middle of the work and leaves records for later.
            if (ds->RecNo() % 50 == 25)
                QCoreApplication::processEvents();
        }
        // A grid built now has no earlier state to carry along, so its footer serves as the
        // reference. It must also differ from the sum before the walk, or an unchanged footer
        // would pass.
        plat::GridView fresh(masterDef(ds.get()));
        QVERIFY(fresh.footerText(4) != before);
        QCOMPARE(view.footerText(4), fresh.footerText(4));
        QTRY_COMPARE(told.size(), 300);
        // Naming all 300 rows must take fewer than 300 notices, which is possible only if some of
        // them cover several rows.
        QVERIFY2(notices < 300, qPrintable(QString::number(notices)));
    }

    // Rows changed, going and coming while the grid is still to catch up: every row changed is
    // told, an edit not posted yet as well, the indicator and the highlight end on the dataset's
    // record, and the grid shows the rows and sums as the dataset holds them.
    void rowsChangingGoingAndComingWhileTheViewCatchesUp()
    {
        auto ds = numberedDocuments(60);
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        QSet<int> told;
        connect(view.viewModel(), &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &first, const QModelIndex &last) {
                    for (int row = first.row(); row <= last.row(); ++row)
                        told.insert(row);
                });
        ds->SetRecNo(50);
        ds->Edit();
        ds->FieldByName("DocAmt")->SetAsString(QStringLiteral("9"));
        // The edit has not been posted at this point. Its row still has to be told as changed,
        // since the view shows the value being edited.
        QTRY_VERIFY(told.contains(49));
        QCOMPARE(view.tableView()->currentIndex().row(), 49);
        QCOMPARE(view.dataSetModel()->headerData(49, Qt::Vertical).toString(), QStringLiteral("I"));
        // 59 documents of 1.00 and the pending 9.00.
        QCOMPARE(view.footerText(4), QStringLiteral("68.00"));
        ds->Post();

        told.clear();
        // Both ends are included and the numbers count from 1 as the dataset stands at the time of
        // the call. Each record is posted before the next one is edited.
        const auto setAmounts = [&](int fromRecNo, int toRecNo, const char *amount) {
            for (int recNo = fromRecNo; recNo <= toRecNo; ++recNo) {
                ds->SetRecNo(recNo);
                ds->Edit();
                ds->FieldByName("DocAmt")->SetAsString(QString::fromLatin1(amount));
                ds->Post();
            }
        };
        setAmounts(1, 5, "2");
        // Later records move up by one, so the changes to 30 to 35 and the row numbers checked
        // below follow the numbering after this delete.
        ds->SetRecNo(20);
        ds->Delete();
        setAmounts(30, 35, "3");
        ds->Append();
        ds->FieldByName("DOCNO")->SetAsString(QStringLiteral("D-NEW"));
        ds->FieldByName("DocAmt")->SetAsString(QStringLiteral("7"));
        ds->Post();
        ds->SetRecNo(33);

        // The first and last rows of both changed ranges: records 1 to 5 are rows 0 to 4, and
        // records 30 to 35 are rows 29 to 34. A range cut short at either end would miss one of
        // them.
        for (int row : {0, 4, 29, 34})
            QTRY_VERIFY2(told.contains(row), qPrintable(QString::number(row)));
        QTRY_COMPARE(view.tableView()->currentIndex().row(), 32);
        QCOMPARE(view.dataSetModel()->headerData(32, Qt::Vertical).toString(), QString(u'\u25B6'));
        // Row 19 is where the record was deleted, and the dataset stood there for a while. No mark
        // may stay behind.
        QCOMPARE(view.dataSetModel()->headerData(19, Qt::Vertical).toString(), QString());
        QCOMPARE(shownTexts(view, 3), columnTexts(*ds, QStringLiteral("DOCNO")));
        plat::GridView fresh(masterDef(ds.get()));
        QCOMPARE(view.footerText(4), fresh.footerText(4));
        // From 68.00, the five records raised to 2 add 5, the deleted one takes 1 away, the six
        // raised to 3 add 12 and the new one adds 7, which makes 91.
        QCOMPARE(view.footerText(4), QStringLiteral("91.00"));
    }

    // A filter set while row changes are held sees every change at once: a row whose value
    // leaves the filter goes without waiting for the notices to be released.
    void filterSetWhileNoticesAreHeldSeesEveryChange()
    {
        auto ds = numberedDocuments(50);
        // Model and proxy are used without a grid, so no view asks questions in between and
        // nothing but the test decides when notices are released.
        plat::DataSetModel model(ds.get(), masterColumns());
        plat::ViewSortProxy proxy;
        proxy.setDataSetModel(&model);
        model.holdNotices(0, true);
        proxy.setPrefixFilter(3, QStringLiteral("D"));
        QCOMPARE(proxy.rowCount(), 50);
        ds->SetRecNo(10);
        ds->Edit();
        ds->FieldByName("DOCNO")->SetAsString(QStringLiteral("X-1"));
        ds->Post();
        // X-1 no longer begins with D, so the row has to be gone while the notices are still held.
        QCOMPARE(proxy.rowCount(), 49);
        // Releasing the held notices afterwards must neither bring the row back nor take out
        // another one.
        model.releaseNotices();
        QCOMPARE(proxy.rowCount(), 49);
    }

    // A detail table replaced while row changes are held is told once, when the view asks; a
    // line started meanwhile is a structural change, told at once with the table it joins, and
    // what is done to it after that is heard again.
    void lineStartedWhileADetailResetIsHeldIsShownAtOnce()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::ClientDataSet *lines = detailOf(*ds);
        plat::DataSetModel model(lines, detailColumns());
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy shown(&model, &plat::DataSetModel::newRowShown);
        model.holdNotices(0, true);

        ds->Next(); // D-002, one line
        // This edit falls into the table whose reset is still held. It needs no notice of its own,
        // because the coming reset makes listeners read all the rows afresh.
        lines->Edit();
        lines->FieldByName("AMOUNT")->SetValue(plat::Variant(-21.0));
        lines->Post();
        QCOMPARE(resets.count(), 0);

        // A new row can be announced only to listeners that know the rows before it. The held
        // reset is therefore sent first, and the new row is reported at position 1, behind the
        // single line of D-002.
        lines->Append();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toInt(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.pendingRow(), 1);
        // Reads -21.0 and not the original -20.5, so the edit made while the reset was held has
        // not been lost.
        QCOMPARE(model.value(0, 2).toDouble(), -21.0);

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        lines->Cancel();
        // Cancelling is announced as the removal of one row, even though notices are still held,
        // and leaves the line of D-002 alone with no row pending.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.pendingRow(), -1);
        model.releaseNotices();
        // The reset was already sent with the append, so nothing is left to send and the count
        // stays at one.
        QCOMPARE(resets.count(), 1);
    }

    // A record edited in code out of a filtered view: the edit stays the code's to post, and
    // the view goes on showing every other row that passes.
    void recordEditedOutOfAFilteredView()
    {
        auto ds = numberedDocuments(50);
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        view.viewModel()->setPrefixFilter(3, QStringLiteral("D"));
        ds->SetRecNo(10);
        // The question brings the view to row 9 before the edit, so the record is the view's
        // focused row when its new value drops it out of the filter.
        QCOMPARE(view.focusedRowIndex(), 9);
        ds->Edit();
        ds->FieldByName("DOCNO")->SetAsString(QStringLiteral("X-1"));
        // Leaving a row in the view normally posts it. Here the row vanishes from under the focus,
        // which must not post or cancel an edit that the code has begun.
        QCOMPARE(ds->State(), plat::DataSetState::Edit);
        ds->Post();
        QCOMPARE(ds->RecNo(), 10);
        // The expected rows are taken from the dataset with X-1 removed, so they keep the
        // dataset's order and number 49.
        QStringList passing = columnTexts(*ds, "DOCNO");
        passing.removeAll(QStringLiteral("X-1"));
        QCOMPARE(shownTexts(view, 3), passing);
        // The rows are compared again once events have run, in case work put off by the view
        // changes what the filter lets through.
        QCoreApplication::processEvents();
        QCOMPARE(shownTexts(view, 3), passing);
    }

    // The headers' sizes fit what they show: the row indicator's glyph whatever the number of
    // rows, and the captions as they are changed or restyled.
    void headersFitWhatTheyShow()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        QVERIFY(shownForTest(view));
        QHeaderView *rows = view.tableView()->verticalHeader();
        QHeaderView *captions = view.tableView()->horizontalHeader();
        const QSize rowsHint = rows->sizeHint();
        QVERIFY(rowsHint.width() >= rows->fontMetrics().horizontalAdvance(QString(u'\u25B6')));
        // With 503 rows the hint has to be the same as with three. A header that showed row
        // numbers would need more room for the additional digits.
        for (int i = 0; i < 500; ++i)
            appendDocument(*ds, 100 + i, QStringLiteral("N-%1").arg(i), 1.0);
        QCoreApplication::processEvents();
        QCOMPARE(rows->sizeHint(), rowsHint);

        const int oneLine = captions->sizeHint().height();
        QVERIFY(oneLine >= captions->fontMetrics().height());
        GridColumn docNo = view.column(3);
        docNo.caption = "Doc\nNo";
        view.setColumn(3, docNo);
        QCoreApplication::processEvents();
        const int twoLines = captions->sizeHint().height();
        // Asks for at least half a line more rather than a full one, which leaves room for spacing
        // and rounding that differ between styles.
        QVERIFY2(twoLines >= oneLine + captions->fontMetrics().height() / 2,
                 qPrintable(QStringLiteral("%1 %2").arg(oneLine).arg(twoLines)));
        QCOMPARE(captions->height(), twoLines);
        QFont big = captions->font();
        big.setPointSize(big.pointSize() * 2);
        // Changing the font on the header directly, past the grid, must also give a new height, so
        // a remembered size may not outlive the font it was measured with.
        captions->setFont(big);
        QVERIFY(captions->sizeHint().height() > twoLines);
    }

    // "before" is the field's value ahead of the click and "after" the toggled one. "writeOnClick"
    // decides whether the field has the new value straight after the click or not until the cell
    // is left.
    void checkBoxWritesWhenTheColumnSays_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("writeOnClick");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("T/F at once") << int(ColumnEditor::CheckBoxTF) << true << "Checked"
                                     << "T"
                                     << "F";
        QTest::newRow("T/F when editing ends")
            << int(ColumnEditor::CheckBoxTF) << false << "Checked"
            << "T"
            << "F";
        QTest::newRow("1/0 at once") << int(ColumnEditor::CheckBox10) << true << "DOCKEY"
                                     << "0"
                                     << "1";
        QTest::newRow("1/0 when editing ends") << int(ColumnEditor::CheckBox10) << false << "DOCKEY"
                                               << "0"
                                               << "1";
    }
    void checkBoxWritesWhenTheColumnSays()
    {
        QFETCH(int, editor);
        QFETCH(bool, writeOnClick);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto ds = makeDocumentDataSet();
        // Both records get the key 0, so the 1/0 rows, which put the check box on DOCKEY, start
        // unchecked and turn to 1.
        appendDocument(*ds, 0, "D-001", 1.0);
        appendDocument(*ds, 0, "D-002", 2.0);
        ds->First();
        plat::GridViewDef def = masterDef(ds.get());
        def.columns[0].field = field;
        def.columns[0].editor = ColumnEditor(editor);
        def.columns[0].writeOnClick = writeOnClick;
        plat::GridView view(def);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, {},
                          cellRect(view, 0, 0).center());
        const QString now = ds->FieldByName(field)->AsString();
        // Without writeOnClick the field must still have its old value here, although the box has
        // been clicked.
        QCOMPARE(now, writeOnClick ? after : before);
        // leaving the cell ends its editing
        view.setFocusedRowIndex(1);
        // Going to the other row ends the editing and posts the record, so in both modes the
        // stored column has the new value and the dataset is back in Browse state.
        QCOMPARE(columnTexts(*ds, field).first(), after);
        QCOMPARE(ds->State(), plat::DataSetState::Browse);
    }

    void viewSortLeavesTheDataSetsOrder()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridViewDef def = masterDef(ds.get());
        // Sorting by key puts 10, 20, 30 in line, which are D-002, D-003 and D-001. The view row
        // and the record number no longer match, and the checks below depend on that difference.
        def.options.sortField = "DOCKEY";
        plat::GridView view(def);
        QCOMPARE(shownTexts(view, 3), QStringList({"D-002", "D-003", "D-001"}));
        QCOMPARE(columnTexts(*ds, "DOCNO"), QStringList({"D-001", "D-002", "D-003"}));

        // The top row of the view is D-002, the second record, so focusing it has to move the
        // dataset to RecNo 2 and not to 1.
        view.setFocusedRowIndex(0);
        QCOMPARE(ds->FieldByName("DOCNO")->AsString(), QStringLiteral("D-002"));
        QCOMPARE(ds->RecNo(), 2);
        ds->First();
        QCOMPARE(view.focusedRowIndex(), 2);

        // a change of the sort field moves the row in the view only
        ds->SetRecNo(1);
        ds->Edit();
        // Changing D-001 from key 30 to 5 makes the keys 5, 10, 20, so the row moves from the
        // bottom of the view to the top while it stays the first record of the dataset.
        ds->FieldByName("DOCKEY")->SetValue(plat::Variant(std::int32_t(5)));
        ds->Post();
        QCOMPARE(shownTexts(view, 3), QStringList({"D-001", "D-002", "D-003"}));
        QCOMPARE(columnTexts(*ds, "DOCNO"), QStringList({"D-001", "D-002", "D-003"}));

        view.setSortField("DOCKEY", Qt::DescendingOrder);
        QCOMPARE(shownTexts(view, 3), QStringList({"D-003", "D-002", "D-001"}));
        // An empty field name turns sorting off, and the rows return to the dataset's own order.
        view.setSortField({});
        QCOMPARE(shownTexts(view, 3), QStringList({"D-001", "D-002", "D-003"}));
    }

    void viewSortHoldsForATableOpenedLater()
    {
        // a window declares its grid before its table is created and filled
        auto ds = makeDocumentDataSet();
        // The grid is created over a closed dataset, when there is no field yet that the sort
        // could be tied to. Once the table is created and filled, the sort by name has to take
        // effect by itself.
        ds->Close();
        plat::GridViewDef def = masterDef(ds.get());
        def.options.sortField = "DOCKEY";
        plat::GridView view(def);
        ds->CreateDataSet();
        fill(*ds);
        QCOMPARE(shownTexts(view, 3), QStringList({"D-002", "D-003", "D-001"}));
        // and when the table behind it is replaced
        ds->SetXMLData(ds->XMLData());
        // Loading the dataset's own XML replaces the table with an equal one. The sort has to be
        // found again, or the rows would appear in stored order.
        QCOMPARE(shownTexts(view, 3), QStringList({"D-002", "D-003", "D-001"}));
    }

    // The columns find their fields again when the table behind the grid is replaced by one
    // whose fields stand in another order, lack one, or have it back.
    void columnsFollowTheFieldsOfAReplacedTable()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        QCOMPARE(shownTexts(view, 3), QStringList({"D-001", "D-002", "D-003"}));

        // In this table DOCNO comes first and neither the amount nor the check field exists.
        // Columns that remembered field positions from the old table would show the wrong values
        // or reach past the end.
        plat::ClientDataSet other;
        other.FieldDefsList() = {
            plat::FieldDef::make(QStringLiteral("DOCNO"), plat::FieldType::WideString, 20),
            plat::FieldDef::make(QStringLiteral("DOCKEY"), plat::FieldType::Integer),
            plat::FieldDef::make(QStringLiteral("Status"), plat::FieldType::Memo),
        };
        other.CreateDataSet();
        for (const char *docNo : {"R-1", "R-2"}) {
            other.Append();
            other.FieldByName("DOCNO")->SetAsString(QString::fromLatin1(docNo));
            other.FieldByName("Status")->SetAsString(QStringLiteral("moved"));
            other.Post();
        }
        // Saved before the replacement, because loading the other XML discards the current
        // records, and the last part of the test needs them back.
        const QString original = ds->XMLData();
        ds->SetXMLData(other.XMLData());
        QCOMPARE(shownTexts(view, 3), QStringList({"R-1", "R-2"}));
        QCOMPARE(shownTexts(view, 1), QStringList({"moved", "moved"}));
        QCOMPARE(shownTexts(view, 4), QStringList({"", ""})); // no amount in this table
        ds->SetXMLData(original);
        QCOMPARE(shownTexts(view, 3), QStringList({"D-001", "D-002", "D-003"}));
        // The amount column was empty while its field was lacking and shows formatted values again
        // once the field is back.
        QCOMPARE(shownTexts(view, 4), QStringList({"100.00", "(20.50)", "1,000.25"}));
    }

    void selectionKeepsSeveralRows()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        // False starts a new selection and true adds to the one there is, which is how rows 0 and
        // 2 end up selected together.
        view.selectRow(0, false);
        view.selectRow(2, true);
        QCOMPARE(view.selectedRows(), QList<int>({0, 2}));
        // while the rows are worked through one by one the selection stays
        view.beginUpdate();
        view.setFocusedRowIndex(1);
        ds->SetRecNo(3);
        // Both the view and the dataset have moved since beginUpdate(), and neither move may
        // reduce the selection to the current row. The matching endUpdate() restores the usual
        // behaviour checked next.
        QCOMPARE(view.selectedRows(), QList<int>({0, 2}));
        view.endUpdate();
        // otherwise the highlight goes with the record
        ds->SetRecNo(2);
        QCOMPARE(view.selectedRows(), QList<int>({1}));
        view.selectAllRows();
        QCOMPARE(view.selectedRowCount(), 3);
        // All three rows are selected at this point, so this also covers deleting while the rows
        // still to be deleted move up, down to an empty dataset and view.
        view.deleteSelectedRows();
        QCOMPARE(ds->RecordCount(), 0);
        QCOMPARE(view.rowCount(), 0);
    }

    void incrementalSearchAndEnter()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridView view(masterDef(ds.get()));
        view.resize(600, 300);
        view.show();
        view.setFocusedColumn(3);
        // The search works on the focused column, which is why column 3 is focused first. The
        // lower-case text finds D-003, so case is ignored, and the dataset moves along with the
        // view.
        QTest::keyClicks(view.tableView(), "d-003");
        QCOMPARE(view.focusedRowIndex(), 2);
        QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(view.incSearchText(), QStringLiteral("d-003"));
        // Backspace takes off the last character of the search text and does not end the search.
        QTest::keyClick(view.tableView(), Qt::Key_Backspace);
        QCOMPARE(view.incSearchText(), QStringLiteral("d-00"));

        view.setFocusedRowIndex(0);
        view.setFocusedColumn(3);
        // Enter goes from column 3 to 4, the last one, and the next Enter wraps to column 0 of the
        // following row, taking the dataset to record 2.
        QTest::keyClick(view.tableView(), Qt::Key_Return);
        QCOMPARE(view.focusedColumn(), 4);
        QTest::keyClick(view.tableView(), Qt::Key_Return);
        QCOMPARE(view.focusedRowIndex(), 1);
        QCOMPARE(view.focusedColumn(), 0);
        QCOMPARE(ds->RecNo(), 2);
    }

    void columnsHideShowAndStayPut()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridViewDef def = masterDef(ds.get());
        def.options.headerMenus = true;
        plat::GridView view(def);
        QVERIFY(!view.isColumnVisible(2));
        view.setColumnVisible(2, true);
        QVERIFY(view.isColumnVisible(2));
        view.setColumnVisible(1, false);
        QVERIFY(!view.isColumnVisible(1));

        // The menu belongs to the caller, hence the unique_ptr, and it is inspected without being
        // opened. A menu on screen would wait for input.
        std::unique_ptr<QMenu> menu(view.createHeaderMenu(3));
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QVERIFY(texts.contains("Sort Ascending"));
        QVERIFY(texts.contains("Remove This Column"));
        std::unique_ptr<QMenu> footer(view.createFooterMenu(4));
        QVERIFY(footer);
        QCOMPARE(footer->actions().size(), 6);

        // "Doc No" cannot be moved: dragging it puts it back
        QHeaderView *header = view.tableView()->horizontalHeader();
        // Column 3 is the logical number and stays the same however the columns are arranged,
        // while the visual index is its place on screen. moveSection() takes visual positions.
        const int visual = header->visualIndex(3);
        header->moveSection(visual, 0);
        QCOMPARE(header->visualIndex(3), visual);
        // The amount column has no such restriction and stays at the front. This shows that the
        // header puts back one column and does not refuse all moves.
        header->moveSection(header->visualIndex(4), 0);
        QCOMPARE(header->visualIndex(4), 0);
    }

    void filterButtonsOfferTheColumnsValues()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridViewDef def = masterDef(ds.get());
        def.options.filterButtons = true;
        plat::GridView view(def);
        // The list gives the values of the column's rows. Choosing one of them as the filter
        // leaves just the rows that have it.
        QCOMPARE(view.columnFilterValues(3), QStringList({"D-001", "D-002", "D-003"}));
        view.setColumnFilter(3, "D-002");
        QCOMPARE(shownTexts(view, 3), QStringList({"D-002"}));
        QCOMPARE(ds->RecordCount(), 3);
    }

    void styleSheetsApplyPerView()
    {
        // The grids are given pointers to the style sheets, so both sheets are declared ahead of
        // the views and outlive them. In the braces stand background, text colour and font, and an
        // empty entry sets nothing.
        plat::GridStyleSheet blue;
        blue.caption = "DevExpress";
        blue.content = {QColor("#D9EAF7"), QColor(Qt::black), {}};
        blue.contentEven = {QColor("#D9EAF7"), QColor(Qt::black), {}};
        blue.contentOdd = {QColor("#D9EAF7"), QColor(Qt::black), {}};
        QFont bold;
        bold.setPixelSize(11);
        bold.setBold(true);
        blue.header = {QColor("#316AC5"), QColor(Qt::white), bold};
        blue.footer = {QColor("#FFFFE1"), QColor(Qt::darkBlue), bold};
        blue.selection = {QColor("#316AC5"), QColor(Qt::white), {}};
        blue.indicator = {QColor("#A4C4EB"), {}, {}};
        plat::GridStyleSheet maple;
        maple.content = {QColor(Qt::white), QColor(Qt::black), {}};
        maple.contentEven = {QColor("#E6D8AE"), QColor(Qt::black), {}};
        maple.contentOdd = {QColor("#F2ECD7"), QColor(Qt::black), {}};
        maple.selection = {QColor("#C6A646"), QColor(Qt::black), {}};
        maple.inactive = {QColor("#C6A646"), QColor(Qt::black), {}};

        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridViewDef def = masterDef(ds.get());
        def.styleSheet = &blue;
        plat::GridView first(def);
        // The same definition is used again with just the sheet changed. The grid built before
        // must keep its blue one.
        def.styleSheet = &maple;
        plat::GridView second(def);

        QCOMPARE(first.contentStyle(0, false).background, QColor("#D9EAF7"));
        // Row 1 is an odd row, but being selected outranks that, so the selection colours are
        // used. Counting starts at 0, so row 0 takes the even style.
        QCOMPARE(first.contentStyle(1, true).background, QColor("#316AC5"));
        QCOMPARE(first.contentStyle(1, true).text, QColor(Qt::white));
        QCOMPARE(second.contentStyle(0, false).background, QColor("#E6D8AE"));
        QCOMPARE(second.contentStyle(1, false).background, QColor("#F2ECD7"));
        // The last argument asks for a selected row in a grid without the focus, which is what the
        // inactive style is for. In this sheet it has the same background as the selection.
        QCOMPARE(second.contentStyle(1, true, false).background, QColor("#C6A646"));
        QVERIFY(first.tableView()->horizontalHeader()->font().bold());
        // The second sheet sets no header style, so the bold font of the first must not show up
        // there. A style set for the whole application would.
        QVERIFY(!second.tableView()->horizontalHeader()->font().bold());
        QCOMPARE(first.footer()->cellStyle().background, QColor("#FFFFE1"));
        QCOMPARE(first.tableView()->palette().color(QPalette::Active, QPalette::Highlight),
                 QColor("#316AC5"));
        QCOMPARE(second.tableView()->palette().color(QPalette::Active, QPalette::Highlight),
                 QColor("#C6A646"));
        // Taking the sheet away has to clear what it set: with no sheet there is no background to
        // report, which is something else than white.
        first.setGridStyleSheet(nullptr);
        QCOMPARE(first.contentStyle(0, false).background, std::nullopt);
    }

    void rowThatCannotBePostedIsShownAndKept()
    {
        ScriptedPrompts prompts;
        auto ds = makeDocumentDataSet();
        fill(*ds);
        plat::GridViewDef def = masterDef(ds.get());
        // The document number is read-only in masterDef(), so it is opened here to let the test
        // empty it through the view.
        def.columns[3].readOnly = false;
        plat::GridView view(def);
        // DOCNO is required: an emptied one stays in the row until the row is posted
        QVERIFY(view.viewModel()->setData(view.viewModel()->index(0, 3), QString()));
        // Writing a cell puts the record into Edit state without posting, so the missing value is
        // not complained about yet.
        QCOMPARE(ds->State(), plat::DataSetState::Edit);
        QCOMPARE(view.viewModel()->index(0, 3).data().toString(), QString());
        // leaving the row cannot post it: the user is told, and row and focus stay
        view.setFocusedRowIndex(1);
        // Exactly one message: the failed attempt to leave must not be repeated when the focus
        // goes back to the row.
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains("DOCNO"));
        QCOMPARE(ds->State(), plat::DataSetState::Edit);
        QCOMPARE(ds->RecNo(), 1);
        // The dataset never left record 1, but the view may need events to run before its focus is
        // back on row 0, so this check waits.
        QTRY_COMPARE(view.focusedRowIndex(), 0);
        // Gives up the pending edit, after which both the view and the stored records show D-001
        // again.
        ds->Cancel();
        QCOMPARE(view.viewModel()->index(0, 3).data().toString(), QStringLiteral("D-001"));
        QCOMPARE(columnTexts(*ds, "DOCNO").first(), QStringLiteral("D-001"));
    }

    void testWindowShowsMasterWithFooterOverDetail()
    {
        auto ds = makeDocumentDataSet();
        fill(*ds);
        // Created after the dataset and so destroyed before it. The window takes its layout,
        // splitter and both grids with it, as they are its children, while the dataset they point
        // to still exists.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *splitter = new QSplitter(Qt::Vertical, &window);
        plat::GridViewDef def = masterDef(ds.get());
        def.options.autoWidth = true;
        auto *master = new plat::GridView(def, splitter);
        plat::GridViewDef dtl = detailDef(*ds);
        dtl.options.autoWidth = true;
        auto *detail = new plat::GridView(dtl, splitter);
        layout->addWidget(splitter);
        window.resize(640, 420);
        window.show();
        // Automatic widths depend on the real size of the viewport, so the geometry is read only
        // after the window has come on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(master->footer()->isVisible());
        QCOMPARE(master->footerText(3), QStringLiteral("3 record(s)"));
        QCOMPARE(detail->rowCount(), 2);
        // footer cells sit under their columns
        const QRect header = master->tableView()->horizontalHeader()->geometry();
        QVERIFY(header.width() > 0);
        QCOMPARE(master->footer()->cellRect(3).width(), master->columnWidth(3));
        // columns fill the width in their declared proportions
        int total = 0;
        // Hidden columns are left out, since they take no space. The visible ones have to add up
        // to the viewport's width to the pixel, so any remainder from rounding must be given to
        // some column.
        for (int c = 0; c < master->columns().size(); ++c)
            total += master->isColumnVisible(c) ? master->columnWidth(c) : 0;
        QCOMPARE(total, master->tableView()->viewport()->width());
        // Saves a picture of the window beside the test program for looking at. The result of
        // saving is not checked, so it has no say in whether the test passes.
        window.grab().save(QCoreApplication::applicationDirPath() + "/gridview-window.png");
    }
};

// Supplies main() with an application object and runs the slots above. As the class stands in a
// source file, its generated code is included right after.
QTEST_MAIN(tst_GridView)
#include "tst_gridview.moc"
