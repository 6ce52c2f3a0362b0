/*
 * Checks two fixed-point number types: Currency, a 64-bit integer counting ten-thousandths, and
 * Decimal, a wider mantissa with a scale of its own. Rows from a _data() function feed the test of
 * the same name without the suffix, once per row. The tests cover parsing, rounding of halves away
 * from zero, the limit on digits, comparison across scales, and conversion to double, which must
 * not depend on the C locale and must give the nearest double.
 */
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"

#include <QTest>
#include <charconv>
#include <clocale>
#include <cstring>
#include <string>

using namespace plat;

class TestCurrency : public QObject
{
    Q_OBJECT
private slots:
    void fromDoubleRoundsHalfAwayFromZero_data();
    void fromDoubleRoundsHalfAwayFromZero();
    void fromString_data();
    void fromString();
    void fromDoubleOutOfRangeFails();
    void decimalText_data();
    void decimalText();
    void decimalParsingLimits_data();
    void decimalParsingLimits();
    void decimalRescaleAndCompare();
    void decimalFromDouble();
    void decimalToDoubleIgnoresTheLocale_data();
    void decimalToDoubleIgnoresTheLocale();
    void decimalToDoubleIsTheNearestDouble_data();
    void decimalToDoubleIsTheNearestDouble();
};

void TestCurrency::fromDoubleRoundsHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("four decimals kept") << 4.1235 << "4.1235";
    // 1.23455 has no exact double, so the result must not hang on the binary value falling a hair
    // to one side of the half.
    QTest::newRow("half rounds up") << 1.23455 << "1.2346";
    QTest::newRow("negative half rounds down") << -1.23455 << "-1.2346";
    // Scaled this is 20000.49, which rounds to 20000; the text then drops the zeros after the
    // point, and the point too.
    QTest::newRow("below half") << 2.000049 << "2";
    QTest::newRow("zero") << 0.0 << "0";
    // Scaled this is -0.1, which rounds to 0, and no minus sign may be left over from the input.
    QTest::newRow("tiny negative is zero") << -0.00001 << "0";
    QTest::newRow("whole") << -3.0 << "-3";
    QTest::newRow("one half") << 0.5 << "0.5";
    QTest::newRow("large") << 123456789012.25 << "123456789012.25";
}

void TestCurrency::fromDoubleRoundsHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromDouble(value).toString(), text);
}

void TestCurrency::fromString_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("scaled");
    // -12.345678 is -123456.78 ten-thousandths, rounded to -123457.
    QTest::newRow("many decimals rounded") << "-12.345678" << true << qint64(-123457);
    QTest::newRow("integer") << "7" << true << qint64(70000);
    QTest::newRow("blank before") << " 3.5" << true << qint64(35000);
    // Exactly half a ten-thousandth, so it rounds away from zero to 1 and doesn't vanish.
    QTest::newRow("plus sign") << "+0.00005" << true << qint64(1);
    QTest::newRow("letters") << "12x" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
}

void TestCurrency::fromString()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(qint64, scaled);
    const auto c = Currency::fromString(input);
    QCOMPARE(c.has_value(), valid);
    // A row that fails to parse has no value to look at; its scaled column is only a filler.
    if (valid)
        QCOMPARE(c->scaled(), scaled);
}

void TestCurrency::fromDoubleOutOfRangeFails()
{
    // 1e300 is far outside the 64-bit integer behind scaled(), and NaN has no value at all; both
    // have to throw instead of giving some arbitrary amount.
    QVERIFY_THROWS_EXCEPTION(ConversionError, Currency::fromDouble(1e300));
    QVERIFY_THROWS_EXCEPTION(ConversionError, Currency::fromDouble(std::nan("")));
}

void TestCurrency::decimalText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("text");
    // Rescaling to more places pads with zeros and toString() shows them, unlike Currency, whose
    // text drops them.
    QTest::newRow("one half at two decimals") << "0.5" << 2 << "0.50";
    QTest::newRow("minus one half") << "-0.5" << 2 << "-0.50";
    QTest::newRow("integer") << "12" << 0 << "12";
    QTest::newRow("rounded half away") << "2.345" << 2 << "2.35";
    QTest::newRow("negative rounded half away") << "-2.345" << 2 << "-2.35";
    QTest::newRow("small fraction") << "0.05" << 3 << "0.050";
    // 32 digits are more than a 64-bit integer or a double can hold, so no step between parsing
    // and text may go through either.
    QTest::newRow("32 digits") << "1234567890123456.7890123456789012" << 16
                               << "1234567890123456.7890123456789012";
}

void TestCurrency::decimalText()
{
    QFETCH(QString, input);
    QFETCH(int, scale);
    QFETCH(QString, text);
    const auto d = Decimal::fromString(input);
    QVERIFY(d.has_value());
    QCOMPARE(d->rescaled(scale).toString(), text);
}

void TestCurrency::decimalParsingLimits_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::newRow("32 digits") << QString(32, u'9') << true;
    QTest::newRow("33 digits") << QString(33, u'9') << false;
    // 42 characters, but the ten zeros in front add nothing to the value, so 32 digits count and
    // the text is accepted.
    QTest::newRow("leading zeros do not count") << QString(10, u'0') + QString(32, u'1') << true;
    QTest::newRow("exponent is no plain decimal") << "1e5" << false;
    QTest::newRow("blank inside") << "1 2" << false;
}

void TestCurrency::decimalParsingLimits()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QCOMPARE(Decimal::fromString(input).has_value(), valid);
}

