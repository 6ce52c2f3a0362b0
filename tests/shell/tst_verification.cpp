#include "DemoCompany.h"
#include "RecordingServer.h"
#include "platform/automation/BizApp.h"
#include "platform/core/Exceptions.h"
#include "shell/Verification.h"

#include <QtTest>

Q_DECLARE_METATYPE(plat::Variant)

namespace {

const QString kGLFixedText = QStringLiteral(
    "SELECT A.Dockey, A.Parent, A.Code, A.Description, A.SpecialAccType FROM GL_ACC A  LEFT OUTER "
    "JOIN GL_ACC B ON (A.Dockey=B.Parent) WHERE A.Parent<>-1 AND B.Dockey IS NULL AND "
    "A.SpecialAccType NOT IN('DC', 'CC')AND A.CODE=");

} // namespace

// The checks against the user's own database: the statements sent and the answers of a real
// demo company.
class TestVerification : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_company = std::make_unique<DemoCompany>();
        m_server = std::make_shared<RecordingServer>(m_company->server());
    }
    void cleanup()
    {
        m_server.reset();
        m_company.reset();
    }

    void quotedSql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "C1"
                               << "'C1'";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("inner quote") << "O'Brien"
                                     << "'O''Brien'";
        QTest::newRow("only quotes") << "''"
                                     << "''''''";
        QTest::newRow("injection attempt") << "x' OR '1'='1"
                                           << "'x'' OR ''1''=''1'";
    }
    void quotedSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QuotedSql(text), expected);
    }

    void verifyRecord_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<plat::Variant>("key");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("found");
        QTest::newRow("existing customer")
            << "AR_Customer"
            << "Code"
            << "" << plat::Variant(QStringLiteral("300-A001"))
            << "SELECT Code FROM AR_Customer WHERE Code='300-A001'" << true;
        QTest::newRow("unknown customer")
            << "AR_Customer"
            << "Code"
            << "" << plat::Variant(QStringLiteral("C1"))
            << "SELECT Code FROM AR_Customer WHERE Code='C1'" << false;
        QTest::newRow("quote doubled")
            << "AR_Customer"
            << "Code"
            << "" << plat::Variant(QStringLiteral("O'Brien"))
            << "SELECT Code FROM AR_Customer WHERE Code='O''Brien'" << false;
        QTest::newRow("unassigned key sends the empty literal")
            << "Agent"
            << "Code"
            << "" << plat::Variant() << "SELECT Code FROM Agent WHERE Code=''" << false;
        QTest::newRow("condition sent as passed")
            << "AR_Customer"
            << "Code"
            << "Code='300-C001' and CurrencyCode='SGD'" << plat::Variant(QStringLiteral("300-C001"))
            << "SELECT Code FROM AR_Customer WHERE Code='300-C001' and CurrencyCode='SGD'" << true;
        QTest::newRow("condition not met")
            << "AR_Customer"
            << "Code"
            << "Code='300-C001' and CurrencyCode='USD'" << plat::Variant(QStringLiteral("300-C001"))
            << "SELECT Code FROM AR_Customer WHERE Code='300-C001' and CurrencyCode='USD'" << false;
        QTest::newRow("number key as text")
            << "ST_ITEM"
            << "Dockey"
            << "" << plat::Variant(std::int32_t(4)) << "SELECT Dockey FROM ST_ITEM WHERE Dockey='4'"
            << true;
    }
    void verifyRecord()
    {
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QString, condition);
        QFETCH(plat::Variant, key);
        QFETCH(QString, statement);
        QFETCH(bool, found);
        QCOMPARE(VerifyRecordSql(table, keyField, condition, key), statement);
        QCOMPARE(VerifyRecord(m_server.get(), table, keyField, condition, key), found);
        QCOMPARE(m_server->statements, QStringList{statement});
    }

    void nullKeySendsNothing_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("no condition") << "";
        QTest::newRow("with condition") << "Code='300-A001'";
    }
    void nullKeySendsNothing()
    {
        QFETCH(QString, condition);
        QVERIFY(
            !VerifyRecord(m_server.get(), "AR_Customer", "Code", condition, plat::Variant::null()));
        QVERIFY(m_server->statements.isEmpty());
        // Not even a missing server object is asked.
        QVERIFY(!VerifyRecord(nullptr, "AR_Customer", "Code", condition, plat::Variant::null()));
    }

    void serverErrorPassesOn()
    {
        QVERIFY_THROWS_EXCEPTION(plat::Exception,
                                 VerifyRecord(m_server.get(), "NoSuchTable", "Code", "",
                                              plat::Variant(QStringLiteral("X"))));
    }

    void missingServerObjectFails()
    {
        QVERIFY_THROWS_EXCEPTION(plat::Exception,
                                 VerifyRecord(nullptr, "AR_Customer", "Code", "",
                                              plat::Variant(QStringLiteral("300-A001"))));
        QVERIFY_THROWS_EXCEPTION(plat::Exception, VerifyGLAcc(nullptr, "500-100"));
    }

    void glAccountFixedText()
    {
        QCOMPARE(kGLFixedText.size(), 220);
        QCOMPARE(VerifyGLAccSql(QString()), kGLFixedText + "''");
        QCOMPARE(VerifyGLAccSql("O'Neil"), kGLFixedText + "'O''Neil'");
    }

    void verifyGLAcc_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::newRow("posting account") << "500-100" << true;
        QTest::newRow("accumulated depreciation is a posting account") << "200-190" << true;
        QTest::newRow("top-level group") << "500-000" << false;
        QTest::newRow("account with sub-accounts") << "900-200" << false;
        QTest::newRow("sub-account") << "900-210" << true;
        QTest::newRow("debtor control") << "300-100" << false;
        QTest::newRow("creditor control") << "400-100" << false;
        QTest::newRow("empty code") << "" << false;
        QTest::newRow("unknown code") << "999-999" << false;
    }
    void verifyGLAcc()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        QCOMPARE(VerifyGLAcc(m_server.get(), code), found);
        QCOMPARE(m_server->statements, QStringList{kGLFixedText + QuotedSql(code)});
    }

    void verifyStock_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("uom");
        QTest::addColumn<bool>("found");
        QTest::newRow("item, blank unit") << "MON-24"
                                          << "" << true;
        QTest::newRow("item, unit of blanks") << "MON-24"
                                              << "  \t" << true;
        QTest::newRow("item and its unit") << "MSE-WL01"
                                           << "CTN" << true;
        QTest::newRow("item, unit of another item") << "MSE-WL01"
                                                    << "REAM" << false;
        QTest::newRow("unit letter case differs") << "MSE-WL01"
                                                  << "ctn" << false;
        QTest::newRow("unknown item") << "NO-SUCH"
                                      << "" << false;
        QTest::newRow("unknown item with unit") << "NO-SUCH"
                                                << "UNIT" << false;
    }
    void verifyStock()
    {
        QFETCH(QString, item);
        QFETCH(QString, uom);
        QFETCH(bool, found);
        std::shared_ptr<plat::IBizObject> bizObject;
        QCOMPARE(VerifyStock(m_server.get(), bizObject, item, uom), found);
        QVERIFY(bizObject); // kept by the caller until the next check
    }

private:
    std::unique_ptr<DemoCompany> m_company;
    std::shared_ptr<RecordingServer> m_server;
};

QTEST_GUILESS_MAIN(TestVerification)
#include "tst_verification.moc"
