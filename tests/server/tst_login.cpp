/*
 * Checks the server's login state against the login record, the small file that tells it which
 * database and user to work with. A DemoCompany sets up the surroundings for a test, either logged
 * in or, built with false, with no login yet. The tests log in and out, write a record by hand or
 * damage it, then ask the server through IsLogin and DBManager. IsLogin answers false for a record
 * that cannot be used, while DBManager and BizObjects throw an AutomationError.
 */
#include "DemoCompany.h"
#include "platform/automation/AutomationError.h"
#include "server/LoginRecord.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void isLoginFollowsTheLoginRecord()
    {
        // One server pointer is kept across login and logout, so an answer remembered from when it
        // was obtained would fail the second or third comparison.
        DemoCompany company(false);
        auto server = company.server();
        QCOMPARE(server->IsLogin(), false);
        company.login();
        QCOMPARE(server->IsLogin(), true);
        company.logout();
        QCOMPARE(server->IsLogin(), false);
    }

    void loginRecordIsPrivateToTheUser()
    {
        DemoCompany company;
        const QString path = vantora::LoginRecord::filePath();
        QVERIFY2(path.startsWith(company.configFolder()), qPrintable(path));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits of st_mode; 0600 means the owner may read and write
        // and nobody else has access.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        const auto record = vantora::LoginRecord::read();
        QVERIFY(record.has_value());
        QCOMPARE(record->database, company.databasePath());
        QCOMPARE(record->user, QStringLiteral("tester"));
    }

    void recordNamingADatabaseThatDoesNotOpen_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing database") << false << QByteArray();
        QTest::newRow("damaged database")
            << true << QByteArray("this is not a database, only some text").repeated(100);
        // SQLite opens a file of zero bytes as a valid database with no tables, so this row needs
        // a check beyond opening the file.
        QTest::newRow("empty database without a company") << true << QByteArray();
    }

    void recordNamingADatabaseThatDoesNotOpen()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        DemoCompany company(false);
        const QString path = company.folder() + QStringLiteral("/other.db");
        // The QFile closes at the end of this block, so the bytes are on disk before the server
        // looks at them.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        vantora::LoginRecord{path, QStringLiteral("tester")}.write();
        auto server = company.server();
        QCOMPARE(server->IsLogin(), false);
        try {
            // QFAIL returns from the test instead of throwing, so the catch below sees just what
            // DBManager throws.
            server->DBManager();
            QFAIL("a server on a database that does not open");
        } catch (const plat::AutomationError &e) {
            QVERIFY2(e.Message().contains(path), qPrintable(e.Message()));
        }
        // Looking at a file never changes it.
        QCOMPARE(QFile::exists(path), exists);
        // Comparing the whole content also catches a header or tables written into the empty file,
        // which the existence check would miss.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    void withoutLoginTheServerRefusesWork()
    {
        DemoCompany company(false);
        try {
            company.server()->DBManager();
            QFAIL("no login, yet a DBManager");
        } catch (const plat::AutomationError &e) {
            QVERIFY2(e.Message().startsWith(QLatin1String("Nobody is logged in")),
                     qPrintable(e.Message()));
        }
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError, company.server()->BizObjects());
    }

    void damagedRecordCountsAsNotLoggedIn()
    {
        DemoCompany company;
        QFile file(vantora::LoginRecord::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ not json");
        // Closing flushes QFile's buffer; without it the server could still find the truncated,
        // empty file.
        file.close();
        // The same damaged record gives a plain false here and an exception from read() below, so
        // a caller of read() must be ready to catch.
        QCOMPARE(company.server()->IsLogin(), false);
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError, vantora::LoginRecord::read());
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
