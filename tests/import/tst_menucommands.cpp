/*
 * Drives the main window through its named menu actions and compares the outcome with expected
 * texts, strings and geometry. Each test works on its own fixture, which holds the main window,
 * the recorded prompts and the path of the options file. Child windows come from trigger(), which
 * hands back the base class, or from open<T>() where a test needs the concrete window. The open
 * windows are then looked at from three sides that must agree: the MDI area, the window list item
 * and the entries of the Window menu. Tests that close children call flushDeletes() before they
 * count what is left.
 */
#include "DocumentWindowFixture.h"
#include "import/MdiChildForm.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "import/fmTaxUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "shell/DocumentCommands.h"
#include "shell/WindowList.h"
#include "shell/fmMainUnit.h"
#include "support/OptionsFile.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace {

// Keeps the menu's order and the raw text, so expected lists must spell out the ampersands and
// trailing dots. Hidden items are returned as well; just separators are skipped.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    return texts;
}

// Index i here is the same index that Object(i) takes, so a test can match each text to its
// window.
QStringList listTexts(const TdxBarListItem *list)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Text(i);
    return texts;
}

// Names as MenuAction() looks them up; they also serve as the failure message, telling which
// command had the wrong state.
const char *const WindowActions[] = {"WindowArrange1", "WindowCascade1", "WindowMinimizeAll1",
                                     "WindowTileHorizontal1", "WindowTileVertical1"};

} // namespace

