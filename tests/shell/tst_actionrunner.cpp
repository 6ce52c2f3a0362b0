/*
 * Checks how an action is run under the SQL-wait cursor and how its elapsed time is reported. The
 * runner gets a callback for the message, and each test collects the text there and reads the
 * screen cursor during and after the action. The cursor belongs to the whole application, so
 * nested calls share it and a test can leave it changed for the next one.
 */
#include "platform/widgets/Cursors.h"
#include "shell/ActionRunner.h"

#include <QGuiApplication>
#include <QtTest>
#include <stdexcept>

namespace {

bool cursorIsDefault()
{
    return plat::IsScreenCursorDefault();
}

// The SQL-wait cursor as its own mark, other cursors by shape.
QString shownCursor()
{
    // Asked first, so that the SQL-wait cursor gets its own mark and is never reported by a shape
    // number.
    if (plat::IsSqlWaitCursorShown())
        return QStringLiteral("sql-wait");
    return QString::number(plat::ScreenCursor().shape());
}

const QString kSqlWait = QStringLiteral("sql-wait");

} // namespace

class TestActionRunner : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test. Some tests end on purpose with another cursor showing, and the next
    // one must start from the default.
    void cleanup() { plat::SetScreenCursorDefault(); }

    void elapsedTimeMessage_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << qint64(0) << ":"
                                 << "[Elapsed Time: 00:00:00:000 ]";
        QTest::newRow("one and a half seconds") << qint64(1500) << ":"
                                                << "[Elapsed Time: 00:00:01:500 ]";
        // 3723004 ms is 3600000 + 2 × 60000 + 3 × 1000 + 4, so each part gets a different value
        // and a swapped pair would show.
        QTest::newRow("each part") << qint64(3723004) << ":"
                                   << "[Elapsed Time: 01:02:03:004 ]";
        // 25 hours and 59 seconds show as 01:00:59: whole days are dropped from the hours.
        QTest::newRow("hours wrap at a day") << qint64(25 * 3600000LL + 59000) << ":"
                                             << "[Elapsed Time: 01:00:59:000 ]";
        // The separator also stands before the milliseconds, not only between hours, minutes and
        // seconds.
        QTest::newRow("locale separator") << qint64(1500) << "."
                                          << "[Elapsed Time: 00.00.01.500 ]";
    }
    void elapsedTimeMessage()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QCOMPARE(ActionRunner::ElapsedTimeMessage(milliseconds, separator), expected);
    }

    void runsAtOnceUnderTheWaitCursorAndRestoresIt()
    {
        QStringList written;
        ActionRunner runner([&](const QString &text) { written << text; });
        QString during;
        bool ran = false;
        runner.Run([&] {
            ran = true;
            during = shownCursor();
        });
        // Already true when Run returns, so the action is not put off to the event loop.
        QVERIFY(ran);
        QCOMPARE(during, kSqlWait);
        QVERIFY(cursorIsDefault());
        QCOMPARE(written.size(), 1);
        // Escaped because the system's separator may be a character such as a dot, which would
        // match anything in a pattern.
        const QString sep = QRegularExpression::escape(ActionRunner::SystemTimeSeparator());
        const QRegularExpression shape(
            QStringLiteral("^\\[Elapsed Time: \\d\\d%1\\d\\d%1\\d\\d%1\\d\\d\\d \\]$").arg(sep));
        QVERIFY2(shape.match(written.first()).hasMatch(), qPrintable(written.first()));
    }

    void measuresTheActionsDuration()
    {
        QString written;
        ActionRunner runner([&](const QString &text) { written = text; });
        runner.Run([] { QThread::msleep(120); });
        const QString sep = ActionRunner::SystemTimeSeparator();
        // The message ends in three digits, a space and a bracket. For "120 ]" the last five
        // characters start at the digits, and three of them give 120.
        const qint64 millis = written.mid(written.size() - 5, 3).toLongLong();
        // Fixes hours, minutes and seconds at 00, so the milliseconds read above are the whole
        // duration.
        QVERIFY2(
            written.startsWith(QStringLiteral("[Elapsed Time: 00") + sep + "00" + sep + "00" + sep),
            qPrintable(written));
        QVERIFY2(millis >= 120 && millis < 1000, qPrintable(written));
    }

    void exceptionPassesOnAfterCursorAndTime()
    {
        QStringList written;
        ActionRunner runner([&](const QString &text) { written << text; });
        try {
            runner.Run([] { throw std::runtime_error("boom"); });
            // Reached only if Run returns normally, that is, if it kept the exception to itself.
            QFAIL("the exception was swallowed");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("boom"));
        }
        QVERIFY(cursorIsDefault());
        // The time is reported for a failed action too, and before the exception reaches the
        // caller.
        QCOMPARE(written.size(), 1);
        QVERIFY(written.first().startsWith(QStringLiteral("[Elapsed Time: ")));
    }

    void nestedCallsRestoreOnlyAtTheOutermost()
    {
        QStringList written;
        ActionRunner runner([&](const QString &text) { written << text; });
        QString afterInner;
        runner.Run([&] {
            runner.Run([] { QThread::msleep(5); });
            afterInner = shownCursor();
            written << QStringLiteral("outer body ends");
        });
        // The end of the inner call must leave the wait cursor, because the outer action is still
        // running.
        QCOMPARE(afterInner, kSqlWait);
        QVERIFY(cursorIsDefault());
        // The order is the inner time, the line from the outer body, then the outer time: each
        // call reports for itself as it ends.
        QCOMPARE(written.size(), 3);
        QCOMPARE(written.at(1), QStringLiteral("outer body ends"));
        QVERIFY(written.last().startsWith(QStringLiteral("[Elapsed Time: ")));
    }

    void nestedExceptionStillKeepsTheOuterCursor()
    {
        ActionRunner runner([](const QString &) {});
        QString afterInner;
        runner.Run([&] {
            try {
                // The inner call is left by an exception here, a different way out from a normal
                // return, and it must not reset the cursor either.
                runner.Run([] { throw std::runtime_error("inner"); });
            } catch (const std::runtime_error &) {
            }
            afterInner = shownCursor();
        });
        QCOMPARE(afterInner, kSqlWait);
        QVERIFY(cursorIsDefault());
    }

    // The runner must not put the default back over a cursor that the action chose itself.
    void aCursorSetByTheActionStays()
    {
        ActionRunner runner([](const QString &) {});
        runner.Run([] { plat::SetScreenCursor(QCursor(Qt::CrossCursor)); });
        QCOMPARE(shownCursor(), QString::number(Qt::CrossCursor));
    }

    void anotherCursorOnEntryIsReplacedAndLeft()
    {
        plat::SetScreenCursor(QCursor(Qt::IBeamCursor));
        ActionRunner runner([](const QString &) {});
        QString during;
        runner.Run([&] { during = shownCursor(); });
        QCOMPARE(during, kSqlWait);
        // A cursor found on entry is not brought back: the wait cursor stays after the call, until
        // something else resets it.
        QCOMPARE(shownCursor(), kSqlWait);
    }
};

// Needs the full application object, since cursors do not work without a graphical one.
QTEST_MAIN(TestActionRunner)
#include "tst_actionrunner.moc"
