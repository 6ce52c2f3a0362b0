/*
 * Drives the document windows with simulated key presses and mouse clicks and checks that focus,
 * highlighted row and current record stay in step. Each test gets a fresh fixture; the private
 * openers write a small archive, give its path to the file prompt and click Get File, so a test
 * starts with loaded documents. Keys go through the main window and not straight to a widget, so
 * it must be active before a test begins. Outcomes are read from button states, data set positions
 * and the messages the fixture's prompts collect.
 */
#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "ImportArchives.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/fmMainUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Keys as the user presses them: to the main window, which hands them to an open list, to its
// shortcuts or to the widget with the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(fmMain->windowHandle(), key, modifiers);
    // Runs events the key left queued, so callers can check the outcome right after the call.
    QCoreApplication::processEvents();
}

// The row indicator of a grid's shown row.
QString indicator(plat::GridView *view, int row)
{
    // The vertical header is addressed by record, not by shown row, so a sorted grid needs this
    // translation first.
    const int record = view->recordIndex(row);
    return view->dataSetModel()->headerData(record, Qt::Vertical).toString();
}

} // namespace

// The document windows used from the keyboard: their own buttons' letters, the focus after
// Get File, the company list, and the highlighted row that is the current document.
class TestDocumentKeys : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_app = std::make_unique<DocumentWindowFixture>();
        fmMain->show();
        fmMain->activateWindow();
        // Activation is asynchronous, and without an active window there is no focus widget for
        // the keys to reach.
        QVERIFY(QTest::qWaitForWindowActive(fmMain));
    }
    // Runs after a failed test too, so no loaded documents or collected messages reach the next
    // one.
    void cleanup() { m_app.reset(); }

    void getFileLeavesTheFocusInTheDocuments()
    {
        auto *w = openQuarn({goodStockDocument("A-1", 1), goodStockDocument("B-2", 2)});
        QCOMPARE(QApplication::focusWidget(), w->gvMain->tableView());
        press(Qt::Key_Down);
        // RecNo counts from 1 and the focused row from 0, so the second document is 2 here and 1
        // below.
        QCOMPARE(w->cdsMain->RecNo(), 2);
        QCOMPARE(w->gvMain->focusedRowIndex(), 1);
    }

    void windowButtonsComeBeforeTheMenuBar()
    {
        auto *w = openQuarn({goodStockDocument("A-1", 1)});
        press(Qt::Key_V, Qt::AltModifier);
        // Post is disabled after a load, so finding it enabled shows that Alt+V ran Verify.
        QVERIFY(w->btnPost->isEnabled());
        QVERIFY(!QApplication::activePopupWidget());

        w->edCode->setValue(plat::Variant(QStringLiteral("400-B001")));
        QVERIFY(w->btnChange->isEnabled());
        // typed where the company box has the focus: the box does not take the letter
        w->edCode->lineEdit()->setFocus();
        const QString shown = w->edCode->text();
        press(Qt::Key_C, Qt::AltModifier); // "&Change", not the "&Customer" menu
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(w->edCode->text(), shown);
        QVERIFY(m_app->prompts.informations.contains(QStringLiteral("Changes Done.")));

        // Earlier steps have already left messages in the list, so only its growth shows that Post
        // ran.
        const qsizetype told = m_app->prompts.informations.size();
        press(Qt::Key_P, Qt::AltModifier); // "&Post To A/c", not the "&Purchase" menu
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(m_app->prompts.informations.size() > told);
        QVERIFY(m_app->prompts.errors.isEmpty());

        // a disabled button is not pressed by its letter
        w->btnPost->setEnabled(false);
        const qsizetype before = m_app->prompts.informations.size();
        press(Qt::Key_P, Qt::AltModifier);
        QCOMPARE(m_app->prompts.informations.size(), before);
        // With the button disabled the letter may open the menu instead; an open popup would go on
        // taking input.
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    }

    void companyListPicksWithTheKeyboard()
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        QTest::mouseClick(w->edCode->findChild<QToolButton *>(), Qt::LeftButton);
        QVERIFY(w->edCode->isPopupVisible());
        // The list may open on any row, so the expected pick is counted from here: Down moves from
        // first to first + 1.
        const int first = w->edCode->popupGrid()->focusedRowIndex();
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QVERIFY(!w->edCode->isPopupVisible());
        plat::GridView *list = w->edCode->popupGrid();
        // Turns the shown row into a record index before looking up the code, as the list's order
        // may differ from the data set's.
        const QString code = columnTexts(*list->dataSet(), "Code").at(list->recordIndex(first + 1));
        QCOMPARE(w->edCode->value().toText(), code);
        QVERIFY(w->btnChange->isEnabled());
    }

    void highlightIsTheCurrentDocument_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Verify") << "Verify";
        QTest::newRow("Change") << "Change";
        QTest::newRow("Mark All") << "Mark All";
    }
    void highlightIsTheCurrentDocument()
    {
        QFETCH(QString, action);
        auto *w = openACInvoice({goodAccountDocument("A-1", 30), goodAccountDocument("B-2", 10),
                                 goodAccountDocument("C-3", 20)});
        plat::GridView *grid = w->gvMain;
        QTableView *table = grid->tableView();
        // By key the rows show B-2 (10), C-3 (20), A-1 (30), so row 1 is C-3, the third record.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(1, 3)).center());
        if (action == "Verify") {
            QTest::mouseClick(w->btnVerify, Qt::LeftButton);
        } else if (action == "Change") {
            w->edCode->setValue(plat::Variant(QStringLiteral("400-B001")));
            QTest::mouseClick(w->btnChange, Qt::LeftButton);
        } else {
            w->MarkAll1Click();
        }
        QVERIFY(m_app->prompts.errors.isEmpty());
        // Which row the action ends on is left open; highlight, selection and indicator must all
        // agree with the current record.
        const int focused = grid->focusedRowIndex();
        QCOMPARE(grid->recordIndex(focused), w->cdsMainDataSet->RecNo() - 1);
        QCOMPARE(grid->selectedRows(), QList<int>({focused}));
        QCOMPARE(indicator(grid, focused), QString(u'\u25B6'));
        // Enter moves both together
        table->setFocus();
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        // Read again, since Enter may have moved the focus and the earlier index would be stale.
        const int now = grid->focusedRowIndex();
        QCOMPARE(grid->recordIndex(now), w->cdsMainDataSet->RecNo() - 1);
        QCOMPARE(grid->selectedRows(), QList<int>({now}));
    }

    void markHighlightedWithNoSelectionMarksTheFocusedDocument()
    {
        // The grid is sorted by DOCKEY: the first record (key 30) is the last row shown.
        auto *w = openACInvoice({goodAccountDocument("A-1", 30), goodAccountDocument("B-2", 10),
                                 goodAccountDocument("C-3", 20)});
        // Loading marks documents, so the marks are cleared first; a "T" found later can then come
        // only from MarkHighlighted1Click.
        w->ClearAll1Click();
        w->cdsMainDataSet->SetRecNo(1);
        QCOMPARE(w->gvMain->focusedRowIndex(), 2);
        // Drops the selection but leaves the focused row, the case in which marking falls back on
        // the focus.
        w->gvMain->clearSelection();
        w->MarkHighlighted1Click();
        QVERIFY(m_app->prompts.errors.isEmpty());
        // Texts come in record order, not grid order: A-1 is record 1, so its "T" is first
        // although it is shown last.
        QCOMPARE(columnTexts(*w->cdsMainDataSet, "Checked"), QStringList({"T", "F", "F"}));
        QCOMPARE(w->cdsMainDataSet->RecNo(), 1);
    }

