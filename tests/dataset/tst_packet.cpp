/*
 * Checks how ClientDataSet turns its rows into XML data packets and reads them back, comparing the
 * packet text character by character in many of the tests. Most tests build the expected text with
 * packet(), fill or load a data set, and then compare XMLData(), field values or the failure
 * raised. The small tax table defined by defineTaxMap() and filled by appendTax() is reused
 * wherever row states, the change log or the autoinc counter matter. The data sets are local to
 * each test, so tests share constants but no state and can run in any order. Tests with a matching
 * _data function run once for each row it adds.
 */
#include "DataSetTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace plat;

namespace {

// The two blanks after the closing mark belong to the expected output, because XMLData() is
// compared with text that starts with this declaration. Trimming them would break each exact
// comparison built with packet().
const QString Decl =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ");

// Puts a whole packet together from its variable parts. With params left out the packet carries an
// empty PARAMS element, the form the writer gives a data set that has no parameters to store;
// empty rows give an opening and a closing ROWDATA tag rather than an empty-element tag.
QString packet(const QString &fields, const QString &rows,
               const QString &params = QStringLiteral("<PARAMS/>"))
{
    return Decl + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields + "</FIELDS>" + params +
           "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// Runs f and turns a DatasetError into its number, so that a test can compare code and text. The
// result is -1 when nothing was thrown, which stays apart from 0, a real code that errors_data()
// expects for a duplicate field name. Other exception types pass through to the caller, and
// message is written only when a DatasetError is caught.
int errorCode(const std::function<void()> &f, QString *message = nullptr)
{
    try {
        f();
    } catch (const DatasetError &e) {
        if (message)
            *message = e.Message();
        return e.ErrorCode();
    }
    return -1;
}

// The field part of the packet written for a table set up by defineTaxMap(). Attribute order and
// case count here, as the text is compared as it stands. The autoinc column is marked read-only,
// so its numbers come from the data set and from AUTOINCVALUE, not from the caller.
const QString TaxFields = QStringLiteral(
    "<FIELD attrname=\"Seq\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
    "<FIELD attrname=\"SLTax\" fieldtype=\"string\" WIDTH=\"10\"/>"
    "<FIELD attrname=\"PHTax\" fieldtype=\"string\" WIDTH=\"10\"/>");

} // namespace

// Qt Test finds the tests through the private slots and calls a slot ending in _data before the
// test of the same name, to fill the table from which that test fetches its columns. A new
// data-driven test therefore needs both slots, with names that match exactly.
class TestPacket : public QObject
{
    Q_OBJECT
private slots:
    void writesTaxMapByteForByte();
    void emptyDataSetKeepsRowDataAndParams();
    void roundTripEveryKind_data();
    void roundTripEveryKind();
    void valueTexts_data();
    void valueTexts();
    void readingValues_data();
    void readingValues();
    void layoutAndEncoding_data();
    void layoutAndEncoding();
    void namesWithBlanksAndQuestionMarks();
    void namesWithEscapedCharacters_data();
    void namesWithEscapedCharacters();
    void fixedWithoutDecimalsKeepsThem_data();
    void fixedWithoutDecimalsKeepsThem();
    void readOnlyPacketCannotBeChanged_data();
    void readOnlyPacketCannotBeChanged();
    void keyParametersRefuseASecondRow_data();
    void keyParametersRefuseASecondRow();
    void taxMapChangeLog();
    void changeLogKeepsLoggingAfterReading();
    void mergedPacketHasNoStates();
    void descendingDefaultOrder();
    void documentPacketWithNestedLines();
    void errors_data();
    void errors();
    void writeErrors();
    void setXmlDataRules();
    void filesAndData();
    void filesReadAheadLoadAsFilesDo_data();
    void filesReadAheadLoadAsFilesDo();
    void editKeepsTheOtherFieldsAsStored_data();
    void editKeepsTheOtherFieldsAsStored();
};

// Two rows are appended and merged, so the packet must hold plain rows. AUTOINCVALUE is the next
// number to hand out: rows 1 and 2 are taken, so it is 3. The second row covers the five
// characters that have named entities, split over its two string fields.
void TestPacket::writesTaxMapByteForByte()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "SR", "TX");
    appendTax(ds, "A&B", "<\"'>");
    // Appended rows count as logged inserts. Without the merge the rows would carry RowState
    // attributes and PARAMS a CHANGE_LOG, and the expected text would not match.
    ds.MergeChangeLog();
    const QString expected =
        packet(TaxFields,
               "<ROW Seq=\"1\" SLTax=\"SR\" PHTax=\"TX\"/>"
               "<ROW Seq=\"2\" SLTax=\"A&amp;B\" PHTax=\"&lt;&quot;&apos;&gt;\"/>",
               "<PARAMS AUTOINCVALUE=\"3\"/>");
    QCOMPARE(ds.XMLData(), expected);
    // Data() must give the UTF-8 bytes of the same text that XMLData() returns as a string.
    QCOMPARE(ds.Data(), expected.toUtf8());
}

// A table without rows must still write its ROWDATA and PARAMS elements. The Blob field is made
// without a size, and its FIELD element then has no WIDTH, while the string fields show theirs.
void TestPacket::emptyDataSetKeepsRowDataAndParams()
{
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("SEQ", FieldType::Integer),
                          FieldDef::make("TYPE", FieldType::String, 10),
                          FieldDef::make("DESCRIPTION", FieldType::String, 200),
                          FieldDef::make("CONTENT", FieldType::Blob)};
    ds.CreateDataSet();
    QCOMPARE(ds.XMLData(),
             packet("<FIELD attrname=\"SEQ\" fieldtype=\"i4\"/>"
                    "<FIELD attrname=\"TYPE\" fieldtype=\"string\" WIDTH=\"10\"/>"
                    "<FIELD attrname=\"DESCRIPTION\" fieldtype=\"string\" WIDTH=\"200\"/>"
                    "<FIELD attrname=\"CONTENT\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>",
                    ""));
    // ROWDATA as an empty-element tag reads as no rows as well.
    ClientDataSet other;
    other.SetXMLData(Decl +
                     "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"SEQ\" "
                     "fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA/></DATAPACKET>");
    QCOMPARE(other.RecordCount(), 0);
    QCOMPARE(other.FieldCount(), 1);
}

