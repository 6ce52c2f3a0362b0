/*
 * Drives the tax map window through open, edit and close cycles and compares what its grid shows
 * with the "TaxList" entry of the options file. The window is opened by its menu item and filled
 * either through the navigator and dataset or with real keys and mouse clicks. Closing it is what
 * writes the map, so the tests close first, flush pending deletions, and then read the entry back
 * as pairs or as raw text. fmMain->GetTaxCode acts as a second reader of the same entry. The
 * fixture is built anew for each test, so neither the options file nor the recorded prompts carry
 * over.
 */
#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "import/fmTaxUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NavigatorBar.h"
#include "shell/StyleRepository.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/WindowList.h"
#include "shell/fmMainUnit.h"
#include "support/OptionsFile.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Gives the entry as raw text, so that a test can also compare what the pairs hide, such as the
// change history. The tests expect QString() both for an entry that is missing and for one that is
// empty.
QString storedTaxList(const QString &optionsFile)
{
    plat::Variant value;
    ReadOptionValue(optionsFile, QStringLiteral("TaxList"), value);
    return value.toText();
}

// The rows of a stored map as "SLTax>PHTax", in stored order; empty for no packet.
QStringList storedPairs(const QString &optionsFile)
{
    const QString xml = storedTaxList(optionsFile);
    // An empty entry holds no packet to parse, so it must not reach SetXMLData. The result is then
    // an empty list, the same as for a packet without rows.
    if (xml.isEmpty())
        return {};
    plat::ClientDataSet map;
    map.SetXMLData(xml);
    QStringList pairs;
    for (map.First(); !map.Eof(); map.Next())
        pairs << map.FieldByName("SLTax")->AsString() + '>' + map.FieldByName("PHTax")->AsString();
    return pairs;
}

// Reads the dataset of the open window, not the options file, so it also sees rows that are not
// stored yet. The two columns are fetched separately and joined by position: row 0 with "SR" and
// "TX" becomes "SR>TX".
QStringList shownPairs(TfmTax *w)
{
    const QStringList sl = columnTexts(*w->cdsMainDataSet, "SLTax");
    const QStringList ph = columnTexts(*w->cdsMainDataSet, "PHTax");
    QStringList pairs;
    for (int i = 0; i < sl.size(); ++i)
        pairs << sl.at(i) + '>' + ph.at(i);
    return pairs;
}

// Adds a row as the navigator does: append, fill, post.
void addRow(TfmTax *w, const QString &sales, const QString &purchase)
{
    plat::NavigatorBar *nav = w->gvBrowse->navigator();
    // Append has to come first because it puts the dataset into its insert state, in which the two
    // fields take values. Only Post completes the row; Seq is not filled here.
    nav->click(plat::NavigatorBar::Append);
    w->cdsMainDataSet->FieldByName("SLTax")->SetAsString(sales);
    w->cdsMainDataSet->FieldByName("PHTax")->SetAsString(purchase);
    nav->click(plat::NavigatorBar::Post);
}

} // namespace

