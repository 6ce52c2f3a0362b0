/*
 * Builds the main window against a temporary program folder, a temporary home and a demo company,
 * and checks what its constructor has done: chosen paths, caption, version text and messages. init
 * points the application path and HOME into the temporary tree; a test then makes a DemoCompany,
 * alters its database, the files or the server registration, and constructs TfmMain after that.
 * The order matters because the folder choice and the login run during construction. cleanup puts
 * the process-wide settings back for the next test.
 */
#include "DemoCompany.h"
#include "ScriptedPrompts.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/OleRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/ApplicationPaths.h"
#include "server/BizAppServer.h"
#include "server/SqliteDb.h"
#include "shell/fmMainUnit.h"
#include "support/OptionsFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Starts with a slash because it is appended to a folder: the build folder for the source,
// m_program for the copy.
const QString kBuiltOptions = QStringLiteral("/Common/ProjectOptions");
const QString kTitle = QStringLiteral("Vantora Quarn Import V5");

// The marker keeps a file that cannot be opened apart from an empty one and shows up in the output
// of a failed comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // QVERIFY returns from this helper only: the test is marked as failed, but its caller runs on.
    // The content is flushed when the QFile goes out of scope, before a window reads it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A server with a logged-in user whose every query is refused.
class FailingQueries final : public plat::IBizApp
{
public:
    // IsLogin answers true, so the start-up gets past the login check and reaches the profile
    // queries, which then throw here.
    class Refusing final : public plat::IDBManager
    {
    public:
        plat::Variant Execute(const QString &sql) override
        {
            throw plat::AutomationError("no such table in: " + sql);
        }
    };
    bool IsLogin() override { return true; }
    std::shared_ptr<plat::IDBManager> DBManager() override { return std::make_shared<Refusing>(); }
    std::shared_ptr<plat::IBizObjects> BizObjects() override { return nullptr; }
};

} // namespace