// Each row names a field type, its size and scale, a value, and the exact attribute and value text
// expected for them. The last column is the type found after reading back, which can differ
// because the packet has fewer type names than FieldType has members.
void TestPacket::roundTripEveryKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("fieldXml");
    QTest::addColumn<QString>("valueXml");
    QTest::addColumn<int>("readType");
    // Adds one table row. Unknown as readType means that the field reads back as the type it was
    // written with; another type is passed where the packet cannot tell the two apart.
    auto row = [](const char *name, FieldType t, int size, int scale, const Variant &v,
                  const QString &field, const QString &text,
                  FieldType readType = FieldType::Unknown) {
        QTest::newRow(name) << int(t) << size << scale << v << field << text
                            << int(readType == FieldType::Unknown ? t : readType);
    };
    // In a plain string field non-ASCII characters stand in the packet as they are, whereas the
    // wide types below write them as numeric references.
    row("string", FieldType::String, 10, 0, Variant(QStringLiteral("caf\u00e9 \u20ac")),
        "fieldtype=\"string\" WIDTH=\"10\"", QStringLiteral("caf\u00e9 \u20ac"));
    row("fixed char", FieldType::FixedChar, 4, 0, Variant(u"AB"),
        "fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"4\"", "AB");
    row("guid", FieldType::Guid, 38, 0, Variant(u"{00000000-0000-0000-0000-000000000001}"),
        "fieldtype=\"string\" SUBTYPE=\"Guid\" WIDTH=\"38\"",
        "{00000000-0000-0000-0000-000000000001}");
    // WIDTH of a wide string counts two for each character, so size 5 is written as 10 and the
    // fixed wide field of size 3 as 6. The character U+4E2D is written in decimal, as 20013.
    row("wide string", FieldType::WideString, 5, 0, Variant(QStringLiteral("a\u4e2d<")),
        "fieldtype=\"string.uni\" WIDTH=\"10\"", "a&#20013;&lt;");
    row("fixed wide", FieldType::FixedWideChar, 3, 0, Variant(u"xyz"),
        "fieldtype=\"string.uni\" SUBTYPE=\"FixedChar\" WIDTH=\"6\"", "xyz");
    // The view is given its length of 3 because the text holds a zero character, at which a length
    // found by searching for the terminator would stop after the first letter. The reference is
    // padded to three digits, as it is for the carriage return and line feed in the memo row.
    row("zero character written as a reference", FieldType::WideString, 5, 0,
        Variant(QStringView(u"a\0b", 3).toString()), "fieldtype=\"string.uni\" WIDTH=\"10\"",
        "a&#000;b");
    row("i1", FieldType::ShortInt, 0, 0, Variant(std::int8_t(-5)), "fieldtype=\"i1\"", "-5");
    row("i2", FieldType::SmallInt, 0, 0, Variant(std::int16_t(-32768)), "fieldtype=\"i2\"",
        "-32768");
    row("i4", FieldType::Integer, 0, 0, Variant(2147483647), "fieldtype=\"i4\"", "2147483647");
    row("i8", FieldType::LargeInt, 0, 0, Variant(std::int64_t(-9000000000000LL)),
        "fieldtype=\"i8\"", "-9000000000000");
    row("autoinc", FieldType::AutoInc, 0, 0, Variant(1),
        "fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"", "1");
    // Unsigned values are written as the signed number with the same bits. For one byte 200
    // becomes 200 - 256 = -56, for two bytes 40000 becomes 40000 - 65536 = -25536, and 4294967295
    // in four bytes becomes -1. Reading must undo this, which the round trip checks through the
    // field value.
    row("ui1 top bit", FieldType::Byte, 0, 0, Variant(std::uint8_t(200)), "fieldtype=\"ui1\"",
        "-56");
    row("ui2 top bit", FieldType::Word, 0, 0, Variant(std::uint16_t(40000)), "fieldtype=\"ui2\"",
        "-25536");
    row("ui4 top bit", FieldType::LongWord, 0, 0, Variant(std::uint32_t(4294967295u)),
        "fieldtype=\"ui4\"", "-1");
    row("boolean", FieldType::Boolean, 0, 0, Variant(true), "fieldtype=\"boolean\"", "TRUE");
    row("r8", FieldType::Float, 0, 0, Variant(0.1), "fieldtype=\"r8\"", "0.1");
    row("r8 large", FieldType::Float, 0, 0, Variant(1.5e300), "fieldtype=\"r8\"", "1.5e+300");
    row("money", FieldType::Currency, 0, 0, Variant(12.3456), "fieldtype=\"r8\" SUBTYPE=\"Money\"",
        "12.3456");
    // The value is the float 0.1 widened to double, which is not the double 0.1 and would show
    // extra digits if written at double precision. The text must still be 0.1, the short form for
    // single precision.
    row("r4", FieldType::Single, 0, 0, Variant(double(0.1f)), "fieldtype=\"r4\"", "0.1");
    // Decimal takes the digits and the number of decimals, so (5, 1) is 0.5. The text is filled up
    // to the scale of the field, giving 0.50 for scale 2. The next row checks that the minus sign
    // survives when the whole part is zero.
    row("fixed half", FieldType::BCD, 16, 2, Variant(Decimal(5, 1)),
        "fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"16\"", "0.50");
    row("fixed minus half", FieldType::BCD, 16, 2, Variant(Decimal(-5, 1)),
        "fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"16\"", "-0.50");
    // Sixteen digits on each side of the point use up the whole WIDTH of 32 and its 16 DECIMALS.
    // Such a value does not fit in a double, so any detour through floating point would lose
    // digits.
    row("fmtbcd 32 digits", FieldType::FMTBcd, 32, 16,
        Variant(*Decimal::fromString(u"-1234567890123456.1234567890123456")),
        "fieldtype=\"fixedFMT\" DECIMALS=\"16\" WIDTH=\"32\"",
        "-1234567890123456.1234567890123456");
    // With size 0 the writer puts in a WIDTH of 32, and with scale 0 it leaves DECIMALS out.
    row("fmtbcd no scale", FieldType::FMTBcd, 0, 0, Variant(Decimal(42, 0)),
        "fieldtype=\"fixedFMT\" WIDTH=\"32\"", "42");
    row("date", FieldType::Date, 0, 0, Variant(QDate(2024, 2, 9)), "fieldtype=\"date\"",
        "20240209");
    // Milliseconds follow the seconds as three digits with no separator: 7 seconds and 250
    // milliseconds become 07250. The time stamp further down shows the padding, where 59 seconds
    // and 9 milliseconds become 59009.
    row("time", FieldType::Time, 0, 0, Variant(QTime(13, 5, 7, 250)), "fieldtype=\"time\"",
        "13:05:07250");
    row("date-time", FieldType::DateTime, 0, 0,
        Variant(QDateTime(QDate(2024, 2, 9), QTime(8, 0, 1))), "fieldtype=\"dateTime\"",
        "20240209T08:00:01000");
    // A time of exactly midnight is left out together with its T, so the text equals that of a
    // plain date. Reading must then supply 00:00 again.
    row("date-time midnight", FieldType::DateTime, 0, 0,
        Variant(QDateTime(QDate(2024, 2, 9), QTime(0, 0))), "fieldtype=\"dateTime\"", "20240209");
    row("sql time stamp", FieldType::SQLTimeStamp, 0, 0,
        Variant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 9))), "fieldtype=\"SQLdateTime\"",
        "19991231T23:59:59009");
    // The value given has no offset of its own here, and the packet states +00:00 for it.
    row("sql time stamp offset", FieldType::SQLTimeStampOffset, 0, 0,
        Variant(QDateTime(QDate(2001, 1, 2), QTime(3, 4, 5))), "fieldtype=\"SQLdateTimeOffset\"",
        "20010102T03:04:05000+00:00");
    // The content of a bin.hex field is Base64 in spite of the type name: the bytes 01 02 FF give
    // AQL/. Bytes and VarBytes are both written without a SUBTYPE, so a Bytes field reads back as
    // VarBytes.
    row("bytes", FieldType::Bytes, 3, 0, Variant(QByteArray("\x01\x02\xff", 3)),
        "fieldtype=\"bin.hex\" WIDTH=\"3\"", "AQL/", FieldType::VarBytes);
    row("var bytes", FieldType::VarBytes, 8, 0, Variant(QByteArray("ab")),
        "fieldtype=\"bin.hex\" WIDTH=\"8\"", "YWI=");
    // WIDTH is 1 here while the value has five bytes, and all five must come back: for a blob the
    // width does not cut the content, unlike for a string.
    row("blob", FieldType::Blob, 1, 0, Variant(QByteArray("hello")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"Binary\" WIDTH=\"1\"", "aGVsbG8=");
    // Text memos are written as escaped text, not Base64. The line break becomes two references,
    // so that it survives in an attribute value, and the accented letter stays as it is. The wide
    // memo below writes its Cyrillic letter as a reference too, and the backslash as 092.
    row("memo", FieldType::Memo, 0, 0, Variant(QStringLiteral("line1\r\nline2 \u00e9")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"Text\"", QStringLiteral("line1&#013;&#010;line2 \u00e9"));
    row("wide memo", FieldType::WideMemo, 0, 0, Variant(QStringLiteral("\u0416\\")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"", "&#1046;&#092;");
    row("graphic", FieldType::Graphic, 0, 0, Variant(QByteArray("G")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"", "Rw==");
    row("formatted", FieldType::FmtMemo, 0, 0, Variant(QByteArray("F")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"Formatted\"", "Rg==");
    row("ole", FieldType::ParadoxOle, 0, 0, Variant(QByteArray("O")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"Ole\"", "Tw==");
    row("dbase ole", FieldType::DBaseOle, 0, 0, Variant(QByteArray("D")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"dBASEOle\"", "RA==");
    row("typed binary", FieldType::TypedBinary, 0, 0, Variant(QByteArray("T")),
        "fieldtype=\"bin.hex\" SUBTYPE=\"TypedBinary\"", "VA==");
}

// Writes one value, compares the packet with the expected text, reads it into a second data set
// and writes that again. The last comparison catches a field definition that reads back
// differently though the value is the same.
void TestPacket::roundTripEveryKind()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, scale);
    QFETCH(Variant, value);
    QFETCH(QString, fieldXml);
    QFETCH(QString, valueXml);
    QFETCH(int, readType);
    ClientDataSet ds;
    FieldDef def = FieldDef::make("F", FieldType(type), size);
    def.scale = scale;
    ds.FieldDefsList() = {def};
    ds.CreateDataSet();
    // With logging on, the appended row would get a RowState and PARAMS a CHANGE_LOG. Switching it
    // off keeps the expected text down to field and value.
    ds.SetLogChanges(false);
    ds.Append();
    // An autoinc field is numbered by the data set itself, so no value is set. The first row gets
    // 1, as the table expects, and the packet then stores 2 as the next number.
    if (FieldType(type) != FieldType::AutoInc)
        ds.Fields(0)->SetValue(value);
    ds.Post();
    const QString autoInc = FieldType(type) == FieldType::AutoInc ? " AUTOINCVALUE=\"2\"" : "";
    const QString expected = packet("<FIELD attrname=\"F\" " + fieldXml + "/>",
                                    "<ROW F=\"" + valueXml + "\"/>", "<PARAMS" + autoInc + "/>");
    const QString xml = ds.XMLData();
    QCOMPARE(xml, expected);
    ClientDataSet back;
    back.SetXMLData(xml);
    QCOMPARE(int(back.Fields(0)->DataType()), readType);
    QCOMPARE(back.RecordCount(), 1);
    // The comparison is with the value as stored in the first data set, not with the one from the
    // table, since a field may bring a value into its own form when it is set.
    QCOMPARE(back.Fields(0)->Value(), ds.Fields(0)->Value());
    QCOMPARE(back.XMLData(), xml);
}

// Covers how lenient the reader is with value texts that the writer itself would not produce. Each
// row gives the fieldtype, further FIELD attributes, the text in the row, and the value expected,
// where a null variant means that the text is unusable.
void TestPacket::valueTexts_data()
{
    QTest::addColumn<QString>("fieldtype");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Variant>("value");
    // Reading a whole number skips leading blanks, takes a sign and digits, and stops at the first
    // other character, so the trailing letter does no harm. In the next row a letter comes before
    // any digit, and the result is null.
    QTest::newRow("i4 leading blanks and sign") << "i4"
                                                << ""
                                                << "  -42x" << Variant(-42);
    QTest::newRow("i4 letter before digit") << "i4"
                                            << ""
                                            << "x42" << Variant::null();
    QTest::newRow("i4 no digit") << "i4"
                                 << ""
                                 << "-" << Variant::null();
    QTest::newRow("i4 empty is null") << "i4"
                                      << ""
                                      << "" << Variant::null();
    // A number too large for its type wraps around instead of failing: 70000 - 65536 = 4464.
    QTest::newRow("i2 kept in width") << "i2"
                                      << ""
                                      << "70000" << Variant(std::int16_t(4464));
    // The reverse of how the writer treats unsigned fields: -25536 + 65536 = 40000.
    QTest::newRow("ui2 reads negative text") << "ui2"
                                             << ""
                                             << "-25536" << Variant(std::uint16_t(40000));
    QTest::newRow("i as i4") << "i"
                             << ""
                             << "7" << Variant(7);
    QTest::newRow("uint as ui4") << "uint"
                                 << ""
                                 << "7" << Variant(std::uint32_t(7));
    QTest::newRow("boolean TRUE") << "boolean"
                                  << ""
                                  << "TRUE" << Variant(true);
    QTest::newRow("boolean true") << "boolean"
                                  << ""
                                  << "true" << Variant(true);
    // A text other than true, which is accepted in both cases shown, gives false and not null; an
    // empty text gives null.
    QTest::newRow("boolean yes is false") << "boolean"
                                          << ""
                                          << "yes" << Variant(false);
    QTest::newRow("boolean empty is null") << "boolean"
                                           << ""
                                           << "" << Variant::null();
    QTest::newRow("r8 exponent") << "r8"
                                 << ""
                                 << " -1.5E3" << Variant(-1500.0);
    // The decimal separator is the point whatever the locale. The comma ends the number, leaving
    // 2.
    QTest::newRow("r8 comma ends") << "r8"
                                   << ""
                                   << "2,5" << Variant(2.0);
    QTest::newRow("r8 letter first") << "r8"
                                     << ""
                                     << "e5" << Variant::null();
    // Blanks inside a fixed number are skipped, so the text is read as 1234.5 and brought to two
    // decimals: digits 123450 with scale 2.
    QTest::newRow("fixed blanks ignored") << "fixed"
                                          << " DECIMALS=\"2\" WIDTH=\"16\""
                                          << "1 234.5" << Variant(Decimal(123450, 2));
    // Surplus decimals are rounded with halves going away from zero: -0.125 becomes -0.13, held as
    // -13 with scale 2. The row with 3.25 and one decimal gives 3.3 in the same way.
    QTest::newRow("fixed rounds to scale") << "fixed"
                                           << " DECIMALS=\"2\" WIDTH=\"16\""
                                           << "-0.125" << Variant(Decimal(-13, 2));
    QTest::newRow("fixed no digit") << "fixed"
                                    << " DECIMALS=\"2\" WIDTH=\"16\""
                                    << "-." << Variant::null();
    // The text has 17 digits before the point. That is one more than the longest value in the
    // round-trip table, and the result is null rather than a cut number, although WIDTH is 32.
    QTest::newRow("fixed too many digits is null") << "fixedFMT"
                                                   << " DECIMALS=\"2\" WIDTH=\"32\""
                                                   << "12345678901234567" << Variant::null();
    QTest::newRow("fixed any f-name") << "float"
                                      << " DECIMALS=\"1\" WIDTH=\"5\""
                                      << "3.25" << Variant(Decimal(33, 1));
    QTest::newRow("date plain") << "date"
                                << ""
                                << "20240131" << Variant(QDate(2024, 1, 31));
    QTest::newRow("date with separators") << "date"
                                          << ""
                                          << "2024-01-31" << Variant(QDate(2024, 1, 31));
    QTest::newRow("date one-digit day") << "date"
                                        << ""
                                        << "2024-01-5" << Variant(QDate(2024, 1, 5));
    // Dates with a month or day out of range, or with digits missing, become null. Separators
    // between the parts are optional, and the day may have a single digit if separators are used.
    QTest::newRow("date month 13") << "date"
                                   << ""
                                   << "20241301" << Variant::null();
    QTest::newRow("date day 32") << "date"
                                 << ""
                                 << "20240132" << Variant::null();
    QTest::newRow("date missing digits") << "date"
                                         << ""
                                         << "2024" << Variant::null();
    // The digits after the last colon hold seconds and milliseconds together and are filled up
    // with zeros on the right. A lone 3 therefore means 30 seconds, not 3.
    QTest::newRow("time padded on the right") << "time"
                                              << ""
                                              << "10:20:3" << Variant(QTime(10, 20, 30));
    // A time out of range becomes midnight, whereas a bad date becomes null.
    QTest::newRow("time out of range") << "time"
                                       << ""
                                       << "24:00:00000" << Variant(QTime(0, 0));
    QTest::newRow("dateTime with time")
        << "dateTime"
        << ""
        << "2024-01-31T10:20:30500"
        << Variant(QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30, 500)));
    // The time part is recognised by its T. With a blank in that place the date is kept and the
    // time is taken as midnight.
    QTest::newRow("dateTime without T")
        << "dateTime"
        << ""
        << "20240131 10:20:30000" << Variant(QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    QTest::newRow("sql stamp") << "SQLdateTime"
                               << ""
                               << "20240131T10:20:30000"
                               << Variant(QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    QTest::newRow("string cut to width") << "string"
                                         << " WIDTH=\"3\""
                                         << "ABCDEF" << Variant(u"ABC");
    // An empty string attribute is an empty string and not null, unlike the empty number and
    // boolean above. The last row of this table asks the same of binary content.
    QTest::newRow("string empty is empty") << "string"
                                           << " WIDTH=\"3\""
                                           << "" << Variant(u"");
    QTest::newRow("string entities")
        << "string"
        << " WIDTH=\"20\""
        << "&lt;&gt;&amp;&quot;&apos;&#65;&#x42;" << Variant(u"<>&\"'AB");
    // An ampersand that starts no entity stands for itself.
    QTest::newRow("string bare ampersand") << "string"
                                           << " WIDTH=\"20\""
                                           << "a & b" << Variant(u"a & b");
    // Entity names are not checked in full: lx is taken for lt and amx for amp.
    QTest::newRow("string entity by first letter") << "string"
                                                   << " WIDTH=\"20\""
                                                   << "&lx;&amx;" << Variant(u"<&");
    // In a string field a numeric reference is a code in the ANSI code page, not a Unicode code
    // point: 128 is the euro sign there. In string.uni, as the next row shows, 20013 is the
    // Unicode character itself.
    QTest::newRow("string reference in ANSI")
        << "string"
        << " WIDTH=\"20\""
        << "&#128;&#233;" << Variant(QStringLiteral("\u20ac\u00e9"));
    QTest::newRow("string.uni raw UTF-8") << "string.uni"
                                          << " WIDTH=\"20\"" << QStringLiteral("\u4e2d&#20013;")
                                          << Variant(QStringLiteral("\u4e2d\u4e2d"));
    QTest::newRow("bin.hex empty is empty") << "bin.hex"
                                            << " SUBTYPE=\"Binary\""
                                            << "" << Variant(QByteArray(""));
}

void TestPacket::valueTexts()
{
    QFETCH(QString, fieldtype);
    QFETCH(QString, extra);
    QFETCH(QString, text);
    QFETCH(Variant, value);
    ClientDataSet ds;
    ds.SetXMLData(packet("<FIELD attrname=\"F\" fieldtype=\"" + fieldtype + "\"" + extra + "/>",
                         "<ROW F=\"" + text + "\"/>"));
    QCOMPARE(ds.Fields(0)->Value(), value);
    // Equal values are not enough: the variant must also have the type belonging to the field, so
    // that a ui2 field gives an unsigned 16-bit value and not some other integer type.
    QCOMPARE(ds.Fields(0)->Value().type(), value.type());
}

// Covers which attributes of a ROW element reach the fields. The field S is checked against the
// column name and the field N against the column code.
void TestPacket::readingValues_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("all there") << "<ROW N=\"1\" S=\"x\"/>"
                               << "x"
                               << "1";
    QTest::newRow("missing attribute is null") << "<ROW S=\"x\"/>"
                                               << "x"
                                               << "(null)";
    QTest::newRow("empty i4 is null, empty string is empty") << "<ROW N=\"\" S=\"\"/>"
                                                             << ""
                                                             << "(null)";
    // Attribute values must be in double quotes. The reader gives up on the row's attributes at
    // the first single-quoted one, so N stays null although its own text is well formed.
    QTest::newRow("single quotes ignored with the rest") << "<ROW S='x' N=\"5\"/>"
                                                         << "(null)"
                                                         << "(null)";
    QTest::newRow("blanks around equals") << "<ROW N = \"3\"  S =\"y\" />"
                                          << "y"
                                          << "3";
    QTest::newRow("unknown attribute passed over") << "<ROW Q=\"9\" N=\"2\"/>"
                                                   << "(null)"
                                                   << "2";
}

void TestPacket::readingValues()
{
    QFETCH(QString, row);
    QFETCH(QString, name);
    QFETCH(QString, code);
    ClientDataSet ds;
    ds.SetXMLData(
        packet("<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"S\" fieldtype=\"string\" "
               "WIDTH=\"5\"/>",
               row));
    // Makes null visible as a text of its own; otherwise a missing attribute and an empty string
    // could look the same in the comparison.
    auto show = [](const Variant &v) {
        return v.isNull() ? QStringLiteral("(null)") : v.toText();
    };
    QCOMPARE(show(ds.FieldByName("S")->Value()), name);
    QCOMPARE(show(ds.FieldByName("N")->Value()), code);
}

// The content is given as bytes because the reader has to find out the encoding: from the XML
// declaration, from a byte-order mark, or by falling back to ANSI.
void TestPacket::layoutAndEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("value");
    // The accented letter is stored here as its two UTF-8 bytes C3 A9. Read as ANSI they come out
    // as two separate characters, which is what the row without a declaration expects.
    const QByteArray body =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" "
        "WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW S=\"caf\xc3\xa9\"/></ROWDATA>"
        "</DATAPACKET>";
    QTest::newRow("utf-8 declared")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body << QStringLiteral("caf\u00e9");
    QTest::newRow("declaration in other case")
        << "<?xml version=\"1.0\" ENCODING=\"utf-8\"?>" + body << QStringLiteral("caf\u00e9");
    QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + body << QStringLiteral("caf\u00e9");
    QTest::newRow("no declaration is ANSI") << body << QStringLiteral("caf\u00c3\u00a9");
    // The lone byte E9 followed by a quote is not valid UTF-8. The declaration is then overruled
    // and the text is read as ANSI, where E9 is the accented e.
    QByteArray broken = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body;
    broken.replace("caf\xc3\xa9", "caf\xe9");
    QTest::newRow("invalid UTF-8 read as ANSI") << broken << QStringLiteral("caf\u00e9");
    QByteArray pretty =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n  "
        "<METADATA>\r\n"
        "    <FIELDS>\r\n      <FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>\r\n    "
        "</FIELDS>"
        "\r\n    <PARAMS/>\r\n  </METADATA>\r\n  <ROWDATA>\r\n\t<ROW S=\"x\"/>\r\n  </ROWDATA>\r\n"
        "</DATAPACKET>\r\n";
    QTest::newRow("indented") << pretty << "x";
    // Comments and processing instructions between elements are skipped. They are put right before
    // ROWDATA, where the reader expects a particular element next.
    QByteArray commented = pretty;
    commented.replace("<ROWDATA>", "<!-- rows --><?pi data?><ROWDATA>");
    QTest::newRow("comment and processing instruction") << commented << "x";
    QTest::newRow("no DATAPACKET element")
        << QByteArray("<METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" "
                      "WIDTH=\"9\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW S=\"z\"/></ROWDATA>")
        << "z";
    // Only the first row element has to start with ROW; the ones after it may have other names. A
    // first element without that start is refused, as errors_data() shows.
    QTest::newRow("first row element ROW-something, later any name")
        << QByteArray("<METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" "
                      "WIDTH=\"9\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROWX S=\"z\"/><Other S=\"w\"/></ROWDATA>")
        << "z";
}

void TestPacket::layoutAndEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, value);
    ClientDataSet ds;
    // SetData() hands over the bytes undecoded. Going through SetXMLData() would need a QString
    // and would settle the encoding before the reader saw it.
    ds.SetData(bytes);
    ds.First();
    QCOMPARE(ds.Fields(0)->AsString(), value);
}

