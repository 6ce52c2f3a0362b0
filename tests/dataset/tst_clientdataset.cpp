/*
 * Checks ClientDataSet, an in-memory table with a current record, indexes, filters, nested detail
 * tables, a change log and packets that carry its rows. A test defines the fields, calls
 * CreateDataSet(), then sets fields between Append(), Insert() or Edit() and Post() or Cancel(),
 * and compares whole columns or the signals sent. Several tests run with and without the change
 * log, and compare the rows with a fresh sort or with a copy loaded from a packet. Record numbers
 * count from 1, while ValueAt() and the row signals count from 0.
 */
#include "DataSetTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace plat;

namespace {

// Reads one field of every row shown, by row index, so the current record stays where it is. A
// hidden row doesn't appear, because RecordCount() counts after filtering. Null comes out as empty
// text; use allValues() where that difference matters.
QStringList column(ClientDataSet &ds, const QString &field)
{
    QStringList out;
    const int index = ds.FieldByName(field)->Index();
    for (int r = 0; r < ds.RecordCount(); ++r)
        out << ds.ValueAt(r, index).toText();
    return out;
}

// A master of documents with a nested table of lines, as the document windows hold them.
void defineDocuments(ClientDataSet &ds)
{
    FieldDef lines = FieldDef::make("sdsDocDetail", FieldType::DataSet);
    FieldDef amount = FieldDef::make("AMOUNT", FieldType::FMTBcd, 16);
    amount.scale = 2;
    FieldDef tax = FieldDef::make("TAXAMT", FieldType::FMTBcd, 16);
    tax.scale = 2;
    // The children have to be complete before lines is copied into the master's list below, since
    // later changes to this local definition wouldn't reach the table.
    lines.children = {FieldDef::make("DTLKEY", FieldType::Integer),
                      FieldDef::make("DOCKEY", FieldType::Integer),
                      FieldDef::make("SEQ", FieldType::LargeInt), amount, tax};
    // The last argument of DOCNO makes it required, so Post() fails while it has no value. DOCKEY
    // exists in the master and in the lines, as two separate fields.
    ds.FieldDefsList() = {FieldDef::make("Checked", FieldType::String, 1),
                          FieldDef::make("DOCKEY", FieldType::Integer),
                          FieldDef::make("DOCNO", FieldType::String, 20, true), lines};
    ds.CreateDataSet();
}

} // namespace

// Qt Test runs these slots in the order declared. Each test builds its own data sets, so none
// relies on what another left behind.
class TestClientDataSet : public QObject
{
    Q_OBJECT
private slots:
    void navigation();
    void fieldsByNameWithoutCase();
    void closedDataSetFails();
    void requiredFieldMessage();
    void stringsCutToWidthInAnsi_data();
    void stringsCutToWidthInAnsi();
    void wideTextCutToWidthInCharacters_data();
    void wideTextCutToWidthInCharacters();
    void wideTextKeepsEveryCharacter_data();
    void wideTextKeepsEveryCharacter();
    void wideTextSortsByCharacter();
    void wrongKindOfValueFails_data();
    void wrongKindOfValueFails();
    void editCancelDelete();
    void autoIncrementAndCancelGivesNumberBack();
    void indexOrderIsStable();
    void filters_data();
    void filters();
    void nestedDetailFollowsMaster();
    void aggregates();
    void signalsForViews();
    void noticesReachEveryListenerWhenever();
    void disabledControlsEmitOneResetAtTheEnd();
    void hooksAndDefaults();
    void changeLogAndMerge();
    void rowsKeepTheirPlace_data();
    void rowsKeepTheirPlace();
    void editedRowTakesItsPlaceInTheIndex_data();
    void editedRowTakesItsPlaceInTheIndex();
    void editReadsTheStoredRowUntilAFieldIsSet();
    void editChecksRequiredFieldsOfTheStoredRow();
    void fieldNamesFollowTheOpenTable();
    void editingKeepsTheOrderOfAFullSort_data();
    void editingKeepsTheOrderOfAFullSort();
    void editReplacesOnlyTheFieldsSet_data();
    void editReplacesOnlyTheFieldsSet();
    void editOfSeveralFieldsStoresEveryValueSet_data();
    void editOfSeveralFieldsStoresEveryValueSet();
    void editedRowLeavesTheFilterOnItsField_data();
    void editedRowLeavesTheFilterOnItsField();
    void masterPostKeepsItsDetailWhereItIs_data();
    void masterPostKeepsItsDetailWhereItIs();
    void detailFollowsAMasterThatLeavesOnPost_data();
    void detailFollowsAMasterThatLeavesOnPost();
};

void TestClientDataSet::navigation()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    QVERIFY(ds.Active());
    // Without rows the set is at its beginning and its end at once, and the record number is 0.
    QVERIFY(ds.Eof() && ds.Bof());
    QCOMPARE(ds.RecNo(), 0);
    appendTax(ds, "SR", "TX");
    appendTax(ds, "ZR", "ZP");
    appendTax(ds, "ES", "EP");
    QCOMPARE(ds.RecordCount(), 3);
    // A posted record stays current, so after three appends the number is 3.
    QCOMPARE(ds.RecNo(), 3);
    ds.First();
    QVERIFY(ds.Bof());
    QStringList seen;
    while (!ds.Eof()) {
        seen << ds.FieldByName("sltax")->AsString();
        ds.Next();
    }
    QCOMPARE(seen, QStringList({"SR", "ZR", "ES"}));
    // The last Next() finds no further row: it sets Eof and leaves the last record current, so the
    // number stays 3 and doesn't become 4.
    QCOMPARE(ds.RecNo(), 3);
    ds.SetRecNo(2);
    QCOMPARE(ds.FieldByName("SLTax")->AsString(), QStringLiteral("ZR"));
    // Going to a record by number clears the Eof left over from the loop.
    QVERIFY(!ds.Eof());
    // The first Prior() goes from record 2 to 1; the second finds nothing before it, sets Bof and
    // stays on record 1.
    ds.Prior();
    ds.Prior();
    QVERIFY(ds.Bof());
    QCOMPARE(ds.RecNo(), 1);
    ds.Last();
    // Last() sets Eof right away, without a Next() past the end, so a loop that tests Eof would
    // not visit a row after it.
    QVERIFY(ds.Eof());
    // Nobody set Seq: the data set numbers the records itself.
    QCOMPARE(ds.FieldByName("Seq")->AsInteger(), 3);
}

void TestClientDataSet::fieldsByNameWithoutCase()
{
    ClientDataSet ds;
    defineDocuments(ds);
    QCOMPARE(ds.FieldCount(), 4);
    QCOMPARE(ds.FindField("dockey"), ds.Fields(1));
    QCOMPARE(ds.FindField("DocKey")->FieldName(), QStringLiteral("DOCKEY"));
    // An unknown name gives null from FindField() but an exception from FieldByName(), so only the
    // first is fit for asking whether a field exists.
    QVERIFY(ds.FindField("Nothing") == nullptr);
    // DTLKEY is a field of the nested lines and can't be reached through the master. The message
    // quotes the name as it was asked for.
    QCOMPARE(failureMessage<DatasetError>([&] { ds.FieldByName("DtlKey"); }),
             QStringLiteral("Field 'DtlKey' not found"));

    // In the table's order, the same again, backwards, after a miss, in any case: each name finds
    // its own field.
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Fields(i)->FieldName();
    const QStringList asked = {names[0], names[1],           names[1].toLower(), names[2],
                               names[3], names[2],           "Nothing",          names[0],
                               names[3], names[1].toUpper(), names[0].toLower(), names[0]};
    for (const QString &name : asked) {
        // The expected field comes from a plain scan over the names. It stays null for "Nothing",
        // so the miss is compared as well, and the names asked after it show that a miss leaves
        // later searches intact.
        plat::Field *expected = nullptr;
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                expected = ds.Fields(i);
        }
        QCOMPARE(ds.FindField(name), expected);
    }
}

void TestClientDataSet::closedDataSetFails()
{
    ClientDataSet ds;
    QVERIFY(!ds.Active());
    // Reading the packet or the count of a closed set gives an empty result; moving or appending
    // throws.
    QCOMPARE(ds.XMLData(), QString());
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(failureMessage<DatasetError>([&] { ds.First(); }),
             QStringLiteral("Cannot perform this operation on a closed dataset"));
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.Append());
}

