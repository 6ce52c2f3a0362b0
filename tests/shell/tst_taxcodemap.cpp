/*
 * Checks the translation of tax codes through a map stored as the option "TaxList" in an options
 * file, and the display formats read from the same file. init writes a file without such a map;
 * the tests store maps made by taxMapXml with WriteOptionValue and then ask either the free
 * function GetTaxCode or a TaxCodeMap object that lives across calls. Both must give the same
 * answers, so much of the work lies in changing the file between calls and seeing that the kept
 * object follows. The last test stores format options and looks at the fields of a data set.
 */
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "shell/DisplayFormats.h"
#include "shell/TaxCodeMap.h"
#include "support/OptionsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Its single row is not a "TaxList" row, so a lookup on the untouched file fails. The tests of
// missing maps depend on that.
const QByteArray kOptionsWithoutTaxList = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
  <METADATA>
    <FIELDS>
      <FIELD attrname="SEQ" fieldtype="i4"/>
      <FIELD attrname="TYPE" fieldtype="string" WIDTH="10"/>
      <FIELD attrname="DESCRIPTION" fieldtype="string" WIDTH="200"/>
      <FIELD attrname="CONTENT" fieldtype="bin.hex" SUBTYPE="Binary"/>
    </FIELDS>
    <PARAMS/>
  </METADATA>
  <ROWDATA>
    <ROW SEQ="1" TYPE="String" DESCRIPTION="UseMainInfo" CONTENT="Rg=="/>
  </ROWDATA>
</DATAPACKET>
)";

// One pair of codes in the map. The list order decides between rows with the same code, as the
// lookup takes the first match.
struct MapRow
{
    int seq;
    QString slTax;
    QString phTax;
};

// Builds the map in a data set and returns it as XML text. The fields are defined before
// CreateDataSet, and each row is closed by Post before the next one. An empty list still yields a
// map with its three columns, which is not the same as an empty option text: the first keeps codes
// unchanged, the second makes the lookup fail.
QString taxMapXml(const QList<MapRow> &rows)
{
    plat::ClientDataSet map;
    map.FieldDefsList() << plat::FieldDef::make("Seq", plat::FieldType::Integer)
                        << plat::FieldDef::make("SLTax", plat::FieldType::String, 10)
                        << plat::FieldDef::make("PHTax", plat::FieldType::String, 10);
    map.CreateDataSet();
    for (const MapRow &row : rows) {
        map.Append();
        map.FieldByName("Seq")->SetValue(std::int32_t(row.seq));
        map.FieldByName("SLTax")->SetAsString(row.slTax);
        map.FieldByName("PHTax")->SetAsString(row.phTax);
        map.Post();
    }
    return map.XMLData();
}

} // namespace

