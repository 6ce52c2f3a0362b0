/*
 * Checks two nets for exceptions that leave a handler: the guardedSlot wrapper around a lambda
 * connected to a signal, and the event delivery of VantoraApplication. A test provokes the handler
 * and then reads the errors list of the ScriptedPrompts object, which init makes anew so that
 * messages of one test do not count in the next.
 */
#include "ScriptedPrompts.h"
#include "platform/core/Exceptions.h"
#include "shell/GuardedSlot.h"
#include "shell/VantoraApplication.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// A widget whose event handling fails, as a handler that lets an exception out would.
class FailingWidget : public QWidget
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw plat::Exception(QStringLiteral("handler failed"));
        return QWidget::event(event);
    }
};

} // namespace

// Exceptions of event handlers end in the application's default error box; the program runs on.
class TestGuardedHandlers : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_prompts = std::make_unique<ScriptedPrompts>(); }
    void cleanup() { m_prompts.reset(); }

    void guardedSlotShowsTheMessage_data()
    {
        QTest::addColumn<bool>("platformError");
        QTest::newRow("platform exception") << true;
        QTest::newRow("standard exception") << false;
    }
    void guardedSlotShowsTheMessage()
    {
        QFETCH(bool, platformError);
        QPushButton button;
        int after = 0;
        // Slots run in the order they were connected, so the throwing one comes before the
        // counter.
        QObject::connect(&button, &QPushButton::clicked, &button,
                         guardedSlot(&button, [platformError] {
                             if (platformError)
                                 throw plat::Exception(QStringLiteral("Record not found"));
                             throw std::runtime_error("Record not found");
                         }));
        QObject::connect(&button, &QPushButton::clicked, &button, [&] { ++after; });
        button.click();
        QCOMPARE(m_prompts->errors, QStringList{"Record not found"});
        QCOMPARE(after, 1); // the signal went on to the next receiver
    }

    void guardedSlotPassesTheSignalsArguments()
    {
        QPushButton button;
        // toggle() changes nothing on a button that is not checkable, and toggled would not be
        // emitted.
        button.setCheckable(true);
        bool received = false;
        QObject::connect(&button, &QPushButton::toggled, &button,
                         guardedSlot(&button, [&](bool checked) { received = checked; }));
        button.toggle();
        QVERIFY(received);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void applicationCatchesWhatAHandlerLetsOut()
    {
        FailingWidget widget;
        QEvent event(QEvent::User);
        // sendEvent delivers before it returns; false is the result when the handler threw instead
        // of giving one.
        QCOMPARE(QCoreApplication::sendEvent(&widget, &event), false);
        QCOMPARE(m_prompts->errors, QStringList{"handler failed"});

        // Also from the running event loop.
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        // The first message is still in the list, so the posted event brings the count to 2.
        QTRY_COMPARE(m_prompts->errors.size(), 2);
    }

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

int main(int argc, char *argv[])
{
    // QTEST_MAIN would make a plain QApplication, without the exception handling tested here.
    VantoraApplication app(argc, argv);
    TestGuardedHandlers test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_guardedhandlers.moc"
