/*
 * Checks the lookups that ask the user's database whether a record, an account or a stock item
 * exists. Most tests run against DemoCompany through a RecordingServer, which notes the statements
 * sent and counts the DBManager calls, so both the SQL text and the answer are compared. A
 * CheckQueries object is passed to each record and account check and keeps the query object of a
 * server between calls; several tests make sure that it never keeps an answer, a login state or
 * the wrong server. FixedAnswerServer replaces the database where the reading of the returned
 * packet itself is under test.
 */
#include "DemoCompany.h"
#include "RecordingServer.h"
#include "platform/automation/BizApp.h"
#include "platform/core/Exceptions.h"
#include "shell/Verification.h"

#include <QtTest>
#include <functional>
#include <sqlite3.h>

// Lets QTest hold this type in a data column. It has to stand at global scope and before the first
// use in addColumn.
Q_DECLARE_METATYPE(plat::Variant)

namespace {

// The quoted code is appended to this text. The join looks for children: an account without any
// gets a B row of nulls, so "B.Dockey IS NULL" keeps accounts with no sub-accounts. "Parent<>-1"
// drops the top level and the last test drops the types DC and CC. In SQL a null SpecialAccType
// would not pass NOT IN either. The two blanks before LEFT and the missing one before AND are part
// of the compared text.
const QString kGLFixedText = QStringLiteral(
    "SELECT A.Dockey, A.Parent, A.Code, A.Description, A.SpecialAccType FROM GL_ACC A  LEFT OUTER "
    "JOIN GL_ACC B ON (A.Dockey=B.Parent) WHERE A.Parent<>-1 AND B.Dockey IS NULL AND "
    "A.SpecialAccType NOT IN('DC', 'CC')AND A.CODE=");

// A server whose every query answers with the same packet bytes.
class FixedAnswerServer final : public plat::IBizApp
{
public:
    explicit FixedAnswerServer(QByteArray packet) : m_packet(std::move(packet)) {}
    // Always logged in, so a check goes on to the query and the packet decides the outcome.
    bool IsLogin() override { return true; }
    std::shared_ptr<plat::IDBManager> DBManager() override
    {
        // Each call gives a new object with its own copy of the packet, so it does not depend on
        // the lifetime of the server.
        return std::make_shared<Answer>(m_packet);
    }
    // There are no business objects here, so this server serves checks that go through DBManager.
    std::shared_ptr<plat::IBizObjects> BizObjects() override { return nullptr; }

private:
    struct Answer final : plat::IDBManager
    {
        explicit Answer(QByteArray packet) : packet(std::move(packet)) {}
        // The statement is ignored; the same bytes come back each time.
        plat::Variant Execute(const QString &) override { return packet; }
        QByteArray packet;
    };
    QByteArray m_packet;
};

// Builds a packet with the one field Code. Both arguments are inserted as they are, without checks
// or escaping, which lets a test ask for an invalid field type. The closing tags at the end are 23
// characters long, a number the test data relies on.
QByteArray packetOf(const char *fieldType, const char *rows)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET "
                      "Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Code\" fieldtype=\"") +
           fieldType + "\"/></FIELDS><PARAMS/></METADATA><ROWDATA>" + rows +
           "</ROWDATA></DATAPACKET>";
}