void TestClientDataSet::requiredFieldMessage()
{
    ClientDataSet ds;
    defineDocuments(ds);
    ds.Append();
    ds.FieldByName("DOCKEY")->SetValue(1);
    QCOMPARE(failureMessage<DatasetError>([&] { ds.Post(); }),
             QStringLiteral("Field 'DOCNO' must have a value"));
    // A failed Post() keeps the record open with the values already set, so the missing number can
    // be filled in and the same record posted again.
    QCOMPARE(ds.State(), DataSetState::Insert);
    ds.FieldByName("DOCNO")->SetAsString("IV-1");
    ds.Post();
    QCOMPARE(ds.RecordCount(), 1);
}

void TestClientDataSet::stringsCutToWidthInAnsi_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("fits") << "SR"
                          << "SR";
    QTest::newRow("cut to ten") << "ABCDEFGHIJKLMN"
                                << "ABCDEFGHIJ";
    // The width counts bytes of the code page. The euro sign takes one there, though three in
    // UTF-8, so it and nine digits fill the ten.
    QTest::newRow("euro is one byte")
        << QStringLiteral("\u20ac123456789XYZ") << QStringLiteral("\u20ac123456789");
    // Each character without a byte in the code page is stored as '?', so the original text can't
    // be recovered from the field.
    QTest::newRow("outside the code page") << QStringLiteral("\u4e2d\u6587") << "??";
    QTest::newRow("empty stays empty, not null") << ""
                                                 << "";
}

void TestClientDataSet::stringsCutToWidthInAnsi()
{
    QFETCH(QString, input);
    QFETCH(QString, stored);
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, input, "X");
    // Compared as Variants because as text an empty string and Null would look the same.
    QCOMPARE(ds.FieldByName("SLTax")->Value(), Variant(stored));
    // Column 1 is SLTax, after Seq; reading the row directly has to agree with reading the field.
    QCOMPARE(ds.ValueAt(0, 1), Variant(stored));
}

void TestClientDataSet::wideTextCutToWidthInCharacters_data()
{
    const QString han = QStringLiteral("\u6052");      // one unit
    const QString extB = QStringLiteral("\U000284A2"); // a surrogate pair
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("twenty Chinese characters fit") << han.repeated(20) << han.repeated(20);
    QTest::newRow("the twenty-first is cut") << han.repeated(21) << han.repeated(20);
    // These are 40 UTF-16 units but 20 characters, and the width counts characters.
    QTest::newRow("twenty characters outside the BMP fit")
        << extB.repeated(20) << extB.repeated(20);
    // 19 letters leave room for one more character, so the first pair stays whole and the second
    // goes whole.
    QTest::newRow("a surrogate pair is never split")
        << QString("A").repeated(19) + extB + extB << QString("A").repeated(19) + extB;
    // The letter is the twentieth character and its accent the twenty-first, so the accent alone
    // is cut off.
    QTest::newRow("a combining mark is a character of its own")
        << QString("e").repeated(19) + QStringLiteral("e\u0301")
        << QString("e").repeated(19) + QStringLiteral("e");
    QTest::newRow("Cyrillic and Czech unchanged")
        << QStringLiteral("Закупка Nákup") << QStringLiteral("Закупка Nákup");
}

// A wide text field of 20 characters, as a document number is.
void TestClientDataSet::wideTextCutToWidthInCharacters()
{
    QFETCH(QString, input);
    QFETCH(QString, stored);
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("DOCNO", FieldType::WideString, 20)};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("DOCNO")->SetAsString(input);
    ds.Post();
    QCOMPARE(ds.FieldByName("DOCNO")->AsString(), stored);
    // And back from a packet, whose width counts two bytes a character.
    ClientDataSet copy;
    copy.SetXMLData(ds.XMLData());
    // A width taken from the packet without halving it would show as 40.
    QCOMPARE(copy.FieldByName("DOCNO")->Size(), 20);
    QCOMPARE(copy.FieldByName("DOCNO")->AsString(), stored);
}

void TestClientDataSet::wideTextKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("ASCII") << QStringLiteral("Delivered to bay 3, pallet 12 <&>\"");
    QTest::newRow("Latin-1 letters and the last of them")
        << QStringLiteral("caf\u00e9 Gr\u00fc\u00dfe \u00a0\u00ff");
    // The zero is added as a QChar so that it sits in the middle of the text; code that stops at a
    // terminator would lose the word after it.
    QTest::newRow("control characters and a zero")
        << QStringLiteral("tab\there\r\nzero") + QChar(0) + QStringLiteral("end");
    QTest::newRow("first character beyond Latin-1") << QStringLiteral("\u0100 and \u00ff");
    QTest::newRow("euro sign after Latin-1") << QStringLiteral("price \u00e9 10\u20ac");
    QTest::newRow("Cyrillic and Chinese") << QStringLiteral("\u0417\u0430\u043a \u6052");
    QTest::newRow("outside the BMP") << QStringLiteral("\U000284A2x\U0001F600");
    // Eight characters repeated 2000 times make 16000: far too long for NAME, while the memo has
    // no width and must keep them all.
    QTest::newRow("long Latin-1 memo") << QStringLiteral("line \u00e9\r\n").repeated(2000);
}

// Wide text keeps every character through storing, editing another field, and a packet, whether
// all its characters lie in Latin-1 or not.
void TestClientDataSet::wideTextKeepsEveryCharacter()
{
    QFETCH(QString, text);
    // left() counts UTF-16 units while the field counts characters. The two agree here because the
    // row with surrogate pairs is much shorter than 200.
    const QString cut = text.left(200);
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("N", FieldType::Integer),
                          FieldDef::make("NAME", FieldType::WideString, 200),
                          FieldDef::make("NOTE", FieldType::WideMemo)};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("N")->SetValue(1);
    ds.FieldByName("NAME")->SetAsString(text);
    ds.FieldByName("NOTE")->SetAsString(text);
    ds.Post();
    QCOMPARE(ds.FieldByName("NAME")->AsString(), cut);
    QCOMPARE(ds.FieldByName("NOTE")->AsString(), text);
    // This also holds for the empty row: text set to empty is a value, not Null.
    QVERIFY(!ds.FieldByName("NOTE")->IsNull());

    // Only N is set in each round, so both texts have to be carried over from the stored row, once
    // with the old version logged and once with the row simply replaced.
    for (const bool logged : {true, false}) {
        ds.SetLogChanges(logged);
        ds.Edit();
        ds.FieldByName("N")->SetValue(logged ? 2 : 3);
        ds.Post();
        QCOMPARE(ds.FieldByName("NAME")->AsString(), cut);
        QCOMPARE(ds.FieldByName("NOTE")->AsString(), text);
    }

    ClientDataSet copy;
    copy.SetXMLData(ds.XMLData());
    QCOMPARE(copy.FieldByName("NAME")->AsString(), cut);
    QCOMPARE(copy.FieldByName("NOTE")->AsString(), text);
    // Writing the copy out again gives the same packet, so neither the rows nor the field
    // definitions changed on the way.
    QCOMPARE(copy.XMLData(), ds.XMLData());
}

// Text of Latin-1 characters only and text beyond it sort together by their characters.
void TestClientDataSet::wideTextSortsByCharacter()
{
    QStringList names = {QStringLiteral("\u00c4rger"),
                         QStringLiteral("Zebra"),
                         QStringLiteral("\u014csaka"),
                         QStringLiteral("abc"),
                         QStringLiteral("\u00ff"),
                         QStringLiteral("\u0100"),
                         QStringLiteral("ab"),
                         QStringLiteral("\u00e9t\u00e9"),
                         QStringLiteral("\u00e9t\u20ac"),
                         QStringLiteral("")};
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("NAME", FieldType::WideString, 20)};
    ds.CreateDataSet();
    for (const QString &name : std::as_const(names)) {
        ds.Append();
        ds.FieldByName("NAME")->SetAsString(name);
        ds.Post();
    }
    ds.SetIndexFieldNames("NAME");
    // This compares UTF-16 units, without regard to language and with case: the empty name comes
    // first, then "Zebra", because capital letters precede small ones, then "ab" and "abc", and
    // the names that begin beyond ASCII last.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QCOMPARE(column(ds, "NAME"), names);
}

void TestClientDataSet::wrongKindOfValueFails_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("date") << int(FieldType::Date) << Variant(u"abc") << "'abc' is not a valid date";
    QTest::newRow("integer") << int(FieldType::Integer) << Variant(u"12x")
                             << "'12x' is not a valid integer value";
    // Only a point separates the decimals, so a comma makes the text invalid whatever the user's
    // language.
    QTest::newRow("float") << int(FieldType::Float) << Variant(u"1,5")
                           << "'1,5' is not a valid floating point value";
    // 70000 is a good integer, so this fails on the range of the field, and the message names the
    // field instead of the kind of value.
    QTest::newRow("small integer range")
        << int(FieldType::SmallInt) << Variant(70000) << "70000 is not a valid value for field 'F'";
}

