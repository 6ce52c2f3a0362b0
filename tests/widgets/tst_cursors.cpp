/*
 * Checks that the SQL wait cursor can be told from Qt's own cursors, and that the screen cursor
 * acts as a single value on top of Qt's stack of override cursors. That stack belongs to the whole
 * application, so it is reset after each test.
 */
#include "platform/widgets/Cursors.h"

#include <QApplication>
#include <QTest>

class tst_Cursors : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { plat::SetScreenCursorDefault(); }

    void sqlWaitCursorIsItsOwn()
    {
        const QCursor &sql = plat::SqlWaitCursor();
        QCOMPARE(sql.shape(), Qt::BitmapCursor);
        QVERIFY(!sql.pixmap().isNull());
        QVERIFY(plat::IsSqlWaitCursor(sql));
        // A copy must still be recognised, since cursors are passed about by value.
        QVERIFY(plat::IsSqlWaitCursor(QCursor(sql)));
        QVERIFY(!plat::IsSqlWaitCursor(QCursor(Qt::WaitCursor)));
        QVERIFY(!plat::IsSqlWaitCursor(QCursor(Qt::BusyCursor)));
        QVERIFY(!plat::IsSqlWaitCursor(QCursor(Qt::ArrowCursor)));
    }

    void screenCursorIsOneValue()
    {
        QVERIFY(plat::IsScreenCursorDefault());
        plat::SetScreenCursor(plat::SqlWaitCursor());
        QVERIFY(plat::IsSqlWaitCursorShown());
        // a second setting replaces the first instead of stacking on it
        plat::SetScreenCursor(QCursor(Qt::WaitCursor));
        QVERIFY(!plat::IsSqlWaitCursorShown());
        QCOMPARE(plat::ScreenCursor().shape(), Qt::WaitCursor);
        // Takes one entry off Qt's stack; the default is back only if the two settings above left
        // a single entry.
        QApplication::restoreOverrideCursor();
        QVERIFY(plat::IsScreenCursorDefault());

        plat::SetScreenCursor(plat::SqlWaitCursor());
        plat::SetScreenCursor(plat::SqlWaitCursor());
        plat::SetScreenCursorDefault();
        QVERIFY(plat::IsScreenCursorDefault());
        QCOMPARE(plat::ScreenCursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(tst_Cursors)
#include "tst_cursors.moc"