// Returns the message of a plat::Exception, or an empty text when the call succeeds. Exceptions of
// other types pass through and fail the test.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const plat::Exception &e) {
        return e.Message();
    }
    return QString();
}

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
        // A fresh object, so no query object from an earlier test is reused and the call counts
        // start from zero.
        m_queries = CheckQueries();
    }
    void cleanup()
    {
        // Released before the company, because it was built around the company's server.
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
        // Two quotes become four by doubling, and the enclosing pair makes six.
        QTest::newRow("only quotes") << "''"
                                     << "''''''";
        // Each inner quote is doubled, so the whole text remains a single literal and no part of
        // it is read as SQL.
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
        // An unassigned key is not a Null key: this one is sent as '' and finds nothing, while
        // Null sends no statement at all.
        QTest::newRow("unassigned key sends the empty literal")
            << "Agent"
            << "Code"
            << "" << plat::Variant() << "SELECT Code FROM Agent WHERE Code=''" << false;
        // A condition that is not empty takes the place of the comparison with the key, so the key
        // does not appear in the statement. With an empty condition the text is built from the key
        // field and the quoted key.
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
        // The number is quoted like a text, '4' and not 4, and the database must still find the
        // record.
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
        QCOMPARE(VerifyRecord(m_queries, m_server, table, keyField, condition, key), found);
        // Compares the whole list, so an extra statement fails the test as much as a wrong one.
        QCOMPARE(m_server->statements, QStringList{statement});
    }

    void nullKeySendsNothing_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("no condition") << "";
        // This condition alone would find a customer, so the row shows that the Null key decides
        // first.
        QTest::newRow("with condition") << "Code='300-A001'";
    }
    void nullKeySendsNothing()
    {
        QFETCH(QString, condition);
        QVERIFY(!VerifyRecord(m_queries, m_server, "AR_Customer", "Code", condition,
                              plat::Variant::null()));
        QVERIFY(m_server->statements.isEmpty());
        // Not even a missing server object is asked.
        QVERIFY(!VerifyRecord(m_queries, nullptr, "AR_Customer", "Code", condition,
                              plat::Variant::null()));
    }

    void serverErrorPassesOn()
    {
        // The error must reach the caller, since a plain false would read as "no such record".
        QVERIFY_THROWS_EXCEPTION(plat::Exception,
                                 VerifyRecord(m_queries, m_server, "NoSuchTable", "Code", "",
                                              plat::Variant(QStringLiteral("X"))));
    }

    void missingServerObjectFails()
    {
        // With a usable key a missing server is an error and not a "not found".
        QVERIFY_THROWS_EXCEPTION(plat::Exception,
                                 VerifyRecord(m_queries, nullptr, "AR_Customer", "Code", "",
                                              plat::Variant(QStringLiteral("300-A001"))));
        QVERIFY_THROWS_EXCEPTION(plat::Exception, VerifyGLAcc(m_queries, nullptr, "500-100"));
    }

    void glAccountFixedText()
    {
        // Guards the constant above, which is also the expected value of the other account tests.
        QCOMPARE(kGLFixedText.size(), 220);
        // A null string gives the empty literal, so the statement stays complete.
        QCOMPARE(VerifyGLAccSql(QString()), kGLFixedText + "''");
        QCOMPARE(VerifyGLAccSql("O'Neil"), kGLFixedText + "'O''Neil'");
    }

    void verifyGLAcc_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::newRow("posting account") << "500-100" << true;
        QTest::newRow("accumulated depreciation is a posting account") << "200-190" << true;
        // Dropped by the condition on Parent.
        QTest::newRow("top-level group") << "500-000" << false;
        // Has the sub-account 900-210, so the join finds a child and the row is dropped; the child
        // itself passes.
        QTest::newRow("account with sub-accounts") << "900-200" << false;
        QTest::newRow("sub-account") << "900-210" << true;
        // This account and the creditor control below are dropped by their special types.
        QTest::newRow("debtor control") << "300-100" << false;
        QTest::newRow("creditor control") << "400-100" << false;
        QTest::newRow("empty code") << "" << false;
        QTest::newRow("unknown code") << "999-999" << false;
    }
    void verifyGLAcc()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        QCOMPARE(VerifyGLAcc(m_queries, m_server, code), found);
        QCOMPARE(m_server->statements, QStringList{kGLFixedText + QuotedSql(code)});
    }

    void verifyStock_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("uom");
        QTest::addColumn<bool>("found");
        QTest::newRow("item, blank unit") << "MON-24"
                                          << "" << true;
        // Blanks and tabs count as no unit, so the item alone decides.
        QTest::newRow("item, unit of blanks") << "MON-24"
                                              << "  \t" << true;
        QTest::newRow("item and its unit") << "MSE-WL01"
                                           << "CTN" << true;
        // The unit must belong to this very item; that it exists elsewhere is not enough.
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
        // Starts empty and is filled by the check through the reference, even when the answer is
        // false.
        std::shared_ptr<plat::IBizObject> bizObject;
        QCOMPARE(VerifyStock(m_server.get(), bizObject, item, uom), found);
        QVERIFY(bizObject); // kept by the caller until the next check
    }

    // The same check gives the books' answer of the moment, however often it was asked.
    void repeatedCheckFollowsTheBooks()
    {
        const auto itemExists = [&] {
            return VerifyRecord(m_queries, m_server, "ST_Item", "Code", "",
                                plat::Variant(QStringLiteral("ZED-01")));
        };
        // Runs one statement on its own connection and closes it before the next check. The
        // QCOMPARE macros return from this lambda only, so after a failure the test goes on but is
        // marked as failed.
        const auto change = [&](const QString &sql) {
            // The stand-in's own queries cannot write; a second connection does.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(m_company->databasePath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        };
        // Asked twice before the insert, so a remembered "no" would show in the first check after
        // it.
        QVERIFY(!itemExists());
        QVERIFY(!itemExists());
        change(QStringLiteral("INSERT INTO ST_ITEM (Code, Description) VALUES ('ZED-01', 'Z')"));
        QVERIFY(itemExists());
        QVERIFY(itemExists());
        change(QStringLiteral("DELETE FROM ST_ITEM WHERE Code = 'ZED-01'"));
        // The reverse case: two positive answers must not outlive the deleted record.
        QVERIFY(!itemExists());
    }

    // The main window keeps the query object of its server object between checks; a logout still
    // stops the next check, and another server object is asked for its own.
    void keptQueriesAreThoseOfTheServerObjectOfTheMoment()
    {
        CheckQueries queries;
        const auto check = [&](const std::shared_ptr<plat::IBizApp> &server, const char *code) {
            return VerifyRecord(queries, server, "Agent", "Code", "",
                                plat::Variant(QString::fromLatin1(code)));
        };
        QVERIFY(check(m_server, "ALAN"));
        QVERIFY(!check(m_server, "NOBODY"));
        QVERIFY(VerifyGLAcc(queries, m_server, "500-100"));
        // Three checks through two different functions shared one query object.
        QCOMPARE(m_server->dbManagerCalls, 1);
        QCOMPARE(m_server->statements.size(), 3);

        m_company->logout();
        // The kept query object must not hide the logout: the check fails with the login message
        // instead of answering.
        QVERIFY(failureOf([&] {
                    check(m_server, "ALAN");
                }).startsWith(QLatin1String("Nobody is logged in")));
        m_company->login();
        QVERIFY(check(m_server, "MEI"));
        // After the new login the same query object serves again, without another DBManager call.
        QCOMPARE(m_server->dbManagerCalls, 1);

        // A second wrapper around the same company server. It is another server object, so the
        // kept query object must not be used for it.
        auto other = std::make_shared<RecordingServer>(m_company->server());
        QVERIFY(check(other, "RAJ"));
        QCOMPARE(other->dbManagerCalls, 1);
        QCOMPARE(other->statements, QStringList{"SELECT Code FROM Agent WHERE Code='RAJ'"});
        // Three checks before the logout, the one refused during it and the one after the login
        // make five. The refused check was recorded too, and the one for the other server was not.
        QCOMPARE(m_server->statements.size(), 5);

        // A Null key asks nothing, not even for a missing server object.
        QVERIFY(!VerifyRecord(queries, nullptr, "Agent", "Code", "", plat::Variant::null()));
        // The object still holds a query object from the last server, but without a server it must
        // not be used.
        QVERIFY(
            failureOf([&] { check(nullptr, "ALAN"); }).contains(QLatin1String("no connection")));
    }

    void answerIsReadFromThePacket_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("found");
        // An empty text means that the check must succeed with the answer in found; otherwise it
        // is a part of the expected message.
        QTest::addColumn<QString>("failure");
        QTest::newRow("a row") << packetOf("string", "<ROW Code=\"A\"/>") << true << "";
        // More than one row still means found.
        QTest::newRow("two rows") << packetOf("string", "<ROW Code=\"A\"/><ROW Code=\"B\"/>")
                                  << true << "";
        QTest::newRow("no row") << packetOf("string", "") << false << "";
        QTest::newRow("unknown field type")
            << packetOf("nonsense", "<ROW Code=\"A\"/>") << false << "Invalid field type";
        // Cuts off exactly the closing tags of ROWDATA and DATAPACKET, 10 and 13 characters, so
        // the row is complete but the packet is not.
        QTest::newRow("rows never closed")
            << packetOf("string", "<ROW Code=\"A\"/>").chopped(23) << false << "packet";
        QTest::newRow("no packet")
            << QByteArray("not a packet at all, but long enough") << false << "packet";
    }
    // Every answer is the packet's, and a packet that cannot be read fails every time it comes.
    void answerIsReadFromThePacket()
    {
        QFETCH(QByteArray, packet);
        QFETCH(bool, found);
        QFETCH(QString, failure);
        const auto server = std::make_shared<FixedAnswerServer>(packet);
        // Repeats the check with the same server and query object, so a failure in the first round
        // must not turn into an answer in a later one.
        for (int round = 0; round < 3; ++round) {
            bool answer = false;
            const QString message = failureOf([&] {
                answer = VerifyRecord(m_queries, server, "Agent", "Code", "",
                                      plat::Variant(QStringLiteral("A")));
            });
            if (failure.isEmpty()) {
                // Checked before the answer: after an exception answer would still be false and
                // look like a proper "not found".
                QCOMPARE(message, QString());
                QCOMPARE(answer, found);
            } else {
                QVERIFY2(message.contains(failure, Qt::CaseInsensitive), qPrintable(message));
            }
        }
    }

private:
    std::unique_ptr<DemoCompany> m_company;
    std::shared_ptr<RecordingServer> m_server;
    CheckQueries m_queries;
};

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestVerification)
#include "tst_verification.moc"