void TestClientDataSet::wrongKindOfValueFails()
{
    QFETCH(int, type);
    QFETCH(Variant, value);
    QFETCH(QString, message);
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("F", FieldType(type))};
    ds.CreateDataSet();
    ds.Append();
    QCOMPARE(failureMessage<ConversionError>([&] { ds.Fields(0)->SetValue(value); }), message);
    // The failed call changed nothing: the field is still Null and the record still open for the
    // next value.
    QVERIFY(ds.Fields(0)->IsNull());
    // For a field that doesn't hold text, empty text means no value. It clears the field instead
    // of failing as a bad number or date.
    ds.Fields(0)->SetValue(Variant(u""));
    QVERIFY(ds.Fields(0)->IsNull());
}

void TestClientDataSet::editCancelDelete()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "A", "1");
    appendTax(ds, "B", "2");
    ds.First();
    ds.Edit();
    ds.FieldByName("PHTax")->SetAsString("9");
    QCOMPARE(ds.FieldByName("PHTax")->AsString(), QStringLiteral("9"));
    // Cancel() drops the value set, and the field reads the stored row again.
    ds.Cancel();
    QCOMPARE(ds.FieldByName("PHTax")->AsString(), QStringLiteral("1"));
    ds.Edit();
    ds.FieldByName("PHTax")->SetAsString("9");
    ds.Next(); // a pending edit is posted before moving
    QCOMPARE(column(ds, "PHTax"), QStringList({"9", "2"}));
    ds.First();
    // The row after the deleted one becomes current, which is why B can be deleted next without
    // moving.
    ds.Delete();
    QCOMPARE(column(ds, "SLTax"), QStringList({"B"}));
    QCOMPARE(ds.FieldByName("SLTax")->AsString(), QStringLiteral("B"));
    ds.Delete();
    QVERIFY(ds.IsEmpty());
    // With no record left there is nothing to delete, and the call throws instead of doing
    // nothing.
    QCOMPARE(failureMessage<DatasetError>([&] { ds.Delete(); }),
             QStringLiteral("Cannot perform this operation on an empty dataset"));
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.FieldByName("Seq")->SetValue(5));
}

void TestClientDataSet::autoIncrementAndCancelGivesNumberBack()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "A", "1");
    ds.Append();
    // The number is given out by Append(), before Post(), so it can be read while the record is
    // still being filled in.
    QCOMPARE(ds.FieldByName("Seq")->AsInteger(), 2);
    // The cancelled record hands its 2 back, so B gets it and the numbers have no gap.
    ds.Cancel();
    appendTax(ds, "B", "2");
    QCOMPARE(column(ds, "Seq"), QStringList({"1", "2"}));
    QCOMPARE(ds.FieldByName("Seq")->Def().readOnly, true);
}

void TestClientDataSet::indexOrderIsStable()
{
    ClientDataSet ds;
    defineDocuments(ds);
    ds.SetIndexFieldNames("DocNo");
    const QStringList docs = {"IV-3", "IV-1", "IV-2", "IV-1"};
    for (int i = 0; i < docs.size(); ++i) {
        ds.Append();
        ds.FieldByName("DOCKEY")->SetValue(i + 1);
        ds.FieldByName("DOCNO")->SetAsString(docs[i]);
        ds.Post();
        QCOMPARE(ds.FieldByName("DOCKEY")->AsInteger(), i + 1); // the posted row stays current
    }
    QCOMPARE(column(ds, "DOCNO"), QStringList({"IV-1", "IV-1", "IV-2", "IV-3"}));
    // The two records numbered IV-1 keep the order they were added in, key 2 before key 4.
    QCOMPARE(column(ds, "DOCKEY"), QStringList({"2", "4", "3", "1"}));
    // An empty index brings back the order of adding, so sorting only changes the view and not the
    // rows underneath.
    ds.SetIndexFieldNames("");
    QCOMPARE(column(ds, "DOCKEY"), QStringList({"1", "2", "3", "4"}));
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.SetIndexFieldNames("Nope"));
}

void TestClientDataSet::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("field equals literal") << "SLTax='SR'" << QStringList({"SR"});
    QTest::newRow("case counts") << "SLTax='sr'" << QStringList({"sr"});
    QTest::newRow("field name without case") << "sltax='ZR'" << QStringList({"ZR"});
    // Inside a literal two quotes stand for one, so this matches the code O'K.
    QTest::newRow("doubled quote") << "SLTax='O''K'" << QStringList({"O'K"});
    // Upper() changes the value compared, not the value shown, so both spellings match. The blank
    // after the expression is ignored.
    QTest::newRow("upper with trailing blank") << "Upper(SLTax)='SR' " << QStringList({"SR", "sr"});
    QTest::newRow("no row") << "SLTax='XX'" << QStringList();
    // An empty expression hides nothing, even with filtering switched on.
    QTest::newRow("empty filter") << "" << QStringList({"SR", "sr", "ZR", "O'K"});
    // The literal is quoted although Seq is a number, and still finds the third row.
    QTest::newRow("integer compared as text") << "Seq='3'" << QStringList({"ZR"});
}

void TestClientDataSet::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    ClientDataSet ds;
    defineTaxMap(ds);
    for (const char *code : {"SR", "sr", "ZR", "O'K"})
        appendTax(ds, code, "P");
    ds.SetFilter(filter);
    // The expression has no effect until filtering is switched on. The first row shown is then
    // current, or none, with record number 0.
    ds.SetFiltered(true);
    QCOMPARE(column(ds, "SLTax"), shown);
    QCOMPARE(ds.RecNo(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty())
        QCOMPARE(ds.FieldByName("SLTax")->AsString(), shown.first());
    ds.SetFiltered(false);
    QCOMPARE(ds.RecordCount(), 4);
}

void TestClientDataSet::nestedDetailFollowsMaster()
{
    ClientDataSet ds;
    defineDocuments(ds);
    // One nested data set serves all the master's records. It shows the lines of the current one,
    // so this pointer can be kept while the master moves.
    ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
    QVERIFY(lines);
    QCOMPARE(lines->DataSetField(), ds.FieldByName("sdsDocDetail"));
    lines->SetIndexFieldNames("Seq");
    for (int doc = 1; doc <= 2; ++doc) {
        ds.Append();
        ds.FieldByName("DOCKEY")->SetValue(doc);
        ds.FieldByName("DOCNO")->SetAsString(QStringLiteral("IV-%1").arg(doc));
        ds.Post();
        for (int seq = 3; seq >= 1; --seq) {
            lines->Append();
            lines->FieldByName("DtlKey")->SetValue(doc * 10 + seq);
            lines->FieldByName("DocKey")->SetValue(doc);
            lines->FieldByName("Seq")->SetValue(std::int64_t(seq));
            lines->Post();
        }
    }
    // Three, not six: only the lines of the current second document are visible.
    QCOMPARE(lines->RecordCount(), 3);
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"21", "22", "23"}));
    ds.First();
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"11", "12", "13"}));
    lines->SetFilter("Dockey='1'");
    lines->SetFiltered(true);
    QCOMPARE(lines->RecordCount(), 3);
    // Changing the expression while filtering is on takes effect at once; the lines of document 1
    // all carry the key 1, so none is left.
    lines->SetFilter("Dockey='2'");
    QCOMPARE(lines->RecordCount(), 0);
    lines->SetFiltered(false);
    // A new master row starts without lines.
    ds.Append();
    QCOMPARE(lines->RecordCount(), 0);
    // Cancelling the new document returns to the one before, and its lines come back with it.
    ds.Cancel();
    QCOMPARE(lines->RecordCount(), 3);
    // A master without a nested field gives a closed child when reopened on other fields.
    ds.Close();
    // Closing the master closes the nested set too, and the pointer can still be asked about it.
    QVERIFY(!lines->Active());
}