void TestCurrency::decimalRescaleAndCompare()
{
    const Decimal a = *Decimal::fromString(u"1.50");
    const Decimal b = *Decimal::fromString(u"1.5");
    // The mantissas differ, 150 at scale 2 and 15 at scale 1; equality goes by value.
    QVERIFY(a == b);
    QVERIFY(*Decimal::fromString(u"-0.01") < *Decimal::fromString(u"0"));
    // As doubles both sides would be 2, so this holds only when the comparison is exact.
    QVERIFY(*Decimal::fromString(u"2") > *Decimal::fromString(u"1.99999999999999999999999999999"));
    // The sum takes the larger scale: 1.500 and 0.255 give 1.755, with nothing rounded to two
    // places.
    QCOMPARE((a + *Decimal::fromString(u"0.255")).toString(), QStringLiteral("1.755"));
    QCOMPARE(Decimal::fromCurrency(Currency::fromScaled(12345)).toString(),
             QStringLiteral("1.2345"));
    // Five places go down to four: 12345.6 rounds to 12346, and in the next line the half,
    // -12345.5, goes away from zero to -12346.
    QCOMPARE(Decimal(123456, 5).toCurrency().scaled(), qint64(12346));
    QCOMPARE(Decimal(-123455, 5).toCurrency().scaled(), qint64(-12346));
}

void TestCurrency::decimalFromDouble()
{
    QCOMPARE(Decimal::fromDouble(0.1, 2)->toString(), QStringLiteral("0.10"));
    // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value would
    // give -2.67. The expected -2.68 rounds the number as it is written in decimal.
    QCOMPARE(Decimal::fromDouble(-2.675, 2)->toString(), QStringLiteral("-2.68"));
    QVERIFY(!Decimal::fromDouble(std::numeric_limits<double>::infinity(), 2).has_value());
    QCOMPARE(Decimal::fromDouble(1.5, 0)->toDouble(), 2.0);
}

void TestCurrency::decimalToDoubleIgnoresTheLocale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("fraction") << "4.1235" << 4.1235;
    QTest::newRow("negative") << "-20.50" << -20.5;
    QTest::newRow("whole") << "1080" << 1080.0;
}

// The C locale follows the environment once an application object exists; a decimal comma
// there must not cut a value at its point.
void TestCurrency::decimalToDoubleIgnoresTheLocale()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // Copied into a string because the buffer that setlocale() returns may be overwritten by the
    // next call, which would lose the name to go back to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale() returns null and changes nothing when the locale is absent, so skipping here
    // leaves nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        QSKIP("the de_DE.UTF-8 locale is not installed (scripts/setup generates it)");
    const double value = Decimal::fromString(text)->toDouble();
    // Put back before the comparison: a failing QCOMPARE leaves the function at once, and later
    // tests would run with the German locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QCOMPARE(value, expected);
}

void TestCurrency::decimalToDoubleIsTheNearestDouble_data()
{
    QTest::addColumn<QString>("mantissa");
    QTest::addColumn<int>("scale");
    QTest::newRow("zero") << "0" << 2;
    QTest::newRow("amount") << "-9876543210" << 2;
    QTest::newRow("rate") << "4123456" << 6;
    // 3 times a tenth is no tenth of 3: the scale divides, it does not multiply by a reciprocal.
    QTest::newRow("three tenths") << "3" << 1;
    QTest::newRow("eight decimals") << "99999999999999999" << 8;
    // 2 to the power 53, up to which every whole number has an exact double.
    QTest::newRow("53 bits") << "9007199254740992" << 4;
    QTest::newRow("53 bits, negative") << "-9007199254740992" << 7;
    // One more than that lies halfway between two doubles; the tie goes to the even one,
    // 9007199254740992.
    QTest::newRow("odd past 53 bits") << "9007199254740993" << 0;
    // Past 53 bits the mantissa itself rounds, and rounding twice can miss the nearest double.
    QTest::newRow("rounded twice, 3 decimals") << "781273877733144257" << 3;
    QTest::newRow("rounded twice, 6 decimals") << "-172752379587358568" << 6;
    QTest::newRow("32 digits") << "12345678901234567890123456789012" << 16;
    // 10 to the power 22 is the largest power of ten that a double holds exactly.
    QTest::newRow("22 decimals") << "7" << 22;
    // 1e23 is no exact double.
    QTest::newRow("23 decimals") << "1" << 23;
    QTest::newRow("32 decimals") << "-33333333333333333333333333333333" << 32;
}

// The nearest double to the decimal's exact value, as reading its text gives it, also where the
// mantissa or the power of ten is no exact double.
void TestCurrency::decimalToDoubleIsTheNearestDouble()
{
    QFETCH(QString, mantissa);
    QFETCH(int, scale);
    // The mantissa comes as text because 32 digits don't fit a 64-bit column. Digits are gathered
    // first and the sign is applied at the end.
    Int128 m = 0;
    for (const QChar c : mantissa)
        if (c.isDigit())
            m = m * 10 + c.digitValue();
    if (mantissa.startsWith('-'))
        m = -m;
    const Decimal d(m, scale);
    const QByteArray text = d.toString().toLatin1();
    double expected = 0;
    // from_chars() ignores the locale and returns the double nearest to the text, so it serves as
    // the reference.
    std::from_chars(text.constData(), text.constData() + text.size(), expected);
    // Exactly: QCOMPARE would let doubles differ in their last digits.
    const double value = d.toDouble();
    QVERIFY2(std::memcmp(&value, &expected, sizeof value) == 0,
             qPrintable(QString::asprintf("%.17g instead of %.17g", value, expected)));
}

QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
