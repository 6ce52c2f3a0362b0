/*
 * Checks how numbers become text: FormatFloat with a format string, and CellText for a cell's
 * value with or without a format. Separators come from the default QLocale, which is shared by the
 * whole process. The test case therefore fixes it to US English at the start, and the German test
 * switches it only around its own call.
 */
#include "platform/widgets/CellText.h"
#include "platform/widgets/FormatFloat.h"

#include <QLocale>
#include <QTest>

Q_DECLARE_METATYPE(plat::Variant)

class tst_FormatFloat : public QObject
{
    Q_OBJECT
private slots:
    // The expected texts depend on this locale, so the results do not vary with the machine's own
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void englishLocale_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        // The part after the semicolon formats negative values, and its brackets stand in for the
        // minus sign. The comma asks for grouping.
        const QString amount = QStringLiteral(",0.00;(,0.00)");
        QTest::newRow("amount positive") << amount << 1234.5 << "1,234.50";
        QTest::newRow("amount negative in brackets") << amount << -1234.5 << "(1,234.50)";
        QTest::newRow("amount zero") << amount << 0.0 << "0.00";
        // The section is chosen by the rounded value: -0.001 becomes 0.00, which is no longer
        // negative, so no brackets appear.
        QTest::newRow("amount below half a cent has no brackets") << amount << -0.001 << "0.00";
        QTest::newRow("amount millions") << amount << 1234567.891 << "1,234,567.89";
        QTest::newRow("amount fraction") << amount << 0.5 << "0.50";

        const QString hashAmount = QStringLiteral("#,0.00;(#,0.00)");
        QTest::newRow("hash amount positive") << hashAmount << 1234.5 << "1,234.50";
        QTest::newRow("hash amount small negative") << hashAmount << -0.5 << "(0.50)";
        QTest::newRow("hash amount zero") << hashAmount << 0.0 << "0.00";

        const QString signedAmount = QStringLiteral("#,0.00;-#,0.00");
        // The minus here is literal text of the second section; adding the number's own sign as
        // well would double it.
        QTest::newRow("signed amount negative") << signedAmount << -1234.5 << "-1,234.50";
        // Rounding comes before grouping: 999.995 becomes 1000.00 and only then needs a separator.
        QTest::newRow("signed amount carries into thousands")
            << signedAmount << 999.995 << "1,000.00";

        const QString rate = QStringLiteral("0.0000;(0.0000)");
        QTest::newRow("rate rounds half away from zero") << rate << 4.12345 << "4.1235";
        QTest::newRow("rate negative") << rate << -1.0 << "(1.0000)";
        QTest::newRow("rate pads decimals") << rate << 1.5 << "1.5000";

        // "#" shows a digit only where the number has one, so 0 gives an empty text, and so does
        // 0.4 once rounded. A single section also serves negatives, with a minus put in front.
        const QString count = QStringLiteral("#,###");
        QTest::newRow("count groups") << count << 2097151.0 << "2,097,151";
        QTest::newRow("count zero gives nothing") << count << 0.0 << "";
        QTest::newRow("count below thousand") << count << 999.0 << "999";
        QTest::newRow("count thousand") << count << 1000.0 << "1,000";
        QTest::newRow("count negative one section") << count << -1234.0 << "-1,234";
        QTest::newRow("count rounds down to nothing") << count << 0.4 << "";
        QTest::newRow("count rounds up") << count << 0.6 << "1";

        QTest::newRow("records footer") << "# record(s)" << 5.0 << "5 record(s)";
        // The "#" vanishes for zero but the literal text stays, leading space included.
        QTest::newRow("records footer zero") << "# record(s)" << 0.0 << " record(s)";
        // Without a comma in the format there is no grouping, even from a thousand up.
        QTest::newRow("records footer no groups") << "# record(s)" << 1234.0 << "1234 record(s)";
        QTest::newRow("docs footer") << "# doc(s)" << 12.0 << "12 doc(s)";
        QTest::newRow("records plain") << "# records" << 3.0 << "3 records";