// A field name that cannot serve as an attribute name is written twice: the true name in fieldname
// and a form with underscores in attrname, which the rows then use. Reading must restore the true
// name while still matching the rows by attrname.
void TestPacket::namesWithBlanksAndQuestionMarks()
{
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("Unit Price?", FieldType::Integer),
                          FieldDef::make("Plain", FieldType::Integer)};
    ds.CreateDataSet();
    ds.SetLogChanges(false);
    ds.Append();
    ds.Fields(0)->SetValue(5);
    ds.Post();
    const QString xml = ds.XMLData();
    QVERIFY(xml.contains(
        "<FIELD fieldname=\"Unit Price?\" attrname=\"Unit_Price_\" fieldtype=\"i4\"/>"));
    QVERIFY(xml.contains("<ROW Unit_Price_=\"5\"/>"));
    ClientDataSet back;
    back.SetXMLData(xml);
    QCOMPARE(back.Fields(0)->FieldName(), QStringLiteral("Unit Price?"));
    // The lookup uses lower case on purpose, as field names are found without regard to case.
    QCOMPARE(back.FieldByName("unit price?")->AsInteger(), 5);
    // Characters that would end a name in a row become '_' as well.
    ClientDataSet odd;
    odd.FieldDefsList() = {FieldDef::make(QStringLiteral("a=b/c>d\te"), FieldType::Integer)};
    odd.CreateDataSet();
    odd.Append();
    odd.Fields(0)->SetValue(1);
    odd.Post();
    ClientDataSet oddBack;
    oddBack.SetXMLData(odd.XMLData());
    QCOMPARE(oddBack.Fields(0)->FieldName(), QStringLiteral("a=b/c>d\te"));
    QCOMPARE(oddBack.Fields(0)->AsInteger(), 1);
    // fieldname is cut to 31 bytes on reading
    ClientDataSet longName;
    // Forty letters are given and 31 come back. The attrname A is what the rows would use, so
    // shortening the field name does not affect how values are found.
    longName.SetXMLData(packet(
        "<FIELD fieldname=\"" + QString(40, u'N') + "\" attrname=\"A\" fieldtype=\"i4\"/>", ""));
    QCOMPARE(longName.Fields(0)->FieldName(), QString(31, u'N'));
}