private:
    TfmQuarn *openQuarn(const QList<TestDocument> &docs)
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        const QString path = m_app->dir.filePath("stock.zip");
        writeArchive(path, stockHeaderFields(), stockLineFields(), docs);
        // Answers the file prompt, so it must be set before the click; an empty name counts as a
        // cancelled prompt.
        m_app->prompts.nextFileName = path;
        QTest::mouseClick(w->btnGetFile, Qt::LeftButton);
        return w;
    }
    // Works as openQuarn does, but with the account packet fields, which the other window's lines
    // cannot replace.
    TfmACInvoice *openACInvoice(const QList<TestDocument> &docs)
    {
        auto *w = m_app->open<TfmACInvoice>("dxbb_APPI");
        const QString path = m_app->dir.filePath("account.zip");
        writeArchive(path, accountHeaderFields(), accountLineFields(), docs);
        m_app->prompts.nextFileName = path;
        QTest::mouseClick(w->btnGetFile, Qt::LeftButton);
        return w;
    }

    // Made in init and released in cleanup, so it is set throughout each test and the openers can
    // use it unchecked.
    std::unique_ptr<DocumentWindowFixture> m_app;
};

// Supplies main with a QApplication, which the widgets need; the .moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDocumentKeys)
#include "tst_documentkeys.moc"
