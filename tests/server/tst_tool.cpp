/*
 * Runs the command line tool inside the test process and checks exit codes, printed text and the
 * files left behind. Arguments go through runTool into the tool's own entry function, with string
 * streams in place of the console. A DemoCompany is present in each test; it redirects the
 * configuration folder, so the login record written by one command is found by the next and by the
 * fixture's server. Helpers read archive entries and file modes directly, without the code being
 * tested.
 */
#include "DemoCompany.h"
#include "platform/archive/ZipFile.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/SqliteDb.h"
#include "server/tool/Commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>

namespace {

struct Outcome
{
    int code;
    QString out;
    QString err;
};

// The list starts with the command, without a program name in front. An empty list therefore means
// that the user typed nothing after the program's name.
Outcome runTool(const QStringList &args)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = vantora::tool::run(args, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

// The compression methods of an archive's entries, from its central directory.
QList<int> entryMethods(const QString &archive)
{
    // An archive that cannot be opened gives an empty list, which the caller's check for the
    // expected methods then reports as a failure.
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QList<int> methods;
    // In the ZIP format each central directory header begins with this four-byte mark and holds
    // the compression method as a 16-bit little-endian number at offset 10. For a header at 500,
    // bytes 510 and 511 are read and the search goes on from 504.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4))
        methods.append(qFromLittleEndian<quint16>(bytes.constData() + at + 10));
    return methods;
}

// Returns -1 when the path cannot be examined, which equals no real mode, so a missing file fails
// the comparison.
int modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and keeps the permission bits: 0100600 for a regular file
    // becomes 0600.
    return int(info.st_mode & 07777);
}

} // namespace