// Tax codes through the map kept in the options file, and the display formats read from it.
class TestTaxCodeMap : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Replacing the pointer deletes the folder of the previous test, with any options files in
        // it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_options = m_dir->filePath("ProjectOptions");
        // An options file that holds no tax map yet.
        QFile file(m_options);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file closes at the end of init at the latest, so the content is on disk before a
        // test reads it.
        file.write(kOptionsWithoutTaxList);
    }

    // The column names where the code is searched; the answer comes from the other column of the
    // matching row. SR in SLTax meets row 1 and gives TX, while TX in PHTax meets the same row and
    // gives SR. Without a match the code itself comes back.
    void getTaxCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sales code gives purchase code") << "SR"
                                                        << "SLTax"
                                                        << "TX";
        QTest::newRow("purchase code gives sales code") << "TX"
                                                        << "PHTax"
                                                        << "SR";
        // ZR stands in rows 2 and 3, with NR and IM; row 2 comes first, so NR is the answer.
        QTest::newRow("first stored row wins") << "ZR"
                                               << "SLTax"
                                               << "NR";
        QTest::newRow("letter case matters") << "sr"
                                             << "SLTax"
                                             << "sr";
        QTest::newRow("unmapped code is kept") << "XX"
                                               << "SLTax"
                                               << "XX";
        // TX occurs in PHTax alone, and a search in SLTax must not find it there.
        QTest::newRow("code found only in the other column") << "TX"
                                                             << "SLTax"
                                                             << "TX";
        // The quote belongs to the code and must not end the search text early.
        QTest::newRow("quote in the code") << "S'R"
                                           << "SLTax"
                                           << "IM";
        QTest::newRow("empty code") << ""
                                    << "PHTax"
                                    << "";
    }
    void getTaxCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        WriteOptionValue(
            m_options, "TaxList",
            taxMapXml({{1, "SR", "TX"}, {2, "ZR", "NR"}, {3, "ZR", "IM"}, {4, "S'R", "IM"}}),
            "Memo");
        QCOMPARE(GetTaxCode(m_options, code, column), expected);
        // A kept map gives the same answer, asked again or after the same code in the other
        // column.
        TaxCodeMap kept;
        const QString otherColumn = column == "SLTax" ? "PHTax" : "SLTax";
        // The result is dropped on purpose: the call makes the object see the same code under the
        // other column first. For TX this first answer is TX, and the PHTax answer must still be
        // SR, so anything remembered has to be tied to the column as well.
        kept.GetTaxCode(m_options, code, otherColumn);
        QCOMPARE(kept.GetTaxCode(m_options, code, column), expected);
        QCOMPARE(kept.GetTaxCode(m_options, code, column), expected);
    }

    void answerDependsOnlyOnTheMap()
    {
        WriteOptionValue(m_options, "TaxList", taxMapXml({{1, "SR", "TX"}}), "Memo");
        QCOMPARE(GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("TX"));
        // An unmapped code after a successful lookup must give itself, not the earlier answer.
        QCOMPARE(GetTaxCode(m_options, "ES", "SLTax"), QStringLiteral("ES"));
        // Read afresh at every call: a stored change takes effect at once.
        WriteOptionValue(m_options, "TaxList", taxMapXml({{1, "SR", "IM"}}), "Memo");
        QCOMPARE(GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("IM"));
    }

    // A kept map answers as the file holds it at each call: a map stored between two calls, at
    // once and of the same size, is the next call's map; failures fail again at every call.
    void keptMapFollowsTheFile()
    {
        TaxCodeMap codes;
        // The object starts with a failure, and the same object must work once a map is stored.
        QVERIFY_THROWS_EXCEPTION(plat::Exception, codes.GetTaxCode(m_options, "SR", "SLTax"));
        WriteOptionValue(m_options, "TaxList", taxMapXml({{1, "SR", "TX"}}), "Memo");
        QCOMPARE(codes.GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("TX"));
        QCOMPARE(codes.GetTaxCode(m_options, "TX", "PHTax"), QStringLiteral("SR"));
        // A wrong column fails even though the object has just answered from this map.
        QVERIFY_THROWS_EXCEPTION(plat::Exception, codes.GetTaxCode(m_options, "SR", "Tax"));
        WriteOptionValue(m_options, "TaxList", taxMapXml({{1, "SR", "IM"}}), "Memo");
        QCOMPARE(codes.GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("IM"));
        QCOMPARE(codes.GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("IM"));

        // Another options file holds its own map, or none.
        const QString other = m_dir->filePath("OtherOptions");
        QVERIFY(QFile::copy(m_options, other));
        WriteOptionValue(other, "TaxList", taxMapXml({{1, "SR", "ZR"}}), "Memo");
        // The object moves to another file and back. Both files map SR, to ZR and to IM, so an
        // answer not tied to the path would show up here.
        QCOMPARE(codes.GetTaxCode(other, "SR", "SLTax"), QStringLiteral("ZR"));
        QCOMPARE(codes.GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("IM"));

        // Emptying the option must make the lookup fail instead of answering from the map read
        // before.
        WriteOptionValue(m_options, "TaxList", QString(), "Memo");
        QVERIFY_THROWS_EXCEPTION(plat::Exception, codes.GetTaxCode(m_options, "SR", "SLTax"));
        // The same holds for a file that has answered and is then deleted.
        QVERIFY(QFile::remove(other));
        QVERIFY_THROWS_EXCEPTION(plat::Exception, codes.GetTaxCode(other, "SR", "SLTax"));
    }

    void emptyMapKeepsEveryCode()
    {
        // No rows, but the columns exist, so the search succeeds and finds nothing.
        WriteOptionValue(m_options, "TaxList", taxMapXml({}), "Memo");
        QCOMPARE(GetTaxCode(m_options, "SR", "SLTax"), QStringLiteral("SR"));
    }

    void failures()
    {
        // No "TaxList" yet.
        QVERIFY_THROWS_EXCEPTION(plat::Exception, GetTaxCode(m_options, "SR", "SLTax"));
        // An empty one.
        WriteOptionValue(m_options, "TaxList", QString(), "Memo");
        QVERIFY_THROWS_EXCEPTION(plat::Exception, GetTaxCode(m_options, "SR", "SLTax"));
        // A column the map does not have.
        WriteOptionValue(m_options, "TaxList", taxMapXml({{1, "SR", "TX"}}), "Memo");
        QVERIFY_THROWS_EXCEPTION(plat::Exception, GetTaxCode(m_options, "SR", "Tax"));
        // No options file.
        QVERIFY_THROWS_EXCEPTION(plat::Exception,
                                 GetTaxCode(m_dir->filePath("missing"), "SR", "SLTax"));
    }

    void displayFormats()
    {
        // Only two options are stored, so the unit price shows the case of an absent one: an empty
        // format and no error.
        WriteOptionValue(m_options, "DisplayFormatQty", QStringLiteral("0.00"), "String");
        WriteOptionValue(m_options, "DisplayFormatAccountValue", QStringLiteral(",0.00;(,0.00)"),
                         "String");
        plat::ClientDataSet lines;
        lines.FieldDefsList() << plat::FieldDef::make("Qty", plat::FieldType::Float)
                              << plat::FieldDef::make("UnitPrice", plat::FieldType::FMTBcd, 18)
                              << plat::FieldDef::make("Amount", plat::FieldType::FMTBcd, 18)
                              << plat::FieldDef::make("Rate", plat::FieldType::Currency)
                              << plat::FieldDef::make("Description", plat::FieldType::String, 20);
        lines.CreateDataSet();
        // A marker on a field that has no option of its own; it must survive the call.
        lines.FieldByName("Rate")->SetDisplayFormat("kept");
        const DisplayFormats formats = SetDisplayFormat(m_options, lines);
        QCOMPARE(formats.qty, QStringLiteral("0.00"));
        QCOMPARE(formats.unitPrice, QString()); // absent option
        // The amount takes its format from DisplayFormatAccountValue, although neither the field
        // nor the result carries that name.
        QCOMPARE(formats.amount, QStringLiteral(",0.00;(,0.00)"));
        QCOMPARE(lines.FieldByName("Qty")->DisplayFormat(), QStringLiteral("0.00"));
        QCOMPARE(lines.FieldByName("UnitPrice")->DisplayFormat(), QString());
        QCOMPARE(lines.FieldByName("Amount")->DisplayFormat(), QStringLiteral(",0.00;(,0.00)"));
        QCOMPARE(lines.FieldByName("Rate")->DisplayFormat(), QStringLiteral("kept"));
        QCOMPARE(lines.FieldByName("Description")->DisplayFormat(), QString());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_options;
};

QTEST_GUILESS_MAIN(TestTaxCodeMap)
#include "tst_taxcodemap.moc"
