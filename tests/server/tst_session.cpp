/*
 * Exercises the rule that the login record is looked at again on each call, and that a company
 * other than the one first found logged in is refused. A typical test takes server objects from a
 * DemoCompany, changes the record through the fixture or by rewriting the file, and then checks
 * IsLogin, the failure message and, where documents are involved, the rows in both databases. The
 * server and the program session are shared by the whole process, so what counts is the order: the
 * first successful look at a login ties the program to that company, and later changes are
 * measured against it.
 */
#include "DemoCompany.h"
#include "platform/automation/AutomationError.h"
#include "server/LoginRecord.h"
#include "server/ProgramSession.h"
#include "server/SqliteDb.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>

namespace {

// Must equal the CompanyName that SY_PROFILE returns for the demo company, because the results of
// profileName and the failure messages are compared with it.
const QString OurCompany = QStringLiteral("Kestrel Bay Trading Sdn Bhd");
const QString OtherCompany = QStringLiteral("Harbour Lane Supplies Sdn Bhd");

// Builds the form in which failure messages name a company: the name in quotes, then the database
// path in brackets.
QString label(const QString &name, const QString &path)
{
    // The two-argument form of arg fills both places in one pass, so a percent sign followed by a
    // digit in the name is not taken for a place to fill.
    return QStringLiteral("\"%1\" (%2)").arg(name, path);
}

// Writes the login record over the existing file, keeping its inode, as an editor would.
void editRecordInPlace(const QByteArray &content)
{
    // The file is closed by its destructor on return, which also writes out what is still
    // buffered, so the next server call reads the complete new content.
    QFile file(vantora::LoginRecord::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// The record is composed here instead of through the fixture's login, so that the edit row can
// change the company by file content alone.
QByteArray recordNaming(const QString &database)
{
    QJsonObject object;
    object.insert(QStringLiteral("database"), database);
    object.insert(QStringLiteral("user"), QStringLiteral("tester"));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// A purchase invoice being built on the server: header and one line, not saved yet.
void buildDocument(plat::IBizObject &biz, const QString &docNo)
{
    // The steps follow the order a document needs: New, then the header fields and Post, then
    // Append, the line fields and Post. Save is left to the caller, so a test can change the login
    // in between.
    biz.New();
    auto main = biz.DataSets()->Find(QStringLiteral("MainDataSet"));
    auto lines = biz.DataSets()->Find(QStringLiteral("cdsDocDetail"));
    main->FindField(QStringLiteral("DOCNO"))->SetAsString(docNo);
    main->FindField(QStringLiteral("CODE"))->SetAsString(QStringLiteral("400-B001"));
    main->FindField(QStringLiteral("DOCDATE"))->SetValue(QDate(2024, 3, 4));
    main->Post();
    lines->Append();
    lines->FindField(QStringLiteral("ITEMCODE"))->SetAsString(QStringLiteral("PAPER-A4"));
    lines->FindField(QStringLiteral("QTY"))->SetValue(plat::Currency::fromScaled(10000));
    lines->Post();
}

// Reads the database at the given path, so a test can look into either company whichever one is
// logged in. The prefix S- keeps the demo company's own invoices out: an empty list means that no
// document built here was saved.
QStringList testDocuments(const QString &database)
{
    return booksColumn(database,
                       QStringLiteral("SELECT DOCNO FROM PH_PI WHERE DOCNO LIKE 'S-%' ORDER BY 1"));
}

// Asks through the server and not through a path, so the answer shows which company's books the
// server is working in.
QString profileName(plat::IBizApp &server)
{
    const QStringList names = packetColumn(
        server.DBManager()->Execute(QStringLiteral("SELECT CompanyName FROM SY_PROFILE")),
        QStringLiteral("CompanyName"));
    // With no rows this gives an empty string, so the comparison in the test fails instead of
    // reading past the end.
    return names.value(0);
}

// Runs call and returns the message of the server failure it raised, or "no failure".
QString failureOf(const std::function<void()> &call)
{
    // Only AutomationError is turned into text. Another kind of exception passes through and fails
    // the test, which keeps a wrong exception type from looking like a proper refusal.
    try {
        call();
    } catch (const plat::AutomationError &e) {
        return e.Message();
    }
    // This text contains none of the expected messages, so a call that wrongly succeeds fails the
    // check in the caller.
    return QStringLiteral("no failure");
}

} // namespace

// The program has one accounting session: every server object, whenever it was made, works in
// the company the login record names at the moment of the call, as long as that is the company
// the program works with: the one it found logged in first.
class TestSession : public QObject
{
    Q_OBJECT
private slots:
    // Each row is one way for the login to change under a running program. The flag namesBoth is
    // set where the record names a second company; after a logout or with an unreadable record
    // there is none to name.
    void changedLoginStopsEveryServerObject_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("otherFile");
        QTest::addColumn<bool>("namesBoth");
        QTest::addColumn<QString>("message");
        // "companx.db" is as long as "company.db": the record keeps its size.
        QTest::newRow("logout") << "logout"
                                << "harbour.db" << false
                                << "Nobody is logged in to Vantora Books; log in first";
        QTest::newRow("login into another company")
            << "login"
            << "harbour.db" << true << "log back into that company or restart";
        QTest::newRow("another company, record of the same size")
            << "login"
            << "companx.db" << true << "log back into that company or restart";
        QTest::newRow("another company, record edited in place, same size")
            << "edit"
            << "companx.db" << true << "log back into that company or restart";
        QTest::newRow("damaged record") << "damage"
                                        << "harbour.db" << false << "is damaged; log in again";
    }

    // Takes server objects while our company is logged in, changes the login, and expects the old
    // objects and newly made ones to refuse work. Then it logs back in and expects the old objects
    // to recover without being made again.
    void changedLoginStopsEveryServerObject()
    {
        QFETCH(QString, change);
        QFETCH(QString, otherFile);
        QFETCH(bool, namesBoth);
        QFETCH(QString, message);
        DemoCompany company;
        // Created before any server call, so the other database is ready when the record switches
        // to it and the refusal comes from the company rule, not from a missing file.
        const QString other = company.addCompany(otherFile, OtherCompany);
        // Server objects of every kind, made while the user works in our company.
        auto server = company.server();
        // This look at the login also makes our company the one the program works with; the later
        // change is judged against it.
        QCOMPARE(server->IsLogin(), true);
        auto dbManager = server->DBManager();
        auto biz = server->BizObjects()->Find(QStringLiteral("PH_PI"));
        auto gl = server->BizObjects()->Find(QStringLiteral("GL_Acc"));
        // A document left half built across the change is the risky case: its Save must not put
        // S-0001 into the other company's books.
        buildDocument(*biz, QStringLiteral("S-0001"));

        // The first two changes go through the fixture, the last two rewrite the existing file.
        // Together with the names of equal length, this shows that a change is noticed even when
        // neither the file nor its size differs.
        if (change == QLatin1String("logout"))
            company.logout();
        else if (change == QLatin1String("login"))
            company.loginTo(other);
        else if (change == QLatin1String("edit"))
            editRecordInPlace(recordNaming(other));
        else
            editRecordInPlace("{ not json");

        // The object made before the change and one made after it must give the same answer.
        QCOMPARE(server->IsLogin(), false);
        QCOMPARE(company.server()->IsLogin(), false);
        // The lambdas hold references to the objects above and run later in this function. They
        // cover objects obtained before the change as well as requests for new ones, so no way
        // into the server is left on the old company.
        const QList<std::pair<const char *, std::function<void()>>> calls = {
            {"Save of the document built before",
             [&] {
                 biz->Save();
             }},
            {"Execute",
             [&] {
                 // Uses the manager fetched before the change, so the refusal has to come from
                 // Execute itself and not from DBManager.
                 dbManager->Execute(QStringLiteral("SELECT Code FROM Agent"));
             }},
            {"DBManager",
             [&] {
                 server->DBManager();
             }},
            {"BizObjects of a new server",
             [&] {
                 company.server()->BizObjects();
             }},
            {"New",
             [&] {
                 biz->New();
             }},
            {"Select",
             [&] {
                 gl->Select("Code", "", "Code", "SX", "", "");
             }},
            {"FindKeyByRef",
             [&] {
                 biz->FindKeyByRef("DOCNO", QStringLiteral("IV-20240103"));
             }},
            {"Open",
             [&] {
                 gl->Params()->Find(QStringLiteral("DocKey"))->SetValue(QStringLiteral("1"));
                 gl->Open();
             }},
        };
        for (const auto &[name, call] : calls) {
            // A refused call must leave the session as it was, since the next entry in the list
            // expects the same message again.
            const QString failure = failureOf(call);
            QVERIFY2(failure.contains(message), qPrintable(name + QStringLiteral(": ") + failure));
            if (namesBoth) {
                // Both companies must appear with name and path, so the user can tell which one to
                // log back into.
                QVERIFY2(failure.contains(label(OtherCompany, other)), qPrintable(failure));
                QVERIFY2(failure.contains(label(OurCompany, company.databasePath())),
                         qPrintable(failure));
            }
        }
        // The refused Save must have written S-0001 to neither database.
        QCOMPARE(testDocuments(company.databasePath()), QStringList());
        QCOMPARE(testDocuments(other), QStringList());

        // Back in our company, the same objects work again, in our books only.
        biz->Close();
        company.login();
        QCOMPARE(server->IsLogin(), true);
        // The new number tells this document from the abandoned S-0001, which must not turn up in
        // our books with the next Save.
        buildDocument(*biz, QStringLiteral("S-0002"));
        biz->Save();
        QCOMPARE(testDocuments(company.databasePath()), QStringList({"S-0002"}));
        QCOMPARE(testDocuments(other), QStringList());
        QCOMPARE(profileName(*server), OurCompany);
    }

    // In each row %1 stands for the company's folder, and the resulting path leads to the same
    // database file. Neither a different user nor a different spelling may count as another
    // company.
    void sameCompanyAgainKeepsWorking_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("login again") << "tester"
                                     << "%1/company.db";
        QTest::newRow("another user") << "clerk"
                                      << "%1/company.db";
        QTest::newRow("path through a link") << "tester"
                                             << "%1/link/company.db";
        QTest::newRow("path with dots") << "tester"
                                        << "%1/./archives/../company.db";
    }

    void sameCompanyAgainKeepsWorking()
    {
        QFETCH(QString, user);
        QFETCH(QString, spelling);
        DemoCompany company;
        // The link lies inside the company's folder and points back to that folder, so
        // link/company.db and company.db are one file.
        QVERIFY(QFile::link(company.folder(), company.folder() + QStringLiteral("/link")));
        // The dotted spelling passes through archives, and the system resolves a path like that
        // only if the folder exists.
        company.writeArchives();
        auto server = company.server();
        // Ties the program to our company before the logout, so the second login is compared with
        // it.
        QCOMPARE(profileName(*server), OurCompany);
        company.logout();
        QCOMPARE(server->IsLogin(), false);
        company.loginTo(spelling.arg(company.folder()), user);
        QCOMPARE(server->IsLogin(), true);
        QCOMPARE(profileName(*server), OurCompany);
    }

    // Being asked while nobody is logged in must not settle anything: the first real login decides
    // the company, even though the server object is older than that login.
    void programStartedWithNobodyLoggedInTakesTheFirstLogin()
    {
        DemoCompany company(false);
        const QString other = company.addCompany(QStringLiteral("harbour.db"), OtherCompany);
        auto server = company.server();
        QCOMPARE(server->IsLogin(), false);
        QVERIFY(failureOf([&] { server->DBManager(); }).startsWith("Nobody is logged in"));

        company.loginTo(other);
        QCOMPARE(server->IsLogin(), true);
        QCOMPARE(profileName(*server), OtherCompany);

        // The roles are now reversed: the demo company is the foreign one, because the program
        // began with the other.
        company.login();
        QCOMPARE(server->IsLogin(), false);
        const QString failure = failureOf([&] { server->DBManager(); });
        // The order of the two labels matters: first the company logged in now, then the one the
        // program works with.
        QVERIFY2(
            failure.contains(
                QStringLiteral("now logged into %1, not into %2 that this program "
                               "works with")
                    .arg(label(OurCompany, company.databasePath()), label(OtherCompany, other))),
            qPrintable(failure));
    }

    // The existing server object is refused after the second login and accepted after restart,
    // although the record is the same both times. Only the company remembered by the session has
    // changed.
    void restartTakesTheCompanyLoggedInThen()
    {
        DemoCompany company;
        const QString other = company.addCompany(QStringLiteral("harbour.db"), OtherCompany);
        auto server = company.server();
        QCOMPARE(server->IsLogin(), true);
        company.loginTo(other);
        QCOMPARE(server->IsLogin(), false);
        vantora::ProgramSession::instance().restart();
        QCOMPARE(server->IsLogin(), true);
        QCOMPARE(profileName(*server), OtherCompany);
    }

    void otherCompanyThatDoesNotOpenIsNamedByItsPath()
    {
        DemoCompany company;
        // This database is never created, so no company name can be read from it and the message
        // has to fall back to the bare path, without quotes or brackets.
        const QString missing = company.folder() + QStringLiteral("/gone.db");
        // Needed before the next login: without it the program would not yet be tied to our
        // company, and the message would have no second company to name.
        QCOMPARE(company.server()->IsLogin(), true);
        company.loginTo(missing);
        const QString failure = failureOf([&] { company.server()->DBManager(); });
        QVERIFY2(failure.contains(QStringLiteral("now logged into %1, not into %2")
                                      .arg(missing, label(OurCompany, company.databasePath()))),
                 qPrintable(failure));
    }

    void companyWithoutANameIsNamedByItsPath()
    {
        DemoCompany company(false);
        const QString nameless = company.folder() + QStringLiteral("/nameless.db");
        {
            // The block closes this connection before the login. The PROFILE table has no column
            // for a company name, so the database opens but has no name to show.
            vantora::SqliteDb db(nameless, vantora::SqliteDb::Mode::Create);
            db.exec(QStringLiteral("CREATE TABLE PROFILE (Remark TEXT)"));
        }
        company.loginTo(nameless);
        auto server = company.server();
        // A missing name does not stop a login; it only changes how later messages refer to the
        // company.
        QCOMPARE(server->IsLogin(), true);
        company.login();
        QCOMPARE(server->IsLogin(), false);
        const QString failure = failureOf([&] { server->DBManager(); });
        QVERIFY2(failure.contains(
                     QStringLiteral("not into %1 that this program works with").arg(nameless)),
                 qPrintable(failure));
    }

    // A failed opening must not be remembered as the answer for this record. The same server
    // object has to succeed once the file is there, although nothing in the record has changed to
    // prompt a new attempt.
    void databaseThatDidNotOpenIsTriedAgain()
    {
        DemoCompany company(false);
        const QString later = company.folder() + QStringLiteral("/later.db");
        company.loginTo(later);
        auto server = company.server();
        QCOMPARE(server->IsLogin(), false);
        // The path in the message tells the user which database could not be opened.
        QVERIFY(failureOf([&] { server->DBManager(); }).contains(later));
        // The record stays as it is; the database appears.
        company.addCompany(QStringLiteral("later.db"), OtherCompany);
        QCOMPARE(server->IsLogin(), true);
        QCOMPARE(profileName(*server), OtherCompany);
    }
};

// Runs without a graphical platform, since nothing here needs one. The include that follows brings
// in the moc output for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
