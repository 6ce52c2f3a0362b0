#include "DemoCompany.h"
#include "platform/automation/AutomationError.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/ProgramSession.h"

#include <QTest>
#include <sqlite3.h>

namespace {

const QString GLCheck =
    QStringLiteral("SELECT A.Dockey, A.Parent, A.Code, A.Description, A.SpecialAccType FROM GL_ACC "
                   "A  LEFT OUTER JOIN GL_ACC B ON "
                   "(A.Dockey=B.Parent) WHERE A.Parent<>-1 AND B.Dockey IS NULL AND "
                   "A.SpecialAccType NOT IN('DC', 'CC')AND A.CODE=");

plat::Variant execute(const DemoCompany &company, const QString &sql)
{
    return company.server()->DBManager()->Execute(sql);
}

int agentCount(const DemoCompany &company)
{
    return packetColumn(execute(company, QStringLiteral("SELECT Code FROM Agent")),
                        QStringLiteral("Code"))
        .size();
}

// How SQLite would run the statement: the details of its query plan.
QString queryPlan(const QString &databasePath, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr);
    QStringList details;
    while (sqlite3_step(st) == SQLITE_ROW)
        details << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return details.join(QStringLiteral("; "));
}

} // namespace

class TestQueries : public QObject
{
    Q_OBJECT
private slots:
    void sqlTextsGiveTheExpectedRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("agents") << "SELECT Code,Description FROM Agent ORDER BY Code"
                                << "Code" << QStringList{"ALAN", "MEI", "RAJ", "SARAH"};
        QTest::newRow("tax codes")
            << "SELECT Code,Description, TaxRate FROM Tax ORDER BY Code"
            << "TaxRate" << QStringList{"", "10%", "", "10%", "8%", "10%", "0%"};
        QTest::newRow("customers without I and S")
            << "SELECT Code,CompanyName,CurrencyCode FROM AR_Customer WHERE Status NOT IN ('I', "
               "'S') ORDER BY Code"
            << "Code" << QStringList{"300-A001", "300-B001", "300-C001", "300-D001",
                                     "300-E001", "300-H001", "300-J001"};
        QTest::newRow("suppliers without I and S")
            << "SELECT Code,CompanyName,CurrencyCode FROM AP_Supplier WHERE Status NOT IN ('I', "
               "'S') ORDER BY Code"
            << "Code" << QStringList{"400-B001", "400-C001", "400-F001", "400-K001", "400-L001"};
        QTest::newRow("company code") << "SELECT Code FROM AR_Customer WHERE Code='300-A001'"
                                      << "Code" << QStringList{"300-A001"};
        QTest::newRow("inactive company still verifies")
            << "SELECT Code FROM AP_Supplier WHERE Code='400-M001'"
            << "Code" << QStringList{"400-M001"};
        QTest::newRow("company and currency")
            << "SELECT Code FROM AP_Supplier WHERE Code='400-L001' and CurrencyCode='SGD'"
            << "Code" << QStringList{"400-L001"};
        QTest::newRow("company with another currency")
            << "SELECT Code FROM AP_Supplier WHERE Code='400-L001' and CurrencyCode='MYR'"
            << "Code" << QStringList{};
        QTest::newRow("existing document number")
            << "SELECT DocNo FROM PH_PI WHERE DocNo='IV-20240103'"
            << "DocNo" << QStringList{"IV-20240103"};
        QTest::newRow("free document number") << "SELECT DocNo FROM PH_PI WHERE DocNo='IV-20240101'"
                                              << "DocNo" << QStringList{};
        QTest::newRow("terms") << "SELECT Code FROM Terms WHERE Code='C.O.D.'"
                               << "Code" << QStringList{"C.O.D."};
        QTest::newRow("area") << "SELECT Code FROM Area WHERE Code='SG'"
                              << "Code" << QStringList{"SG"};
        QTest::newRow("project") << "SELECT Code FROM Project WHERE Code='----'"
                                 << "Code" << QStringList{"----"};
        QTest::newRow("location") << "SELECT Code FROM ST_Location WHERE Code='WH-NORTH'"
                                  << "Code" << QStringList{"WH-NORTH"};
        QTest::newRow("item") << "SELECT Code FROM ST_Item WHERE Code='MSE-WL01'"
                              << "Code" << QStringList{"MSE-WL01"};
        QTest::newRow("quoted quote") << "SELECT Code FROM Agent WHERE Code='O''Brien'"
                                      << "Code" << QStringList{};
        QTest::newRow("gl postable") << GLCheck + "'500-100'"
                                     << "Code" << QStringList{"500-100"};
        QTest::newRow("gl depreciation account") << GLCheck + "'200-190'"
                                                 << "Code" << QStringList{"200-190"};
        QTest::newRow("gl top level") << GLCheck + "'500-000'"
                                      << "Code" << QStringList{};
        QTest::newRow("gl with sub-accounts") << GLCheck + "'900-200'"
                                              << "Code" << QStringList{};
        QTest::newRow("gl sub-account") << GLCheck + "'900-210'"
                                        << "Code" << QStringList{"900-210"};
        QTest::newRow("gl debtor control") << GLCheck + "'300-100'"
                                           << "Code" << QStringList{};
        QTest::newRow("gl creditor control") << GLCheck + "'400-100'"
                                             << "Code" << QStringList{};
        QTest::newRow("gl empty code") << GLCheck + "''"
                                       << "Code" << QStringList{};
        QTest::newRow("trailing semicolon") << "SELECT Code FROM Area WHERE Code='KL';"
                                            << "Code" << QStringList{"KL"};
        QTest::newRow("trailing comment") << "SELECT Code FROM Area WHERE Code='KL' -- the capital"
                                          << "Code" << QStringList{"KL"};
    }

    void sqlTextsGiveTheExpectedRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        DemoCompany company;
        QCOMPARE(packetColumn(execute(company, sql), field), expected);
    }

    void profileGivesCompanyAndRemark()
    {
        DemoCompany company;
        auto profile = openPacket(execute(company, QStringLiteral("SELECT * FROM SY_PROFILE")));
        QCOMPARE(profile->RecordCount(), 1);
        QCOMPARE(profile->FieldByName(QStringLiteral("CompanyName"))->AsString(),
                 QStringLiteral("Kestrel Bay Trading Sdn Bhd"));
        QCOMPARE(profile->FieldByName(QStringLiteral("Remark"))->AsString(),
                 QStringLiteral("Demo company for trying out document imports"));
        // The packet's field names read as the columns are declared.
        QCOMPARE(profile->Fields(0)->FieldName(), QStringLiteral("CompanyName"));
    }

    void profileFallsBackToPROFILE()
    {
        DemoCompany company;
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(company.databasePath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "ALTER TABLE SY_PROFILE RENAME TO PROFILE", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        auto server = company.server();
        QCOMPARE(server->IsLogin(), true);
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError, server->DBManager()->Execute(QStringLiteral(
                                                            "SELECT * FROM SY_PROFILE")));
        QCOMPARE(packetColumn(server->DBManager()->Execute(QStringLiteral("SELECT * FROM PROFILE")),
                              QStringLiteral("CompanyName")),
                 QStringList{"Kestrel Bay Trading Sdn Bhd"});
    }

    void glLookupSelect()
    {
        DemoCompany company;
        auto glAcc = company.server()->BizObjects()->Find(QStringLiteral("GL_Acc"));
        const QString xml =
            glAcc->Select(QStringLiteral("Code,Description"),
                          QStringLiteral("Parent<>-1 AND (SpecialAccType IS NULL OR SpecialAccType "
                                         "= '' OR SpecialAccType = 'AD') "),
                          QStringLiteral("Code"), QStringLiteral("SX"), QString(), QString());
        QCOMPARE(packetColumn(xml, QStringLiteral("Code")),
                 (QStringList{"100-100", "200-100", "200-190", "200-200", "400-200", "400-300",
                              "500-100", "500-200", "510-000", "600-100", "600-200", "900-100",
                              "900-200", "900-210", "900-220", "900-300", "900-400", "900-500"}));
    }

    void fieldsFollowTheDeclaredTypes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scale");
        using FT = plat::FieldType;
        QTest::newRow("varchar") << "SELECT Code FROM AR_Customer" << int(FT::WideString) << 10
                                 << 0;
        QTest::newRow("char") << "SELECT Status FROM AR_Customer" << int(FT::WideString) << 1 << 0;
        QTest::newRow("integer") << "SELECT DOCKEY FROM PH_PI" << int(FT::Integer) << 0 << 0;
        QTest::newRow("decimal") << "SELECT DOCAMT FROM PH_PI" << int(FT::BCD) << 16 << 2;
        QTest::newRow("rate") << "SELECT CURRENCYRATE FROM PH_PI" << int(FT::BCD) << 14 << 6;
        QTest::newRow("date") << "SELECT DOCDATE FROM PH_PI" << int(FT::Date) << 0 << 0;
        QTest::newRow("count") << "SELECT count(*) AS N FROM Agent" << int(FT::Integer) << 0 << 0;
        QTest::newRow("real expression") << "SELECT 1.5 AS X" << int(FT::Float) << 0 << 0;
        QTest::newRow("text expression") << "SELECT 'abcd' AS T" << int(FT::WideString) << 4 << 0;
        QTest::newRow("large integer") << "SELECT 5000000000 AS Big" << int(FT::LargeInt) << 0 << 0;
    }

    void fieldsFollowTheDeclaredTypes()
    {
        QFETCH(QString, sql);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, scale);
        DemoCompany company;
        auto result = openPacket(execute(company, sql));
        QCOMPARE(result->FieldCount(), 1);
        const plat::FieldDef &def = result->Fields(0)->Def();
        QCOMPARE(int(def.type), type);
        if (size)
            QCOMPARE(def.size, size);
        QCOMPARE(def.scale, scale);
    }

    void valuesReadBackExactly()
    {
        DemoCompany company;
        auto doc = openPacket(
            execute(company, QStringLiteral("SELECT DOCNO, DOCDATE, DOCAMT, CURRENCYRATE FROM "
                                            "PH_PI WHERE DOCNO='IV-20240103'")));
        QCOMPARE(doc->RecordCount(), 1);
        QCOMPARE(doc->FieldByName(QStringLiteral("DOCDATE"))->Value().toDate(), QDate(2024, 1, 15));
        QCOMPARE(doc->FieldByName(QStringLiteral("DOCAMT"))->AsString(), QStringLiteral("100.00"));
        QCOMPARE(doc->FieldByName(QStringLiteral("CURRENCYRATE"))->AsString(),
                 QStringLiteral("1.000000"));
    }

    void emptyResultIsAPacketWithoutRows()
    {
        DemoCompany company;
        auto result = openPacket(
            execute(company, QStringLiteral("SELECT Code FROM Agent WHERE Code='NOBODY'")));
        QVERIFY(result->Active());
        QCOMPARE(result->RecordCount(), 0);
        QCOMPARE(result->FieldByName(QStringLiteral("Code"))->Def().type,
                 plat::FieldType::WideString);
    }

    void writingAndSecondStatementsAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("delete") << "DELETE FROM Agent";
        QTest::newRow("update") << "UPDATE Agent SET Description='x'";
        QTest::newRow("insert") << "INSERT INTO Agent (Code, Description) VALUES ('ZZ', 'zz')";
        QTest::newRow("drop") << "DROP TABLE Agent";
        QTest::newRow("select then delete") << "SELECT Code FROM Agent; DELETE FROM Agent";
        QTest::newRow("two selects") << "SELECT 1; SELECT 2";
        QTest::newRow("attach") << "ATTACH DATABASE 'other.db' AS other";
        QTest::newRow("pragma") << "PRAGMA journal_mode=DELETE";
        QTest::newRow("transaction") << "BEGIN";
        QTest::newRow("empty") << "";
        QTest::newRow("only a comment") << "-- nothing";
        QTest::newRow("syntax error") << "SELEC Code FROM Agent";
        QTest::newRow("unknown table") << "SELECT Code FROM Nowhere";
    }

    void writingAndSecondStatementsAreRefused()
    {
        QFETCH(QString, sql);
        DemoCompany company;
        try {
            execute(company, sql);
            QFAIL("the statement was run");
        } catch (const plat::AutomationError &e) {
            QVERIFY2(!e.Message().isEmpty(), "an error without a message");
        }
        QCOMPARE(agentCount(company), 4);
    }

    // A document number is also looked for in DOCNOEX: every document table has an index on it,
    // in a new company and, once the program opened it, in one made before the index was added.
    void documentNumberCheckUsesAnIndex_data()
    {
        QTest::addColumn<bool>("madeBeforeTheIndex");
        QTest::newRow("new company") << false;
        QTest::newRow("company made before the index") << true;
    }

    void documentNumberCheckUsesAnIndex()
    {
        QFETCH(bool, madeBeforeTheIndex);
        DemoCompany company;
        const QString path = company.databasePath();
        const QString indexesOnDocNoEx =
            QStringLiteral("SELECT m.name FROM sqlite_master AS m, pragma_index_list(m.name) AS l, "
                           "pragma_index_info(l.name) AS i WHERE m.type = 'table' AND i.seqno = 0 "
                           "AND i.name = 'DOCNOEX' ORDER BY 1");
        const QString tablesWithDocNoEx =
            QStringLiteral("SELECT m.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
                           "WHERE m.type = 'table' AND c.name = 'DOCNOEX' ORDER BY 1");
        const QStringList documentTables = booksColumn(path, tablesWithDocNoEx);
        QCOMPARE(documentTables.size(), 20);
        if (madeBeforeTheIndex) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            for (const QString &table : documentTables)
                QCOMPARE(
                    sqlite3_exec(
                        db, QStringLiteral("DROP INDEX %1_DOCNOEX").arg(table).toUtf8().constData(),
                        nullptr, nullptr, nullptr),
                    SQLITE_OK);
            sqlite3_close(db);
            QCOMPARE(booksColumn(path, indexesOnDocNoEx), QStringList{});
        }
        // Opening it twice adds nothing the second time.
        for (int round = 0; round < 2; ++round) {
            vantora::ProgramSession::instance().restart();
            QCOMPARE(company.server()->IsLogin(), true);
            QCOMPARE(booksColumn(path, indexesOnDocNoEx), documentTables);
        }
        const QString plan =
            queryPlan(path, QStringLiteral("SELECT DocNo FROM PH_PI WHERE DocNo='IV-1' or "
                                           "(DOCNOEX='IV-1' and Code='400-B001')"));
        QVERIFY2(plan.contains(QLatin1String("PH_PI_DOCNOEX")), qPrintable(plan));
        QVERIFY2(!plan.contains(QLatin1String("SCAN")), qPrintable(plan));
    }

    void refusalSaysWhy()
    {
        DemoCompany company;
        try {
            execute(company, QStringLiteral("DELETE FROM Agent"));
            QFAIL("the statement was run");
        } catch (const plat::AutomationError &e) {
            QVERIFY2(e.Message().contains(QLatin1String("Only reading statements")),
                     qPrintable(e.Message()));
        }
        try {
            execute(company, QStringLiteral("SELECT 1; SELECT 2"));
            QFAIL("the statements were run");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Only one statement can be run at a time"));
        }
        try {
            execute(company, QStringLiteral("SELECT Code FROM Nowhere"));
            QFAIL("the statement was run");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(e.Message(), QStringLiteral("no such table: Nowhere"));
        }
    }
};

QTEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
