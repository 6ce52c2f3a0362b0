/*
 * Exercises the main window through its own accessors, with no company data behind it. init
 * supplies the ProgramFolder and the ScriptedPrompts before a test constructs TfmMain, because the
 * login check already runs during construction. Some tests call a handler such as Timer1Timer
 * directly or send an event and look at once; those about focus, idle time and the modal box need
 * a running event loop and wait for it.
 */
#include "ProgramFolder.h"
#include "ScriptedPrompts.h"
#include "shell/ActionRunner.h"
#include "shell/ApplicationTitle.h"
#include "shell/fmMainUnit.h"
#include "support/fmAboutUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

// The main window's frame: texts, warning blink, status bar, hints, idle refresh, Enter moves
// and the action runner as the window exposes it.
class TestMainWindowFrame : public QObject
{
    Q_OBJECT
private slots:
    // No server is registered here: the login check's message is answered.
    void init()
    {
        m_folder = std::make_unique<ProgramFolder>();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        m_prompts.reset();
        m_folder.reset();
    }

    void designValues()
    {
        TfmMain w;
        QCOMPARE(w.windowTitle(), QStringLiteral("fmMain"));
        QCOMPARE(w.findChild<QLabel *>("Label2")->text(),
                 QStringLiteral("This Program Import Data From Vantora to Vantora Quarn"));
        QCOMPARE(w.lbWarning()->text(), QStringLiteral("!!! WARNING !!!"));
        QCOMPARE(w.findChild<QLabel *>("Label1")->text(),
                 QStringLiteral("Please Backup Before Run this Application"));
        // isVisibleTo tells whether the label would show if the window were shown, so the test
        // needs no show().
        QVERIFY(w.lbWarning()->isVisibleTo(&w));
        QCOMPARE(w.Timer1()->interval(), 500);
        QVERIFY(w.Timer1()->isActive());
        QVERIFY(w.MDIClient());
        QCOMPARE(w.centralWidget(), w.MDIClient());
    }

