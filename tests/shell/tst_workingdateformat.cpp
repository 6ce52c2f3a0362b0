/*
 * Checks WholeYearDateFormat in two ways: on written-out format strings with a known result, and
 * on the short formats Qt gives for real locales, where only the effect can be checked. Qt Test
 * fills the rows of a test from the function of the same name that ends in _data.
 */
#include "shell/WorkingDateFormat.h"

#include <QtTest>

// The working date's format shows the whole year whatever the locale's short format gives.
class TestWorkingDateFormat : public QObject
{
    Q_OBJECT
private slots:
    void widensTwoDigitYears_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << "M/d/yy"
                               << "M/d/yyyy";
        QTest::newRow("de_DE") << "dd.MM.yy"
                               << "dd.MM.yyyy";
        QTest::newRow("whole year already") << "yyyy-MM-dd"
                                            << "yyyy-MM-dd";
        QTest::newRow("year first") << "yy/MM/dd"
                                    << "yyyy/MM/dd";
        // Text in single quotes is literal in a Qt date format, so only the second yy may grow.
        QTest::newRow("quoted text stays") << "d 'yy' M yy"
                                           << "d 'yy' M yyyy";
        QTest::newRow("no year") << "d MMM"
                                 << "d MMM";
    }

    void widensTwoDigitYears()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(WholeYearDateFormat(format), expected);
    }

    void everyShortFormatShowsTheCentury_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const char *name : {"en_US", "de_DE", "en_GB", "fr_FR", "ja_JP", "zh_CN", "C"})
            QTest::newRow(name) << QLocale(QString::fromLatin1(name));
    }

    void everyShortFormatShowsTheCentury()
    {
        QFETCH(QLocale, locale);
        const QDate date(2026, 3, 9);
        const QString format = WholeYearDateFormat(locale.dateFormat(QLocale::ShortFormat));
        const QString text = locale.toString(date, format);
        QVERIFY2(text.contains(QLatin1String("2026")), qPrintable(text));
        // Reading back gives the same day only if the text holds the century: a bare 26 would be
        // read as 1926 by default.
        QCOMPARE(locale.toDate(text, format), date);
    }
};

QTEST_GUILESS_MAIN(TestWorkingDateFormat)
#include "tst_workingdateformat.moc"