// The main window's menus: the items with their texts, the document commands with the strings
// they hand to the new window, the window list and the window commands.
class TestMenuCommands : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again for each data row, so no row sees
    // windows or strings left by the one before.
    void init() { m_app = std::make_unique<DocumentWindowFixture>(); }
    // Runs after a failed or skipped test too, so tests may leave windows open. Without it the
    // next init() would build a second fixture while the old one still existed.
    void cleanup() { m_app.reset(); }

    void menuBarAndItems()
    {
        TfmMain *main = m_app->main;
        QStringList titles;
        for (QAction *a : main->menuBar()->actions())
            titles << a->text();
        // Whole lists are compared, so an added, removed or reordered title fails here.
        QCOMPARE(titles, QStringList({"&File", "&Customer", "S&upplier", "&Sales", "&Purchase",
                                      "&Tools", "&Window", "&Help"}));
        QCOMPARE(actionTexts(main->Menu("File1")), QStringList({"&Close All...", "E&xit..."}));
        QCOMPARE(actionTexts(main->Menu("dxbsi_Customer")),
                 QStringList({"&1. Customer &Invoice...", "&2. Customer Debit Note...",
                              "&3. Customer Credit Note"}));
        QCOMPARE(actionTexts(main->Menu("dxbsi_Supplier")),
                 QStringList({"&1. Supplier Invoice...", "&2. Supplier Debit Note...",
                              "&3. Supplier Credit Note"}));
        // The menu named Customer1 holds the purchase commands; the customer ones are under
        // dxbsi_Customer.
        QCOMPARE(
            actionTexts(main->Menu("Customer1")),
            QStringList({"&1. Purchase Request...", "&2. Purchase Order...",
                         "&3. Goods Received...", "&4. Purchase Invoice...", "&5. Cash Purchase...",
                         "&6. Purchase Debit Note...", "&7. Purchase Return..."}));
        QCOMPARE(actionTexts(main->Menu("Window1")),
                 QStringList({"&Arrange", "&Cascade", "&Minimize All", "Tile &Horizontally",
                              "&Tile Vertically"}));
        // Just the first Help item is pinned; first() needs a list that is not empty.
        QCOMPARE(actionTexts(main->Menu("Help1")).first(), QStringLiteral("Get User Guide..."));
        // Hints of a few items go to the status bar; the options item is never shown.
        QCOMPARE(main->MenuAction("dxbb_Exit")->statusTip(),
                 QStringLiteral("Exit or Quits the application..."));
        QCOMPARE(main->MenuAction("dxbb_APSD")->statusTip(),
                 QStringLiteral("Supplier Debit Note..."));
        // An item without a hint has an empty status tip, not a copy of its text.
        QCOMPARE(main->MenuAction("WindowArrange1")->statusTip(), QString());
        QVERIFY(!main->MenuAction("dxbb_Options")->isVisible());
        QCOMPARE(main->MenuAction("dxbb_Options")->text(), QStringLiteral("Options..."));
    }

    void documentCommand_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("quarn");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("docTable");
        QTest::addColumn<QString>("compTable");
        QTest::addColumn<QString>("desc");
        // One row per entry of DocumentCommands(), named after its item, so a new command is
        // covered without a change here. The expected strings come from the same entry: the test
        // shows that they arrive unchanged, not that they are worded correctly.
        for (const DocumentCommand &c : DocumentCommands()) {
            QTest::newRow(qPrintable(c.item))
                << c.item << (c.kind == WindowKind::Quarn) << c.lCaption << c.lDocTable
                << c.lCompTable << c.lDesc;
        }
    }
    // Each command writes the four strings and opens a window of its class that copied them.
    void documentCommand()
    {
        QFETCH(QString, item);
        QFETCH(bool, quarn);
        QFETCH(QString, caption);
        QFETCH(QString, docTable);
        QFETCH(QString, compTable);
        QFETCH(QString, desc);
        MdiChildForm *w = m_app->trigger(item);
        // A failed QVERIFY returns from the test function, so the null pointer is not used below.
        QVERIFY(w);
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->main->lCaption, caption);
        QCOMPARE(m_app->main->lDocTable, docTable);
        QCOMPARE(m_app->main->lCompTable, compTable);
        QCOMPARE(m_app->main->lDesc, desc);
        QCOMPARE(w->Caption(), caption);
        // The form's caption and the title of its MDI frame are separate values and must match.
        QCOMPARE(w->subWindow()->windowTitle(), caption);
        QVERIFY(caption.endsWith(QStringLiteral("...")));
        // The strings are members of the two concrete classes, so each needs its own cast. The
        // cast gives null when the command opened the other class.
        if (quarn) {
            auto *q = qobject_cast<TfmQuarn *>(w);
            QVERIFY(q);
            QCOMPARE(q->lDocTable, docTable);
            QCOMPARE(q->lCompTable, compTable);
            QCOMPARE(q->edHDRDesc->text(), desc);
        } else {
            auto *a = qobject_cast<TfmACInvoice *>(w);
            QVERIFY(a);
            QCOMPARE(a->lDocTable, docTable);
            QCOMPARE(a->lCompTable, compTable);
            QCOMPARE(a->edHDRDesc->text(), desc);
        }
        QCOMPARE(listTexts(m_app->main->dxBarListWindows), QStringList({caption}));
    }

    // The goods-received window keeps its own caption; later commands do not reach open windows.
    void goodsReceivedAndLaterCommands()
    {
        auto *gr = m_app->open<TfmQuarn>("dxbb_PH_GR");
        QCOMPARE(gr->Caption(), QStringLiteral("Goods Receive..."));
        QCOMPARE(gr->edHDRDesc->text(), QStringLiteral("Goods Received"));
        // Overwrites the main window's four strings while the first window is open; the checks
        // below would fail if that window read them from there instead of from its own copies.
        m_app->trigger("dxbb_ARIV");
        QCOMPARE(gr->lCaption, QStringLiteral("Goods Receive..."));
        QCOMPARE(gr->lDocTable, QStringLiteral("PH_GR"));
        QCOMPARE(gr->lCompTable, QStringLiteral("AP_Supplier"));
        QCOMPARE(gr->lDesc, QStringLiteral("Goods Received"));
    }

    // Maintain Tax writes only the caption; the other three strings stay.
    void maintainTaxKeepsTheOtherStrings()
    {
        // Fills all four strings first, so that values kept by the tax command can be told from
        // empty ones.
        m_app->trigger("dxbb_APPI");
        m_app->main->MenuAction("dxbb_Tax")->trigger();
        QCOMPARE(m_app->main->lCaption, QStringLiteral("Maintain Tax..."));
        QCOMPARE(m_app->main->lDocTable, QStringLiteral("AP_PI"));
        QCOMPARE(m_app->main->lCompTable, QStringLiteral("AP_Supplier"));
        QCOMPARE(m_app->main->lDesc, QStringLiteral("Purchase"));
    }

    // Two windows of one command: two entries of one text, each for its own window; closing one
    // removes only its entry; the list follows the active window.
    void windowListEntries()
    {
        TfmMain *main = m_app->main;
        auto *first = m_app->open<TfmQuarn>("dxbb_SL_IV");
        auto *second = m_app->open<TfmQuarn>("dxbb_SL_IV");
        auto *third = m_app->open<TfmACInvoice>("dxbb_APSC");
        TdxBarListItem *list = main->dxBarListWindows;
        QCOMPARE(listTexts(list),
                 QStringList({"Invoice...", "Invoice...", "Supplier Credit Note..."}));
        // The first two entries have the same text, so just the object shows which window each
        // stands for.
        QCOMPARE(list->Object(0), first);
        QCOMPARE(list->Object(1), second);
        QCOMPARE(list->Object(2), third);

        main->MDIClient()->setActiveSubWindow(first->subWindow());
        main->dxBarListWindowsGetData();
        QCOMPARE(list->ItemIndex(), 0);
        // Picking the second entry brings its window to the front.
        list->SetItemIndex(1);
        // Setting the index only picks an entry; this call acts on it.
        main->actWindowListExecute();
        QCOMPARE(main->MDIClient()->activeSubWindow(), second->subWindow());
        main->dxBarListWindowsGetData();
        QCOMPARE(list->ItemIndex(), 1);

        // The entry keeps the text of creation when the caption changes later.
        second->SetCaption(QStringLiteral("Invoice... [Elapsed Time: 00:00:00:001]"));
        // The window is gone once the deletes are flushed, so second must not be used after that.
        // The third window's entry moves from index 2 to 1.
        QVERIFY(second->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(listTexts(list), QStringList({"Invoice...", "Supplier Credit Note..."}));
        QCOMPARE(list->Object(0), first);
        QCOMPARE(list->Object(1), third);
    }

    // The Window menu lists the windows with the check mark at the active one, and picking an
    // entry activates its window.
    void windowMenuShowsTheList()
    {
        TfmMain *main = m_app->main;
        auto *first = m_app->open<TfmQuarn>("dxbb_SL_QT");
        m_app->open<TfmQuarn>("dxbb_SL_SO");
        main->MDIClient()->setActiveSubWindow(first->subWindow());
        QMenu *window = main->Menu("Window1");
        // QMenu sends this signal just before it pops up; emitting it fills the list without
        // showing a menu.
        emit window->aboutToShow();
        const QList<QAction *> actions = window->actions();
        // Window entries stand at the end of the menu in order of opening, so the last two are the
        // two windows opened above.
        QAction *entry0 = actions.at(actions.size() - 2);
        QAction *entry1 = actions.last();
        QCOMPARE(entry0->text(), QStringLiteral("Quotation..."));
        QCOMPARE(entry1->text(), QStringLiteral("Sales Order..."));
        QVERIFY(entry0->isChecked());
        QVERIFY(!entry1->isChecked());
        entry1->trigger();
        QCOMPARE(main->MDIClient()->activeSubWindow()->windowTitle(),
                 QStringLiteral("Sales Order..."));
        // Rebuilt, not appended, when shown again.
        emit window->aboutToShow();
        // Compares the count with the list copied earlier. The old entry pointers are not used
        // after the rebuild, which may have replaced them.
        QCOMPARE(window->actions().size(), actions.size());
    }

    void windowCommandsFollowTheChildren()
    {
        TfmMain *main = m_app->main;
        for (const char *name : WindowActions)
            QVERIFY2(!main->MenuAction(name)->isEnabled(), name);
        auto *w = m_app->open<TfmACInvoice>("dxbb_ARIV");
        for (const char *name : WindowActions)
            QVERIFY2(main->MenuAction(name)->isEnabled(), name);
        w->Close();
        DocumentWindowFixture::flushDeletes();
        // Lets events still queued after the deletion run before the commands are checked again.
        QCoreApplication::processEvents();
        for (const char *name : WindowActions)
            QVERIFY2(!main->MenuAction(name)->isEnabled(), name);
        QCOMPARE(main->dxBarListWindows->Count(), 0);
    }

    void closeAll()
    {
        TfmMain *main = m_app->main;
        // Nothing open: nothing happens.
        main->dxbb_CloseAllClick();
        QCOMPARE(main->dxBarListWindows->Count(), 0);
        m_app->trigger("dxbb_SL_DO");
        m_app->trigger("dxbb_APPI");
        m_app->trigger("dxbb_PH_SD");
        // Goes through the menu action this time; the empty case above called the handler
        // directly.
        main->MenuAction("dxbb_CloseAll")->trigger();
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(main->MDIClient()->subWindowList().size(), 0);
        QCOMPARE(main->dxBarListWindows->Count(), 0);
        QCOMPARE(m_app->prompts.errors, QStringList());
    }

    // Close All runs the tax map window's close step, which stores its map; Exit does not.
    void taxMapStoredByCloseAllNotByExit_data()
    {
        QTest::addColumn<bool>("closeAll");
        QTest::newRow("close all") << true;
        QTest::newRow("exit") << false;
    }
    void taxMapStoredByCloseAllNotByExit()
    {
        QFETCH(bool, closeAll);
        m_app->main->show();
        auto *tax = m_app->open<TfmTax>("dxbb_Tax");
        QVERIFY(tax);
        QCOMPARE(m_app->main->dxBarListWindows->Text(0), QStringLiteral("Maintain Tax..."));
        plat::ClientDataSet *map = tax->cdsMainDataSet;
        // QSKIP leaves the function, so that row ends without a verdict on storing.
        if (!map->Active()) // the shipped options may hold no map yet
            QSKIP("the tax map window opened without a map");
        map->Append();
        map->FieldByName("SLTax")->SetAsString("SR");
        map->FieldByName("PHTax")->SetAsString("TX");
        map->Post();
        if (closeAll) {
            m_app->main->dxbb_CloseAllClick();
        } else {
            m_app->main->MenuAction("dxbb_Exit")->trigger();
            // Destroys the children too, so anything written during destruction would already be
            // in the options file when it is read. The pointer is cleared because the object no
            // longer exists.
            delete m_app->main;
            m_app->main = nullptr;
        }
        DocumentWindowFixture::flushDeletes();
        plat::Variant stored;
        ReadOptionValue(m_app->optionsPath(), "TaxList", stored);
        // The flag is also the expected result: the new code must be found after Close All and be
        // absent after Exit. The quotes make the search match a whole value, so TXN would not
        // count. The Exit row relies on the initial options not holding that value.
        QCOMPARE(stored.toText().contains(QStringLiteral("\"TX\"")), closeAll);
    }

    void minimizeAndTile()
    {
        TfmMain *main = m_app->main;
        // Room for two windows side by side at their minimum width.
        main->resize(2200, 700);
        main->show();
        // Geometry is compared from here on, so the window must be on screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto *a = m_app->trigger("dxbb_SL_QT");
        auto *b = m_app->trigger("dxbb_SL_SO");
        const QRect client = main->MDIClient()->viewport()->rect();
        main->MenuAction("WindowTileVertical1")->trigger();
        QCOMPARE(a->subWindow()->geometry().left(), 0);
        QCOMPARE(a->subWindow()->geometry().height(), client.height());
        QCOMPARE(b->subWindow()->geometry().right(), client.right());
        // QRect::right() is left + width - 1, so touching windows differ by one: in an area 2200
        // wide split evenly, the first ends at 1099 and the second starts at 1100. The same holds
        // for bottom() and top() below.
        QCOMPARE(a->subWindow()->geometry().right() + 1, b->subWindow()->geometry().left());
        main->MenuAction("WindowTileHorizontal1")->trigger();
        QCOMPARE(a->subWindow()->geometry().width(), client.width());
        QCOMPARE(a->subWindow()->geometry().bottom() + 1, b->subWindow()->geometry().top());
        QCOMPARE(b->subWindow()->geometry().bottom(), client.bottom());
        main->MenuAction("WindowMinimizeAll1")->trigger();
        QVERIFY(a->subWindow()->isMinimized());
        QVERIFY(b->subWindow()->isMinimized());
        // Depends on the step before: the minimized windows are lined up along the bottom edge
        // from the left, in order of opening.
        main->MenuAction("WindowArrange1")->trigger();
        QCOMPARE(a->subWindow()->geometry().bottom(), client.bottom());
        QCOMPARE(a->subWindow()->geometry().left(), 0);
        QCOMPARE(b->subWindow()->geometry().left(), a->subWindow()->geometry().right() + 1);
        main->MenuAction("WindowCascade1")->trigger();
        QVERIFY(a->subWindow()->geometry().topLeft() != b->subWindow()->geometry().topLeft());
    }

    // Exit, About, the user guide and the five window commands carry pictures, each its own;
    // the document commands carry none.
    void menuIcons()
    {
        QSet<QByteArray> seen;
        for (const char *name :
             {"dxbb_Exit", "dxbb_About", "dxbb_UserGuide", "WindowArrange1", "WindowCascade1",
              "WindowMinimizeAll1", "WindowTileHorizontal1", "WindowTileVertical1"}) {
            const QIcon icon = m_app->main->MenuAction(QString::fromLatin1(name))->icon();
            QVERIFY2(!icon.isNull(), name);
            const QImage image = icon.pixmap(16, 16).toImage();
            // This constructor copies the pixels, so the bytes stay valid in the set after the
            // image goes out of scope.
            QByteArray bytes(reinterpret_cast<const char *>(image.constBits()),
                             int(image.sizeInBytes()));
            // Two sample points, so a picture with a transparent centre still counts as drawn if
            // the other point is not fully transparent.
            QVERIFY2(image.pixelColor(8, 8).alpha() > 0 || image.pixelColor(4, 4).alpha() > 0,
                     name);
            QVERIFY2(!seen.contains(bytes), name);
            seen.insert(bytes);
        }
        QVERIFY(m_app->main->MenuAction(QStringLiteral("dxbb_PH_PI"))->icon().isNull());
    }

    void workingDate()
    {
        TfmMain *main = m_app->main;
        const QDate before = main->lWorkingDate;
        // Relative to the starting date, so the value differs whatever that date is; QDateEdit
        // signals only a real change.
        const QDate next = before.addDays(5);
        main->dxbdcWoringDate()->setDate(next);
        QCOMPARE(main->lWorkingDate, next);
        // A text that does not read as a date changes nothing.
        main->dxbdcWoringDate()->findChild<QLineEdit *>()->setText(QStringLiteral("no date"));
        // Called directly so the handler surely runs with the unreadable text in the box.
        main->dxbdcWoringDateChange();
        QCOMPARE(main->lWorkingDate, next);
        QCOMPARE(m_app->prompts.errors, QStringList());
        // The box shows the whole year, so the user sees (and types) the century too.
        QVERIFY2(main->dxbdcWoringDate()->text().contains(QString::number(next.year())),
                 qPrintable(main->dxbdcWoringDate()->text()));
    }

    // Exit closes the main window; the children go with it, without their close step.
    void exitClosesTheMainWindow()
    {
        TfmMain *main = m_app->main;
        // A window that was never shown is not visible either, so the last check means something
        // only after this call.
        main->show();
        m_app->trigger("dxbb_SL_CS");
        main->MenuAction("dxbb_Exit")->trigger();
        QVERIFY(!main->isVisible());
    }

private:
    std::unique_ptr<DocumentWindowFixture> m_app;
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