    void statusItemsLeftToRight()
    {
        TfmMain w;
        // Positions are settled by the layout once the window is shown, hence the wait below
        // before any of them is read.
        w.resize(900, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<QWidget *> items{w.edApplicationMessage(), w.dxbdcWoringDate(),
                                     w.dxbs_CapsLock(), w.dxbs_NumLock(), w.dxbs_Version()};
        // Pairs an item with its left neighbour, four comparisons for five items. mapTo brings
        // both into window coordinates, since x() alone is relative to the parent widget.
        for (int i = 1; i < items.size(); ++i) {
            const int left = items.at(i - 1)->mapTo(&w, QPoint(0, 0)).x();
            const int right = items.at(i)->mapTo(&w, QPoint(0, 0)).x();
            QVERIFY2(left < right, qPrintable(items.at(i)->objectName()));
        }
        QCOMPARE(w.edApplicationMessage()->width(), 250);
        QCOMPARE(w.findChild<QLabel *>("dxbdcWoringDateCaption")->text(),
                 QStringLiteral("Working Date :"));
        QCOMPARE(w.dxbdcWoringDate()->statusTip(), QStringLiteral("Working Date"));
        QCOMPARE(w.dxbs_CapsLock()->text(), QStringLiteral("CAPS"));
        QCOMPARE(w.dxbs_NumLock()->text(), QStringLiteral("NUM"));
        QCOMPARE(w.dxbs_Version()->statusTip(), QStringLiteral("Application Version"));
    }

    void warningBlinksSixtyTicksThenStays()
    {
        TfmMain w;
        QCOMPARE(w.Timer1Tag(), 0);
        // The slot is called directly instead of waiting 500 ms a tick, and no event loop runs
        // that could add real ticks. Odd ticks hide the label and even ones show it: tick 1 hides,
        // tick 2 shows, tick 60 shows.
        for (int tick = 1; tick <= 60; ++tick) {
            w.Timer1Timer();
            QCOMPARE(w.lbWarning()->isVisibleTo(&w), tick % 2 == 0);
            QVERIFY(w.Timer1()->isActive());
        }
        w.Timer1Timer(); // the 61st tick
        QCOMPARE(w.Timer1Tag(), 61);
        QVERIFY(!w.Timer1()->isActive());
        QVERIFY(w.lbWarning()->isVisibleTo(&w));
    }

    void warningShownWhenTheLastTickFindsItHidden()
    {
        TfmMain w;
        // 59 is odd, so the label is hidden after the loop. Tick 60 shows it, and tick 61 must
        // stop the timer without hiding it again.
        for (int tick = 1; tick <= 59; ++tick)
            w.Timer1Timer();
        QVERIFY(!w.lbWarning()->isVisibleTo(&w));
        w.Timer1Timer();
        w.Timer1Timer();
        QVERIFY(!w.Timer1()->isActive());
        QVERIFY(w.lbWarning()->isVisibleTo(&w));
    }

    void hintsGoToTheStatusMessage()
    {
        TfmMain w;
        QStatusTipEvent tip(QStringLiteral("Working Date"));
        QCoreApplication::sendEvent(w.dxbdcWoringDate(), &tip);
        QCOMPARE(w.edApplicationMessage()->text(), QStringLiteral("Working Date"));
        // An empty tip clears the hint, and the message then falls back to the application title.
        // The braces matter: with round brackets this line would declare a function.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(w.dxbdcWoringDate(), &none);
        QCOMPARE(w.edApplicationMessage()->text(), ApplicationTitle());
        // A menu item's hint reaches the message through its menu.
        w.dxbb_About()->setStatusTip(QStringLiteral("About the program"));
        w.dxbb_About()->showStatusText(w.menuBar());
        QCOMPARE(w.edApplicationMessage()->text(), QStringLiteral("About the program"));
    }

    void keyLocksRefreshedWhenIdle()
    {
        TfmMain w;
        // Both start enabled, so that the disabled state checked below can only come from the idle
        // refresh.
        w.dxbs_CapsLock()->setEnabled(true);
        w.dxbs_NumLock()->setEnabled(true);
        // No X server here: both keys read as off at the next idle moment, which only a running
        // event loop reaches.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(!w.dxbs_CapsLock()->isEnabled());
        QVERIFY(!w.dxbs_NumLock()->isEnabled());
    }

    void enterMovesBetweenTheWindowsOwnControls()
    {
        TfmMain w;
        auto *first = new QLineEdit;
        auto *second = new QLineEdit;
        // addWidget gives the edits to the status bar, which deletes them with the window. They
        // follow each other in the focus order.
        w.statusBar()->addWidget(first);
        w.statusBar()->addWidget(second);
        QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
        w.show();
        // A widget gets the keyboard focus only in an active window, so being exposed is not
        // enough here.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());

        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(returnPressed.count(), 0); // the key was consumed

        // Shift turns the direction round, and the keypad's Enter counts like Return.
        QTest::keyClick(second, Qt::Key_Enter, Qt::ShiftModifier);
        QTRY_VERIFY(first->hasFocus());

        // Other keys must pass the window's key handling untouched and reach the edit.
        QTest::keyClick(first, Qt::Key_A);
        QCOMPARE(first->text(), QStringLiteral("a"));
    }

    void enterInADocumentWindowIsLeftAlone()
    {
        TfmMain w;
        auto *form = new QWidget;
        auto *edit = new QLineEdit(form);
        // Gives the focus somewhere to go; without a second edit, staying in the first would prove
        // nothing.
        new QLineEdit(form);
        w.MDIClient()->addSubWindow(form)->show();
        QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Return);
        // Lets a focus move that was merely queued take place before the focus is checked.
        QCoreApplication::processEvents();
        QVERIFY(edit->hasFocus());
        QCOMPARE(returnPressed.count(), 1);
    }

    void showWaitWritesTheElapsedTimeAndPassesExceptionsOn()
    {
        TfmMain w;
        w.edApplicationMessage()->setText(QStringLiteral("before"));
        try {
            w.ShowWait([] { throw std::runtime_error("action failed"); });
            QFAIL("the exception was swallowed");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("action failed"));
        }
        // The old text "before" is gone, so the time is written on the exception path too. A null
        // override cursor means that no wait cursor was left behind by the throw.
        QVERIFY(w.edApplicationMessage()->text().startsWith(QStringLiteral("[Elapsed Time: ")));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void aboutItemCaptionAtStartUp()
    {
        TfmMain w;
        QCOMPARE(w.dxbb_About()->text(), QStringLiteral("&About Vantora Quarn Import V5..."));
        // the about box comes up modally; close it as the user would
        QString shownTitle;
        // Has to be queued before trigger(), which does not return while the box is open; the zero
        // timer then fires inside the box's own event loop. If no visible box is found, shownTitle
        // stays empty and the comparison below fails.
        QTimer::singleShot(0, [&shownTitle] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<TfmAbout *>(top); box && box->isVisible()) {
                    shownTitle = box->findChild<QLabel *>(QStringLiteral("lbAppName"))->toolTip();
                    box->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
                }
            }
        });
        w.dxbb_About()->trigger();
        QCOMPARE(shownTitle, QApplication::applicationName());
        QVERIFY(m_prompts->errors.isEmpty());
    }

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

QTEST_MAIN(TestMainWindowFrame)
#include "tst_mainwindowframe.moc"