void TestPacket::namesWithEscapedCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ampersand") << "R&D";
    QTest::newRow("double quote") << "Say \"hi\"";
    QTest::newRow("less-than") << "a<b";
    QTest::newRow("apostrophe") << "It's";
    QTest::newRow("backslash") << "C:\\x";
    QTest::newRow("all of them") << "&\"<'\\";
}

// Names holding the characters that attribute values escape: the value comes back in the field,
// whether the row spells the name escaped (as written here) or raw (as other writers do).
void TestPacket::namesWithEscapedCharacters()
{
    QFETCH(QString, name);
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make(name, FieldType::Integer),
                          FieldDef::make("After", FieldType::Integer)};
    ds.CreateDataSet();
    ds.SetLogChanges(false);
    ds.Append();
    ds.Fields(0)->SetValue(5);
    // The second field follows the escaped name in the row. Its value comes back only if the
    // reader finds the right end of that name and goes on from there.
    ds.Fields(1)->SetValue(6);
    ds.Post();
    const QString xml = ds.XMLData();
    ClientDataSet back;
    back.SetXMLData(xml);
    QCOMPARE(back.Fields(0)->FieldName(), name);
    QCOMPARE(back.Fields(0)->Value().toText(), QStringLiteral("5"));
    QCOMPARE(back.Fields(1)->Value().toText(), QStringLiteral("6"));
    QCOMPARE(back.XMLData(), xml);

    if (name.contains(u'"'))
        return; // a raw quote cannot stand in a row's attribute name
    // Builds the packet another writer might give, by putting the raw name in place of the escaped
    // one in the row. The search starts at ROWDATA so that the FIELD element, which holds the same
    // name, stays as written.
    QString raw = xml;
    const qsizetype rows = raw.indexOf(QStringLiteral("<ROWDATA>"));
    QString escapedName = name;
    // The ampersand must be replaced first. Done later, it would also hit the ampersands brought
    // in by the other replacements, turning the apostrophe's entity into &amp;apos; and leaving
    // nothing to find in the packet.
    escapedName.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'\'', QStringLiteral("&apos;"))
        .replace(u'\\', QStringLiteral("&#092;"));
    raw.replace(raw.indexOf(escapedName + u'=', rows), escapedName.size(), name);
    ClientDataSet fromRaw;
    fromRaw.SetXMLData(raw);
    QCOMPARE(fromRaw.Fields(0)->Value().toText(), QStringLiteral("5"));
}