void TestClientDataSet::aggregates()
{
    ClientDataSet ds;
    defineDocuments(ds);
    ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
    // The expressions belong to the nested data set, so they are declared once and then give the
    // totals for whichever document is current.
    lines->AddAggregate("TotalAmount", "SUM(Amount+TaxAmt)");
    lines->AddAggregate("Amounts", "SUM(Amount)");
    ds.Append();
    ds.FieldByName("DOCNO")->SetAsString("IV-1");
    ds.Post();
    // A sum over no lines is Null, not 0, so callers must be ready for a missing value.
    QVERIFY(lines->AggregateValue("TotalAmount").isNull());
    // The second line has no tax; its TAXAMT stays Null.
    const char *amounts[][2] = {{"10.50", "0.63"}, {"4.25", nullptr}, {"1.00", "0.06"}};
    for (auto &a : amounts) {
        lines->Append();
        lines->FieldByName("Amount")->SetAsString(a[0]);
        if (a[1])
            lines->FieldByName("TaxAmt")->SetAsString(a[1]);
        lines->Post();
    }
    QCOMPARE(lines->AggregateValue("Amounts").toText(), QStringLiteral("15.75"));
    // A Null in the expression leaves the whole line out: 10.50 + 0.63 and 1.00 + 0.06 make 12.19,
    // and the 4.25 of the line without tax isn't counted. The plain sum above does include it.
    QCOMPARE(lines->AggregateValue("TotalAmount").toText(), QStringLiteral("12.19"));
    ds.Append();
    ds.FieldByName("DOCNO")->SetAsString("IV-2");
    ds.Post();
    QVERIFY(lines->AggregateValue("Amounts").isNull());
    // An unsupported function is refused when the aggregate is added, not later when its value is
    // read.
    QVERIFY_THROWS_EXCEPTION(DatasetError, lines->AddAggregate("Bad", "AVG(Amount)"));
}

void TestClientDataSet::signalsForViews()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "A", "1");
    appendTax(ds, "B", "2");
    QSignalSpy inserted(&ds, &ClientDataSet::rowInserted);
    QSignalSpy removed(&ds, &ClientDataSet::rowRemoved);
    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    QSignalSpy current(&ds, &ClientDataSet::currentChanged);
    QSignalSpy reset(&ds, &ClientDataSet::dataReset);
    QSignalSpy started(&ds, &ClientDataSet::insertStarted);
    appendTax(ds, "C", "3");
    QCOMPARE(inserted.size(), 1);
    // The signal carries a row index from 0, so the third record is told as 2.
    QCOMPARE(inserted.at(0).at(0).toInt(), 2);
    QCOMPARE(started.size(), 1);
    ds.First();
    QCOMPARE(current.last().at(0).toInt(), 0);
    ds.Edit();
    ds.FieldByName("PHTax")->SetAsString("x");
    ds.Post();
    // Still 1 from the append above: starting an edit is not the start of an insert.
    QCOMPARE(started.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    ds.Next();
    QCOMPARE(current.last().at(0).toInt(), 1);
    ds.Delete();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 1);
    // Changes to single rows are told one by one; a view need not reload everything for them.
    QCOMPARE(reset.size(), 0);
    ds.SetFilter("SLTax='A'");
    ds.SetFiltered(true);
    // One reset for both calls: changing the expression while filtering is off alters nothing
    // shown, so the reset comes only from switching it on.
    QCOMPARE(reset.size(), 1);
}

// Notices nobody listens to are not sent; a listener that comes later, or after another went,
// still hears every one.
void TestClientDataSet::noticesReachEveryListenerWhenever()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "A", "1");
    appendTax(ds, "B", "2");
    const auto editFirst = [&ds](const char *value) {
        ds.First();
        ds.Edit();
        ds.FieldByName("PHTax")->SetAsString(QString::fromLatin1(value));
        ds.Post();
    };
    editFirst("x"); // nobody listens yet

    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    QSignalSpy current(&ds, &ClientDataSet::currentChanged);
    QSignalSpy state(&ds, &ClientDataSet::stateChanged);
    QSignalSpy field(&ds, &ClientDataSet::fieldChanged);
    QSignalSpy started(&ds, &ClientDataSet::insertStarted);
    ds.Last();
    editFirst("y");
    ds.Append();
    ds.Cancel();
    // Only the edit with "y" counts; the one before the spy was connected is not delivered later.
    QCOMPARE(changed.size(), 1);
    QVERIFY(current.size() >= 2);
    QCOMPARE(state.size(), 4); // edit, browse, insert, browse
    // The single change is the one to PHTax. The number that Append() gives to Seq isn't told as a
    // field change.
    QCOMPARE(field.size(), 1);
    QCOMPARE(started.size(), 1);

    int heard = 0;
    {
        // The receiver lives only in this block. Its destruction ends the connection, so the edit
        // with "w" leaves heard at 1.
        QObject gone;
        connect(&ds, &ClientDataSet::rowChanged, &gone, [&heard] { ++heard; });
        editFirst("z");
    }
    editFirst("w");
    QCOMPARE(heard, 1);
    QObject stays;
    connect(&ds, &ClientDataSet::rowChanged, &stays, [&heard] { heard += 10; });
    editFirst("v");
    // 1 from the first listener plus 10 from the second, so each heard exactly one edit.
    QCOMPARE(heard, 11);
    // The spy, connected throughout, got y, z, w and v, whatever other listeners came and went.
    QCOMPARE(changed.size(), 4);
}

void TestClientDataSet::disabledControlsEmitOneResetAtTheEnd()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    QSignalSpy inserted(&ds, &ClientDataSet::rowInserted);
    QSignalSpy reset(&ds, &ClientDataSet::dataReset);
    QSignalSpy current(&ds, &ClientDataSet::currentChanged);
    ds.DisableControls();
    // Calls nest: it takes as many EnableControls() calls as there were DisableControls() before
    // signals are sent again.
    ds.DisableControls();
    appendTax(ds, "A", "1");
    appendTax(ds, "B", "2");
    ds.First();
    ds.EnableControls();
    QVERIFY(ds.ControlsDisabled());
    QCOMPARE(inserted.size() + reset.size() + current.size(), 0);
    ds.EnableControls();
    // The two inserts aren't told afterwards. One reset and one move to the current row, index 0
    // after First(), stand for everything that happened.
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.at(0).at(0).toInt(), 0);
    ds.EnableControls(); // unbalanced: nothing
    QCOMPARE(reset.size(), 1);

    // a record still being inserted when the controls come back is told as started then
    QSignalSpy started(&ds, &ClientDataSet::insertStarted);
    // The surplus call above must not have left a count below zero, or this single call wouldn't
    // silence the signals.
    ds.DisableControls();
    ds.Append();
    QCOMPARE(started.size(), 0);
    ds.EnableControls();
    QCOMPARE(started.size(), 1);
    ds.Cancel();
    // Still 1: cancelling a record doesn't tell its start again.
    QCOMPARE(started.size(), 1);
}

void TestClientDataSet::hooksAndDefaults()
{
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("SEQ", FieldType::Integer),
                          FieldDef::make("TYPE", FieldType::String, 10)};
    ds.CreateDataSet();
    QStringList calls;
    ds.BeforeInsert = [&](ClientDataSet &d) {
        // The state is written as its number, so the "before:1" expected below depends on the
        // order of the enumeration.
        calls << QStringLiteral("before:%1").arg(int(d.State()));
    };
    ds.OnNewRecord = [&](ClientDataSet &d) {
        calls << QStringLiteral("new");
        // The record is already open for changes when this hook runs, so a field can be set
        // without calling Edit().
        d.FieldByName("SEQ")->SetValue(7);
    };
    ds.AfterPost = [&](ClientDataSet &) {
        calls << QStringLiteral("after");
    };
    // The default is filled in by Append() and can be read before Post().
    ds.FieldByName("TYPE")->SetDefaultExpression(Variant(u"String"));
    ds.Append();
    QCOMPARE(ds.FieldByName("TYPE")->AsString(), QStringLiteral("String"));
    ds.Post();
    // BeforeInsert and OnNewRecord run within Append(), in this order, and AfterPost once the
    // record is stored.
    QCOMPARE(calls, QStringList({"before:1", "new", "after"}));
    QCOMPARE(ds.FieldByName("SEQ")->AsInteger(), 7);
}

void TestClientDataSet::changeLogAndMerge()
{
    ClientDataSet ds;
    defineTaxMap(ds);
    appendTax(ds, "A", "1");
    appendTax(ds, "B", "2");
    // Each record added counts as one change.
    QCOMPARE(ds.ChangeCount(), 2);
    // Merging accepts the changes as the new base: the count goes to 0 while the rows stay.
    ds.MergeChangeLog();
    QCOMPARE(ds.ChangeCount(), 0);
    ds.First();
    ds.Edit();
    ds.FieldByName("PHTax")->SetAsString("9");
    ds.Post();
    QCOMPARE(ds.ChangeCount(), 1);
    QCOMPARE(column(ds, "SLTax"), QStringList({"A", "B"})); // the new version keeps its place
    // Switching the log off keeps what it already holds. The deletion that follows takes effect
    // but isn't counted, so the count stays 1.
    ds.SetLogChanges(false);
    ds.Last();
    ds.Delete();
    QCOMPARE(ds.ChangeCount(), 1);
    QCOMPARE(column(ds, "SLTax"), QStringList({"A"}));
    // Merging works while logging is off too, and keeps the edited 9 instead of going back to the
    // 1.
    ds.MergeChangeLog();
    QCOMPARE(column(ds, "PHTax"), QStringList({"9"}));
}