class TestTool : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix the meaning of the exit codes: 0 for success, 1 for a proper command that
    // failed while running, 2 for a command line that is wrong in itself.
    void usageAndExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errContains");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QString();
        QTest::newRow("nothing") << QStringList{} << 2 << "Usage: vantora-books";
        QTest::newRow("unknown command")
            << QStringList{"frobnicate"} << 2 << "unknown command 'frobnicate'";
        QTest::newRow("login without user") << QStringList{"login", "x.db"} << 2 << "needs a user";
        // The database x.db is not created here, yet the answer is 2: the document type is
        // reported before a missing file would be.
        QTest::newRow("list with unknown type")
            << QStringList{"list", "x.db", "XX_YY"} << 2 << "Unknown document type 'XX_YY'";
        QTest::newRow("login to a missing database")
            << QStringList{"login", "/nonexistent/x.db", "--user", "a"} << 1 << "does not exist";
        QTest::newRow("demo with two folders")
            << QStringList{"demo", "a", "b"} << 2 << "takes 1 argument";
    }

    void usageAndExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, errContains);
        DemoCompany company(false);
        const Outcome o = runTool(args);
        QCOMPARE(o.code, code);
        // Help is an answer to a request and goes to the normal output; the other rows look for
        // their message in the error output.
        if (code == 0) {
            QVERIFY(o.out.contains(QLatin1String("Usage: vantora-books")));
            QVERIFY(o.out.contains(QLatin1String("by their owner only (mode 0600)")));
        } else
            QVERIFY2(o.err.contains(errContains), qPrintable(o.err));
    }

    // One session from start to end, where each command relies on what the earlier ones left: the
    // demo folder, then the login record.
    void demoThenLoginStatusListLogout()
    {
        DemoCompany fixture(false); // for the redirected configuration folder
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("demo"));
        Outcome o = runTool({QStringLiteral("demo"), demo});
        QCOMPARE(o.code, 0);
        QVERIFY(QFile::exists(demo + QStringLiteral("/company.db")));
        QCOMPARE(
            QDir(demo + QStringLiteral("/archives")).entryList({QStringLiteral("*.zip")}).size(),
            4);

        o = runTool({QStringLiteral("demo"), demo});
        QCOMPARE(o.code, 1); // a second demo does not overwrite the first
        QVERIFY2(o.err.contains(QLatin1String("already exists")), qPrintable(o.err));

        o = runTool({QStringLiteral("login"), demo + QStringLiteral("/company.db"),
                     QStringLiteral("--user"), QStringLiteral("demo")});
        QCOMPARE(o.code, 0);
        QVERIFY2(o.out.contains(QLatin1String("Kestrel Bay Trading Sdn Bhd")), qPrintable(o.out));
        // The fixture's server must see the login made by the tool, which shows that both use the
        // same record.
        QCOMPARE(fixture.server()->IsLogin(), true);

        o = runTool({QStringLiteral("status")});
        QCOMPARE(o.code, 0);
        QVERIFY(o.out.contains(QLatin1String("User:     demo")));

        o = runTool({QStringLiteral("list"), demo + QStringLiteral("/company.db"),
                     QStringLiteral("PH_PI")});
        QCOMPARE(o.code, 0);
        QVERIFY2(o.out.contains(QLatin1String("IV-20240103")), qPrintable(o.out));
        QVERIFY(o.out.contains(QLatin1String("1 document(s)")));

        o = runTool({QStringLiteral("logout")});
        QCOMPARE(o.code, 0);
        QCOMPARE(fixture.server()->IsLogin(), false);
        // Compared as a whole, so extra output after the logout would also fail.
        QCOMPARE(runTool({QStringLiteral("status")}).out, QStringLiteral("Nobody is logged in\n"));
    }

    void companyFilesAndFoldersArePrivate()
    {
        DemoCompany fixture(false);
        QTemporaryDir dir;
        // QTemporaryDir makes its folder with mode 0700. Adding group access gives 0750, a mode
        // that differs from the one the tool sets, so the check at the end can tell a kept mode
        // from an imposed one.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        // Neither new nor demo exists yet, so the tool has to create two levels, and the parent
        // must be private too.
        const QString demo = dir.filePath(QStringLiteral("new/demo"));
        const QString empty = dir.filePath(QStringLiteral("empty.db"));
        // The usual umask lets every user read what is created.
        const mode_t mask = ::umask(022);
        // The exit codes are only stored here and compared after the umask is restored. A failed
        // comparison returns at once and would otherwise leave the changed umask to the rest of
        // the process.
        const int demoCode = runTool({QStringLiteral("demo"), demo}).code;
        const int initCode = runTool({QStringLiteral("init"), empty}).code;
        const int hereCode = runTool({QStringLiteral("demo"), dir.path()}).code;
        ::umask(mask);
        QCOMPARE(demoCode, 0);
        QCOMPARE(initCode, 0);
        QCOMPARE(hereCode, 0);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("new"))), 0700);
        QCOMPARE(modeOf(demo), 0700);
        // With a umask of 022 a file created in the ordinary way would get 0644, so 0600 shows
        // that the tool set the mode itself.
        QCOMPARE(modeOf(demo + QStringLiteral("/company.db")), 0600);
        QCOMPARE(modeOf(empty), 0600);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("company.db"))), 0600);
        // A folder that was there already keeps the mode its owner gave it.
        QCOMPARE(modeOf(dir.path()), 0750);

        // The journals of a working connection take the database's mode.
        vantora::SqliteDb db(empty, vantora::SqliteDb::Mode::ReadWrite);
        // A write makes SQLite create the two side files. They are checked while db is still open,
        // because SQLite normally removes them when the last connection closes.
        db.exec(QStringLiteral("INSERT INTO Agent (Code, Description) VALUES ('X', 'Y')"));
        QCOMPARE(modeOf(empty + QStringLiteral("-wal")), 0600);
        QCOMPARE(modeOf(empty + QStringLiteral("-shm")), 0600);
    }

    void initRefusesAnExistingFile()
    {
        DemoCompany company(false);
        // The fixture creates its database even when nobody is logged in, so the target is already
        // taken.
        const Outcome o = runTool({QStringLiteral("init"), company.databasePath()});
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.contains(QLatin1String("already exists")), qPrintable(o.err));
    }

    void demoArchivesHoldDocumentPackets()
    {
        DemoCompany company;
        const QStringList archives = company.writeArchives();
        QCOMPARE(archives.size(), 4);
        for (const QString &archive : archives) {
            const QList<int> methods = entryMethods(archive);
            // In the ZIP format 0 means stored, 8 deflate and 14 LZMA. Each archive has to mix all
            // three, so that extracting it exercises every one.
            QVERIFY2(methods.contains(0) && methods.contains(8) && methods.contains(14),
                     qPrintable(archive));

            QTemporaryDir out;
            plat::ZipFile::ExtractZipFile(archive, out.path());
            const QStringList files =
                QDir(out.path()).entryList({QStringLiteral("*.XML")}, QDir::Files);
            // One extracted file for each directory entry: an entry that was skipped or
            // overwritten by another of the same name would make the counts differ.
            QCOMPARE(files.size(), methods.size());
            for (const QString &name : files) {
                plat::ClientDataSet header;
                header.LoadFromFile(out.filePath(name));
                QVERIFY(header.FindField(QStringLiteral("DocKey")));
                // The file name must follow from the packet's own number: a header with DocNo IV-1
                // belongs in IV-1.XML.
                QCOMPARE(header.FieldByName(QStringLiteral("DocNo"))->AsString() +
                             QStringLiteral(".XML"),
                         name);
                // The lines are a data set nested in a field of the header, so the pointer is used
                // only while header exists.
                plat::ClientDataSet *lines =
                    header.FieldByName(QStringLiteral("sdsDocDetail"))->NestedDataSet();
                QVERIFY(lines->FindField(QStringLiteral("DtlKey")));
                QVERIFY(lines->RecordCount() >= 1);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