// The value as read and the text as written again are separate columns, since both have to keep
// the decimals.
void TestPacket::fixedWithoutDecimalsKeepsThem_data()
{
    QTest::addColumn<QString>("width"); // the WIDTH attribute, or empty for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // as read
    QTest::addColumn<QString>("written");
    QTest::newRow("two decimals") << "10"
                                  << "12.34"
                                  << "12.34"
                                  << "12.34";
    QTest::newRow("negative") << "10"
                              << "-0.5"
                              << "-0.5"
                              << "-0.5";
    QTest::newRow("whole number") << "10"
                                  << "100"
                                  << "100"
                                  << "100";
    QTest::newRow("no width") << ""
                              << "7.125"
                              << "7.125"
                              << "7.125";
    // The text has 17 decimals ending in 67. The last digit is cut off and not rounded, or the
    // result would end in 7 instead of 6; this differs from fields with DECIMALS, which round.
    QTest::newRow("16 decimals kept, further ones dropped") << "32"
                                                            << "1234567890123456.12345678901234567"
                                                            << "1234567890123456.1234567890123456"
                                                            << "1234567890123456.1234567890123456";
}

// Without DECIMALS a "fixed" value keeps what the packet gave, up to 16 decimals.
void TestPacket::fixedWithoutDecimalsKeepsThem()
{
    QFETCH(QString, width);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, written);
    const QString widthAttr = width.isEmpty() ? QString() : " WIDTH=\"" + width + "\"";
    ClientDataSet ds;
    ds.SetXMLData(packet("<FIELD attrname=\"F\" fieldtype=\"fixed\"" + widthAttr + "/>",
                         "<ROW F=\"" + text + "\"/>"));
    QCOMPARE(ds.Fields(0)->Value().toDecimal(), *plat::Decimal::fromString(value));
    const QString xml = ds.XMLData();
    QVERIFY2(xml.contains("<ROW F=\"" + written + "\"/>"), qPrintable(xml));
    // Writing must not invent a DECIMALS attribute from the values, or the next reader would round
    // later values to it.
    QVERIFY2(!xml.contains("DECIMALS"), qPrintable(xml));
}

void TestPacket::readOnlyPacketCannotBeChanged_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("READONLY true") << "<PARAMS READONLY=\"TRUE\"/>" << true;
    QTest::newRow("name in other case") << "<PARAMS readonly=\"true\"/>" << true;
    QTest::newRow("READONLY false") << "<PARAMS READONLY=\"FALSE\"/>" << false;
    QTest::newRow("no parameter") << "<PARAMS/>" << false;
}

void TestPacket::readOnlyPacketCannotBeChanged()
{
    QFETCH(QString, params);
    QFETCH(bool, readOnly);
    ClientDataSet ds;
    ds.SetXMLData(
        packet("<FIELD attrname=\"N\" fieldtype=\"i4\"/>", "<ROW N=\"1\"/><ROW N=\"2\"/>", params));
    // The second text is what failureMessage() returns when the call throws nothing, so one
    // comparison serves both kinds of packet.
    const QString refused = readOnly ? QStringLiteral("Cannot modify a read-only dataset")
                                     : QStringLiteral("<no exception>");
    // Each of the three ways to change a row runs as one block, so the check holds whichever call
    // inside it raises the refusal.
    QCOMPARE(failureMessage<DatasetError>([&] {
                 ds.Edit();
                 ds.Fields(0)->SetValue(5);
                 ds.Post();
             }),
             refused);
    QCOMPARE(failureMessage<DatasetError>([&] {
                 ds.Append();
                 ds.Fields(0)->SetValue(3);
                 ds.Post();
             }),
             refused);
    QCOMPARE(failureMessage<DatasetError>([&] { ds.Delete(); }), refused);
    // The count is 2 in both cases. A read-only packet refused everything, while a changeable one
    // gained a row through Append() and lost one through Delete(): 2 + 1 - 1.
    QCOMPARE(ds.RecordCount(), 2);
    if (readOnly) {
        ds.First();
        QCOMPARE(ds.Fields(0)->AsInteger(), 1);
    }
}

// A key can be declared as primary or as unique, and a default order may stand beside it. Each
// form must lead to the same refusals.
void TestPacket::keyParametersRefuseASecondRow_data()
{
    QTest::addColumn<QString>("params");
    QTest::newRow("primary key") << "<PARAMS PRIMARY_KEY=\"1\"/>";
    QTest::newRow("unique key") << "<PARAMS UNIQUE_KEY=\"1\"/>";
    QTest::newRow("order then key") << "<PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\"/>";
}

// The default order a packet marks as a key takes no second row with the same key.
void TestPacket::keyParametersRefuseASecondRow()
{
    QFETCH(QString, params);
    ClientDataSet ds;
    ds.SetXMLData(packet("<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"S\" "
                         "fieldtype=\"string\" WIDTH=\"5\"/>",
                         "<ROW N=\"2\" S=\"b\"/><ROW N=\"1\" S=\"a\"/>", params));
    // Only N is set, so the key alone decides whether the new row is accepted.
    const auto appendRow = [&](int n) {
        ds.Append();
        ds.FieldByName("N")->SetValue(n);
        ds.Post();
    };
    QCOMPARE(failureMessage<DatasetError>([&] { appendRow(1); }), QStringLiteral("Key violation."));
    // The refused row is dropped here, so that the next Append() starts afresh and does not meet
    // the row that could not be posted.
    ds.Cancel();
    QCOMPARE(failureMessage<DatasetError>([&] { appendRow(3); }), QStringLiteral("<no exception>"));
    // Another field of a row changes freely; its key may not become another row's.
    ds.First();
    // Rows stand in key order, so the first one is N=1 although the packet lists N=2 first. That
    // is why changing N to 2 further down collides with another row and not with the row itself.
    ds.Edit();
    ds.FieldByName("S")->SetAsString("z");
    ds.Post();
    ds.Edit();
    ds.FieldByName("N")->SetValue(2);
    QCOMPARE(failureMessage<DatasetError>([&] { ds.Post(); }), QStringLiteral("Key violation."));
    ds.Cancel();
    // Two rows from the packet and the accepted one with N=3; neither the refused append nor the
    // refused change left anything behind.
    QCOMPARE(ds.RecordCount(), 3);
    // Written again, the key travels with the packet.
    ClientDataSet back;
    back.SetXMLData(ds.XMLData());
    QCOMPARE(failureMessage<DatasetError>([&] {
                 back.Append();
                 // The value 3 belongs to the row appended above, so this also shows that the
                 // added row was written and takes part in the key check after reading.
                 back.FieldByName("N")->SetValue(3);
                 back.Post();
             }),
             QStringLiteral("Key violation."));
}

// A deletion must remain traceable in the packet until it is merged. The deleted row stays in
// ROWDATA with RowState 2, and CHANGE_LOG gets three numbers: the row's position in ROWDATA,
// counted from 1, the position of the row it replaces or 0, and the kind of change.
void TestPacket::taxMapChangeLog()
{
    // The stored map: three rows, merged.
    ClientDataSet map;
    defineTaxMap(map);
    appendTax(map, "SR", "TX");
    appendTax(map, "ZR", "ZP");
    appendTax(map, "ES", "EP");
    map.MergeChangeLog();
    const QString stored = map.XMLData();
    QVERIFY(!stored.contains("CHANGE_LOG"));

    ClientDataSet window;
    window.SetXMLData(stored);
    // Record numbers start at 1, so this is the row with Seq 2, and the log entry below starts
    // with 2 as well.
    window.SetRecNo(2);
    window.Delete();
    const QString after = window.XMLData();
    QCOMPARE(after, packet(TaxFields,
                           "<ROW Seq=\"1\" SLTax=\"SR\" PHTax=\"TX\"/>"
                           "<ROW RowState=\"2\" Seq=\"2\" SLTax=\"ZR\" PHTax=\"ZP\"/>"
                           "<ROW Seq=\"3\" SLTax=\"ES\" PHTax=\"EP\"/>",
                           "<PARAMS CHANGE_LOG=\"2 0 2\" AUTOINCVALUE=\"4\"/>"));
    ClientDataSet reread;
    reread.SetXMLData(after);
    // Three rows are stored but the deleted one is not shown, so two are counted; the change
    // itself is still pending after reading.
    QCOMPARE(reread.RecordCount(), 2);
    QCOMPARE(reread.ChangeCount(), 1);
    reread.Last();
    QCOMPARE(reread.FieldByName("SLTax")->AsString(), QStringLiteral("ES"));
    // One more deletion adds three more numbers.
    reread.Delete();
    QVERIFY(reread.XMLData().contains("CHANGE_LOG=\"2 0 2 3 0 2\""));
}