void TestClientDataSet::rowsKeepTheirPlace_data()
{
    // Steps: a:X appends X; i:N:X inserts X before record N; e:N:X sets record N to X; d:N deletes
    // record N; m merges the change log; r reloads the table from its own packet; log0/log1 turn
    // the change log off and on.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("appends") << "a:A a:B a:C" << QStringList({"A", "B", "C"});
    // C goes in before record 2, giving A C B, and D still lands at the very end, not after the
    // row inserted last.
    QTest::newRow("append after an insert in the middle")
        << "a:A a:B i:2:C a:D" << QStringList({"A", "C", "B", "D"});
    QTest::newRow("insert before a row appended after an insert")
        << "a:A a:B i:2:C a:D i:4:E" << QStringList({"A", "C", "B", "E", "D"});
    QTest::newRow("insert before the first row") << "a:A a:B i:1:C" << QStringList({"C", "A", "B"});
    QTest::newRow("append after deleting the last row, logged")
        << "a:A a:B d:2 a:C" << QStringList({"A", "C"});
    QTest::newRow("append after deleting the last row, not logged")
        << "log0 a:A a:B a:C d:3 a:D" << QStringList({"A", "B", "D"});
    QTest::newRow("append after an edit, logged")
        << "a:A a:B e:1:X a:C" << QStringList({"X", "B", "C"});
    // Inserting B before A gives B A; deleting record 2 leaves B. After the merge C is appended, D
    // goes before it, giving B D C, and E comes last.
    QTest::newRow("append after a merge")
        << "a:A i:1:B d:2 m a:C i:2:D a:E" << QStringList({"B", "D", "C", "E"});
    // The reload replaces the table with its own packet, where the edited row holds Y. Rows added
    // afterwards have to fit in around those that were loaded.
    QTest::newRow("append and insert after a reload")
        << "a:A a:B e:2:Y r a:C i:1:D a:E" << QStringList({"D", "A", "Y", "C", "E"});
    QTest::newRow("edits keep the place, not logged")
        << "log0 a:A a:B a:C e:2:Z e:1:Y a:D" << QStringList({"Y", "Z", "C", "D"});
}

void TestClientDataSet::rowsKeepTheirPlace()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, shown);
    ClientDataSet ds;
    defineTaxMap(ds);
    for (const QString &step : steps.split(u' ')) {
        const QStringList p = step.split(u':');
        if (p[0] == "a") {
            appendTax(ds, p[1], "P");
        } else if (p[0] == "i") {
            ds.SetRecNo(p[1].toInt());
            // Insert() puts the new row before the current record, so it takes over that record
            // number and the old row moves down by one.
            ds.Insert();
            ds.FieldByName("SLTax")->SetAsString(p[2]);
            ds.Post();
            QCOMPARE(ds.RecNo(), p[1].toInt());
        } else if (p[0] == "e") {
            ds.SetRecNo(p[1].toInt());
            ds.Edit();
            ds.FieldByName("SLTax")->SetAsString(p[2]);
            ds.Post();
            QCOMPARE(ds.RecNo(), p[1].toInt());
        } else if (p[0] == "d") {
            ds.SetRecNo(p[1].toInt());
            ds.Delete();
        } else if (p[0] == "m") {
            ds.MergeChangeLog();
        } else if (p[0] == "r") {
            // Loads the set from the packet it has just written.
            ds.SetData(ds.Data());
        } else {
            // Anything else counts as log0 or log1, and only the exact word log1 switches the log
            // on.
            ds.SetLogChanges(p[0] == "log1");
        }
    }
    QCOMPARE(column(ds, "SLTax"), shown);
    // Without a change log the packet holds the rows in their order.
    ds.MergeChangeLog();
    QCOMPARE(column(ds, "SLTax"), shown);
    ClientDataSet copy;
    copy.SetData(ds.Data());
    QCOMPARE(column(copy, "SLTax"), shown);
    // One more row after the merge still has to go to the end.
    appendTax(ds, "N", "P");
    shown << "N";
    QCOMPARE(column(ds, "SLTax"), shown);
}

void TestClientDataSet::editedRowTakesItsPlaceInTheIndex_data()
{
    // Documents 1..5 with numbers B, D, F, H, J, shown by DOCNO; rows with the same number keep
    // the order they were added in. One record is edited; "logged" keeps the old version.
    QTest::addColumn<bool>("logged");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("newRecNo");
    for (bool logged : {false, true}) {
        const char *log = logged ? ", logged" : "";
        // Adds a row whose name carries the log setting and fills the first column with it. The
        // caller streams the other values, in the order of the columns above.
        auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, log) << logged;
        };
        row("other field") << 3 << "CHECKED"
                           << "T" << QStringList({"1", "2", "3", "4", "5"}) << 3;
        row("same key") << 3 << "DOCNO"
                        << "F" << QStringList({"1", "2", "3", "4", "5"}) << 3;
        row("key between its neighbours") << 3 << "DOCNO"
                                          << "E" << QStringList({"1", "2", "3", "4", "5"}) << 3;
        // Document 2 also has D and was added earlier, so document 3 stays below it.
        row("key of the row above, added before")
            << 3 << "DOCNO"
            << "D" << QStringList({"1", "2", "3", "4", "5"}) << 3;
        row("key of the row below, added after")
            << 3 << "DOCNO"
            << "H" << QStringList({"1", "2", "3", "4", "5"}) << 3;
        // Document 5 now shares D with document 2 and goes after it, having been added later, but
        // before F: 1 2 5 3 4, so it is record 3.
        row("key of a later row, added after: moves up")
            << 5 << "DOCNO"
            << "D" << QStringList({"1", "2", "5", "3", "4"}) << 3;
        // Document 1 now shares H with document 4 and goes before it, having been added earlier: 2
        // 3 1 4 5.
        row("key of an earlier row, added before: moves down")
            << 1 << "DOCNO"
            << "H" << QStringList({"2", "3", "1", "4", "5"}) << 3;
        row("key before all") << 4 << "DOCNO"
                              << "A" << QStringList({"4", "1", "2", "3", "5"}) << 1;
        row("key after all") << 2 << "DOCNO"
                             << "Z" << QStringList({"1", "3", "4", "5", "2"}) << 5;
        row("first row past one") << 1 << "DOCNO"
                                  << "E" << QStringList({"2", "1", "3", "4", "5"}) << 2;
        row("last row back one") << 5 << "DOCNO"
                                 << "G" << QStringList({"1", "2", "3", "5", "4"}) << 4;
        // Empty text sorts before any letter, so the row comes first.
        row("no number, first") << 3 << "DOCNO"
                                << "" << QStringList({"3", "1", "2", "4", "5"}) << 1;
    }
}

void TestClientDataSet::editedRowTakesItsPlaceInTheIndex()
{
    QFETCH(bool, logged);
    QFETCH(int, recNo);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, keys);
    QFETCH(int, newRecNo);
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("CHECKED", FieldType::String, 1),
                          FieldDef::make("DOCKEY", FieldType::Integer),
                          FieldDef::make("DOCNO", FieldType::String, 20)};
    ds.CreateDataSet();
    // Set before the rows are added, so the five appends are logged as well and count in the total
    // checked at the end.
    ds.SetLogChanges(logged);
    ds.SetIndexFieldNames("DOCNO");
    const QStringList numbers = {"B", "D", "F", "H", "J"};
    for (int i = 0; i < 5; ++i) {
        ds.Append();
        ds.FieldByName("DOCKEY")->SetValue(i + 1);
        ds.FieldByName("DOCNO")->SetAsString(numbers[i]);
        ds.Post();
    }
    QCOMPARE(column(ds, "DOCKEY"), QStringList({"1", "2", "3", "4", "5"}));

    QSignalSpy inserted(&ds, &ClientDataSet::rowInserted);
    QSignalSpy removed(&ds, &ClientDataSet::rowRemoved);
    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    ds.SetRecNo(recNo);
    // Remembered by its key, since the record number may change when the row takes its new place.
    const int document = ds.FieldByName("DOCKEY")->AsInteger();
    ds.Edit();
    ds.FieldByName(field)->SetAsString(value);
    ds.Post();
    QCOMPARE(column(ds, "DOCKEY"), keys);
    QCOMPARE(ds.RecNo(), newRecNo);
    QCOMPARE(ds.FieldByName("DOCKEY")->AsInteger(), document); // the edited row stays current
    QCOMPARE(ds.FieldByName(field)->AsString(), value);
    // A row that keeps its place is told as one change. Otherwise a removal at the old index is
    // followed by an insertion, whose index counts the rows without the removed one: document 1
    // set to H leaves index 0 and enters at 2.
    if (newRecNo == recNo) {
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), recNo - 1);
        QCOMPARE(inserted.size() + removed.size(), 0);
    } else {
        QCOMPARE(changed.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), recNo - 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(0).toInt(), newRecNo - 1);
    }
    // Five appends and one edit when logged, nothing otherwise.
    QCOMPARE(ds.ChangeCount(), logged ? 6 : 0);
    // Sorting the rows again from scratch gives the same order.
    ds.SetIndexFieldNames("");
    ds.SetIndexFieldNames("DOCNO");
    QCOMPARE(column(ds, "DOCKEY"), keys);
}

