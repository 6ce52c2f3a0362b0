/*
 * Tests marking documents in a table through their CHECKED field, either all records at once or
 * the rows selected in a grid together with the current record. Each test builds an in-memory
 * dataset, mostly with a grid on top, calls MarkAllRecords or MarkSelectedRows, and then compares
 * the stored marks with what the grid shows. The tests also check what must be put back
 * afterwards: the record position, the enabled controls, the unlocked view and the default cursor,
 * also when a write throws. Record numbers count from 1 and grid rows from 0, so the two differ by
 * one in an unsorted view.
 */
#include "GridDataSets.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/ViewSortProxy.h"
#include "support/feedback/RowMarking.h"

#include <QApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using plat::GridColumn;

namespace {

// Five documents, all unmarked ("F"), D-001 ... D-005 with keys 5, 4, 3, 2, 1.
std::unique_ptr<plat::ClientDataSet> fiveDocuments()
{
    auto ds = makeDocumentDataSet();
    // The keys run against the record order, so a view sorted by key shows the records reversed
    // and a row cannot be mistaken for a record number.
    for (int i = 1; i <= 5; ++i)
        appendDocument(*ds, 6 - i, QStringLiteral("D-%1").arg(i, 3, 10, QLatin1Char('0')), i, {},
                       QStringLiteral("F"));
    ds->First();
    return ds;
}

// The order of the columns matters: tests read the check box from column 0 and the record count
// from the footer of column 1.
plat::GridViewDef gridOf(plat::ClientDataSet *ds)
{
    plat::GridViewDef def;
    def.dataSet = ds;
    def.columns = {
        GridColumn{
            .name = "gvMainChecked", .field = "Checked", .editor = plat::ColumnEditor::CheckBoxTF},
        GridColumn{.name = "gvMainDocNo",
                   .field = "DOCNO",
                   .footer = {plat::FooterSummary::Count, "# record(s)"}},
    };
    def.options.multiSelect = true;
    def.options.footer = true;
    return def;
}

// A table of documents without the CHECKED field: every write fails.
std::unique_ptr<plat::ClientDataSet> withoutChecked()
{
    auto ds = std::make_unique<plat::ClientDataSet>();
    ds->FieldDefsList() = {plat::FieldDef::make("DOCNO", plat::FieldType::WideString, 20)};
    ds->CreateDataSet();
    for (const char *no : {"A", "B", "C"}) {
        ds->Append();
        ds->FieldByName("DOCNO")->SetAsString(no);
        ds->Post();
    }
    return ds;
}

// One letter per record, so "TFTT" means that only the second of four is unmarked.
QString marks(const plat::ClientDataSet &ds)
{
    return columnTexts(ds, "CHECKED").join(QString());
}

} // namespace

class tst_RowMarking : public QObject
{
    Q_OBJECT
private slots:
    // The screen cursor is shared by the whole application, so a failed test must not leave it
    // changed for the next one.
    void cleanup() { plat::SetScreenCursorDefault(); }

    void markAllOnAClosedDataSetDoesNothing()
    {
        plat::ClientDataSet closed;
        MarkAllRecords("T", &closed);
        QVERIFY(!closed.Active());
        QVERIFY(plat::IsScreenCursorDefault());
        // A null dataset must be accepted like a closed one; returning without a crash is the
        // whole check.
        MarkAllRecords("T", nullptr);
    }

    void markAllOnAnEmptyTableKeepsItsPosition()
    {
        auto ds = makeDocumentDataSet();
        MarkAllRecords("T", ds.get());
        QCOMPARE(ds->RecordCount(), 0);
        QCOMPARE(ds->RecNo(), 0);
        QVERIFY(!ds->ControlsDisabled());
    }