// Follows a chain of changes through the log. The first edit stores a new row 2 that replaces row
// 1, the append stores row 3, and the second edit stores row 4 that replaces row 2. That gives the
// entries 2 1 8, 3 0 4 and 4 2 8.
void TestPacket::changeLogKeepsLoggingAfterReading()
{
    ClientDataSet ds;
    ds.SetXMLData(packet(TaxFields, "<ROW Seq=\"1\" SLTax=\"A\" PHTax=\"1\"/>",
                         "<PARAMS AUTOINCVALUE=\"2\"/>"));
    ds.Edit();
    ds.FieldByName("PHTax")->SetAsString("9");
    ds.Post();
    appendTax(ds, "B", "2");
    ds.First();
    ds.Edit();
    ds.FieldByName("SLTax")->SetAsString("C");
    ds.Post();
    const QString xml = ds.XMLData();
    // RowState 1 marks a row that a later one has replaced, 4 an inserted row and 8 a modified
    // one. Row 2 is both modified and replaced, hence 8 + 1 = 9, while its log entry keeps the
    // plain 8.
    QCOMPARE(xml, packet(TaxFields,
                         "<ROW RowState=\"1\" Seq=\"1\" SLTax=\"A\" PHTax=\"1\"/>"
                         "<ROW RowState=\"9\" Seq=\"1\" SLTax=\"A\" PHTax=\"9\"/>"
                         "<ROW RowState=\"4\" Seq=\"2\" SLTax=\"B\" PHTax=\"2\"/>"
                         "<ROW RowState=\"8\" Seq=\"1\" SLTax=\"C\" PHTax=\"9\"/>",
                         "<PARAMS CHANGE_LOG=\"2 1 8 3 0 4 4 2 8\" AUTOINCVALUE=\"3\"/>"));
    ClientDataSet back;
    back.SetXMLData(xml);
    // Of the four stored rows only the newest version of each record is shown: row 4 in the place
    // of row 1, and row 3.
    QCOMPARE(back.RecordCount(), 2);
    QCOMPARE(back.ValueAt(0, 1).toText(), QStringLiteral("C")); // the modified row keeps its place
    QCOMPARE(back.ValueAt(1, 1).toText(), QStringLiteral("B"));
    appendTax(back, "D", "4");
    // The number comes from AUTOINCVALUE in the packet, which was 3, and the counter moves on to 4
    // when written again.
    QCOMPARE(back.FieldByName("Seq")->AsInteger(), 3);
    const QString again = back.XMLData();
    // The old entries must stay unchanged at the front, because they refer to rows by position.
    // The new row is the fifth stored one and is logged as 5 0 4.
    QVERIFY(again.contains("CHANGE_LOG=\"2 1 8 3 0 4 4 2 8 5 0 4\" AUTOINCVALUE=\"4\""));
    QVERIFY(again.endsWith(
        "<ROW RowState=\"4\" Seq=\"3\" SLTax=\"D\" PHTax=\"4\"/></ROWDATA></DATAPACKET>"));
}

// Merging keeps the newest version of the record and drops the replaced row, its states and the
// log. The autoinc counter is not part of the log and stays.
void TestPacket::mergedPacketHasNoStates()
{
    ClientDataSet ds;
    ds.SetXMLData(packet(TaxFields,
                         "<ROW RowState=\"1\" Seq=\"1\" SLTax=\"A\" PHTax=\"1\"/>"
                         "<ROW RowState=\"8\" Seq=\"1\" SLTax=\"A\" PHTax=\"9\"/>",
                         "<PARAMS CHANGE_LOG=\"2 1 8\" AUTOINCVALUE=\"2\"/>"));
    QCOMPARE(ds.RecordCount(), 1);
    ds.MergeChangeLog();
    QCOMPARE(ds.XMLData(), packet(TaxFields, "<ROW Seq=\"1\" SLTax=\"A\" PHTax=\"9\"/>",
                                  "<PARAMS AUTOINCVALUE=\"2\"/>"));
}

// The negative order value sorts N downwards. The rows are also written in that order, so the
// packet that comes out lists 3, 2, 1 where the one read had 1, 3, 2, and the parameter itself is
// kept.
void TestPacket::descendingDefaultOrder()
{
    const QString xml =
        packet("<FIELD attrname=\"N\" fieldtype=\"i4\"/>",
               "<ROW N=\"1\"/><ROW N=\"3\"/><ROW N=\"2\"/>", "<PARAMS DEFAULT_ORDER=\"-32767\"/>");
    ClientDataSet ds;
    ds.SetXMLData(xml);
    QCOMPARE(ds.ValueAt(0, 0).toText(), QStringLiteral("3"));
    QCOMPARE(ds.ValueAt(2, 0).toText(), QStringLiteral("1"));
    QCOMPARE(ds.XMLData(), packet("<FIELD attrname=\"N\" fieldtype=\"i4\"/>",
                                  "<ROW N=\"3\"/><ROW N=\"2\"/><ROW N=\"1\"/>",
                                  "<PARAMS DEFAULT_ORDER=\"-32767\"/>"));
}

// Lines of a document sit inside the ROW of their master, in an element named after the nested
// field, and each line element is called ROW followed by that name. A master without lines still
// has the empty element, which the comparison further down relies on.
void TestPacket::documentPacketWithNestedLines()
{
    const QString xml = packet(
        "<FIELD attrname=\"DocKey\" fieldtype=\"i4\"/><FIELD attrname=\"DocNo\" "
        "fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"DocAmt\" fieldtype=\"fixedFMT\" DECIMALS=\"2\" WIDTH=\"16\"/>"
        "<FIELD attrname=\"sdsDocDetail\" fieldtype=\"nested\"><FIELDS>"
        "<FIELD attrname=\"DtlKey\" fieldtype=\"i4\"/><FIELD attrname=\"Seq\" fieldtype=\"i8\"/>"
        "<FIELD attrname=\"Amount\" fieldtype=\"fixedFMT\" DECIMALS=\"2\" WIDTH=\"16\"/>"
        "</FIELDS><PARAMS/></FIELD>",
        "<ROW DocKey=\"5\" DocNo=\"IV-5\" DocAmt=\"30.00\"><sdsDocDetail>"
        "<ROWsdsDocDetail DtlKey=\"51\" Seq=\"2\" Amount=\"20.00\"/>"
        "<ROWsdsDocDetail DtlKey=\"52\" Seq=\"1\" Amount=\"10.00\"/>"
        "</sdsDocDetail></ROW>"
        "<ROW DocKey=\"6\" DocNo=\"IV-6\"><sdsDocDetail></sdsDocDetail></ROW>");
    ClientDataSet ds;
    ds.SetXMLData(xml);
    QCOMPARE(ds.RecordCount(), 2);
    QCOMPARE(ds.FieldByName("sdsDocDetail")->DataType(), FieldType::DataSet);
    // The pointer stays in use while the master moves: the nested data set shows the lines of the
    // current master row. After ds.Next() the same object has no records, as document 6 has no
    // lines.
    ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
    QCOMPARE(lines->RecordCount(), 2);
    // Currency values are scaled by 10000, so 20.00 is held as 200000.
    QCOMPARE(lines->FieldByName("Amount")->AsCurrency().scaled(), qint64(200000));
    lines->SetIndexFieldNames("Seq");
    lines->First();
    QCOMPARE(lines->FieldByName("DtlKey")->AsInteger(), 52);
    ds.Next();
    QCOMPARE(lines->RecordCount(), 0);
    QVERIFY(lines->Eof());
    // written back as read
    QCOMPARE(ds.XMLData(), xml);
    // Lines added to a master row read back under it.
    lines->Append();
    lines->FieldByName("DtlKey")->SetValue(61);
    lines->Post();
    // The new line belongs to document 6, the current master row. Merging turns it into a plain
    // row before the packet is written, and Last() finds that master in the copy.
    ds.MergeChangeLog();
    ClientDataSet back;
    back.SetXMLData(ds.XMLData());
    back.Last();
    QCOMPARE(back.FieldByName("sdsDocDetail")->NestedDataSet()->FieldByName("DtlKey")->AsInteger(),
             61);
}