void TestClientDataSet::editReadsTheStoredRowUntilAFieldIsSet()
{
    ClientDataSet ds;
    defineDocuments(ds);
    ds.Append();
    ds.FieldByName("Checked")->SetAsString("F");
    ds.FieldByName("DOCKEY")->SetValue(1);
    ds.FieldByName("DOCNO")->SetAsString("IV-1");
    ds.Post();
    ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
    lines->Append();
    lines->FieldByName("DTLKEY")->SetValue(11);
    lines->Post();

    ds.Edit();
    QCOMPARE(ds.FieldByName("DOCNO")->AsString(), QStringLiteral("IV-1"));
    ds.FieldByName("Checked")->SetAsString("T");
    // Clear() during an edit has to hide the stored 1: a field set to Null differs from one that
    // wasn't touched, which still reads the stored row.
    ds.FieldByName("DOCKEY")->Clear();
    QCOMPARE(ds.FieldByName("Checked")->AsString(), QStringLiteral("T"));
    QVERIFY(ds.FieldByName("DOCKEY")->IsNull());
    QCOMPARE(ds.FieldByName("DOCNO")->AsString(), QStringLiteral("IV-1"));
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"11"})); // the lines stay with the record
    // Both the new text and the cleared key are dropped, so the stored F and 1 are back.
    ds.Cancel();
    QCOMPARE(ds.FieldByName("Checked")->AsString(), QStringLiteral("F"));
    QCOMPARE(ds.FieldByName("DOCKEY")->AsInteger(), 1);

    // This time a cleared field and a longer text are posted together, while Checked, left alone,
    // keeps its stored F.
    ds.Edit();
    ds.FieldByName("DOCKEY")->Clear();
    ds.FieldByName("DOCNO")->SetAsString("IV-22");
    ds.Post();
    QVERIFY(ds.FieldByName("DOCKEY")->IsNull());
    QCOMPARE(ds.FieldByName("DOCNO")->AsString(), QStringLiteral("IV-22"));
    QCOMPARE(ds.FieldByName("Checked")->AsString(), QStringLiteral("F"));
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"11"}));
    // An emptied value sorts like one never set.
    ds.Append();
    ds.FieldByName("DOCNO")->SetAsString("IV-3");
    ds.Post();
    // DOCKEY was cleared in one record and never set in the other. Both count as the same missing
    // value, so the order of adding decides and IV-22 comes first.
    ds.SetIndexFieldNames("DOCKEY");
    QCOMPARE(column(ds, "DOCNO"), QStringList({"IV-22", "IV-3"}));
    ClientDataSet copy;
    // The cleared field has to survive the packet as well, so the copy writes the same text as the
    // original.
    copy.SetData(ds.Data());
    QCOMPARE(copy.XMLData(), ds.XMLData());
}

void TestClientDataSet::editChecksRequiredFieldsOfTheStoredRow()
{
    // A packet may hold a row without a value in a required field: posting an edit of another
    // field fails on it, as a new record would.
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("DOCKEY", FieldType::Integer),
                          FieldDef::make("DOCNO", FieldType::String, 20, true)};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("DOCKEY")->SetValue(1);
    ds.FieldByName("DOCNO")->SetAsString("IV-1");
    ds.Post();
    // A field without its attribute in the packet loads as Null. Loading doesn't enforce required
    // fields, which is how such a row comes to exist.
    ds.SetXMLData(ds.XMLData().replace(" DOCNO=\"IV-1\"", ""));
    QVERIFY(ds.FieldByName("DOCNO")->IsNull());
    ds.Edit();
    ds.FieldByName("DOCKEY")->SetValue(2);
    QCOMPARE(failureMessage<DatasetError>([&] { ds.Post(); }),
             QStringLiteral("Field 'DOCNO' must have a value"));
    // The edit stays open after the failure, so the missing number can be supplied and the record
    // posted.
    QCOMPARE(ds.State(), DataSetState::Edit);
    ds.FieldByName("DOCNO")->SetAsString("IV-2");
    ds.Post();
    ds.Edit();
    ds.FieldByName("DOCNO")->Clear();
    // Clearing a required field fails as well; the check covers values taken away, not only those
    // that were missing from the start.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.Post());
    ds.Cancel();
    QCOMPARE(ds.FieldByName("DOCNO")->AsString(), QStringLiteral("IV-2"));
}

void TestClientDataSet::fieldNamesFollowTheOpenTable()
{
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("A", FieldType::Integer),
                          FieldDef::make("B", FieldType::String, 5)};
    ds.CreateDataSet();
    // The same field asked for twice, in different case, so a repeated search is checked too.
    QCOMPARE(ds.FieldByName("b")->Index(), 1);
    QCOMPARE(ds.FieldByName("B")->Index(), 1);
    QVERIFY(!ds.FindField("C"));
    ds.Close();
    // A closed set has no fields to find, even though the name was found a moment ago.
    QVERIFY(!ds.FindField("b"));
    ds.FieldDefsList() = {FieldDef::make("C", FieldType::Integer),
                          FieldDef::make("b", FieldType::String, 5)};
    ds.CreateDataSet();
    // The same index as before, but in another table; the misses for A here and for b at the end
    // show that no name of an earlier table is remembered.
    QCOMPARE(ds.FieldByName("b")->Index(), 1);
    QCOMPARE(ds.FieldByName("C")->Index(), 0);
    QVERIFY(!ds.FindField("A"));
    // Loading a packet replaces the fields too.
    ClientDataSet other;
    other.FieldDefsList() = {FieldDef::make("X", FieldType::Integer),
                             FieldDef::make("A", FieldType::Integer)};
    other.CreateDataSet();
    ds.SetXMLData(other.XMLData());
    // A was field 0 of the first table and is field 1 of the loaded one, so an old position would
    // be noticed.
    QCOMPARE(ds.FieldByName("a")->Index(), 1);
    QVERIFY(!ds.FindField("b"));
}

void TestClientDataSet::editingKeepsTheOrderOfAFullSort_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("logged");
    // Three indexes, with and without filter and log, give twelve runs: the order of adding, an
    // index full of ties and one on distinct keys.
    for (const char *index : {"", "DOCNO", "DOCKEY"}) {
        for (const bool filtered : {false, true}) {
            for (const bool logged : {false, true})
                QTest::addRow("index '%s'%s%s", index, filtered ? ", filtered" : "",
                              logged ? ", logged" : "")
                    << QString::fromLatin1(index) << filtered << logged;
        }
    }
}