    void markAllWritesEveryRecordAndRepaintsOnce_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("recNo");
        QTest::newRow("mark all from the middle") << "T" << 3;
        QTest::newRow("clear all from the last") << "F" << 5;
    }
    void markAllWritesEveryRecordAndRepaintsOnce()
    {
        QFETCH(QString, value);
        QFETCH(int, recNo);
        auto ds = fiveDocuments();
        // Starts from the opposite value, so all five records have to change. It runs before the
        // grid and the spies exist, so its own notifications are not counted.
        MarkAllRecords(value == "T" ? "F" : "T", ds.get());
        plat::GridView view(gridOf(ds.get()));
        QSignalSpy reset(view.dataSetModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(view.dataSetModel(), &QAbstractItemModel::dataChanged);
        ds->SetRecNo(recNo);
        plat::SetScreenCursor(plat::SqlWaitCursor());

        MarkAllRecords(value, ds.get());
        QCOMPARE(marks(*ds), value.repeated(5));
        QCOMPARE(ds->RecNo(), recNo);
        // Record 3 is row 2 in this unsorted view.
        QCOMPARE(view.focusedRowIndex(), recNo - 1);
        // One reset and no single row change means the grid was refreshed once as a whole, not
        // once for each of the five writes.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!ds->ControlsDisabled());
        // the routine ends with the default cursor, whatever was shown before
        QVERIFY(plat::IsScreenCursorDefault());
    }

    // The documents' table of the import windows keeps no change log; a marked row is then
    // rewritten where it lies. The grids show the new marks and the footer its sums again, and
    // the line grid stays on the current document's lines.
    void gridsShowTheMarks_data()
    {
        QTest::addColumn<bool>("logged");
        QTest::newRow("without the change log") << false;
        QTest::newRow("with the change log") << true;
    }
    void gridsShowTheMarks()
    {
        QFETCH(bool, logged);
        auto ds = makeDocumentDataSet();
        ds->SetLogChanges(logged);
        // Document i has i lines and an amount of 10 * i. The amounts add up to 10 + 20 + 30 + 40
        // = 100, and the line count tells which document is current.
        for (int i = 1; i <= 4; ++i)
            appendDocument(*ds, i, QStringLiteral("D-%1").arg(i), 10.0 * i, QList<double>(i, 1.5),
                           QStringLiteral("F"));
        ds->First();
        plat::GridViewDef def = gridOf(ds.get());
        def.columns << GridColumn{.name = "gvMainAmount",
                                  .field = "DOCAMT",
                                  .footer = {plat::FooterSummary::Sum, "#,0.00"}};
        plat::GridView view(def);
        plat::GridViewDef lineDef;
        lineDef.dataSet = detailOf(*ds);
        lineDef.columns = {GridColumn{.name = "gvDtlItemCode", .field = "ItemCode"}};
        plat::GridView lines(lineDef);
        // Reads the check boxes through the view's model, so it gives the marks as shown, apart
        // from those stored in the dataset.
        auto shownMarks = [&] {
            QString out;
            for (int row = 0; row < view.rowCount(); ++row)
                out +=
                    view.viewModel()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked
                        ? QLatin1Char('T')
                        : QLatin1Char('F');
            return out;
        };
        QCOMPARE(shownMarks(), QStringLiteral("FFFF"));
        QCOMPARE(view.footerText(2), QLocale().toString(100.0, 'f', 2));

        ds->SetRecNo(3);
        MarkAllRecords("T", ds.get());
        QCOMPARE(shownMarks(), QStringLiteral("TTTT"));
        QCOMPARE(view.footerText(1), QStringLiteral("4 record(s)"));
        QCOMPARE(view.footerText(2), QLocale().toString(100.0, 'f', 2));
        // Record 3 has three lines; any other count would mean the line grid had followed the
        // marking to another document.
        QCOMPARE(lines.rowCount(), 3);

        view.clearSelection();
        ds->SetRecNo(2);
        MarkSelectedRows("F", ds.get(), &view);
        QCOMPARE(shownMarks(), QStringLiteral("TFTT"));
        QCOMPARE(marks(*ds), QStringLiteral("TFTT"));
        QCOMPARE(view.focusedRowIndex(), 1);
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.viewModel()->index(1, 0).data().toString(), QStringLiteral("ITEM-2"));
        // four rows added, four marked, the current one marked again
        QCOMPARE(ds->ChangeCount(), logged ? 4 + 4 + 2 : 0);
    }

    void markAllFailureRestoresAndReachesTheCaller()
    {
        auto ds = withoutChecked();
        // The middle one of three records, so ending on the first or the last record would be
        // noticed.
        ds->SetRecNo(2);
        QVERIFY_THROWS_EXCEPTION(plat::DatasetError, MarkAllRecords("T", ds.get()));
        QCOMPARE(ds->RecNo(), 2);
        QCOMPARE(ds->State(), plat::DataSetState::Browse);
        QVERIFY(!ds->ControlsDisabled());
        QVERIFY(plat::IsScreenCursorDefault());
    }

    void markSelectedWritesSelectedRowsAndTheCurrentOne_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("expected");
        // Selected rows count from 0 and the record number from 1: rows 1 and 3 are records 2 and
        // 4, and record 2 is also the current one, giving "FTFTF".
        QTest::newRow("two rows, current among them") << QList<int>{1, 3} << 2 << "FTFTF";
        // Rows 0 and 1 mark records 1 and 2, and the current record 5 is marked although it is not
        // selected.
        QTest::newRow("two rows, current elsewhere") << QList<int>{0, 1} << 5 << "TTFFT";
        QTest::newRow("no row selected: the current record only") << QList<int>{} << 4 << "FFFTF";
        QTest::newRow("all rows") << QList<int>{0, 1, 2, 3, 4} << 1 << "TTTTT";
    }
    void markSelectedWritesSelectedRowsAndTheCurrentOne()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, recNo);
        QFETCH(QString, expected);
        auto ds = fiveDocuments();
        plat::GridView view(gridOf(ds.get()));
        ds->SetRecNo(recNo);
        // Cleared after the move, so that only the rows listed in the test data are selected,
        // whatever the move did to the selection.
        view.clearSelection();
        for (const int row : selected)
            view.selectRow(row, true);
        QCOMPARE(view.footerText(1), QStringLiteral("5 record(s)"));
        // Taken after the footer text has been read, so the footer is already worked out and only
        // later computations add to the count.
        const int computed = view.footer()->computeCount();

        MarkSelectedRows("T", ds.get(), &view);
        QCOMPARE(marks(*ds), expected);
        QCOMPARE(ds->RecNo(), recNo);
        QCOMPARE(view.focusedRowIndex(), recNo - 1);
        if (selected.size() > 1)
            QCOMPARE(view.selectedRows(), selected); // a selection of several rows stays
        QVERIFY(!view.isUpdateLocked());
        QVERIFY(plat::IsScreenCursorDefault());
        // the footer is worked out once after the marking, not once per row
        view.footerText(1);
        QCOMPARE(view.footer()->computeCount(), computed + 1);
    }

    void markSelectedWritesTheCurrentRecordShownElsewhereInASortedView()
    {
        auto ds = fiveDocuments();
        plat::GridViewDef def = gridOf(ds.get());
        def.options.sortField = "DOCKEY"; // the view shows D-005 first
        plat::GridView view(def);
        // Record 1 is D-001 with key 5, the highest, so it comes last in the sorted view, in row
        // 4.
        ds->SetRecNo(1);
        // the focused row is the current record, at another place than its number
        QCOMPARE(view.focusedRowIndex(), 4);
        view.clearSelection();
        MarkSelectedRows("T", ds.get(), &view);
        // Taking row 4 for the fifth record would mark D-005 instead and give "FFFFT".
        QCOMPARE(marks(*ds), QStringLiteral("TFFFF"));
        QCOMPARE(ds->RecNo(), 1);
    }

    void markSelectedFailureRestoresAndReachesTheCaller()
    {
        auto ds = withoutChecked();
        // Built by hand because gridOf has a column for the CHECKED field, which this table lacks.
        plat::GridViewDef def;
        def.dataSet = ds.get();
        def.columns = {GridColumn{.name = "c", .field = "DOCNO"}};
        def.options.multiSelect = true;
        plat::GridView view(def);
        ds->SetRecNo(3);
        // Selects two rows other than the current record 3, so the position has to be restored
        // after a failure while marking a selection.
        view.selectRow(0, false);
        view.selectRow(1, true);
        QVERIFY_THROWS_EXCEPTION(plat::DatasetError, MarkSelectedRows("T", ds.get(), &view));
        QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(ds->State(), plat::DataSetState::Browse);
        QVERIFY(!view.isUpdateLocked());
        QVERIFY(plat::IsScreenCursorDefault());
    }
};

// Creates the QApplication that the grids and the screen cursor need.
QTEST_MAIN(tst_RowMarking)
#include "tst_rowmarking.moc"