// Damaged packets and the failure expected for each. Faults in the structure share one code and
// message, while faults in field types, change logs and missing metadata have their own.
void TestPacket::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QByteArray f = "<FIELD attrname=\"N\" fieldtype=\"i4\"/>";
    // Works like packet() but on bytes and without a declaration, so that a test row can put
    // anything it likes in front.
    auto pk = [&](const QByteArray &fields, const QByteArray &params, const QByteArray &rows) {
        return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields + "</FIELDS>" + params +
               "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
    };
    const QString mismatch = QStringLiteral("Mismatch in datapacket.");
    QTest::newRow("text before <")
        << QByteArray("x<DATAPACKET/>                 ") << 16389 << mismatch;
    // The byte-order mark counts only at the very start. After blanks its bytes are ordinary text
    // before the first tag.
    QTest::newRow("blanks before the mark")
        << "  \xef\xbb\xbf" + pk(f, "", "") << 16389 << mismatch;
    QTest::newRow("comment without end") << "<!-- " + pk(f, "", "") << 16389 << mismatch;
    // Each closing bracket is replaced with a blank, so the declaration runs to the end of the
    // input without being closed.
    QTest::newRow("declaration without end")
        << "<?xml " + pk(f, "", "").replace(">", " ") << 16389 << mismatch;
    QTest::newRow("end tag does not match") << pk(f, "", "<ROW></ROWX>") << 16389 << mismatch;
    // DATAPACKET, METADATA and PARAMS are still open when the 70 inner elements follow, which
    // makes 73 open at once and goes past the limit of 63.
    QByteArray deep = "<DATAPACKET><METADATA><FIELDS>" + f + "</FIELDS><PARAMS>";
    for (int i = 0; i < 70; ++i)
        deep += "<X>";
    QTest::newRow("more than 63 open elements") << deep << 16389 << mismatch;
    QTest::newRow("unknown first element")
        << QByteArray("<PACKET><METADATA></METADATA></PACKET>") << 16389 << mismatch;
    QTest::newRow("METADATA without FIELDS first")
        << QByteArray("<METADATA><PARAMS/><FIELDS/></METADATA><ROWDATA/>") << 16389 << mismatch;
    QTest::newRow("FIELD without a name")
        << pk("<FIELD fieldtype=\"i4\"/>", "", "") << 16389 << mismatch;
    QTest::newRow("no ROWDATA after metadata")
        << QByteArray("<METADATA><FIELDS>" + f + "</FIELDS></METADATA><ROWS/>") << 16389
        << mismatch;
    QTest::newRow("first row not ROW") << pk(f, "", "<R N=\"1\"/>") << 16389 << mismatch;
    QTest::newRow("PARAM without Value")
        << pk(f, "<PARAMS><PARAM Name=\"X\"/></PARAMS>", "") << 16389 << mismatch;
    // The first 60 bytes end right after the equals sign of attrname in the FIELD element, so the
    // input stops in the middle of a tag.
    QTest::newRow("truncated") << pk(f, "", "<ROW N=\"1\"/>").left(60) << 16389 << mismatch;
    QTest::newRow("FIELD without fieldtype")
        << pk("<FIELD attrname=\"N\"/>", "", "") << 10000 << QStringLiteral("Invalid field type.");
    QTest::newRow("unknown fieldtype") << pk("<FIELD attrname=\"N\" fieldtype=\"r10\"/>", "", "")
                                       << 10000 << QStringLiteral("Invalid field type.");
    // The names differ only in case and in the kind of field, yet they count as the same name. The
    // message gives the name of the second field as it was spelled.
    QTest::newRow("two fields of one name")
        << pk("<FIELD attrname=\"N\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
              "<FIELD attrname=\"n\" fieldtype=\"nested\"><FIELDS>" +
                  f + "</FIELDS></FIELD>",
              "", "")
        << 0 << QStringLiteral("Duplicate field name 'n'");
    QTest::newRow("no metadata, no fields")
        << QByteArray("<DATAPACKET><ROWDATA><ROW N=\"1\"/></ROWDATA></DATAPACKET>") << 16387
        << QStringLiteral("Datapacket contains no meta data.");
    QTest::newRow("empty change log")
        << pk(f, "<PARAMS CHANGE_LOG=\"\"/>", "") << 9986 << QStringLiteral("Invalid parameter.");
    QTest::newRow("change log of no numbers")
        << pk(f, "<PARAMS CHANGE_LOG=\"1 0 x\"/>", "<ROW N=\"1\"/>") << 9986
        << QStringLiteral("Invalid parameter.");
    // The number is larger than 32 bits can hold, and must be refused rather than wrapped round to
    // some row or state that looks valid.
    QTest::newRow("change log beyond 32 bits")
        << pk(f, "<PARAMS CHANGE_LOG=\"1 0 99999999999\"/>", "<ROW N=\"1\"/>") << 9986
        << QStringLiteral("Invalid parameter.");
    // The packet has one row and the log speaks of row 5. Positions are checked against the rows
    // really present.
    QTest::newRow("change log naming a missing row")
        << pk(f, "<PARAMS CHANGE_LOG=\"5 0 4\"/>", "<ROW N=\"1\"/>") << 9986
        << QStringLiteral("Invalid parameter.");
}

void TestPacket::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, message);
    ClientDataSet ds;
    QString got;
    QCOMPARE(errorCode([&] { ds.SetData(bytes); }, &got), code);
    QCOMPARE(got, message);
    // After a failed load the table has to be closed, so that no partly read rows can be used.
    QVERIFY(!ds.Active());
}

// These types can be defined and a table created with them, but they have no form in a packet. The
// failure therefore comes when the text is asked for, not earlier.
void TestPacket::writeErrors()
{
    for (FieldType t : {FieldType::Extended, FieldType::LargeUInt, FieldType::ADT, FieldType::Array,
                        FieldType::Reference}) {
        ClientDataSet ds;
        ds.FieldDefsList() = {FieldDef::make("X", t)};
        ds.CreateDataSet();
        QString message;
        QCOMPARE(errorCode([&] { ds.XMLData(); }, &message), 16400);
        QCOMPARE(message, QStringLiteral("Fieldtype not supported for XML."));
    }
    ClientDataSet deep;
    FieldDef def = FieldDef::make("L", FieldType::Integer);
    // Wraps the definition from the inside out: each turn makes a DataSet field whose single child
    // is everything built so far. After 65 turns the nesting is too deep, and CreateDataSet()
    // itself refuses it.
    for (int i = 0; i < 65; ++i) {
        FieldDef nested = FieldDef::make(QStringLiteral("N%1").arg(i), FieldType::DataSet);
        nested.children = {def};
        def = nested;
    }
    deep.FieldDefsList() = {def};
    QString message;
    QCOMPARE(errorCode([&] { deep.CreateDataSet(); }, &message), 10756);
    QCOMPARE(message, QStringLiteral("Operation not applicable."));
}

void TestPacket::setXmlDataRules()
{
    ClientDataSet ds;
    QString message;
    // Only the message matters in these three calls. An empty text, a packet with nothing in it
    // and a lone ROWDATA all give the same one.
    errorCode([&] { ds.SetXMLData(QString()); }, &message);
    QCOMPARE(message, QStringLiteral("Invalid data packet"));
    errorCode([&] { ds.SetXMLData("<DATAPACKET/>"); }, &message);
    QCOMPARE(message, QStringLiteral("Invalid data packet"));
    errorCode([&] { ds.SetData("<ROWDATA/>"); }, &message);
    QCOMPARE(message, QStringLiteral("Invalid data packet"));
    // The byte-order mark makes non-ASCII text read as UTF-8 without a declaration.
    ds.SetXMLData(
        QStringLiteral("<METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"9\"/>"
                       "</FIELDS></METADATA><ROWDATA><ROW S=\"\u00e9\u20ac\"/></ROWDATA>"));
    QCOMPARE(ds.Fields(0)->AsString(), QStringLiteral("\u00e9\u20ac"));
    // A pending edit is posted before the text is taken.
    ds.Edit();
    ds.Fields(0)->SetAsString("new");
    QVERIFY(ds.XMLData().contains("S=\"new\""));
    QCOMPARE(ds.State(), DataSetState::Browse);
    // A failed read leaves the table closed.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.SetXMLData("<DATAPACKET><BROKEN></DATAPACKET>"));
    QVERIFY(!ds.Active());
    // Binary packets are refused plainly.
    QByteArray binary("\x96\x19\xe0\xbd\x01\x00\x02\x00", 8);
    binary += QByteArray(40, '\0');
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.SetData(binary));
    // A null variant is accepted without an exception and leaves the data set without an open
    // table.
    ds.SetDataVariant(Variant::null());
    QVERIFY(!ds.Active());
}

void TestPacket::filesAndData()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("map.xml");
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "SR", "TX");
    // The appended row has not been merged, so the file also carries the change log, and the
    // comparison after loading covers it.
    ds.SaveToFile(file);
    ClientDataSet loaded;
    loaded.LoadFromFile(file);
    QCOMPARE(loaded.XMLData(), ds.XMLData());
    // Closing does not lose the connection to the data that was loaded: Open() brings the row back
    // without another call to LoadFromFile().
    loaded.Close();
    loaded.Open();
    QCOMPARE(loaded.RecordCount(), 1);
    // Only the start of the message is compared; what follows the file name is left open.
    QVERIFY(failureMessage<FileOpenError>([&] {
                loaded.LoadFromFile(dir.filePath("missing"));
            }).startsWith(QStringLiteral("Cannot open file \"%1\".").arg(dir.filePath("missing"))));
    ClientDataSet fromData;
    fromData.SetData(ds.Data());
    QCOMPARE(fromData.RecordCount(), 1);
    fromData.SetDataVariant(Variant(ds.Data()));
    QCOMPARE(fromData.RecordCount(), 1);
}