void TestClientDataSet::editingKeepsTheOrderOfAFullSort()
{
    // Random appends, inserts, edits and deletes, with few distinct numbers so that ties are
    // common; the rows shown after each step are the rows a full sort shows.
    QFETCH(QString, index);
    QFETCH(bool, filtered);
    QFETCH(bool, logged);
    ClientDataSet ds;
    ds.FieldDefsList() = {FieldDef::make("CHECKED", FieldType::String, 1),
                          FieldDef::make("DOCKEY", FieldType::Integer),
                          FieldDef::make("DOCNO", FieldType::String, 20)};
    ds.CreateDataSet();
    ds.SetLogChanges(logged);
    ds.SetIndexFieldNames(index);
    ds.SetFilter("CHECKED='T'");
    ds.SetFiltered(filtered);
    // A fixed seed makes each run take the same steps, so a failure can be repeated.
    QRandomGenerator random(20240131u);
    auto setFields = [&](int key) {
        // About one row in four gets F and is hidden while the filter is on, so a row may vanish
        // as soon as it is posted.
        ds.FieldByName("CHECKED")->SetAsString(random.bounded(4) == 0 ? "F" : "T");
        ds.FieldByName("DOCKEY")->SetValue(key);
        ds.FieldByName("DOCNO")->SetAsString(QStringLiteral("IV-%1").arg(random.bounded(6)));
    };
    int key = 0;
    for (int step = 0; step < 300; ++step) {
        const int count = ds.RecordCount();
        const quint32 what = random.bounded(10);
        // Each step starts from a random row, since Insert(), Edit() and Delete() act on the
        // current one.
        if (count > 0)
            ds.SetRecNo(1 + int(random.bounded(count)));
        // Of ten equally likely numbers, 0 to 2 append, 3 and 4 insert, 5 to 8 edit and 9 deletes.
        // An empty view can only append, as there is no row to work on.
        if (count == 0 || what < 3) {
            ds.Append();
            // Keys only grow and are not used again after a deletion, so the DOCKEY column
            // identifies the rows without doubt.
            setFields(++key);
            ds.Post();
        } else if (what < 5) {
            ds.Insert();
            setFields(++key);
            ds.Post();
        } else if (what < 9) {
            ds.Edit();
            // Half the edits change the field of the DOCNO index, which may move the row, and the
            // other half the filter's field, which may hide it.
            if (random.bounded(2) == 0)
                ds.FieldByName("DOCNO")->SetAsString(
                    QStringLiteral("IV-%1").arg(random.bounded(6)));
            else
                ds.FieldByName("CHECKED")->SetAsString(random.bounded(4) == 0 ? "F" : "T");
            ds.Post();
        } else {
            ds.Delete();
        }
        // Taken before the index is set again, because that call rebuilds the very order under
        // test.
        const QStringList shown = column(ds, "DOCKEY");
        ds.SetIndexFieldNames(index); // sorts and filters all rows again
        QCOMPARE(column(ds, "DOCKEY"), shown);
    }
    // Makes sure the run held a fair number of rows; on a nearly empty table the comparisons above
    // would prove little.
    QVERIFY(ds.RecordCount() > 20);
}

namespace {

// Three rows of text, wide text and numbers; the middle one is edited in the tests below.
void defineMixedRows(ClientDataSet &ds, bool logged)
{
    // Two decimal places, so amounts read back as text such as "11.25" and compare with the text
    // that was set.
    FieldDef amount = FieldDef::make("AMT", FieldType::FMTBcd, 16);
    amount.scale = 2;
    ds.FieldDefsList() = {FieldDef::make("A", FieldType::String, 10),
                          FieldDef::make("W", FieldType::WideString, 10),
                          FieldDef::make("N", FieldType::Integer), amount,
                          FieldDef::make("Z", FieldType::String, 10)};
    ds.CreateDataSet();
    ds.SetLogChanges(logged);
    // "abc" and "Abc" differ only in case, which the filter tests use to tell an exact match from
    // one through Upper().
    const QStringList a = {"first", "abc", "Abc"};
    const QStringList w = {QString::fromUtf8("ein"), QString::fromUtf8("zwei"),
                           QString::fromUtf8("drei")};
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName("A")->SetAsString(a[i]);
        ds.FieldByName("W")->SetAsString(w[i]);
        ds.FieldByName("N")->SetValue(i + 1);
        // Only %1 is replaced, so the rows hold 10.25, 11.25 and 12.25.
        ds.FieldByName("AMT")->SetAsString(QStringLiteral("%1.25").arg(i + 10));
        // Z stays Null in every row
        ds.Post();
    }
}

// Every field of every row, Null shown as "<null>".
QStringList allValues(ClientDataSet &ds)
{
    // One flat list, row after row: field f of row r is at r * FieldCount() + f. The tests change
    // single expected values by this formula.
    QStringList out;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        for (int f = 0; f < ds.FieldCount(); ++f) {
            const Variant v = ds.ValueAt(r, f);
            // Null gets a mark of its own, since toText() would show it as empty text and hide a
            // change between the two.
            out << (v.isMissing() ? QStringLiteral("<null>") : v.toText());
        }
    }
    return out;
}

} // namespace

void TestClientDataSet::editReplacesOnlyTheFieldsSet_data()
{
    // Row 2 is edited: one field set (to "<null>": cleared), the row's bytes may change length.
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    for (bool logged : {false, true}) {
        const char *log = logged ? ", logged" : "";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, log) << logged;
        };
        row("text longer") << "A"
                           << "abcdefghij";
        row("text shorter") << "A"
                            << "a";
        row("text of the same length") << "A"
                                       << "xyz";
        // Cleared and set empty are separate cases: the first has to give Null, the second empty
        // text.
        row("text cleared") << "A"
                            << "<null>";
        row("text set empty") << "A"
                              << "";
        row("wide text, not Latin-1") << "W" << QString::fromUtf8("\u0417\u0432\u0435");
        row("wide text of the same length") << "W"
                                            << "vier";
        // four bytes as "zwei" takes, but two characters a byte pair each
        row("wide text, not Latin-1, as many bytes") << "W" << QString::fromUtf8("\u0417\u0432");
        row("wide text cleared") << "W"
                                 << "<null>";
        row("number") << "N"
                      << "42";
        row("number cleared") << "N"
                              << "<null>";
        row("decimal") << "AMT"
                       << "-7.50";
        // Z has no stored value, so the row gains one where it had none.
        row("Null text set") << "Z"
                             << "zed";
    }
}

void TestClientDataSet::editReplacesOnlyTheFieldsSet()
{
    QFETCH(bool, logged);
    QFETCH(QString, field);
    QFETCH(QString, value);
    ClientDataSet ds;
    defineMixedRows(ds, logged);
    const QStringList before = allValues(ds);
    const int fieldIndex = ds.FieldByName(field)->Index();
    const bool clear = value == QLatin1String("<null>");

    // A cancelled edit leaves every value as it was.
    ds.SetRecNo(2);
    ds.Edit();
    // Clear() stores Null; SetAsString() with the word itself would store a text that reads
    // "<null>".
    if (clear)
        ds.FieldByName(field)->Clear();
    else
        ds.FieldByName(field)->SetAsString(value);
    ds.Cancel();
    // Nothing of the dropped edit may show in any row, not only in the one edited.
    QCOMPARE(allValues(ds), before);

    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    ds.Edit();
    if (clear)
        ds.FieldByName(field)->Clear();
    else
        ds.FieldByName(field)->SetAsString(value);
    ds.Post();
    QStringList expected = before;
    // empty text stays empty text, not Null
    expected[ds.FieldCount() + fieldIndex] = clear ? QStringLiteral("<null>") : value;
    QCOMPARE(allValues(ds), expected);
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(ds.FieldByName(field)->IsNull(), clear);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    // Three appends and the one edit posted; the cancelled edit left no entry in the log.
    QCOMPARE(ds.ChangeCount(), logged ? 4 : 0);

    // A second edit of the same row starts from the stored, edited row.
    ds.Edit();
    // In the rows that edit N itself this replaces the value just posted, so the expected list is
    // changed at that place again.
    ds.FieldByName("N")->SetValue(7);
    ds.Post();
    expected[ds.FieldCount() + ds.FieldByName("N")->Index()] = QStringLiteral("7");
    QCOMPARE(allValues(ds), expected);
    // An edit of another row carries nothing over from the edits before.
    ds.SetRecNo(3);
    ds.Edit();
    // Row 3 still has the value it was created with. AsString() reads Null as empty text, so the
    // mark in the list has to be turned into that first.
    QCOMPARE(ds.FieldByName(field)->AsString(), QString(before[2 * ds.FieldCount() + fieldIndex])
                                                    .replace(QLatin1String("<null>"), QString()));
    ds.FieldByName("N")->SetValue(8);
    ds.Post();
    expected[2 * ds.FieldCount() + ds.FieldByName("N")->Index()] = QStringLiteral("8");
    QCOMPARE(allValues(ds), expected);
    // The packet carries the same values.
    ClientDataSet back;
    back.SetXMLData(ds.XMLData());
    // Loading the packet must give each row its values again, with Null and empty text still
    // apart.
    QCOMPARE(allValues(back), expected);
}

void TestClientDataSet::editOfSeveralFieldsStoresEveryValueSet_data()
{
    // Row 2 is edited: some of the fields set keep the row's size and some may not.
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QStringList>("assignments");
    for (bool logged : {false, true}) {
        const char *log = logged ? ", logged" : "";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, log) << logged;
        };
        row("number and text of the same length") << QStringList{"N=42", "W=vier"};
        // The number alone could be written over the old one, but the text is longer than "zwei";
        // both values have to be in the posted row.
        row("number, then longer text") << QStringList{"N=42", "W=dreizehn"};
        row("longer text, then a number") << QStringList{"W=dreizehn", "AMT=-7.50"};
        // "vier" is as long as "zwei" and "xyz" as long as "abc", so neither text changes the
        // number of characters in the row.
        row("text of the same length, then 8-bit text") << QStringList{"W=vier", "A=xyz"};
        row("decimal, then text not Latin-1")
            << QStringList{"AMT=-7.50", QString::fromUtf8("W=\u0417\u0432")};
        row("text of the same length, then Null text set") << QStringList{"W=vier", "Z=zed"};
    }
}

