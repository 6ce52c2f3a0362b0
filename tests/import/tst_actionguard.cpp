#include "Books.h"
#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "ImportArchives.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const QString kPosted = QStringLiteral("Record(s) successfully posted to database");

// When the user acts during a window's action: while Verify examines the third document, while
// Post is at the third document, or while Post's closing message box is open.
enum class Moment { Verify, Post, PostMessage };
// What the user does to end the window or the program.
enum class Ending { CloseBox, CtrlF4, CloseAll, Exit };

} // namespace

Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Ending)

namespace {

// The sub-window's own "Close" command, which Ctrl+F4 runs.
QAction *closeCommand(QMdiSubWindow *sub)
{
    for (QAction *action : sub->systemMenu()->actions()) {
        if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
            return action;
    }
    return nullptr;
}

// The centre of a grid cell, in the coordinates of the table's viewport.
QPoint cellCentre(plat::GridView *view, int row, const QString &field)
{
    QTableView *table = view->tableView();
    const QModelIndex index = table->model()->index(row, view->columnIndexByField(field));
    return table->visualRect(index).center();
}

} // namespace

// A window's running action is safe from everything else the user can do while its feedback
// window or closing message box lets events through: closing the window or the program is held
// back with a message, the grids and boxes take no input, and the books end up with whole
// documents, exactly those that were marked.
class TestActionGuard : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_app = std::make_unique<DocumentWindowFixture>();
        // Shown, so that the grids are laid out for clicks and Exit shows in the visibility.
        m_app->main->show();
    }
    void cleanup()
    {
        m_app.reset();
        // Nothing of one case may fire in the next.
        QCOMPARE(WaitMessageForm.data(), nullptr);
        QCOMPARE(ProgressForm.data(), nullptr);
    }

    void endingHeldBack_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<Ending>("ending");
        const QList<std::pair<const char *, Moment>> moments = {
            {"Verify", Moment::Verify},
            {"Post", Moment::Post},
            {"Post's message box", Moment::PostMessage}};
        const QList<std::pair<const char *, Ending>> endings = {{"close box", Ending::CloseBox},
                                                                {"Ctrl+F4", Ending::CtrlF4},
                                                                {"Close All", Ending::CloseAll},
                                                                {"Exit", Ending::Exit}};
        for (const bool stock : {true, false}) {
            for (const auto &[momentName, moment] : moments) {
                for (const auto &[endingName, ending] : endings) {
                    QTest::addRow("%s, %s, %s", stock ? "stock" : "account", momentName, endingName)
                        << stock << moment << ending;
                }
            }
        }
    }
    void endingHeldBack()
    {
        QFETCH(bool, stock);
        QFETCH(Moment, moment);
        QFETCH(Ending, ending);
        DocumentWindow *w = stock ? static_cast<DocumentWindow *>(openStock(5))
                                  : static_cast<DocumentWindow *>(openAccount(5));
        plat::ClientDataSet *master = masterOf(w);
        const QPointer<DocumentWindow> alive(w);
        const QString activity =
            moment == Moment::Verify ? "verifying documents" : "posting documents";
        const QString held =
            QStringLiteral("\"%1\" is still %2. %3 when it has finished.")
                .arg(w->lCaption, activity, ending == Ending::Exit ? "Exit" : "Close it");
        bool ended = false;
        const auto endNow = [&] {
            ended = true;
            end(w, ending);
            DocumentWindowFixture::flushDeletes();
        };

        if (moment == Moment::Verify) {
            atDocument(w, stock, 3, endNow);
            w->btnVerify->click();
        } else {
            w->btnVerify->click();
            if (moment == Moment::Post) {
                atDocument(w, false, 3, endNow);
            } else {
                m_app->prompts.whileInformationShows = [&](const QString &text) {
                    if (text == kPosted)
                        endNow();
                };
            }
            w->btnPost->click();
            m_app->prompts.whileInformationShows = nullptr;
        }
        QVERIFY(ended);
        DocumentWindowFixture::flushDeletes();

        // The program runs on, the window is still there and its action came to its end.
        QVERIFY(alive);
        QVERIFY(m_app->main->isVisible());
        QVERIFY(!w->ActionRunning());
        QCOMPARE(m_app->prompts.errors, QStringList());
        QVERIFY(m_app->prompts.informations.contains(held));
        const QStringList numbers = {"G-1", "G-2", "G-3", "G-4", "G-5"};
        if (moment == Moment::Verify) {
            QCOMPARE(columnTexts(*master, "Status"), QStringList(5, "Ok"));
            QCOMPARE(columnTexts(*master, "Checked"), QStringList(5, "T"));
            QCOMPARE(booksOf(w), QStringList());
        } else {
            // Whole documents, each once, and the window shows them as posted.
            QCOMPARE(booksOf(w), QStringList({"G-1 2", "G-2 2", "G-3 2", "G-4 2", "G-5 2"}));
            QCOMPARE(columnTexts(*master, "Checked"), QStringList(5, "F"));
            QVERIFY(m_app->prompts.informations.contains(kPosted));
        }

        // Once the action has ended, the same command ends the window or the program.
        end(w, ending);
        DocumentWindowFixture::flushDeletes();
        if (ending == Ending::Exit)
            QVERIFY(!m_app->main->isVisible());
        else
            QVERIFY(!alive);
    }

    // While Post runs, clicks and keys in the window change nothing: the books get exactly the
    // documents that were marked when it started.
    void gridsHoldStill_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<QString>("input");
        QTest::newRow("account: Ctrl+Del on a row above") << false << "delete row above";
        QTest::newRow("stock: tick an unmarked row") << true << "tick unmarked";
        QTest::newRow("account: tick an unmarked row") << false << "tick unmarked";
        QTest::newRow("stock: type in the lookup box") << true << "type code";
    }
    void gridsHoldStill()
    {
        QFETCH(bool, stock);
        QFETCH(QString, input);
        DocumentWindow *w = stock ? static_cast<DocumentWindow *>(openStock(6))
                                  : static_cast<DocumentWindow *>(openAccount(6));
        plat::ClientDataSet *master = masterOf(w);
        w->btnVerify->click();
        // G-5 is left out.
        master->SetRecNo(5);
        master->Edit();
        master->FieldByName("Checked")->SetAsString("F");
        master->Post();
        m_app->prompts.confirmAnswer = true;

        bool acted = false;
        atDocument(w, false, 3, [&] {
            acted = true;
            QTableView *table = w->gvMain->tableView();
            if (input == "delete row above") {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  cellCentre(w->gvMain, 0, "DocNo"));
                QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier);
            } else if (input == "tick unmarked") {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  cellCentre(w->gvMain, 4, "Checked"));
                QTest::keyClick(table, Qt::Key_Return);
            } else if (input == "type code") {
                auto *edit = w->edCode->findChild<QLineEdit *>();
                QVERIFY(edit);
                QTest::keyClicks(edit, "400-K");
            }
        });
        w->btnPost->click();
        QVERIFY(acted);
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.confirmations, QStringList());
        QCOMPARE(booksOf(w), QStringList({"G-1 2", "G-2 2", "G-3 2", "G-4 2", "G-6 2"}));
        QCOMPARE(columnTexts(*master, "DocNo"),
                 QStringList({"G-1", "G-2", "G-3", "G-4", "G-5", "G-6"}));
        QCOMPARE(columnTexts(*master, "Checked"), QStringList(6, "F"));
        QCOMPARE(w->edCode->text(), QString());
    }

    // The feedback windows stay up until their action frees them: Escape and a close request
    // from the window manager do nothing.
    void feedbackWindowsStayUp()
    {
        auto *w = openStock(3);
        bool checked = false;
        atDocument(w, true, 2, [&] {
            checked = true;
            QVERIFY(WaitMessageForm);
            QTest::keyClick(WaitMessageForm.data(), Qt::Key_Escape);
            QVERIFY(WaitMessageForm->isVisible());
            QVERIFY(!WaitMessageForm->close());
            QVERIFY(WaitMessageForm->isVisible());
        });
        w->btnVerify->click();
        QVERIFY(checked);
        QCOMPARE(WaitMessageForm.data(), nullptr);
    }

    // A failed action's error box is part of the action: closing the window from it is held
    // back, and works once the box is gone.
    void errorBoxHeldToo()
    {
        auto *w = openStock(2);
        w->btnVerify->click();
        // Post cannot start without the window's server.
        w->ComServer.reset();
        const QPointer<DocumentWindow> alive(w);
        bool stayed = false;
        m_app->prompts.whileErrorShows = [&](const QString &) {
            w->subWindow()->close();
            DocumentWindowFixture::flushDeletes();
            stayed = !alive.isNull();
        };
        w->btnPost->click();
        m_app->prompts.whileErrorShows = nullptr;
        QCOMPARE(m_app->prompts.errors.size(), 1);
        QVERIFY(stayed);
        QVERIFY(m_app->prompts.informations.contains(
            "\"Purchase Invoice...\" is still posting documents. Close it when it has finished."));
        w->subWindow()->close();
        DocumentWindowFixture::flushDeletes();
        QVERIFY(!alive);
    }

