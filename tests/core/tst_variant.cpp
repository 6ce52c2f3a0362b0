/*
 * Checks Variant, a value that is Empty, Null or of one concrete type, and the conversions it
 * offers. The tests cover the type each constructor picks, what missing values convert to, which
 * texts read as numbers, dates or booleans, the wording of conversion errors, and equality across
 * types. Where the conversions under test return different types, the data rows carry a number
 * that a switch turns into the call.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <QTest>

using namespace plat;

class TestVariant : public QObject
{
    Q_OBJECT
private slots:
    void emptyAndNullAreDistinct();
    void typesOfConstructors();
    void integerAndNumericTypes_data();
    void integerAndNumericTypes();
    void asText_data();
    void asText();
    void nullAsStrictTextFails();
    void asCurrency_data();
    void asCurrency();
    void asCurrencyOfNoNumberFails();
    void asBoolean_data();
    void asBoolean();
    void numbersOfNull_data();
    void numbersOfNull();
    void textToNumbersAndDates();
    void badTextFailsWithClearMessage_data();
    void badTextFailsWithClearMessage();
    void equality();
    void narrowTextIsUtf8String_data();
    void narrowTextIsUtf8String();
};

void TestVariant::emptyAndNullAreDistinct()
{
    const Variant empty;
    const Variant null = Variant::null();
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.isNull());
    QVERIFY(null.isNull());
    QVERIFY(!null.isEmpty());
    // isMissing() covers both kinds, for callers to whom the difference doesn't matter; they still
    // don't compare equal.
    QVERIFY(empty.isMissing() && null.isMissing());
    QVERIFY(!(empty == null));
    QCOMPARE(Variant::typeName(null.type()), QStringLiteral("Null"));
    // Empty passes the strict conversion as empty text, while Null makes the same call throw, as
    // nullAsStrictTextFails() checks.
    QCOMPARE(empty.toStringStrict(), QString());
    // An invalid date becomes Null, not a Date without a day.
    QCOMPARE(Variant(QDate()).type(), VarType::Null);
}

void TestVariant::typesOfConstructors()
{
    QCOMPARE(Variant(true).type(), VarType::Boolean);
    // Integers keep the width and sign they were built with, so the casts here decide the result;
    // a plain int gives Int32.
    QCOMPARE(Variant(std::int8_t(-1)).type(), VarType::Int8);
    QCOMPARE(Variant(std::int16_t(1)).type(), VarType::Int16);
    QCOMPARE(Variant(1).type(), VarType::Int32);
    QCOMPARE(Variant(std::int64_t(1)).type(), VarType::Int64);
    QCOMPARE(Variant(std::uint8_t(1)).type(), VarType::UInt8);
    QCOMPARE(Variant(std::uint16_t(1)).type(), VarType::UInt16);
    QCOMPARE(Variant(std::uint32_t(1)).type(), VarType::UInt32);
    QCOMPARE(Variant(1.5).type(), VarType::Double);
    QCOMPARE(Variant(Currency()).type(), VarType::Currency);
    QCOMPARE(Variant(Decimal()).type(), VarType::Decimal);
    QCOMPARE(Variant(QDate(2024, 1, 2)).type(), VarType::Date);
    QCOMPARE(Variant(QTime(1, 2)).type(), VarType::Time);
    QCOMPARE(Variant(QDateTime(QDate(2024, 1, 2), QTime(1, 2))).type(), VarType::DateTime);
    QCOMPARE(Variant(u"x").type(), VarType::String);
    QCOMPARE(Variant(QByteArray("x")).type(), VarType::Bytes);
}

void TestVariant::integerAndNumericTypes_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("Empty") << Variant() << false << false;
    QTest::newRow("Null") << Variant::null() << false << false;
    // Boolean counts as neither integer nor numeric.
    QTest::newRow("Boolean") << Variant(true) << false << false;
    QTest::newRow("Int8") << Variant(std::int8_t(-1)) << true << true;
    QTest::newRow("Int16") << Variant(std::int16_t(1)) << true << true;
    QTest::newRow("Int32") << Variant(1) << true << true;
    QTest::newRow("Int64") << Variant(std::int64_t(1)) << true << true;
    QTest::newRow("UInt8") << Variant(std::uint8_t(1)) << true << true;
    QTest::newRow("UInt16") << Variant(std::uint16_t(1)) << true << true;
    QTest::newRow("UInt32") << Variant(std::uint32_t(1)) << true << true;
    QTest::newRow("Double") << Variant(1.5) << false << true;
    QTest::newRow("Currency") << Variant(Currency()) << false << true;
    QTest::newRow("Decimal") << Variant(Decimal()) << false << true;
    QTest::newRow("Date") << Variant(QDate(2024, 1, 2)) << false << false;
    // The answer goes by the stored type, not by whether a conversion would succeed: text such as
    // "12" is not numeric even though toInt64() can read text of digits.
    QTest::newRow("String of digits") << Variant(u"12") << false << false;
    QTest::newRow("Bytes") << Variant(QByteArray("1")) << false << false;
}

void TestVariant::integerAndNumericTypes()
{
    QFETCH(Variant, value);
    QFETCH(bool, integer);
    QFETCH(bool, numeric);
    QCOMPARE(value.isInteger(), integer);
    QCOMPARE(value.isNumeric(), numeric);
}

void TestVariant::asText_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << Variant() << "";
    // toText() is the lenient conversion: Null gives empty text here, where toStringStrict()
    // throws.
    QTest::newRow("null") << Variant::null() << "";
    QTest::newRow("true") << Variant(true) << "True";
    QTest::newRow("negative integer") << Variant(-42) << "-42";
    // Passed through a signed 32-bit integer this would print as -1.
    QTest::newRow("max uint32") << Variant(std::uint32_t(4294967295u)) << "4294967295";
    QTest::newRow("double") << Variant(2.5) << "2.5";
    QTest::newRow("currency") << Variant(Currency::fromScaled(41235)) << "4.1235";
    // The mantissa 50 at scale 2 keeps its last zero, so a Decimal shows as many places as its
    // scale.
    QTest::newRow("decimal keeps its scale") << Variant(Decimal(50, 2)) << "0.50";
    QTest::newRow("date") << Variant(QDate(2024, 3, 9)) << "2024-03-09";
    QTest::newRow("time") << Variant(QTime(7, 5, 3)) << "07:05:03";
    // Milliseconds show only when there are some; the row above ends at the seconds.
    QTest::newRow("time with ms") << Variant(QTime(7, 5, 3, 250)) << "07:05:03.250";
    QTest::newRow("date-time") << Variant(QDateTime(QDate(2024, 3, 9), QTime(13, 0)))
                               << "2024-03-09 13:00:00";
    // Bytes are read as 8-bit text, one character each: 0xE9 gives an e with an acute accent. As
    // UTF-8 this lone byte would be malformed.
    QTest::newRow("bytes") << Variant(QByteArray("ab\xe9")) << QStringLiteral("ab\u00e9");
}

void TestVariant::asText()
{
    QFETCH(Variant, value);
    QFETCH(QString, text);
    QCOMPARE(value.toText(), text);
}

void TestVariant::nullAsStrictTextFails()
{
    try {
        // The result is dropped on purpose; only the exception and its wording count, and QFAIL is
        // reached when nothing was thrown.
        Variant::null().toStringStrict();
        QFAIL("no exception");
    } catch (const VariantConversionError &e) {
        QCOMPARE(e.Message(),
                 QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    }
}

void TestVariant::asCurrency_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<qint64>("scaled");
    // Null turns into zero for currency, whereas the conversions tried in numbersOfNull() throw on
    // it.
    QTest::newRow("null gives 0") << Variant::null() << qint64(0);
    QTest::newRow("empty gives 0") << Variant() << qint64(0);
    QTest::newRow("text rounded to four decimals") << Variant(u"12.345678") << qint64(123457);
    // Half a ten-thousandth, rounded away from zero to 1.
    QTest::newRow("double rounded") << Variant(0.00005) << qint64(1);
    // -1.23455 is -12345.5 ten-thousandths and rounds to -12346.
    QTest::newRow("decimal rounded") << Variant(Decimal(-123455, 5)) << qint64(-12346);
    QTest::newRow("integer") << Variant(3) << qint64(30000);
    // An exponent is accepted here, 1.5e2 being 150, although Decimal::fromString() refuses one.
    QTest::newRow("text with exponent") << Variant(u"1.5e2") << qint64(1500000);
}

void TestVariant::asCurrency()
{
    QFETCH(Variant, value);
    QFETCH(qint64, scaled);
    QCOMPARE(value.toCurrency().scaled(), scaled);
}

void TestVariant::asCurrencyOfNoNumberFails()
{
    QVERIFY_THROWS_EXCEPTION(ConversionError, Variant(u"abc").toCurrency());
}

void TestVariant::asBoolean_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<bool>("result");
    QTest::newRow("T") << Variant(u"T") << true;
    QTest::newRow("true") << Variant(u"true") << true;
    QTest::newRow("Yes") << Variant(u"Yes") << true;
    QTest::newRow("y") << Variant(u"y") << true;
    QTest::newRow("F") << Variant(u"F") << false;
    // Text is judged as a word, not as a number: "1" is false although the number 2 further down
    // is true. A blank in front isn't skipped either.
    QTest::newRow("1 is no letter") << Variant(u"1") << false;
    QTest::newRow("blank first") << Variant(u" T") << false;
    QTest::newRow("empty text") << Variant(u"") << false;
    QTest::newRow("null") << Variant::null() << false;
    QTest::newRow("empty") << Variant() << false;
    QTest::newRow("boolean") << Variant(true) << true;
    QTest::newRow("number") << Variant(2) << true;
}

void TestVariant::asBoolean()
{
    QFETCH(Variant, value);
    QFETCH(bool, result);
    QCOMPARE(value.toBoolean(), result);
}

void TestVariant::numbersOfNull_data()
{
    QTest::addColumn<int>("which");
    // One row for each branch of the switch in numbersOfNull(); row 5 takes the default branch, so
    // a new conversion needs a case there and a higher limit here.
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

void TestVariant::numbersOfNull()
{
    QFETCH(int, which);
    const Variant null = Variant::null();
    // Wrapped in a lambda so that the macro below has one expression to run, whichever conversion
    // the row selects.
    auto call = [&] {
        switch (which) {
        case 0:
            null.toInt64();
            break;
        case 1:
            null.toDouble();
            break;
        case 2:
            null.toDecimal();
            break;
        case 3:
            null.toDate();
            break;
        case 4:
            null.toTime();
            break;
        default:
            null.toDateTime();
            break;
        }
    };
    QVERIFY_THROWS_EXCEPTION(VariantConversionError, call());
}

void TestVariant::textToNumbersAndDates()
{
    // Blanks on both sides are ignored when text is read as an integer.
    QCOMPARE(Variant(u" 42 ").toInt64(), qint64(42));
    QCOMPARE(Variant(u"2.5").toDouble(), 2.5);
    // The scale comes from the text, so the last zero is kept.
    QCOMPARE(Variant(u"2.50").toDecimal().toString(), QStringLiteral("2.50"));
    QCOMPARE(Variant(u"2024-02-29").toDate(), QDate(2024, 2, 29));
    // A date and its time may be separated by a T or, as in the next line, by a blank.
    QCOMPARE(Variant(u"2024-02-29T10:11:12").toDateTime().time(), QTime(10, 11, 12));
    QCOMPARE(Variant(u"2024-02-29 10:11:12.500").toDateTime().time(), QTime(10, 11, 12, 500));
    QCOMPARE(Variant(u"10:11").toTime(), QTime(10, 11));
    // The half goes up to 3; rounding to the even neighbour would give 2.
    QCOMPARE(Variant(2.5).toInt64(), qint64(3));
    // Dates count as days since 30 December 1899, so 1 January 1900 is day 2.
    QCOMPARE(Variant(QDate(1900, 1, 1)).toDouble(), 2.0);
    // The whole part is the day and the fraction the time: 2 is 1 January 1900 and 0.25 of a day
    // is 6 hours.
    QCOMPARE(Variant(2.25).toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(6, 0), Qt::UTC));
}

void TestVariant::badTextFailsWithClearMessage_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("message");
    // The number in each row selects the conversion in badTextFailsWithClearMessage(), so the two
    // lists must stay in step; the message quotes the text as given.
    QTest::newRow("integer") << 0 << "'12x' is not a valid integer value";
    QTest::newRow("float") << 1 << "'12x' is not a valid floating point value";
    QTest::newRow("date") << 2 << "'12x' is not a valid date";
    QTest::newRow("time") << 3 << "'12x' is not a valid time";
}

void TestVariant::badTextFailsWithClearMessage()
{
    QFETCH(int, which);
    QFETCH(QString, message);
    const Variant v(u"12x");
    try {
        switch (which) {
        case 0:
            v.toInt64();
            break;
        case 1:
            v.toDouble();
            break;
        case 2:
            v.toDate();
            break;
        default:
            v.toTime();
            break;
        }
        QFAIL("no exception");
    } catch (const ConversionError &e) {
        QCOMPARE(e.Message(), message);
    }
}

void TestVariant::equality()
{
    // Numbers compare by value whatever their types; below, 1.50 as a Decimal equals 15000
    // ten-thousandths as a Currency.
    QVERIFY(Variant(1) == Variant(std::int64_t(1)));
    QVERIFY(Variant(1) == Variant(1.0));
    QVERIFY(Variant(Decimal(150, 2)) == Variant(Currency::fromScaled(15000)));
    // Text never equals a number here, even when it spells the same digits.
    QVERIFY(!(Variant(1) == Variant(u"1")));
    QVERIFY(Variant::null() == Variant::null());
    QVERIFY(Variant(u"a") == Variant(u"a"));
    QVERIFY(!(Variant(u"a") == Variant(u"A")));
}

void TestVariant::narrowTextIsUtf8String_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter that reads as true") << QByteArray("T") << QStringLiteral("T");
    QTest::newRow("letter that reads as false") << QByteArray("F") << QStringLiteral("F");
    QTest::newRow("empty") << QByteArray("") << QString();
    // Two bytes make the first letter and three the euro sign, so reading byte by byte would give
    // six characters instead of three.
    QTest::newRow("accents and euro")
        << QByteArray("\xc3\xa4 \xe2\x82\xac") << QString::fromUtf16(u"\u00e4 \u20ac");
}

void TestVariant::narrowTextIsUtf8String()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);
    // This goes through the constructor for a plain char pointer, which reads UTF-8, unlike a
    // QByteArray, which is kept as Bytes.
    const Variant v(utf8.constData());
    QCOMPARE(v.type(), VarType::String);
    QCOMPARE(v.toText(), text);
    QVERIFY(v == Variant(text));
    // Passed where a Variant is expected, a literal stays text.
    auto typeOf = [](const Variant &value) {
        return value.type();
    };
    // Without a constructor for char pointers a literal would silently turn into bool, since C++
    // prefers that pointer conversion to one through a class. "F" would then be the Boolean true,
    // which the next line would show.
    QCOMPARE(typeOf("F"), VarType::String);
    QVERIFY(!Variant("F").toBoolean());
    // A null pointer is accepted and reads as empty text.
    QCOMPARE(Variant(static_cast<const char *>(nullptr)).toText(), QString());
}

QTEST_GUILESS_MAIN(TestVariant)
#include "tst_variant.moc"