void TestClientDataSet::editOfSeveralFieldsStoresEveryValueSet()
{
    QFETCH(bool, logged);
    QFETCH(QStringList, assignments);
    ClientDataSet ds;
    defineMixedRows(ds, logged);
    QStringList expected = allValues(ds);
    ds.SetRecNo(2);
    ds.Edit();
    for (const QString &assignment : assignments) {
        // An assignment is a field name and a value joined by '='. The first part is the name and
        // everything after the first '=' the value.
        const QString field = assignment.section(u'=', 0, 0);
        const QString value = assignment.section(u'=', 1);
        ds.FieldByName(field)->SetAsString(value);
        // The value is expected exactly as written, also for numbers set from text: -7.50 keeps
        // its zero because AMT has two places.
        expected[ds.FieldCount() + ds.FieldByName(field)->Index()] = value;
    }
    ds.Post();
    QCOMPARE(allValues(ds), expected);
    ClientDataSet back;
    back.SetXMLData(ds.XMLData());
    QCOMPARE(allValues(back), expected);
}

void TestClientDataSet::editedRowLeavesTheFilterOnItsField_data()
{
    // Rows A=first/abc/Abc, filtered on A; row "abc" is edited.
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("shown"); // the N of the rows shown after the post
    QTest::addColumn<int>("recNo");
    for (bool logged : {false, true}) {
        const char *log = logged ? ", logged" : "";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, log) << logged;
        };
        // The filter shows rows 2 and 3. "abd" no longer matches, so row 2 leaves on Post() and
        // row 3 becomes record 1.
        row("filter field no longer matches") << "Upper(A)='ABC'"
                                              << "A"
                                              << "abd" << QStringList{"3"} << 1;
        row("filter field still matches") << "Upper(A)='ABC'"
                                          << "A"
                                          << "ABC" << QStringList{"2", "3"} << 1;
        // N is not in the filter, so the row stays; its new 9 appears in the column compared.
        row("other field set") << "Upper(A)='ABC'"
                               << "N"
                               << "9" << QStringList{"9", "3"} << 1;
        // Only row 2 matches the exact text. After the edit nothing is shown, and the record
        // number is 0.
        row("exact filter, edited to another case") << "A='abc'"
                                                    << "A"
                                                    << "ABC" << QStringList() << 0;
    }
}

void TestClientDataSet::editedRowLeavesTheFilterOnItsField()
{
    QFETCH(bool, logged);
    QFETCH(QString, filter);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, shown);
    QFETCH(int, recNo);
    ClientDataSet ds;
    defineMixedRows(ds, logged);
    ds.SetFilter(filter);
    ds.SetFiltered(true);
    ds.First();
    // The row is looked for by its text because its record number depends on the filter: here it
    // is 1 and not 2.
    while (!ds.Eof() && ds.FieldByName("A")->AsString() != QLatin1String("abc"))
        ds.Next();
    QCOMPARE(ds.FieldByName("A")->AsString(), QStringLiteral("abc"));
    ds.Edit();
    ds.FieldByName(field)->SetAsString(value);
    ds.Post();
    QCOMPARE(column(ds, "N"), shown);
    QCOMPARE(ds.RecNo(), recNo);
}

void TestClientDataSet::masterPostKeepsItsDetailWhereItIs_data()
{
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("masterRecNo");
    for (bool logged : {false, true}) {
        const char *log = logged ? ", logged" : "";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, log) << logged;
        };
        row("header marked") << "Checked"
                             << "F" << 1;
        // shown by DOCNO: IV-1, IV-2; the first document moves after the second
        row("header moved in its order") << "DOCNO"
                                         << "IV-3" << 2;
    }
}

void TestClientDataSet::masterPostKeepsItsDetailWhereItIs()
{
    QFETCH(bool, logged);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, masterRecNo);
    ClientDataSet ds;
    defineDocuments(ds);
    ds.SetLogChanges(logged);
    // Set before the rows are added; changing the first number to IV-3 then moves that document
    // behind IV-2.
    ds.SetIndexFieldNames("DOCNO");
    ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
    lines->SetIndexFieldNames("SEQ");
    for (int doc = 1; doc <= 2; ++doc) {
        ds.Append();
        ds.FieldByName("DOCKEY")->SetValue(doc);
        ds.FieldByName("DOCNO")->SetAsString(QStringLiteral("IV-%1").arg(doc));
        ds.Post();
        for (int seq = 1; seq <= 3; ++seq) {
            // DOCKEY isn't set in the lines: a line belongs to the document that is current when
            // it is added, not to one with a matching key.
            lines->Append();
            lines->FieldByName("DTLKEY")->SetValue(doc * 10 + seq);
            lines->FieldByName("SEQ")->SetValue(std::int64_t(seq));
            lines->Post();
        }
    }
    ds.First();
    // The second line is made current because falling back to the first, as a reload would do,
    // must be noticeable.
    lines->SetRecNo(2);
    // Connected only now, so that building the rows and moving to this line aren't counted.
    QSignalSpy reset(lines, &ClientDataSet::dataReset);
    QSignalSpy current(lines, &ClientDataSet::currentChanged);

    ds.Edit();
    ds.FieldByName(field)->SetAsString(value);
    ds.Post();
    QCOMPARE(ds.RecNo(), masterRecNo);
    // Still document 1, also when its record number is now 2.
    QCOMPARE(ds.FieldByName("DOCKEY")->AsInteger(), 1);
    QCOMPARE(ds.FieldByName(field)->AsString(), value);
    // the lines of the same document, where they were, told nothing
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"11", "12", "13"}));
    QCOMPARE(lines->RecNo(), 2);
    QCOMPARE(lines->FieldByName("DTLKEY")->AsInteger(), 12);
    // The lines shown are the same before and after, so a view of them must not be told to reload
    // or to move.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(current.size(), 0);
    // moving the master still takes the lines along
    ds.SetRecNo(masterRecNo == 1 ? 2 : 1);
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"21", "22", "23"}));
    // A different document starts at its first line; the position 2 belonged to the lines of the
    // one before.
    QCOMPARE(lines->RecNo(), 1);
    QCOMPARE(reset.size(), 1);
}

void TestClientDataSet::detailFollowsAMasterThatLeavesOnPost_data()
{
    QTest::addColumn<bool>("logged");
    QTest::newRow("without the log") << false;
    QTest::newRow("logged") << true;
}

void TestClientDataSet::detailFollowsAMasterThatLeavesOnPost()
{
    QFETCH(bool, logged);
    ClientDataSet ds;
    defineDocuments(ds);
    ds.SetLogChanges(logged);
    ClientDataSet *lines = ds.FieldByName("sdsDocDetail")->NestedDataSet();
    for (int doc = 1; doc <= 2; ++doc) {
        ds.Append();
        ds.FieldByName("Checked")->SetAsString("T");
        ds.FieldByName("DOCKEY")->SetValue(doc);
        ds.FieldByName("DOCNO")->SetAsString(QStringLiteral("IV-%1").arg(doc));
        ds.Post();
        // Document 1 gets three lines and document 2 four, so a count left over from the wrong
        // document would show.
        for (int seq = 1; seq <= 2 + doc; ++seq) {
            lines->Append();
            lines->FieldByName("DTLKEY")->SetValue(doc * 10 + seq);
            lines->Post();
        }
    }
    // only the marked documents are shown: unmarking the first hides it
    ds.SetFilter("Checked='T'");
    ds.SetFiltered(true);
    ds.First();
    // Not the first line, so that the return to record 1 below can only come from loading the
    // lines of the other document.
    lines->SetRecNo(2);
    QSignalSpy reset(lines, &ClientDataSet::dataReset);

    ds.Edit();
    ds.FieldByName("Checked")->SetAsString("F");
    ds.Post();
    QCOMPARE(ds.RecordCount(), 1);
    // The edited document is hidden by the filter, so the next one shown becomes current and the
    // lines have to be its own.
    QCOMPARE(ds.FieldByName("DOCKEY")->AsInteger(), 2);
    QCOMPARE(column(*lines, "DTLKEY"), QStringList({"21", "22", "23", "24"}));
    QCOMPARE(lines->RecNo(), 1);
    QCOMPARE(lines->FieldByName("DTLKEY")->AsInteger(), 21);
    // At least one reset has to reach the views of the lines, as all rows were exchanged; further
    // ones are allowed.
    QVERIFY(reset.size() >= 1);
}

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