// The document mixes wide and plain strings, empty and missing values, text and binary memos and
// nested lines, so that a difference between the two ways of loading has many places to show.
void TestPacket::filesReadAheadLoadAsFilesDo_data()
{
    const QString document = packet(
        "<FIELD attrname=\"DocKey\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"DocNo\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"Code\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"DocDate\" fieldtype=\"date\"/>"
        "<FIELD attrname=\"Cancelled\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Note\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>"
        "<FIELD attrname=\"Attachment\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
        "<FIELD attrname=\"sdsDocDetail\" fieldtype=\"nested\"><FIELDS>"
        "<FIELD attrname=\"DtlKey\" fieldtype=\"i4\"/><FIELD attrname=\"Seq\" fieldtype=\"i8\"/>"
        "<FIELD attrname=\"Qty\" fieldtype=\"fixedFMT\" DECIMALS=\"8\" WIDTH=\"18\"/>"
        "<FIELD attrname=\"Rate\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"Description\" fieldtype=\"string.uni\" WIDTH=\"400\"/>"
        "</FIELDS><PARAMS/></FIELD>",
        "<ROW DocKey=\"5\" DocNo=\"caf&#233; &#20013;\" Code=\"\" DocDate=\"20240209\" "
        "Cancelled=\"FALSE\" Note=\"line1&#013;&#010;&#252;\" Attachment=\"AQL/\">"
        "<sdsDocDetail>"
        "<ROWsdsDocDetail DtlKey=\"51\" Seq=\"2\" Qty=\"1.12345678\" Rate=\"0.5\" "
        "Description=\"plain\"/>"
        "<ROWsdsDocDetail DtlKey=\"52\" Seq=\"1\" Description=\"\"/>"
        "</sdsDocDetail></ROW>"
        "<ROW DocKey=\"6\"><sdsDocDetail></sdsDocDetail></ROW>");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("document with lines") << document.toUtf8() << true;
    // Replaces the end tag of ROWDATA with one that does not match, so the fault lies behind rows
    // that are themselves well formed. The copy is needed because replace() changes the string in
    // place and document is const.
    QTest::newRow("damaged") << QString(document).replace("</ROWDATA>", "</ROWDATUM>").toUtf8()
                             << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("binary packet") << QByteArray::fromHex("9619e0bd01000000000000000000") << true;
    QTest::newRow("missing file") << QByteArray() << false;
}

// A file read ahead, on another thread, loads as LoadFromFile loads it: the same values, or the
// same failure with the table left as LoadFromFile leaves it.
void TestPacket::filesReadAheadLoadAsFilesDo()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("DOC.XML");
    // The QFile lives only inside this block. Its destructor closes the file, so the content has
    // been written out before either load opens it. Without the file the same path serves the
    // missing-file row.
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Sums up a load in one text: the packet written afterwards, or the type and message of the
    // exception, followed by whether the table is open. Two loads that end differently in any of
    // these points give different texts.
    const auto outcome = [](ClientDataSet &ds, const std::function<void()> &load) {
        QString result;
        try {
            load();
            result = ds.XMLData();
        } catch (const Exception &e) {
            result = QString::fromLatin1(typeid(e).name()) + ": " + e.Message();
        }
        return result + (ds.Active() ? " (open)" : " (closed)");
    };
    ClientDataSet direct;
    // Both data sets are given the same fields first, so that the comparison also shows what a
    // load, or a failed load, does to a table defined before.
    defineTaxMap(direct);
    const QString expected = outcome(direct, [&] { direct.LoadFromFile(path); });

    PacketFile readAhead;
    // The join comes before readAhead is touched again, so the two threads do not use it at the
    // same time. An exception leaving the thread function would end the program; a missing file
    // therefore has to be kept in the PacketFile and reported by LoadFromFile().
    std::thread([&] { readAhead = PacketFile::Read(path); }).join();
    QCOMPARE(readAhead.FileName(), path);
    ClientDataSet loaded;
    defineTaxMap(loaded);
    QCOMPARE(outcome(loaded, [&] { loaded.LoadFromFile(std::move(readAhead)); }), expected);
    // Makes sure that the long contents were really read: equal outcomes alone would also be
    // reached if both loads failed in some unrelated way. The empty and the binary file are
    // shorter than 100 bytes and skip this check.
    if (exists && content.size() > 100) {
        QVERIFY(expected.contains(QStringLiteral("caf\u00e9 \u4e2d")) ||
                expected.contains(QStringLiteral("caf&#233; &#20013;")) ||
                expected.contains(QStringLiteral("Mismatch")));
    }
}

// Field types whose stored form could be lost if an edit copied the row through converted values,
// such as a time stamp with its own offset or a number with 32 digits.
void TestPacket::editKeepsTheOtherFieldsAsStored_data()
{
    QTest::addColumn<QString>("fieldXml");
    QTest::addColumn<QString>("valueXml"); // empty: the row holds no value
    QTest::newRow("time stamp with an offset") << "fieldtype=\"SQLdateTimeOffset\""
                                               << "20010102T03:04:05000+08:00";
    QTest::newRow("time stamp with a negative offset") << "fieldtype=\"SQLdateTimeOffset\""
                                                       << "20010102T03:04:05000-05:30";
    QTest::newRow("string") << "fieldtype=\"string\" WIDTH=\"10\""
                            << QStringLiteral("caf\u00e9 \u20ac");
    QTest::newRow("wide string") << "fieldtype=\"string.uni\" WIDTH=\"10\""
                                 << "a&#20013;&lt;";
    QTest::newRow("wide string of ASCII") << "fieldtype=\"string.uni\" WIDTH=\"10\""
                                          << "plain text";
    QTest::newRow("wide string of Latin-1") << "fieldtype=\"string.uni\" WIDTH=\"10\""
                                            << "caf&#233;&#255;&amp;";
    QTest::newRow("wide memo of Latin-1") << "fieldtype=\"bin.hex\" SUBTYPE=\"WideText\""
                                          << "Gr&#252;&#223;e&#013;&#010;line2";
    QTest::newRow("fixed") << "fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"16\""
                           << "-0.50";
    QTest::newRow("fmtbcd 32 digits") << "fieldtype=\"fixedFMT\" DECIMALS=\"16\" WIDTH=\"32\""
                                      << "-1234567890123456.1234567890123456";
    QTest::newRow("bytes") << "fieldtype=\"bin.hex\" WIDTH=\"8\""
                           << "AQL/";
    QTest::newRow("memo") << "fieldtype=\"bin.hex\" SUBTYPE=\"Text\""
                          << "line1&#013;&#010;line2";
    QTest::newRow("date") << "fieldtype=\"date\""
                          << "20240209";
    QTest::newRow("boolean") << "fieldtype=\"boolean\""
                             << "TRUE";
    // A null QString, not an empty one, stands for the missing attribute; the test tells the two
    // apart with isNull().
    QTest::newRow("no value") << "fieldtype=\"string.uni\" WIDTH=\"10\"" << QString();
}

// Changes N and expects the text of F to stay exactly as it was in the packet, with and without
// logging.
void TestPacket::editKeepsTheOtherFieldsAsStored()
{
    QFETCH(QString, fieldXml);
    QFETCH(QString, valueXml);
    const QString fields =
        "<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"F\" " + fieldXml + "/>";
    const QString f = valueXml.isNull() ? QString() : " F=\"" + valueXml + "\"";
    for (const bool logged : {false, true}) {
        ClientDataSet ds;
        ds.SetXMLData(packet(fields, "<ROW N=\"1\"" + f + "/>"));
        // Logging is switched after loading and before the edit, so the row from the packet is
        // itself unlogged in both passes and only the edit differs.
        ds.SetLogChanges(logged);
        const Variant before = ds.FieldByName("F")->Value();
        ds.Edit();
        ds.FieldByName("N")->SetValue(2);
        // Checked while the edit is still open and again after Post(), since the value could be
        // lost on the way into the edit buffer or on the way back.
        QCOMPARE(ds.FieldByName("F")->Value(), before);
        ds.Post();
        QCOMPARE(ds.FieldByName("F")->Value(), before);
        // With logging the old row stays with state 1 and the new version follows with state 8, so
        // F must be written unchanged twice. Without logging the row is changed in place and
        // PARAMS stays empty.
        const QString rows =
            logged ? "<ROW RowState=\"1\" N=\"1\"" + f + "/><ROW RowState=\"8\" N=\"2\"" + f + "/>"
                   : "<ROW N=\"2\"" + f + "/>";
        const QString params =
            logged ? QStringLiteral("<PARAMS CHANGE_LOG=\"2 1 8\"/>") : QStringLiteral("<PARAMS/>");
        QCOMPARE(ds.XMLData(), packet(fields, rows, params));
    }
}

// Runs the tests with a core application, so no display is needed. The class is declared in a
// source file, which is why the generated meta-object code has to be included below it.
QTEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
