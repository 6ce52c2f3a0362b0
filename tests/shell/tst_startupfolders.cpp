/*
 * Exercises PrepareProgramFolders on a throwaway directory tree, with a lambda in place of the
 * real write test so each case picks its outcome. init builds the program and Documents folders
 * afresh before each test function and data row; the tests then call the function one or more
 * times and compare the returned paths with what lies on disk. Cases with two calls change the
 * files in between, since a later start must respect what an earlier one left.
 */
#include "shell/StartUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed QVERIFY returns from this helper alone, so the caller runs on although the test is
// marked as failed.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Where the options file and the temporary folder lie: beside the executable, or the per-user
// copy under the Documents folder.
class TestStartUpFolders : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Assigning a new directory destroys the previous one and its contents, so nothing carries
        // over between tests.
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_exe = m_root->filePath("program");
        m_docs = m_root->filePath("Documents");
        QVERIFY(QDir().mkpath(m_exe + "/Common"));
        QVERIFY(QDir().mkpath(m_docs));
        writeFile(m_exe + "/Common/ProjectOptions", "options beside the program");
        // Not created here: the fallback itself has to make this path.
        m_base = m_docs + "/Brenhold/Utilities/VantoraQuarnImp";
    }

    void writableFolderUsesTheNormalPlaces()
    {
        const ProgramFolders folders = PrepareProgramFolders(m_exe, m_docs, [] { return true; });
        QCOMPARE(folders.sOptionPath, m_exe + "/Common/ProjectOptions");
        QCOMPARE(folders.sOthersPath, m_exe + "/Temp");
        QVERIFY(!QFileInfo::exists(m_docs + "/Brenhold"));
    }

    void firstFallbackCreatesTheFoldersAndCopiesTheOptions()
    {
        const ProgramFolders folders = PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        QCOMPARE(folders.sOptionPath, m_base + "/Common/ProjectOptions");
        QCOMPARE(folders.sOthersPath, m_base + "/Temp");
        QVERIFY(QFileInfo(m_base + "/Common").isDir());
        QVERIFY(QFileInfo(m_base + "/Temp").isDir());
        QCOMPARE(readFile(folders.sOptionPath), QByteArray("options beside the program"));
    }

    void missingDocumentsFolderIsCreatedWithTheRest_data()
    {
        QTest::addColumn<QString>("docsBelowHome");
        QTest::newRow("no Documents folder") << "Documents";
        // Here home, Files and My Documents are all absent, so several levels must be made at
        // once.
        QTest::newRow("desktop names a deeper one") << "Files/My Documents";
    }

    void missingDocumentsFolderIsCreatedWithTheRest()
    {
        QFETCH(QString, docsBelowHome);
        const QString docs = m_root->filePath("home/" + docsBelowHome);
        const QString base = docs + "/Brenhold/Utilities/VantoraQuarnImp";
        const ProgramFolders folders = PrepareProgramFolders(m_exe, docs, [] { return false; });
        QCOMPARE(folders.sOptionPath, base + "/Common/ProjectOptions");
        QVERIFY(QFileInfo(base + "/Common").isDir());
        QVERIFY(QFileInfo(base + "/Temp").isDir());
        QCOMPARE(readFile(folders.sOptionPath), QByteArray("options beside the program"));
    }

    void laterStartsNeverOverwriteThePerUserCopy()
    {
        PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        writeFile(m_base + "/Common/ProjectOptions", "changed by the user");
        // All three texts differ, so the final read tells a kept copy from one overwritten by the
        // program's file.
        writeFile(m_exe + "/Common/ProjectOptions", "newer program options");
        const ProgramFolders folders = PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        QCOMPARE(readFile(folders.sOptionPath), QByteArray("changed by the user"));
    }

    void deletedPerUserTempIsNotCreatedAgain()
    {
        PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        QVERIFY(QDir(m_base + "/Temp").removeRecursively());
        const ProgramFolders folders = PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        // The path is returned although the folder is gone, so a caller cannot take its existence
        // for granted.
        QCOMPARE(folders.sOthersPath, m_base + "/Temp");
        QVERIFY(!QFileInfo::exists(m_base + "/Temp"));
    }

    void deletedPerUserOptionsFileIsCopiedAgain()
    {
        PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        // Common itself stays, so the copy has to depend on the missing file and not on the folder
        // being new.
        QVERIFY(QFile::remove(m_base + "/Common/ProjectOptions"));
        PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        QCOMPARE(readFile(m_base + "/Common/ProjectOptions"),
                 QByteArray("options beside the program"));
    }

    void missingOptionsFileIsNoError()
    {
        QVERIFY(QFile::remove(m_exe + "/Common/ProjectOptions"));
        const ProgramFolders folders = PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        QVERIFY(QFileInfo(m_base + "/Common").isDir());
        // The returned path then names a file that does not exist.
        QVERIFY(!QFileInfo::exists(folders.sOptionPath));
    }

    void decidedAnewAtEveryStart()
    {
        PrepareProgramFolders(m_exe, m_docs, [] { return false; });
        // The per-user copy from the first call exists by now, yet a writable program folder wins.
        const ProgramFolders folders = PrepareProgramFolders(m_exe, m_docs, [] { return true; });
        QCOMPARE(folders.sOptionPath, m_exe + "/Common/ProjectOptions");
    }

    void writeTestAskedOnlyOnce()
    {
        int asked = 0;
        // False is the answer that leads to the fallback, which must not repeat the question.
        PrepareProgramFolders(m_exe, m_docs, [&] {
            ++asked;
            return false;
        });
        QCOMPARE(asked, 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_exe;
    QString m_docs;
    QString m_base;
};

QTEST_GUILESS_MAIN(TestStartUpFolders)
#include "tst_startupfolders.moc"
