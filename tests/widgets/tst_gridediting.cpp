/*
 * Drives a small data-aware grid with simulated mouse clicks and keys and checks what becomes of a
 * row being edited. Each test builds its own grid over a two-record dataset, waits until its
 * window is active, sends input through the helpers and then compares the dataset's state and
 * stored rows with the text, focus, highlight and row indicator of the view. Input travels from
 * the focused widget through the view to the dataset, and the checks read both ends, so a value
 * that is shown but not posted can be told from one that is stored. Activation has to come before
 * any key is sent, because keys are addressed to the widget that has the focus.
 */
#include "GridDataSets.h"
#include "ScriptedPrompts.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/ViewSortProxy.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using plat::DataSetState;
using plat::NavigatorBar;

namespace {

// A grid as the tax map and the options dialog have it: a navigator, rows appended at the end,
// Enter to the next cell, several rows selectable, two text columns.
struct EditGrid
{
    // Declared before the view, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the grid goes while its dataset still exists.
    std::unique_ptr<plat::ClientDataSet> ds = makeCompanyList({"A1", "B2"}, {"first", "second"});
    std::unique_ptr<plat::GridView> view;
    // Whether the window became active within the wait. The tests check this first, since without
    // an active window QApplication::focusWidget() may be null and the key helpers would have no
    // target.
    bool active = false;

    EditGrid()
    {
        plat::GridViewDef def;
        def.name = "gvEdit";
        def.dataSet = ds.get();
        def.columns = {
            plat::GridColumn{.name = "gvEditCode", .field = "Code", .width = 80},
            plat::GridColumn{.name = "gvEditName", .field = "CompanyName", .width = 120}};
        def.options.navigator = true;
        def.options.appending = true;
        def.options.multiSelect = true;
        def.options.enterMovesToNextCell = true;
        def.options.indicator = true;
        def.options.incSearch = true;
        view = std::make_unique<plat::GridView>(def);
        view->resize(400, 300);
        view->show();
        view->activateWindow();
        active = QTest::qWaitForWindowActive(view.get());
        ds->First();
    }

    QTableView *table() const { return view->tableView(); }
    NavigatorBar *nav() const { return view->navigator(); }
    void click(NavigatorBar::Button b) const
    {
        QTest::mouseClick(nav()->button(b), Qt::LeftButton);
    }
    // Keys go where the user's keys go: to the widget with the focus (an open editor, or the grid).
    static void type(const QString &text)
    {
        // The focused widget is asked for again at each character: the first one can open an
        // editor that takes the focus, and the rest have to land in that editor. Characters pass
        // through toLatin1(), so the text must be Latin-1.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // An editor closes after its key was handled: the events that close it are let through.
    static void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    }
    void clickCell(int row, int column) const
    {
        // Row and column are view positions. visualRect() answers in viewport coordinates, which
        // is why the click goes to the viewport and not to the table around it.
        const QRect r = table()->visualRect(view->viewModel()->index(row, column));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString shown(int row, int column) const
    {
        return view->viewModel()->index(row, column).data().toString();
    }
    QString indicator(int row) const
    {
        // The indicator is header data of the dataset's model, so the view row is mapped back
        // through the proxy first. The tests expect "*" on a fresh new row, "I" on a row in edit
        // and a triangle on the current record in Browse state.
        const int modelRow = view->viewModel()->mapToSource(view->viewModel()->index(row, 0)).row();
        return view->dataSetModel()->headerData(modelRow, Qt::Vertical).toString();
    }
    // Values still waiting in an unposted row do not count here: with "new" typed over A1 and
    // taken by Enter, the expected list is still A1, B2.
    QStringList stored() const { return columnTexts(*ds, "Code"); }
};

} // namespace

// Editing in a data-aware grid: the new row shows at once, typed values stay in the row until it
// is posted or left, an open editor hands its value over before the navigator acts, and the
// row indicator and the highlight go together.
class tst_GridEditing : public QObject
{
    Q_OBJECT
private slots:
    void newRowShowsAtOnceWithTheFocusInItsFirstCell()
    {
        EditGrid g;
        QVERIFY(g.active);
        // Attached before the append, so the model's announcements of the new row are checked
        // while they happen and not just the state afterwards.
        QAbstractItemModelTester tester(g.view->viewModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        g.click(NavigatorBar::Append);
        QCOMPARE(g.view->rowCount(), 3);
        QCOMPARE(g.view->focusedRowIndex(), 2);
        QCOMPARE(g.view->focusedColumn(), 0);
        QVERIFY(g.view->isNewRow(2));
        QCOMPARE(g.view->selectedRows(), QList<int>({2}));
        QCOMPARE(g.indicator(2), QStringLiteral("*"));
        // The table itself has the focus and no editor is open yet, so the first character typed
        // is what starts the editing.
        QVERIFY(g.table()->hasFocus());
        // the stored rows are untouched
        QCOMPARE(g.shown(0, 0), QStringLiteral("A1"));
        QCOMPARE(g.stored(), QStringList({"A1", "B2"}));
    }

    // An empty "typed" means that no key is sent before the ending. An ending with the suffix
    // "open" skips the Return that would close the editor, so the button has to deal with an
    // editor still holding the text.
    void newRowEndsAsTheUserLeavesIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("untouched, left for another row: dropped")
            << QString() << "click row 0" << QStringList({"A1", "B2"});
        QTest::newRow("typed, left for another row: posted")
            << "C3"
            << "click row 0" << QStringList({"A1", "B2", "C3"});
        QTest::newRow("typed, up arrow: posted") << "C3"
                                                 << "up" << QStringList({"A1", "B2", "C3"});
        QTest::newRow("untouched, up arrow: dropped")
            << QString() << "up" << QStringList({"A1", "B2"});
        QTest::newRow("typed, Cancel: dropped") << "C3"
                                                << "cancel" << QStringList({"A1", "B2"});
        QTest::newRow("typed, Escape: dropped") << "C3"
                                                << "escape" << QStringList({"A1", "B2"});
        QTest::newRow("typed, Post: posted") << "C3"
                                             << "post" << QStringList({"A1", "B2", "C3"});
        QTest::newRow("typed, editor still open, Post: posted")
            << "C3"
            << "post open" << QStringList({"A1", "B2", "C3"});
        QTest::newRow("typed, editor still open, Cancel: dropped")
            << "C3"
            << "cancel open" << QStringList({"A1", "B2"});
    }

    void newRowEndsAsTheUserLeavesIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QStringList, stored);
        // Collects error messages, and is declared ahead of the grid so that it outlives it. No
        // ending in the table may raise a message.
        ScriptedPrompts prompts;
        EditGrid g;
        QVERIFY(g.active);
        g.click(NavigatorBar::Append);
        if (!typed.isEmpty()) {
            EditGrid::type(typed);
            QVERIFY(g.view->isEditing());
            // Without the suffix, Return hands the text to the row first. The row must then still
            // be in Insert state, with Post and Cancel both enabled.
            if (!ending.endsWith("open")) {
                EditGrid::key(Qt::Key_Return);
                QVERIFY(!g.view->isEditing());
                // written to the row, not posted
                QCOMPARE(g.shown(2, 0), typed);
                QCOMPARE(g.ds->State(), DataSetState::Insert);
                QVERIFY(g.nav()->button(NavigatorBar::Post)->isEnabled());
                QVERIFY(g.nav()->button(NavigatorBar::Cancel)->isEnabled());
            }
        }
        if (ending == "click row 0")
            g.clickCell(0, 1);
        else if (ending == "up")
            EditGrid::key(Qt::Key_Up);
        else if (ending.startsWith("cancel"))
            g.click(NavigatorBar::Cancel);
        else if (ending == "escape") {
            // The editor was closed by Return before this, so Escape reaches the grid and gives up
            // the whole row, not just the text of one cell.
            EditGrid::key(Qt::Key_Escape);
        } else if (ending.startsWith("post"))
            g.click(NavigatorBar::Post);

