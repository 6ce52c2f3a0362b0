// Queries sent through DBManager.Execute are kept prepared per text: every answer must still be
// read from the books as they are at that call.
#include "DemoCompany.h"
#include "platform/automation/AutomationError.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/QueryResult.h"
#include "server/QueryStatements.h"
#include "server/SqliteDb.h"

#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

// Shared by several tests because statements are kept per text, so a repeated check has to be the
// same string. The demo company starts without an agent "ZED", hence the empty first answers.
const QString AgentCheck = QStringLiteral("SELECT Code, Description FROM Agent WHERE Code='ZED'");

plat::Variant execute(const DemoCompany &company, const QString &sql)
{
    return company.server()->DBManager()->Execute(sql);
}

// Changes the books past the server, as another program (or the user's other window) would.
void changeBooks(const DemoCompany &company, const char *sql)
{
    // Opens a connection of its own, so the server can learn of the change only through the
    // database file. sqlite3_exec runs all statements in the text, which the change that rebuilds
    // a table relies on.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(company.databasePath().toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the check below, which may return early.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Gives the message of an AutomationError, or an empty string if the call went through. Exceptions
// of other types are not caught and so do not pass for an expected refusal.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const plat::AutomationError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Each test builds its own DemoCompany, so rows, columns and tables changed in one do not show up
// in another.
class TestKeptQueries : public QObject
{
    Q_OBJECT
private slots:
    // Runs one text four times, with an insert, an update and a delete in between. An answer kept
    // from an earlier run would show up as a missing "ZED", the old name "Zed Tan" or a row that
    // no longer exists.
    void sameTextReadsTheBooksAsTheyAreNow()
    {
        DemoCompany company;
        QCOMPARE(packetColumn(execute(company, AgentCheck), QStringLiteral("Code")), QStringList{});

        changeBooks(company, "INSERT INTO Agent (Code, Description) VALUES ('ZED', 'Zed Tan')");
        QCOMPARE(packetColumn(execute(company, AgentCheck), QStringLiteral("Code")),
                 QStringList{"ZED"});

        changeBooks(company, "UPDATE Agent SET Description = 'Zed Lim' WHERE Code = 'ZED'");
        QCOMPARE(packetColumn(execute(company, AgentCheck), QStringLiteral("Description")),
                 QStringList{"Zed Lim"});

        changeBooks(company, "DELETE FROM Agent WHERE Code = 'ZED'");
        QCOMPARE(packetColumn(execute(company, AgentCheck), QStringLiteral("Code")), QStringList{});
    }

    void documentSavedThroughTheServerIsSeenByTheSameCheck()
    {
        DemoCompany company;
        const QString check = QStringLiteral("SELECT DocNo FROM PH_PI WHERE DocNo='K-0001'");
        // Here the change is made by the server itself and not by a second connection. The check
        // runs once before saving, so its statement is already kept when the document appears.
        auto server = company.server();
        QCOMPARE(packetColumn(server->DBManager()->Execute(check), QStringLiteral("DocNo")),
                 QStringList{});
        auto biz = server->BizObjects()->Find(QStringLiteral("PH_PI"));
        biz->New();
        auto main = biz->DataSets()->Find(QStringLiteral("MainDataSet"));
        main->FindField(QStringLiteral("DOCNO"))->SetAsString(QStringLiteral("K-0001"));
        main->FindField(QStringLiteral("CODE"))->SetAsString(QStringLiteral("400-B001"));
        // Post completes the header row in the dataset; Save then writes the document to the
        // books. New has to come before both, as it supplies the row being filled.
        main->Post();
        biz->Save();
        QCOMPARE(packetColumn(server->DBManager()->Execute(check), QStringLiteral("DocNo")),
                 QStringList{"K-0001"});
    }

    void schemaChangeGivesTheNewColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("fieldsBefore");
        QTest::addColumn<QStringList>("fieldsAfter");
        QTest::addColumn<int>("typeAfter"); // of the last field

        QTest::newRow("column added")
            << "SELECT * FROM Area WHERE Code='SG'"
            << "ALTER TABLE Area ADD COLUMN Region VARCHAR(12)"
            << QStringList{"Code", "Description"} << QStringList{"Code", "Description", "Region"}
            << int(plat::FieldType::WideString);
        QTest::newRow("column renamed")
            << "SELECT * FROM Area WHERE Code='SG'"
            << "ALTER TABLE Area RENAME COLUMN Description TO Name"
            << QStringList{"Code", "Description"} << QStringList{"Code", "Name"}
            << int(plat::FieldType::WideString);
        // SQLite cannot alter a column's declared type in place, so the table is rebuilt under
        // another name and renamed. The field names stay the same, which leaves the type of the
        // last field as the only sign of the change.
        QTest::newRow("declared type changed")
            << "SELECT * FROM Area WHERE Code='SG'"
            << "CREATE TABLE Area2 (Code VARCHAR(10) PRIMARY KEY, Description DATE);"
               "INSERT INTO Area2 SELECT Code, '2024-02-29' FROM Area;"
               "DROP TABLE Area; ALTER TABLE Area2 RENAME TO Area"
            << QStringList{"Code", "Description"} << QStringList{"Code", "Description"}
            << int(plat::FieldType::Date);
    }

    void schemaChangeGivesTheNewColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QString, change);
        QFETCH(QStringList, fieldsBefore);
        QFETCH(QStringList, fieldsAfter);
        QFETCH(int, typeAfter);
        DemoCompany company;
        // Runs the query through the server and returns the field names with the type of the last
        // field. The last one is enough, since every case adds or alters the column at the end.
        const auto fieldNames = [&] {
            auto packet = openPacket(execute(company, sql));
            QStringList names;
            for (int i = 0; i < packet->FieldCount(); ++i)
                names << packet->Fields(i)->FieldName();
            return std::make_pair(names, int(packet->Fields(packet->FieldCount() - 1)->Def().type));
        };
        QCOMPARE(fieldNames().first, fieldsBefore);
        // Asked a second time on purpose: the schema then changes under a statement that has
        // already been reused, not only prepared.
        QCOMPARE(fieldNames().first, fieldsBefore);
        changeBooks(company, change.toUtf8().constData());
        const auto after = fieldNames();
        QCOMPARE(after.first, fieldsAfter);
        QCOMPARE(after.second, typeAfter);
        // The packet is the one a statement prepared now gives.
        const vantora::SqliteDb db(company.databasePath(), vantora::SqliteDb::Mode::ReadOnly);
        // Compares whole packets byte by byte with one from a new connection that keeps no
        // statements, so a difference in field definitions or rows also fails.
        QCOMPARE(execute(company, sql).toBytes(), vantora::QueryResult::run(db, sql).toPacket());
    }

    void droppedTableFailsTheSameText()
    {
        DemoCompany company;
        const QString sql = QStringLiteral("SELECT Code FROM Terms WHERE Code='C.O.D.'");
        // The query must succeed once, so that a statement for this text exists before its table
        // is dropped. Afterwards the same text has to fail with SQLite's own message and not
        // return the old row.
        QCOMPARE(packetColumn(execute(company, sql), QStringLiteral("Code")),
                 QStringList{"C.O.D."});
        changeBooks(company, "DROP TABLE Terms");
        QCOMPARE(failureOf([&] { execute(company, sql); }), QStringLiteral("no such table: Terms"));
    }

    void logoutStopsTheSameTextAndLoginReadsAfresh()
    {
        DemoCompany company;
        auto server = company.server();
        // Fetched before the logout and used to the end: the same object has to refuse while
        // nobody is logged in and answer again after the login.
        auto dbManager = server->DBManager();
        QCOMPARE(packetColumn(dbManager->Execute(AgentCheck), QStringLiteral("Code")),
                 QStringList{});
        company.logout();
        QVERIFY(failureOf([&] {
                    dbManager->Execute(AgentCheck);
                }).startsWith(QLatin1String("Nobody is logged in")));
        // Made while logged out, so the "ZED" found after the login proves a fresh read; the
        // answer before the logout was empty.
        changeBooks(company, "INSERT INTO Agent (Code, Description) VALUES ('ZED', 'Zed Tan')");
        company.login();
        QCOMPARE(packetColumn(dbManager->Execute(AgentCheck), QStringLiteral("Code")),
                 QStringList{"ZED"});
    }

    void refusedTextsStayRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("delete") << "DELETE FROM Agent";
        QTest::newRow("two selects") << "SELECT Code FROM Agent; SELECT 2";
        QTest::newRow("unknown table") << "SELECT Code FROM Nowhere";
        // This text prepares without error and fails only when a row is computed, because abs of
        // the smallest 64-bit integer overflows. It is written as a subtraction since
        // 9223372036854775808 does not fit an integer literal.
        QTest::newRow("fails while running") << "SELECT abs(-9223372036854775807 - 1) FROM Agent";
    }

    void refusedTextsStayRefused()
    {
        QFETCH(QString, sql);
        DemoCompany company;
        const QString first = failureOf([&] { execute(company, sql); });
        QVERIFY(!first.isEmpty());
        // The second try must fail with the same message, so a refused text may not leave anything
        // behind that changes its next outcome.
        QCOMPARE(failureOf([&] { execute(company, sql); }), first);
        // Four agents are still there: the refused DELETE removed nothing, and the server goes on
        // answering valid queries after a failure.
        QCOMPARE(packetColumn(execute(company, QStringLiteral("SELECT Code FROM Agent")),
                              QStringLiteral("Code"))
                     .size(),
                 4);
    }

    // The statements kept are bounded; the least recently used goes first, and a text that went
    // is prepared again when it comes back.
    void keptStatementsAreBoundedLeastRecentlyUsedFirst()
    {
        DemoCompany company;
        const vantora::SqliteDb db(company.databasePath(), vantora::SqliteDb::Mode::ReadOnly);
        // Room for three statements. prepareCount rises only when a text has to be prepared, so
        // together with size() it shows from outside which texts were still kept.
        vantora::QueryStatements statements(db, 3);
        const auto codeOf = [&](const QString &code) {
            const auto result = vantora::QueryResult::run(
                statements, QStringLiteral("SELECT Code FROM Agent WHERE Code='%1'").arg(code));
            return result.rows.isEmpty() ? QString() : result.rows[0][0].toText();
        };
        QCOMPARE(codeOf("ALAN"), QStringLiteral("ALAN"));
        QCOMPARE(codeOf("MEI"), QStringLiteral("MEI"));
        QCOMPARE(codeOf("RAJ"), QStringLiteral("RAJ"));
        QCOMPARE(statements.prepareCount(), 3);
        QCOMPARE(codeOf("ALAN"), QStringLiteral("ALAN")); // kept: ALAN is now the newest
        QCOMPARE(statements.prepareCount(), 3);
        // Before this call the order from oldest to newest is MEI, RAJ, ALAN, so MEI makes room. A
        // query without rows takes a place like any other, which brings prepareCount to 4.
        QCOMPARE(codeOf("NOBODY"), QString()); // MEI goes
        QCOMPARE(statements.size(), 3);
        QCOMPARE(statements.prepareCount(), 4);
        QCOMPARE(codeOf("RAJ"), QStringLiteral("RAJ"));
        QCOMPARE(codeOf("ALAN"), QStringLiteral("ALAN"));
        QCOMPARE(statements.prepareCount(), 4);
        // MEI was dropped and has to be prepared again, the fifth time in all. NOBODY is now the
        // oldest and goes, so the size stays at 3.
        QCOMPARE(codeOf("MEI"), QStringLiteral("MEI"));
        QCOMPARE(statements.prepareCount(), 5);
        QCOMPARE(statements.size(), 3);
    }

    // A kept statement holds no read snapshot between runs: the write-ahead log can be folded
    // into the database while the checks wait.
    void keptStatementHoldsNoReadTransaction()
    {
        DemoCompany company;
        vantora::SqliteDb writer(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite);
        const vantora::SqliteDb reader(company.databasePath(), vantora::SqliteDb::Mode::ReadOnly);
        vantora::QueryStatements statements(reader);
        QCOMPARE(vantora::QueryResult::run(statements, QStringLiteral("SELECT Code FROM Agent"))
                     .rows.size(),
                 4);
        writer.exec(QStringLiteral("INSERT INTO Agent (Code, Description) VALUES ('ZED', 'Zed')"));
        // A statement that was stepped but not reset would keep its connection in a read
        // transaction. The state must be NONE while the statement is kept but idle.
        QCOMPARE(sqlite3_txn_state(reader.handle(), nullptr), SQLITE_TXN_NONE);
        int logFrames = -1;
        int checkpointed = -1;
        // A TRUNCATE checkpoint has to wait for readers and returns SQLITE_BUSY if one still needs
        // the log. SQLITE_OK therefore shows that the idle reader does not block it.
        QCOMPARE(sqlite3_wal_checkpoint_v2(writer.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                           &logFrames, &checkpointed),
                 SQLITE_OK);
        // The same kept statement runs again after the log was folded in and must see the new row:
        // four agents plus "ZED" make five.
        QCOMPARE(vantora::QueryResult::run(statements, QStringLiteral("SELECT Code FROM Agent"))
                     .rows.size(),
                 5);
    }
};

// Needs only a QCoreApplication, as no widgets are involved, so it runs without a display.
QTEST_GUILESS_MAIN(TestKeptQueries)
#include "tst_keptqueries.moc"