// The tax map window: its look, the map loaded when it opens and stored when it closes, and
// the first start without a stored map.
class TestTaxWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after every test function and every data row, also
    // when the test failed, so one fixture is gone before the next is built.
    void init() { m_app = std::make_unique<DocumentWindowFixture>(); }
    void cleanup() { m_app.reset(); }

    void layoutColumnsAndNavigator()
    {
        TfmTax *w = open();
        QCOMPARE(w->Caption(), QString("Maintain Tax..."));
        QCOMPARE(w->size(), QSize(534, 341));
        // The form is 534 pixels wide and its frame in the MDI area may grow to 550, which leaves
        // 16 pixels beyond the form itself.
        QCOMPARE(w->subWindow()->maximumWidth(), 550);
        QCOMPARE(w->gvBrowse->objectName(), QString("gvBrowse"));
        QCOMPARE(w->gvBrowse->dataSet(), w->cdsMainDataSet);

        const QList<plat::GridColumn> &columns = w->gvBrowse->columns();
        // A failed QCOMPARE leaves the test function at once, so the at(0) and at(1) below are
        // reached only when both columns exist.
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns.at(0).name, QString("gvBrowseSLTax"));
        QCOMPARE(columns.at(0).caption, QString("Sales Tax"));
        QCOMPARE(columns.at(0).field, QString("SLTax"));
        QCOMPARE(columns.at(0).width, 233);
        QCOMPARE(columns.at(1).name, QString("gvBrowsePHTax"));
        QCOMPARE(columns.at(1).caption, QString("Purchase Tax"));
        QCOMPARE(columns.at(1).field, QString("PHTax"));
        QCOMPARE(columns.at(1).width, 285);
        // Must stay a reference. The loop compares addresses, and both columns have to point at
        // this one shared view definition; a copy would hold the same values at another address
        // and fail.
        const plat::GridViewDef &taxes = GetVantoraComLookup()->gvTax;
        for (const plat::GridColumn &c : columns) {
            QCOMPARE(c.headerAlignment, Qt::Alignment(Qt::AlignCenter));
            QCOMPARE(c.editor, plat::ColumnEditor::Lookup);
            QCOMPARE(c.lookup.listView, &taxes);
            QCOMPARE(c.lookup.keyFieldNames, QString("Code"));
            QCOMPARE(c.lookup.listColumn, QString("gvTaxCode"));
            QCOMPARE(c.lookup.dropDownWidth, 400);
            QVERIFY(c.lookup.immediatePost);
        }
        // The tax codes of the company fill the drop-down list.
        QVERIFY(taxes.dataSet->Active());
        QVERIFY(columnTexts(*taxes.dataSet, "Code").contains("TX"));

        const plat::GridViewOptions &o = w->gvBrowse->options();
        // Appending is on while inserting is off, so a new row goes below the existing ones and
        // not between them. This keeps the stored order equal to the order of entry.
        QVERIFY(o.navigator && o.appending && !o.inserting && o.multiSelect && o.incSearch);
        QVERIFY(o.enterMovesToNextCell && o.focusFirstCellOnNewRow && !o.editorOnFirstClick);
        QVERIFY(!o.filterButtons && o.autoWidth && o.verticalLines && o.indicator && o.footer);
        QVERIFY(o.headerMenus);
        QCOMPARE(w->gvBrowse->gridStyleSheet()->caption,
                 fmMain->cxStyle.gvStyleDevExpress().caption);

        plat::NavigatorBar *nav = w->gvBrowse->navigator();
        QCOMPARE(nav->hint(plat::NavigatorBar::Append), QString("Insert New Record"));
        QCOMPARE(nav->hint(plat::NavigatorBar::Delete), QString("Delete"));
        QCOMPARE(nav->hint(plat::NavigatorBar::Edit), QString("Edit"));
        QCOMPARE(nav->hint(plat::NavigatorBar::Post), QString("Post/Save"));
        QCOMPARE(nav->hint(plat::NavigatorBar::Cancel), QString("Cancel"));

        addRow(w, "SR", "TX");
        QCOMPARE(w->gvBrowse->footerText(0), QString("1 record(s)"));
    }

    void listedInTheWindowListWhileOpen()
    {
        TfmTax *w = open();
        TdxBarListItem *list = fmMain->dxBarListWindows;
        QCOMPARE(list->IndexOfObject(w), 0);
        QCOMPARE(list->Text(0), QString("Maintain Tax..."));
        QVERIFY(w->Close());
        // Close() alone may leave the window object waiting for deferred deletion. Flushing first
        // means that the list is checked after the window is really gone.
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(list->Count(), 0);
    }

    void rowsStoredOnCloseAndShownOnReopen()
    {
        TfmTax *w = open();
        QCOMPARE(w->cdsMainDataSet->RecordCount(), 0);
        addRow(w, "SR", "TX");
        addRow(w, "SV", "IM");
        addRow(w, "ZR", "NR");
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SR>TX", "SV>IM", "ZR>NR"}));

        TfmTax *again = open();
        QCOMPARE(shownPairs(again), QStringList({"SR>TX", "SV>IM", "ZR>NR"}));
        // The window numbers the rows itself: addRow sets only the two tax codes, yet Seq reads 1,
        // 2, 3 after the map has been stored and loaded again.
        QCOMPARE(columnTexts(*again->cdsMainDataSet, "Seq"), QStringList({"1", "2", "3"}));
        // The map is read in both directions. The second argument names the column to search and
        // the answer comes from the other one: "SV" in SLTax gives "IM", and "NR" in PHTax gives
        // "ZR".
        QCOMPARE(fmMain->GetTaxCode("SV", "SLTax"), QString("IM"));
        QCOMPARE(fmMain->GetTaxCode("NR", "PHTax"), QString("ZR"));
    }

    void changeLogIsKeptInTheStoredMap()
    {
        TfmTax *w = open();
        addRow(w, "SR", "TX");
        addRow(w, "SV", "IM");
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        const QString first = storedTaxList(m_app->optionsPath());

        TfmTax *again = open();
        again->cdsMainDataSet->First();
        // First() has made SR>TX the current row, so that is the row Delete removes and SV>IM is
        // what remains.
        again->gvBrowse->navigator()->click(plat::NavigatorBar::Delete);
        QVERIFY(again->Close());
        DocumentWindowFixture::flushDeletes();
        // The deleted row is gone for every reader, but its history stays in the packet.
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SV>IM"}));
        plat::ClientDataSet map;
        map.SetXMLData(storedTaxList(m_app->optionsPath()));
        QVERIFY(map.ChangeCount() > 0);
        // One row fewer but a longer text: the packet still carries the deleted row as a logged
        // change. A store that merged the log before writing would fail here and at ChangeCount.
        QVERIFY(storedTaxList(m_app->optionsPath()).size() > first.size());
        QCOMPARE(fmMain->GetTaxCode("SV", "SLTax"), QString("IM"));
    }

    void deletingEveryRowKeepsTheStoredMap()
    {
        TfmTax *w = open();
        addRow(w, "SR", "TX");
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        const QString stored = storedTaxList(m_app->optionsPath());

        TfmTax *again = open();
        m_app->prompts.confirmAnswer = true;
        again->cdsMainDataSet->First();
        again->gvBrowse->navigator()->click(plat::NavigatorBar::Delete);
        QCOMPARE(again->cdsMainDataSet->RecordCount(), 0);
        QVERIFY(again->Close());
        DocumentWindowFixture::flushDeletes();
        // Compares the raw text and not just the pairs: closing with no rows must leave the
        // earlier entry exactly as it was, so SR>TX is still the stored map.
        QCOMPARE(storedTaxList(m_app->optionsPath()), stored);
    }

    void newRowLeftEmptyDoesNotCount()
    {
        // Starts from an entry that exists but is empty, so anything found in it after the close
        // can only come from this window.
        WriteOptionValue(m_app->optionsPath(), "TaxList", QString(), "Memo");
        TfmTax *w = open();
        // The row is appended but gets no code and no Post. Closing must drop it instead of
        // storing a map with one blank pair.
        w->gvBrowse->navigator()->click(plat::NavigatorBar::Append);
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedTaxList(m_app->optionsPath()), QString());
    }

    void firstStartWithoutAStoredMap_data()
    {
        QTest::addColumn<bool>("entryPresent");
        QTest::newRow("entry missing") << false;
        QTest::newRow("entry empty") << true;
    }
    void firstStartWithoutAStoredMap()
    {
        QFETCH(bool, entryPresent);
        // Runs for both data rows, so each starts without an entry; the second then writes an
        // empty one back. The two cases therefore differ in nothing else.
        removeTaxList();
        if (entryPresent)
            WriteOptionValue(m_app->optionsPath(), "TaxList", QString(), "Memo");
        TfmTax *w = open();
        // Having no map is a normal start and not an error. The window must then come up with an
        // open, empty dataset of its own, with a read-only Seq and two code fields of size 10.
        QVERIFY(m_app->prompts.errors.isEmpty());
        QVERIFY(w->cdsMainDataSet->Active());
        QCOMPARE(w->cdsMainDataSet->RecordCount(), 0);
        QVERIFY(w->cdsMainDataSet->FieldByName("Seq")->ReadOnly());
        QCOMPARE(w->cdsMainDataSet->FieldByName("SLTax")->Size(), 10);
        QCOMPARE(w->cdsMainDataSet->FieldByName("PHTax")->Size(), 10);

        // Closed without a row, nothing is stored: GetTaxCode still finds no map.
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedTaxList(m_app->optionsPath()), QString());

        // The dataset made without a stored map must also be good for storing: its first row has
        // to give a packet that both storedPairs and GetTaxCode can read.
        TfmTax *again = open();
        addRow(again, "SR", "TX");
        QVERIFY(again->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SR>TX"}));
        QCOMPARE(fmMain->GetTaxCode("SR", "SLTax"), QString("TX"));
    }

    void unreadableMapIsReportedAndNeverOverwritten()
    {
        WriteOptionValue(m_app->optionsPath(), "TaxList", QString("<not a packet>"), "Memo");
        TfmTax *w = open();
        QCOMPARE(m_app->prompts.errors.size(), 1);
        // The dataset stays closed after the one reported error, but the window is still shown and
        // can be closed. With no dataset open there is nothing to store, so the unreadable text
        // must survive unchanged.
        QVERIFY(!w->cdsMainDataSet->Active());
        QVERIFY(w->subWindow()->isVisibleTo(fmMain));
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedTaxList(m_app->optionsPath()), QString("<not a packet>"));
    }

    void failedStoreKeepsTheWindowOpen()
    {
        TfmTax *w = open();
        addRow(w, "SR", "TX");
        // With the options file renamed away, the store at closing fails. Close() must then return
        // false and report one error, because closing anyway would lose the row.
        QFile::rename(m_app->optionsPath(), m_app->optionsPath() + ".away");
        QVERIFY(!w->Close());
        QCOMPARE(m_app->prompts.errors.size(), 1);
        // Flushed although nothing should be pending: had the refused close still scheduled the
        // window for deletion, it would vanish here and the child count below would be 0.
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(m_app->children().size(), 1);
        QCOMPARE(shownPairs(w), QStringList({"SR>TX"}));

        // With the file back in place, a second Close() on the same window must store the row that
        // the failed attempt kept.
        QFile::rename(m_app->optionsPath() + ".away", m_app->optionsPath());
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(m_app->children().size(), 0);
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SR>TX"}));
    }

    void twoWindowsTheLastClosedWins()
    {
        TfmTax *first = open();
        TfmTax *second = open();
        // Both windows loaded the map before either row was added, so neither knows the other's
        // row. Each close writes its whole map, which is why the second replaces SR>TX with SV>IM
        // and does not merge them.
        addRow(first, "SR", "TX");
        addRow(second, "SV", "IM");
        QVERIFY(first->Close());
        QVERIFY(second->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SV>IM"}));
    }

    void newRowTakesTheCodesPickedWithTheKeyboard()
    {
        TfmTax *w = openActive();
        addRow(w, "SR", "TX");
        clickNavigator(w, plat::NavigatorBar::Append);
        // the new row is there at once, below the stored one, with the focus in its first cell
        QCOMPARE(w->gvBrowse->rowCount(), 2);
        QCOMPARE(w->gvBrowse->focusedRowIndex(), 1);
        QCOMPARE(w->gvBrowse->focusedColumn(), 0);
        typeKeys("ZR");
        pressKey(Qt::Key_Return); // picks the code from the list
        QCOMPARE(shownCell(w, 1, 0), QString("ZR"));
        QCOMPARE(shownCell(w, 0, 0), QString("SR"));
        // Picking a code fills the cell but does not post the row. It stays in the insert state,
        // so Cancel is still offered.
        QCOMPARE(w->cdsMainDataSet->State(), plat::DataSetState::Insert);
        QVERIFY(w->gvBrowse->navigator()->button(plat::NavigatorBar::Cancel)->isEnabled());
        pressKey(Qt::Key_Return); // on to the purchase tax cell
        QCOMPARE(w->gvBrowse->focusedColumn(), 1);
        typeKeys("TX");
        pressKey(Qt::Key_Return);
        QCOMPARE(shownCell(w, 1, 1), QString("TX"));
        // The new row was never posted by the navigator. Closing has to post it before storing, or
        // "ZR>TX" would be missing from the entry.
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SR>TX", "ZR>TX"}));
        QCOMPARE(fmMain->GetTaxCode("ZR", "SLTax"), QString("TX"));
    }

    void cancelDropsTheNewRowAndKeepsTheStoredOne()
    {
        TfmTax *w = openActive();
        addRow(w, "SR", "TX");
        clickNavigator(w, plat::NavigatorBar::Append);
        typeKeys("ZR");
        pressKey(Qt::Key_Return);
        // Cancel must discard the whole appended row, including the "ZR" already picked from the
        // list, and leave the posted row alone.
        clickNavigator(w, plat::NavigatorBar::Cancel);
        QCOMPARE(w->gvBrowse->rowCount(), 1);
        QCOMPARE(shownPairs(w), QStringList({"SR>TX"}));
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SR>TX"}));
    }

    void codeLeftInAnOpenCellIsStoredAtClose()
    {
        TfmTax *w = openActive();
        addRow(w, "SR", "TX");
        // The grid may take over the focused row only once events are processed, so this polls
        // instead of checking once. Typing earlier could miss the intended cell.
        QTRY_COMPARE(w->gvBrowse->focusedRowIndex(), 0);
        w->gvBrowse->setFocusedColumn(1);
        typeKeys("IM"); // typed, not confirmed: the list is still open
        QVERIFY(w->gvBrowse->isEditing());
        // Closing has to take the typed code out of the open editor, post the row and then store
        // it. If the editor were skipped, the old "TX" would be written instead of "IM".
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(storedPairs(m_app->optionsPath()), QStringList({"SR>IM"}));
        QCOMPARE(fmMain->GetTaxCode("SR", "SLTax"), QString("IM"));
    }

private:
    // The window as the user has it: shown in the active main window, its grid focused.
    TfmTax *openActive()
    {
        fmMain->show();
        fmMain->activateWindow();
        // Simulated keys reach a focused widget only in an active window. The function returns a
        // value, so QVERIFY, which expands to a plain return, cannot be used here; qFatal stops
        // the run instead.
        if (!QTest::qWaitForWindowActive(fmMain))
            qFatal("the main window did not become active");
        TfmTax *w = open();
        w->gvBrowse->tableView()->setFocus();
        return w;
    }
    static void clickNavigator(TfmTax *w, plat::NavigatorBar::Button button)
    {
        // A real mouse click on the button, unlike nav->click() in addRow, so the button's enabled
        // state and the change of focus take part as they do for a user.
        QTest::mouseClick(w->gvBrowse->navigator()->button(button), Qt::LeftButton);
    }
    // Keys go where the user's keys go: to the main window, which hands them to an open list
    // or to the widget with the focus.
    static void typeKeys(const QString &text)
    {
        // toLatin1 limits this helper to Latin-1 characters, which is enough for tax codes such as
        // "ZR".
        for (const QChar c : text)
            QTest::keyClick(fmMain->windowHandle(), c.toLatin1());
    }
    static void pressKey(Qt::Key key)
    {
        QTest::keyClick(fmMain->windowHandle(), key);
        // Lets work queued by the key, such as closing the list or moving the focus, finish before
        // the test looks at the grid.
        QCoreApplication::processEvents();
    }
    static QString shownCell(TfmTax *w, int row, int column)
    {
        // Asks the model behind the table for its display text, so it also shows codes in a row
        // that is not posted yet.
        return w->gvBrowse->tableView()->model()->index(row, column).data().toString();
    }

    TfmTax *open()
    {
        auto *w = m_app->open<TfmTax>("dxbb_Tax");
        if (!w)
            qFatal("the Tools menu opened no tax map window");
        return w;
    }

    // Leaves the options file without a "TaxList" entry.
    void removeTaxList()
    {
        plat::ClientDataSet options;
        options.LoadFromFile(m_app->optionsPath());
        // The loop header has no step on purpose. Delete makes the following record current, so
        // calling Next after it would skip one; Next runs only when the record is kept. If the
        // entry occurs twice, both go.
        for (options.First(); !options.Eof();) {
            if (options.FieldByName("DESCRIPTION")
                    ->AsString()
                    .compare("TaxList", Qt::CaseInsensitive) == 0)
                options.Delete();
            else
                options.Next();
        }
        SaveDataSetAsXML(options, m_app->optionsPath());
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
};

// Creates the QApplication that widgets need. The .moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTaxWindow)
#include "tst_taxwindow.moc"