        // These checks hold for all endings alike: whether the row was posted or dropped, no trace
        // of a pending edit may remain in the dataset or the view.
        QCOMPARE(g.ds->State(), DataSetState::Browse);
        QCOMPARE(g.stored(), stored);
        QCOMPARE(g.view->rowCount(), stored.size());
        QVERIFY(!g.view->isEditing());
        QVERIFY(prompts.errors.isEmpty());
        // indicator and highlight are on the dataset's current record
        QCOMPARE(g.view->recordIndex(g.view->focusedRowIndex()), g.ds->RecNo() - 1);
        QCOMPARE(g.view->selectedRows(), QList<int>({g.view->focusedRowIndex()}));
        QCOMPARE(g.indicator(g.view->focusedRowIndex()), QString(u'\u25B6'));
    }

    void typedValueStaysInTheRowUntilItIsPosted()
    {
        EditGrid g;
        QVERIFY(g.active);
        g.clickCell(1, 0);
        EditGrid::key(Qt::Key_Up);
        EditGrid::type("new");
        EditGrid::key(Qt::Key_Return);
        // Enter took the value and went on to the next cell of the row
        QCOMPARE(g.view->focusedRowIndex(), 0);
        QCOMPARE(g.view->focusedColumn(), 1);
        QCOMPARE(g.shown(0, 0), QStringLiteral("new"));
        QCOMPARE(g.ds->State(), DataSetState::Edit);
        QCOMPARE(g.indicator(0), QStringLiteral("I"));
        QCOMPARE(g.stored(), QStringList({"A1", "B2"}));
        // Taken while the edit is pending. Cancelling must leave this number as it is, and the
        // two-cell edit further down must raise it by exactly one.
        const int logged = g.ds->ChangeCount();

        g.click(NavigatorBar::Cancel);
        QCOMPARE(g.shown(0, 0), QStringLiteral("A1"));
        QCOMPARE(g.ds->ChangeCount(), logged);

        // two cells of one row are one change, stored when Enter leaves the row
        EditGrid::key(Qt::Key_Home);
        // Home took the focus back to column 0. "X" replaces A1, Return goes on to column 1, "Y"
        // replaces "first", and the second Return leaves the last column for row 1, which posts
        // both values together.
        EditGrid::type("X");
        EditGrid::key(Qt::Key_Return);
        EditGrid::type("Y");
        EditGrid::key(Qt::Key_Return);
        QCOMPARE(g.view->focusedRowIndex(), 1);
        QCOMPARE(g.ds->State(), DataSetState::Browse);
        QCOMPARE(g.stored(), QStringList({"X", "B2"}));
        QCOMPARE(columnTexts(*g.ds, "CompanyName"), QStringList({"Y", "second"}));
        QCOMPARE(g.ds->ChangeCount(), logged + 1);
    }

    void enteringAndLeavingACellWritesNothing()
    {
        EditGrid g;
        QVERIFY(g.active);
        // This is the last cell of the last row. Browse state after Return therefore also shows
        // that Enter did not start a new row there, although the grid allows appending.
        g.clickCell(1, 1);
        EditGrid::key(Qt::Key_F2);
        QVERIFY(g.view->isEditing());
        EditGrid::key(Qt::Key_Return);
        QVERIFY(!g.view->isEditing());
        QCOMPARE(g.ds->State(), DataSetState::Browse);
        QCOMPARE(g.nav()->button(NavigatorBar::Post)->isEnabled(), false);
    }

    void enterMovesTheHighlightWithTheIndicator()
    {
        EditGrid g;
        QVERIFY(g.active);
        // Column 1 is the last column, so the Return that follows goes to the next row and not to
        // a neighbouring cell.
        g.clickCell(0, 1);
        QTest::keyClick(g.table(), Qt::Key_Return);
        QCOMPARE(g.view->focusedRowIndex(), 1);
        QCOMPARE(g.ds->RecNo(), 2);
        QCOMPARE(g.view->selectedRows(), QList<int>({1}));

        // the dataset moving on its own takes the highlight along
        g.ds->First();
        QCOMPARE(g.view->selectedRows(), QList<int>({0}));
        // The move to the last record, the edit and the post all happen while the view is not
        // being told. EnableControls() has to bring focus, highlight and indicator to row 1 in one
        // go.
        g.ds->DisableControls();
        g.ds->Last();
        g.ds->Edit();
        g.ds->FieldByName("CompanyName")->SetAsString("x");
        g.ds->Post();
        g.ds->EnableControls();
        QCOMPARE(g.view->focusedRowIndex(), 1);
        QCOMPARE(g.view->selectedRows(), QList<int>({1}));
        QCOMPARE(g.indicator(1), QString(u'\u25B6'));
    }
};

// The generated code is included below because the class with Q_OBJECT is declared in this source
// file, and its slots are found through that code.
QTEST_MAIN(tst_GridEditing)
#include "tst_gridediting.moc"
