#include "platform/widgets/PaintPacer.h"
#include "platform/widgets/ScreenFrame.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <memory>

using plat::PaintPacer;
using plat::ScreenFrameMilliseconds;

namespace {

// A window that counts its repaints, remembers the text it last painted and can take its time
// painting, as a window full of grids does.
class PaintedWindow : public QWidget
{
public:
    int paints = 0;
    qint64 paintingNanoseconds = 0;
    int paintMilliseconds = 0;
    QString text;
    QString painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QElapsedTimer clock;
        clock.start();
        ++paints;
        painted = text;
        QPainter(this).drawText(rect(), text);
        while (clock.elapsed() < paintMilliseconds) {
        }
        paintingNanoseconds += clock.nsecsElapsed();
    }
};

} // namespace

class tst_PaintPacer : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<PaintedWindow>();
        m_window->resize(200, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
        m_window->paints = 0;
        m_window->paintingNanoseconds = 0;
    }
    void cleanup() { m_window.reset(); }

    // Work that lets events through thousands of times a second repaints a changed window once
    // a frame, not at every pass.
    void windowRepaintsAtMostOnceAFrame()
    {
        PaintPacer pacer;
        QElapsedTimer clock;
        clock.start();
        for (int pass = 0; pass < 300; ++pass) {
            m_window->text = QString::number(pass);
            m_window->update();
            QCoreApplication::processEvents();
        }
        const qint64 frames = clock.elapsed() / ScreenFrameMilliseconds;
        QVERIFY2(m_window->paints >= 1, "the window is still repainted");
        QVERIFY2(m_window->paints <= frames + 2,
                 qPrintable(
                     QStringLiteral("%1 repaints in %2 frames").arg(m_window->paints).arg(frames)));
    }

    // A window slower to paint than a frame is painted less often: painting takes a tenth of the
    // time at most, whatever a repaint costs.
    void paintingTakesATenthOfTheTimeAtMost()
    {
        m_window->paintMilliseconds = 10;
        PaintPacer pacer;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500) {
            m_window->update();
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = clock.nsecsElapsed();
        QVERIFY(m_window->paints >= 2);
        // One repaint may be under way as the time is up.
        const qint64 onePaint = m_window->paintingNanoseconds / m_window->paints;
        QVERIFY2(m_window->paintingNanoseconds <= elapsed / 10 + onePaint,
                 qPrintable(QStringLiteral("%1 ms of painting in %2 ms")
                                .arg(m_window->paintingNanoseconds / 1000000)
                                .arg(elapsed / 1000000)));
    }

    // A repaint held back comes by itself when it is due, without another pass of the work, and
    // at once when the pacer goes.
    void heldRepaintIsMade_data()
    {
        QTest::addColumn<bool>("pacerGoes");
        QTest::newRow("when due") << false;
        QTest::newRow("when the pacer goes") << true;
    }
    void heldRepaintIsMade()
    {
        QFETCH(bool, pacerGoes);
        // A slow window, so that its pause outlasts any hold-up of a busy machine between passes.
        m_window->paintMilliseconds = 50;
        auto pacer = std::make_unique<PaintPacer>();
        m_window->text = QStringLiteral("first");
        m_window->update();
        QCoreApplication::processEvents();
        QCOMPARE(m_window->painted, QStringLiteral("first"));
        m_window->text = QStringLiteral("last");
        m_window->update();
        QCoreApplication::processEvents();
        QCOMPARE(m_window->painted, QStringLiteral("first")); // within the frame: held
        if (pacerGoes) {
            pacer.reset();
            QCoreApplication::processEvents();
            QCOMPARE(m_window->painted, QStringLiteral("last"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_window->painted, QStringLiteral("last"), 1000);
        }
        // Later changes are painted as before.
        pacer.reset();
        m_window->paintMilliseconds = 0;
        m_window->text = QStringLiteral("after");
        m_window->update();
        QCoreApplication::processEvents();
        QCOMPARE(m_window->painted, QStringLiteral("after"));
    }

    // The work's own feedback paces itself: its window is repainted whenever it asks.
    void windowLeftAloneRepaintsAtEveryPass()
    {
        PaintPacer pacer;
        pacer.leaveAlone(m_window.get());
        for (int pass = 0; pass < 20; ++pass) {
            m_window->update();
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_window->paints, 20);
    }

    // Only repaints wait: what the user does meanwhile is handled at the next pass.
    void otherEventsAreNotHeld()
    {
        PaintPacer pacer;
        m_window->update();
        QCoreApplication::processEvents();
        for (int pass = 0; pass < 3; ++pass) {
            bool ran = false;
            QTimer::singleShot(0, this, [&ran] { ran = true; });
            m_window->update();
            QCoreApplication::processEvents();
            QVERIFY(ran);
        }
    }

private:
    std::unique_ptr<PaintedWindow> m_window;
};

QTEST_MAIN(tst_PaintPacer)
#include "tst_paintpacer.moc"