private:
    TfmQuarn *openStock(int count)
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        QList<TestDocument> docs;
        for (int i = 1; i <= count; ++i)
            docs << goodStockDocument(QStringLiteral("G-%1").arg(i), i);
        const QString path = m_app->dir.filePath("stock.zip");
        writeArchive(path, stockHeaderFields(), stockLineFields(), docs);
        m_app->prompts.nextFileName = path;
        w->btnGetFile->click();
        return w;
    }
    TfmACInvoice *openAccount(int count)
    {
        auto *w = m_app->open<TfmACInvoice>("dxbb_APPI");
        QList<TestDocument> docs;
        for (int i = 1; i <= count; ++i)
            docs << goodAccountDocument(QStringLiteral("G-%1").arg(i), i, 2);
        const QString path = m_app->dir.filePath("account.zip");
        writeArchive(path, accountHeaderFields(), accountLineFields(), docs);
        m_app->prompts.nextFileName = path;
        w->btnGetFile->click();
        return w;
    }
    static plat::ClientDataSet *masterOf(DocumentWindow *w)
    {
        if (auto *quarn = qobject_cast<TfmQuarn *>(w))
            return quarn->cdsMain;
        return qobject_cast<TfmACInvoice *>(w)->cdsMainDataSet;
    }

    // Runs `act` once, from inside the action's event processing, when its feedback window
    // reaches the document at `position` (the wait window of the stock window's Verify shows
    // the number; the progress window shows the position).
    void atDocument(DocumentWindow *w, bool waitWindow, int position, std::function<void()> act)
    {
        auto *probe = new QTimer(w);
        probe->setInterval(0);
        const QString number = QStringLiteral("==> G-%1").arg(position);
        connect(probe, &QTimer::timeout, probe, [=] {
            const bool there =
                waitWindow ? WaitMessageForm && WaitMessageForm->text() == number
                           : ProgressForm && ProgressForm->progressBar()->value() >= position;
            if (!there)
                return;
            probe->stop();
            probe->deleteLater();
            act();
        });
        probe->start();
    }

    // Ends the window (close box, Ctrl+F4, Close All) or the program (Exit), as the user does.
    void end(DocumentWindow *w, Ending ending)
    {
        switch (ending) {
        case Ending::CloseBox:
            w->subWindow()->close();
            break;
        case Ending::CtrlF4:
            QVERIFY(closeCommand(w->subWindow()));
            closeCommand(w->subWindow())->trigger();
            break;
        case Ending::CloseAll:
            m_app->main->MenuAction("dxbb_CloseAll")->trigger();
            break;
        case Ending::Exit:
            m_app->main->MenuAction("dxbb_Exit")->trigger();
            break;
        }
    }

    QStringList booksOf(DocumentWindow *w) const
    {
        return documentsInBooks(m_app->company, w->lDocTable, "G-%");
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
};

QTEST_MAIN(TestActionGuard)
#include "tst_actionguard.moc"
