/*
 * Clicks the buttons of a navigator bar and checks what happens to the data set below it: record
 * number, state, record count and field values. Most tests build the data set first and the bar on
 * its raw pointer, so the data set outlives the bar. Where a click asks a question or fails, a
 * ScriptedPrompts object made beforehand gives the answer or records the message. The last test
 * takes its bar from a grid view instead.
 */
#include "GridDataSets.h"
#include "ScriptedPrompts.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NavigatorBar.h"

#include <QTest>
#include <QToolButton>

using plat::NavigatorBar;

class tst_NavigatorBar : public QObject
{
    Q_OBJECT
private slots:
    void buttonsMoveAndEdit()
    {
        auto ds = makeCompanyList({"A", "B", "C"}, {"a", "b", "c"});
        NavigatorBar bar(ds.get());
        // The new data set stands on its first record, so First is disabled before anything is
        // clicked.
        QVERIFY(!bar.button(NavigatorBar::First)->isEnabled());
        bar.click(NavigatorBar::Last);
        QCOMPARE(ds->RecNo(), 3);
        QVERIFY(!bar.button(NavigatorBar::Next)->isEnabled());
        bar.click(NavigatorBar::Prior);
        QCOMPARE(ds->RecNo(), 2);
        bar.click(NavigatorBar::First);
        QCOMPARE(ds->RecNo(), 1);
        bar.click(NavigatorBar::Next);
        QCOMPARE(ds->RecNo(), 2);

        bar.click(NavigatorBar::Edit);
        QCOMPARE(ds->State(), plat::DataSetState::Edit);
        QVERIFY(bar.button(NavigatorBar::Post)->isEnabled());
        // The moves above ended on record 2, so Cancel has to bring back "b".
        ds->FieldByName("CompanyName")->SetAsString("changed");
        bar.click(NavigatorBar::Cancel);
        QCOMPARE(ds->FieldByName("CompanyName")->AsString(), QStringLiteral("b"));

        bar.click(NavigatorBar::Append);
        QCOMPARE(ds->State(), plat::DataSetState::Insert);
        ds->FieldByName("Code")->SetAsString("D");
        bar.click(NavigatorBar::Post);
        QCOMPARE(ds->State(), plat::DataSetState::Browse);
        QCOMPARE(ds->RecordCount(), 4);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("yes deletes") << true << 2;
        QTest::newRow("no keeps") << false << 3;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(int, rowsLeft);
        ScriptedPrompts prompts;
        // Set before the click, because the question is asked and answered inside click().
        prompts.confirmAnswer = answer;
        auto ds = makeCompanyList({"A", "B", "C"}, {"a", "b", "c"});
        NavigatorBar bar(ds.get());
        bar.click(NavigatorBar::Delete);
        // Comparing the whole list proves that exactly one question was asked, whichever answer
        // follows.
        QCOMPARE(prompts.confirmations, QStringList({"Delete record?"}));
        QCOMPARE(ds->RecordCount(), rowsLeft);
    }

    void failureGoesToTheErrorBox()
    {
        ScriptedPrompts prompts;
        auto ds = makeDocumentDataSet();
        NavigatorBar bar(ds.get());
        bar.click(NavigatorBar::Append);
        bar.click(NavigatorBar::Post); // DOCNO is required
        QCOMPARE(prompts.errors.size(), 1);
        // The failed Post leaves the new record open, so its input is not lost.
        QCOMPARE(ds->State(), plat::DataSetState::Insert);
    }

    void buttonsHideAndCarryHints()
    {
        plat::GridViewDef def;
        auto ds = makeCompanyList({"A"}, {"a"});
        def.dataSet = ds.get();
        def.columns = {plat::GridColumn{.name = "c", .field = "Code"}};
        def.options.navigator = true;
        plat::GridView view(def);
        NavigatorBar *bar = view.navigator();
        QVERIFY(bar);
        bar->setHint(NavigatorBar::Append, "Insert New Record");
        bar->setHint(NavigatorBar::Post, "Post/Save");
        QCOMPARE(bar->button(NavigatorBar::Append)->toolTip(), QStringLiteral("Insert New Record"));
        QCOMPARE(bar->button(NavigatorBar::Post)->statusTip(), QStringLiteral("Post/Save"));
        bar->setButtonVisible(NavigatorBar::Edit, false);
        QVERIFY(!bar->isButtonVisible(NavigatorBar::Edit));
        // The view is never shown, so isButtonVisible has to report the button's own setting, not
        // whether it is on screen.
        QVERIFY(bar->isButtonVisible(NavigatorBar::Cancel));
        bar->setHintsShown(false);
        QCOMPARE(bar->button(NavigatorBar::Append)->toolTip(), QString());
        // Switching hints off empties the tool tip but keeps the stored text.
        QCOMPARE(bar->hint(NavigatorBar::Append), QStringLiteral("Insert New Record"));
    }
};

QTEST_MAIN(tst_NavigatorBar)
#include "tst_navigatorbar.moc"
