/*
 * Checks the two small feedback windows, a wait message and a progress bar, that are shown while
 * work runs without returning to the event loop. The tests drive them through free functions and
 * look at the result through the global pointers WaitMessageForm and ProgressForm. The main window
 * is shown and registered once, before the first test, and both feedback windows are freed after
 * every test, so each test starts without them. Paint events counted by an event filter show how
 * often the windows are really drawn.
 */
#include "support/feedback/FeedbackWindows.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

namespace {

// About one frame of a 60 Hz screen; it sets both the waits and the number of repaints allowed.
constexpr int FrameMilliseconds = 16;

// Counts the paint events sent to the object it is installed on. The base filter returns false, so
// the watched window still gets the event and paints itself.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class tst_FeedbackWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_main.setGeometry(100, 120, 800, 600);
        m_main.show();
        SetFeedbackMainWindow(&m_main);
    }
    void cleanup()
    {
        // Runs after each test and each data row, also after a failed one, so no window is carried
        // over into the next.
        FreeWaitMessageForm();
        FreeProgressForm();
    }

    void waitMessageWindowIsStayOnTopWithoutCloseBox()
    {
        QVERIFY(!WaitMessageForm);
        ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> IV-0001"));
        QVERIFY(WaitMessageForm);
        QVERIFY(WaitMessageForm->isVisible());
        QVERIFY(!WaitMessageForm->isModal());
        QCOMPARE(WaitMessageForm->parentWidget(), nullptr);
        QCOMPARE(WaitMessageForm->windowTitle(), QStringLiteral("Verifying Document..."));
        QCOMPARE(WaitMessageForm->text(), QStringLiteral("==> IV-0001"));
        const Qt::WindowFlags flags = WaitMessageForm->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QCOMPARE(WaitMessageForm->frameGeometry().size(), QSize(300, 80));
        // centred on the main window
        const QRect main = m_main.frameGeometry();
        // With a main window frame of 800 by 600 the offset is (250, 260). Frame geometry is used
        // on both sides because the title bar and borders count in the centring.
        QCOMPARE(WaitMessageForm->frameGeometry().topLeft(),
                 main.topLeft() + QPoint((main.width() - 300) / 2, (main.height() - 80) / 2));
    }

    void waitMessageReusesItsWindow()
    {
        ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> A"));
        // A QPointer turns null when its window is deleted, so a window that was freed and created
        // again cannot pass for the first one.
        const QPointer<WaitMessageWindow> first = WaitMessageForm;
        ShowWaitMessage(QStringLiteral("Second"), QStringLiteral("==> B"));
        QCOMPARE(WaitMessageForm.data(), first.data());
        QCOMPARE(WaitMessageForm->windowTitle(), QStringLiteral("Second"));
        QCOMPARE(WaitMessageForm->text(), QStringLiteral("==> B"));
    }

    // The caller goes on working without an event loop, so the new text must be painted inside
    // the call itself.
    void waitMessageIsPaintedBeforeTheCallReturns()
    {
        ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> A"));
        QVERIFY(QTest::qWaitForWindowExposed(WaitMessageForm));
        QTest::qWait(2 * FrameMilliseconds); // the next text is due on screen
        // Installed only after the window is exposed, so the paints of its first appearance are
        // not counted.
        PaintCounter paints;
        WaitMessageForm->installEventFilter(&paints);
        ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> B"));
        QVERIFY(paints.count > 0);
    }

    // An action sets a text per document, thousands a second: the window is painted as often as
    // a screen shows it, and the text held back comes on screen with the first call after.
    void waitMessagePaintsAtMostOncePerFrame()
    {
        ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> A"));
        QVERIFY(QTest::qWaitForWindowExposed(WaitMessageForm));
        PaintCounter paints;
        WaitMessageForm->installEventFilter(&paints);
        constexpr int Calls = 50;
        for (int i = 0; i < Calls; ++i)
            ShowWaitMessage(QStringLiteral("Verifying Document..."),
                            QStringLiteral("==> IV-%1").arg(i));
        // Fifty calls must cause fewer than 25 paints. At one paint per 16 ms that leaves the loop
        // nearly 400 ms, so a slow machine still passes.
        QVERIFY2(paints.count < Calls / 2, qPrintable(QString::number(paints.count)));

        // After two frames the next call is free to paint at once. The count is cleared after the
        // wait because the wait runs the event loop, which may itself paint.
        QTest::qWait(2 * FrameMilliseconds);
        paints.count = 0;
        ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> IV-last"));
        QCOMPARE(paints.count, 1);
        QCOMPARE(WaitMessageForm->text(), QStringLiteral("==> IV-last"));
    }

    void progressWindowSecondCallUpdatesTheOneBar()
    {
        ShowProgressWindow(QStringLiteral("Verifying Database..."), 10, 1);
        const QPointer<ProgressWindow> first = ProgressForm;
        ShowProgressWindow(QStringLiteral("Updating Database..."), 20, 7);
        QCOMPARE(ProgressForm.data(), first.data());
        QCOMPARE(ProgressForm->findChildren<QProgressBar *>().size(), 1);
        QProgressBar *bar = ProgressForm->progressBar();
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 20);
        QCOMPARE(bar->value(), 7);
        QCOMPARE(ProgressForm->windowTitle(), QStringLiteral("Updating Database..."));
        QCOMPARE(bar->geometry().topLeft(), QPoint(6, 13));
        QCOMPARE(bar->width(), 280);
        QCOMPARE(ProgressForm->frameGeometry().size(), QSize(300, 80));
        QVERIFY(ProgressForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!ProgressForm->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void freeingMakesTheNextCallCreateAFreshWindow()
    {
        ShowProgressWindow(QStringLiteral("Updating Database..."), 3, 3);
        const QPointer<ProgressWindow> first = ProgressForm;
        FreeProgressForm();
        QVERIFY(!ProgressForm);
        // The second pointer shows that the window itself is gone when the call returns, not only
        // that the global pointer was cleared.
        QVERIFY(!first);
        ShowProgressWindow(QStringLiteral("Updating Database..."), 5, 1);
        QVERIFY(ProgressForm);
        QCOMPARE(ProgressForm->progressBar()->maximum(), 5);
        QCOMPARE(ProgressForm->progressBar()->value(), 1);

        ShowWaitMessage(QStringLiteral("c"), QStringLiteral("t"));
        const QPointer<WaitMessageWindow> wait = WaitMessageForm;
        FreeWaitMessageForm();
        QVERIFY(!WaitMessageForm);
        QVERIFY(!wait);
    }

    void eachUpdateProcessesPendingEvents_data()
    {
        QTest::addColumn<bool>("progress");
        QTest::newRow("wait message") << false;
        QTest::newRow("progress window") << true;
    }
    void eachUpdateProcessesPendingEvents()
    {
        QFETCH(bool, progress);
        // The first call creates the window and the second updates the existing one; both must
        // process events.
        for (int call = 1; call <= 2; ++call) {
            bool ran = false;
            // A zero timer fires only when events are processed, and the test runs no loop of its
            // own, so the flag can be set only inside the feedback call.
            QTimer::singleShot(0, this, [&ran] { ran = true; });
            if (progress)
                ShowProgressWindow(QStringLiteral("Updating Database..."), 2, call);
            else
                ShowWaitMessage(QStringLiteral("Verifying Document..."), QStringLiteral("==> x"));
            QVERIFY2(ran, "a click queued while the action runs is handled at the next update");
        }
    }

    // An action updates its feedback window per document, thousands a second: the other windows
    // repaint what changed once a frame meanwhile, and at once again when the action ends.
    void otherWindowsRepaintAtAPaceWhileFeedbackIsUp_data()
    {
        QTest::addColumn<bool>("progress");
        QTest::newRow("wait message") << false;
        QTest::newRow("progress window") << true;
    }
    void otherWindowsRepaintAtAPaceWhileFeedbackIsUp()
    {
        QFETCH(bool, progress);
        // A window not yet on screen would not paint, and its first paint must not be counted
        // below.
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
        PaintCounter paints;
        m_main.installEventFilter(&paints);
        QElapsedTimer clock;
        clock.start();
        constexpr int Documents = 300;
        for (int document = 1; document <= Documents; ++document) {
            // Only schedules a repaint; it is delivered when the feedback call processes events,
            // unless it is held back.
            m_main.update();
            if (progress)
                ShowProgressWindow(QStringLiteral("Updating Database..."), Documents, document);
            else
                ShowWaitMessage(QStringLiteral("Verifying Document..."),
                                QStringLiteral("==> IV-%1").arg(document));
        }
        const qint64 frames = clock.elapsed() / FrameMilliseconds;
        // If the loop takes 85 ms, that is 5 whole frames, so at most 7 repaints may occur. The
        // extra two allow for the first repaint and the part of a frame lost in the division.
        QVERIFY2(
            paints.count <= frames + 2,
            qPrintable(QStringLiteral("%1 repaints in %2 frames").arg(paints.count).arg(frames)));
        // Freeing the windows ends the slower pace. Events are processed before the count is
        // cleared, so a repaint held back during the loop is not taken for the one requested next.
        FreeWaitMessageForm();
        FreeProgressForm();
        QCoreApplication::processEvents();
        paints.count = 0;
        m_main.update();
        QCoreApplication::processEvents();
        QCOMPARE(paints.count, 1);
    }

private:
    QMainWindow m_main;
};

QTEST_MAIN(tst_FeedbackWindows)
#include "tst_feedbackwindows.moc"