        // Optional decimals that are all zero disappear together with the decimal point.
        QTest::newRow("optional decimals dropped") << "0.##" << 1.0 << "1";
        QTest::newRow("optional decimals kept") << "0.##" << 1.5 << "1.5";
        // The nearest double to 1.005 lies slightly below it, so rounding the binary value would
        // give 1.00. The decimal digits have to be rounded instead; 2.675 is the same case.
        QTest::newRow("decimal rounding of 1.005") << "0.00" << 1.005 << "1.01";
        QTest::newRow("decimal rounding of 2.675") << "0.00" << 2.675 << "2.68";
        // Each "0" holds a place, so 7 is filled up to three digits.
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        QTest::newRow("one section negative") << "0.00" << -2.5 << "-2.50";
        QTest::newRow("quoted literal") << "'$'0.00" << 3.0 << "$3.00";
        // A third section, when there is one, replaces the output for zero.
        QTest::newRow("zero section") << "0.00;(0.00);Zero" << 0.0 << "Zero";
        // The second section is present but empty, so the first is used with a minus sign, as if
        // there were only one.
        QTest::newRow("empty negative section uses first") << "0.00;" << -2.0 << "-2.00";
        QTest::newRow("large value") << ",0.00" << 123456789012.34 << "123,456,789,012.34";
    }
    void englishLocale()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(plat::FormatFloat(format, value), expected);
    }

    // In a format, "," and "." stand for grouping and the decimal point whatever the locale; the
    // output uses the locale's own characters, so -1234.5 gives "(1.234,50)" in German.
    void localeSeparators_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount") << ",0.00;(,0.00)" << -1234.5 << "(1.234,50)";
        QTest::newRow("count") << "#,###" << 2097151.0 << "2.097.151";
        QTest::newRow("rate") << "0.0000;(0.0000)" << 0.25 << "0,2500";
    }
    void localeSeparators()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString actual = plat::FormatFloat(format, value);
        // Set back before the comparison, because a failing QCOMPARE returns at once and the
        // remaining tests would run with German separators.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(actual, expected);
    }

    // A cell without a display format shows a number in its shortest form, whatever scale the
    // field carries; with a format, as the format says.
    void cellTextOfNumbers_data()
    {
        QTest::addColumn<plat::Variant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The arguments are the digits and the scale: 100000000 with scale 8 is 1.00000000, shown
        // as "1".
        QTest::newRow("decimal of scale 8")
            << plat::Variant(plat::Decimal(100000000, 8)) << QString() << "1";
        QTest::newRow("decimal with a fraction")
            << plat::Variant(plat::Decimal(415500, 4)) << QString() << "41.55";
        // Only zeros after the decimal point are dropped; those of the whole part must stay.
        QTest::newRow("whole decimal")
            << plat::Variant(plat::Decimal(1200, 0)) << QString() << "1200";
        QTest::newRow("negative") << plat::Variant(plat::Decimal(-250, 2)) << QString() << "-2.5";
        QTest::newRow("zero") << plat::Variant(plat::Decimal(0, 2)) << QString() << "0";
        // The same value as in the first row, but now the format decides and the two decimals
        // appear.
        QTest::newRow("format says")
            << plat::Variant(plat::Decimal(100000000, 8)) << ",0.00;(,0.00)"
            << "1.00";
        // Currency has four implied decimals: 415000 is 41.5000, shortened to "41.5".
        QTest::newRow("currency") << plat::Variant(plat::Currency::fromScaled(415000)) << QString()
                                  << "41.5";
    }

    void cellTextOfNumbers()
    {
        QFETCH(plat::Variant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(plat::CellText(value, plat::FieldType::FMTBcd, format), expected);
    }
};

QTEST_GUILESS_MAIN(tst_FormatFloat)
#include "tst_formatfloat.moc"
