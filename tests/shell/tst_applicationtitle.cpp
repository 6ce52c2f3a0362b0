/*
 * Pins the exact title text, version suffix included, so that changing it takes a deliberate edit
 * here.
 */
#include "shell/ApplicationTitle.h"

#include <QtTest>

class TestApplicationTitle : public QObject
{
    Q_OBJECT
private slots:
    void titleIsTheProgramsName()
    {
        QCOMPARE(ApplicationTitle(), QStringLiteral("Vantora Quarn Import V5"));
    }
};

QTEST_GUILESS_MAIN(TestApplicationTitle)
#include "tst_applicationtitle.moc"