// Start-up of the main window: folders beside the program or per user under the Documents
// folder, the version text, and the login that puts the company into the caption.
class TestMainWindowStartUp : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_program = m_root->filePath("program");
        m_home = m_root->filePath("home");
        QVERIFY(QDir().mkpath(m_program + "/Common"));
        QVERIFY(QDir().mkpath(m_home + "/Documents"));
        // The real program file carries the version block; the copy stands beside its folders.
        const QString built = QCoreApplication::applicationDirPath() + "/VantoraQuarnImpV5";
        QVERIFY2(QFile::copy(built, m_program + "/VantoraQuarnImpV5"), qPrintable(built));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + kBuiltOptions,
                            m_program + kBuiltOptions));
        // A copied file can take over read-only permissions from its source, and then the
        // start-up's write test would fail for the wrong reason. Owner read and write access is
        // therefore set explicitly.
        QFile(m_program + kBuiltOptions)
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        plat::SetApplicationFilePathForTesting(m_program + "/VantoraQuarnImpV5");
        // The Documents folder is found through HOME, so the per-user folders land in the
        // temporary tree. The old value is kept for cleanup.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home));
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_base = m_home + "/Documents/Brenhold/Utilities/VantoraQuarnImp";
    }
    void cleanup()
    {
        m_prompts.reset();
        qputenv("HOME", m_savedHome);
        plat::SetApplicationFilePathForTesting(QString());
        // Tests may have removed or replaced the registered class, so the regular server is
        // registered again after each test, needed or not.
        vantora::RegisterBizAppServer();
        // Comes last because it deletes the tree that HOME and the application path pointed into
        // until the lines above.
        m_root.reset();
    }

    void loggedInShowsTheCompanyAndTheElapsedTime()
    {
        DemoCompany company;
        TfmMain w;
        QCOMPARE(w.windowTitle(), kTitle + " - Kestrel Bay Trading Sdn Bhd [Remark: Demo company "
                                           "for trying out document imports]");
        QVERIFY(m_prompts->informations.isEmpty());
        QVERIFY2(w.edApplicationMessage()->text().startsWith("[Elapsed Time: "),
                 qPrintable(w.edApplicationMessage()->text()));
        QVERIFY(w.edApplicationMessage()->text().endsWith(" ]"));
        QCOMPARE(w.dxbs_Version()->text(), QStringLiteral("Version 5.0.0 (1)"));
        QCOMPARE(w.dxbb_About()->text(), "&About " + kTitle + "...");
        QCOMPARE(w.lWorkingDate, QDate::currentDate());
        QVERIFY(w.Timer1()->isActive());
        // The timer is running, but no event loop has run since construction, so no tick has been
        // counted.
        QCOMPARE(w.Timer1Tag(), 0);
    }

    void normalFoldersBesideTheProgram()
    {
        DemoCompany company;
        TfmMain w;
        QCOMPARE(w.sOptionPath, m_program + "/Common/ProjectOptions");
        QCOMPARE(w.sOthersPath, m_program + "/Temp");
        // Checks the topmost per-user folder, so nothing below it can exist either.
        QVERIFY(!QFileInfo::exists(m_home + "/Documents/Brenhold"));
    }

    void unusableOptionsFileFallsBackToThePerUserCopy()
    {
        DemoCompany company;
        // A file the write test cannot read back sends the start-up to the per-user folders.
        writeFile(m_program + kBuiltOptions, "not an options file");
        {
            // The scope ends this window before the second start below, as if the program had been
            // closed.
            TfmMain w;
            QCOMPARE(w.sOptionPath, m_base + "/Common/ProjectOptions");
            QCOMPARE(w.sOthersPath, m_base + "/Temp");
            QVERIFY(QFileInfo(m_base + "/Temp").isDir());
            // The unusable content is carried over unchanged: falling back copies the file and
            // does not repair it.
            QCOMPARE(readFile(w.sOptionPath), QByteArray("not an options file"));
            QVERIFY(m_prompts->informations.isEmpty());
        }
        // Later starts keep the per-user copy and do not bring back a deleted Temp.
        writeFile(m_base + "/Common/ProjectOptions", "changed by the user");
        QVERIFY(QDir(m_base + "/Temp").removeRecursively());
        TfmMain again;
        // The program's own file is still unusable, so this start falls back again. It finds a
        // per-user copy and must not overwrite it with the program's file.
        QCOMPARE(readFile(again.sOptionPath), QByteArray("changed by the user"));
        QVERIFY(!QFileInfo::exists(m_base + "/Temp"));
    }

    void missingCommonFolderFallsBackWithoutACopy()
    {
        DemoCompany company;
        // Takes the options file away too, so there is nothing to copy. The path is still set and
        // its folder made, but no file appears there.
        QVERIFY(QDir(m_program + "/Common").removeRecursively());
        TfmMain w;
        QCOMPARE(w.sOptionPath, m_base + "/Common/ProjectOptions");
        QVERIFY(QFileInfo(m_base + "/Common").isDir());
        QVERIFY(!QFileInfo::exists(w.sOptionPath));
    }

    void nullRemarkLeavesTheBracketsEmpty()
    {
        DemoCompany company;
        // The database object is a temporary that ends with the statement, so the change is
        // finished before the window opens.
        vantora::SqliteDb(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite)
            .exec("UPDATE SY_PROFILE SET Remark = NULL");
        TfmMain w;
        // A null value counts as empty text. A missing Remark column, in contrast, makes the login
        // fail, as loginFailures shows.
        QCOMPARE(w.windowTitle(), kTitle + " - Kestrel Bay Trading Sdn Bhd [Remark: ]");
    }

    void profileTableUnderItsFormerName()
    {
        DemoCompany company;
        // The query on SY_PROFILE now fails and the one on PROFILE has to deliver the same
        // caption, without a message.
        vantora::SqliteDb(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite)
            .exec("ALTER TABLE SY_PROFILE RENAME TO PROFILE");
        TfmMain w;
        QCOMPARE(w.windowTitle(), kTitle + " - Kestrel Bay Trading Sdn Bhd [Remark: Demo company "
                                           "for trying out document imports]");
        QVERIFY(m_prompts->informations.isEmpty());
    }

    void profileWithoutRowsGivesEmptyTexts()
    {
        DemoCompany company;
        vantora::SqliteDb(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite)
            .exec("DELETE FROM SY_PROFILE");
        TfmMain w;
        // The two blanks are the one after the dash and the one before the bracket, with the empty
        // company name between them.
        QCOMPARE(w.windowTitle(), kTitle + " -  [Remark: ]");
    }

    void nobodyLoggedInKeepsTheDesignCaption()
    {
        DemoCompany company(false);
        TfmMain w;
        QCOMPARE(w.windowTitle(), QStringLiteral("fmMain"));
        // A server that answers but has no user logged in is not reported, unlike the failures in
        // loginFailures.
        QVERIFY(m_prompts->informations.isEmpty());
        // The warning still blinks from its first tick.
        QVERIFY(w.Timer1()->isActive());
        // Counting from 0 to 60 makes 61 calls, and the 61st is the one that stops the timer.
        for (int tick = 0; tick < 61; ++tick)
            w.Timer1Timer();
        QVERIFY(!w.Timer1()->isActive());
        QVERIFY(w.lbWarning()->isVisibleTo(&w));
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no server installed") << "unregistered";
        QTest::newRow("both profile queries fail") << "queries fail";
        QTest::newRow("profile without a company name") << "no company name";
        QTest::newRow("profile without a remark") << "no remark";
    }
    void loginFailures()
    {
        QFETCH(QString, failure);
        DemoCompany company;
        // The chosen failure is put in place before the window exists, because the login runs in
        // its constructor. Dropping a column makes reading the value fail, whereas a null or a
        // profile without rows would just give empty text.
        if (failure == "unregistered")
            plat::UnregisterOleClass("Vantora.BizApp");
        if (failure == "queries fail")
            plat::RegisterOleClass("Vantora.BizApp",
                                   [] { return std::make_shared<FailingQueries>(); });
        if (failure == "no company name")
            vantora::SqliteDb(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite)
                .exec("ALTER TABLE SY_PROFILE DROP COLUMN CompanyName");
        if (failure == "no remark")
            vantora::SqliteDb(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite)
                .exec("ALTER TABLE SY_PROFILE DROP COLUMN Remark");
        TfmMain w;
        // All four failures end the same way: one information, no error box, the design caption
        // kept, and a window that is otherwise usable with its time message and running timer.
        QCOMPARE(m_prompts->informations, QStringList{"Please Login Vantora..."});
        QVERIFY(m_prompts->errors.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("fmMain"));
        QVERIFY(w.edApplicationMessage()->text().startsWith("[Elapsed Time: "));
        QVERIFY(w.Timer1()->isActive());
    }

    void verificationWithoutAServerObjectFails()
    {
        DemoCompany company;
        plat::UnregisterOleClass("Vantora.BizApp");
        TfmMain w;
        // The constructor turned the missing server into a message, but a later verification
        // throws to its caller. Callers must not take the exception for "record not found", which
        // is reported as false.
        QVERIFY_THROWS_EXCEPTION(
            plat::Exception, w.VerifyRecord("AR_Customer", "Code", "", QStringLiteral("300-A001")));
    }

    void servicesGoThroughTheMainWindow()
    {
        DemoCompany company;
        TfmMain w;
        QVERIFY(w.VerifyRecord("AR_Customer", "Code", "", QStringLiteral("300-A001")));
        // A null key gives false instead of an exception.
        QVERIFY(!w.VerifyRecord("AR_Customer", "Code", "", plat::Variant::null()));
        QVERIFY(w.VerifyGLAcc("500-100"));
        QVERIFY(!w.VerifyGLAcc("500-000"));
        QVERIFY(w.VerifyStock("MSE-WL01", "CTN"));
        // The tax map is read from the options file the start-up chose.
        plat::ClientDataSet map;
        map.FieldDefsList() << plat::FieldDef::make("Seq", plat::FieldType::Integer)
                            << plat::FieldDef::make("SLTax", plat::FieldType::String, 10)
                            << plat::FieldDef::make("PHTax", plat::FieldType::String, 10);
        map.CreateDataSet();
        map.Append();
        map.FieldByName("Seq")->SetValue(std::int32_t(1));
        map.FieldByName("SLTax")->SetAsString("SR");
        map.FieldByName("PHTax")->SetAsString("TX");
        map.Post();
        // Written after the window is made, since sOptionPath is set by the start-up; GetTaxCode
        // therefore has to read the file later than construction.
        WriteOptionValue(w.sOptionPath, "TaxList", map.XMLData(), "Memo");
        // The second argument names the column to search, and the answer comes from the other one.
        // SR in SLTax gives TX, and TX in PHTax gives SR. ZR has no row and comes back unchanged.
        QCOMPARE(w.GetTaxCode("SR", "SLTax"), QStringLiteral("TX"));
        QCOMPARE(w.GetTaxCode("TX", "PHTax"), QStringLiteral("SR"));
        QCOMPARE(w.GetTaxCode("ZR", "SLTax"), QStringLiteral("ZR"));
    }

    void archiveServicesWorkInTheTemporaryFolder()
    {
        DemoCompany company;
        const QStringList archives = company.writeArchives();
        QVERIFY(!archives.isEmpty());
        TfmMain w;
        // A normal start does not promise that the folder exists; mkpath also succeeds when it is
        // already there.
        QVERIFY(QDir().mkpath(w.sOthersPath));
        // Planted to show that UnZipFile clears old XML files out of the folder, so that data of
        // an earlier archive cannot mix with the new one.
        writeFile(w.sOthersPath + "/left-over.XML", "old");
        w.UnZipFile(archives.first());
        QVERIFY(!QFileInfo::exists(w.sOthersPath + "/left-over.XML"));
        const QString list = w.GetXMLList(QString());
        QVERIFY(!list.isEmpty());
        QVERIFY(list.endsWith("\r\n"));
        // The last name ends with a line break too, so a plain split would give an empty part at
        // the end. SkipEmptyParts drops it, and the check would otherwise look at the folder
        // itself.
        for (const QString &name : list.split("\r\n", Qt::SkipEmptyParts))
            QVERIFY2(QFileInfo(w.sOthersPath + "/" + name).isFile(), qPrintable(name));
        w.DelTempFile();
        // With the extracted files deleted the list is an empty string, without a lone line break.
        QCOMPARE(w.GetXMLList(QString()), QString());
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QString m_program;
    QString m_home;
    QString m_base;
    QByteArray m_savedHome;
};

QTEST_MAIN(TestMainWindowStartUp)
#include "tst_mainwindowstartup.moc"
