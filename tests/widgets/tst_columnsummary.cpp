/*
 * Feeds lists of variants one value at a time into plat::ColumnSummary and compares count, sum,
 * minimum, maximum and average with what each row expects. The rows cover decimals, currency,
 * integers and floating point, alone and mixed, along with values that must be skipped and a total
 * too large for fixed point. A separate test covers a summary that has received no number.
 */
#include "platform/core/Variant.h"
#include "platform/widgets/ColumnSummary.h"

#include <QTest>

using plat::Decimal;
using plat::Variant;

// Lets a list of variants serve as a column of test data.
Q_DECLARE_METATYPE(QList<plat::Variant>)

namespace {

// Builds the decimal from text, so "0.1" is an exact tenth and "100.00" is given with its two
// decimals. The text must be a valid number.
Variant dec(const char *text)
{
    return Variant(*Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

// A footer cell's summary over the values of its column, of each kind a field can hold.
class tst_ColumnSummary : public QObject
{
    Q_OBJECT
private slots:
    void summarisesEachKindOfNumber_data()
    {
        QTest::addColumn<QList<Variant>>("values");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");

        QTest::newRow("decimals") << QList<Variant>{dec("100.00"), dec("-20.50"), dec("1000.25")}
                                  << 3 << 1079.75 << -20.5 << 1000.25;
        QTest::newRow("decimals of different scales")
            << QList<Variant>{dec("0.125"), dec("2"), dec("-0.5"), dec("1.75")} << 4 << 3.375
            << -0.5 << 2.0;
        // Scaled amounts count ten-thousandths: 12345 is 1.2345 and -5 is -0.0005, which add up to
        // 12340, or 1.234.
        QTest::newRow("currency amounts")
            << QList<Variant>{Variant(plat::Currency::fromScaled(12345)),
                              Variant(plat::Currency::fromScaled(-5))}
            << 2 << 1.234 << -0.0005 << 1.2345;
        // Integers of different widths and signedness share one total: 7 - 3 + 200 = 204.
        QTest::newRow("whole numbers")
            << QList<Variant>{Variant(std::int32_t(7)), Variant(std::int64_t(-3)),
                              Variant(std::uint8_t(200))}
            << 3 << 204.0 << -3.0 << 200.0;
        QTest::newRow("floating point")
            << QList<Variant>{Variant(0.5), Variant(-1.25), Variant(3.0)} << 3 << 2.25 << -1.25
            << 3.0;
        QTest::newRow("decimals and floating point together")
            << QList<Variant>{dec("1.10"), Variant(0.4), dec("-3.00")} << 3 << -1.5 << -3.0 << 1.1;
        // exact: added as doubles these would read 0.30000000000000004
        QTest::newRow("tenths add up exactly")
            << QList<Variant>{dec("0.1"), dec("0.2")} << 2 << 0.3 << 0.1 << 0.2;
        // Text is left out even when it reads as a number, and so is a boolean; only 4.00 is
        // counted.
        QTest::newRow("missing and non-numeric values are left out")
            << QList<Variant>{Variant(), Variant::null(), Variant(QStringLiteral("12")),
                              Variant(true), dec("4.00")}
            << 1 << 4.0 << 4.0 << 4.0;
        // a total that no longer fits fixed point goes on in floating point
        QTest::newRow("totals beyond fixed point")
            << QList<Variant>{dec("99999999999999999999999999999999"),
                              dec("0.99999999999999999999999999999999"),
                              dec("99999999999999999999999999999999")}
            << 3 << 2e32 << 1.0 << 1e32;
    }

    void summarisesEachKindOfNumber()
    {
        QFETCH(QList<Variant>, values);
        QFETCH(int, count);
        QFETCH(double, sum);
        QFETCH(double, min);
        QFETCH(double, max);
        plat::ColumnSummary summary;
        for (const Variant &v : values)
            summary.add(v);
        QCOMPARE(summary.values(), count);
        // exactly, not within a tolerance: the sums must not pick up rounding on the way
        QVERIFY2(*summary.sum() == sum, qPrintable(QString::number(*summary.sum(), 'g', 17)));
        // The comparison is between doubles, so in the last row the minimum, 32 nines after the
        // point, reads as 1.0.
        QVERIFY(*summary.min() == min);
        QVERIFY(*summary.max() == max);
        // QCOMPARE allows a small tolerance for doubles, unlike the checks above. Each row has at
        // least one number, so count is not 0 here.
        QCOMPARE(*summary.average(), sum / count);
    }

    void nothingAddedHasNoSummary()
    {
        plat::ColumnSummary summary;
        // A null leaves the results unset, which differs from a column whose sum is 0.
        summary.add(Variant::null());
        QCOMPARE(summary.values(), 0);
        QVERIFY(!summary.sum() && !summary.min() && !summary.max() && !summary.average());
    }
};

QTEST_APPLESS_MAIN(tst_ColumnSummary)
#include "tst_columnsummary.moc"
