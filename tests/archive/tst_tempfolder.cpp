/*
 * Checks UnZipFile, DelTempFile and GetXMLList against real files in a temporary directory. A
 * typical test builds an archive with ZipArchiveBuilder or writes files directly, runs the
 * function under test, then looks at both the disk and the returned list. GetXMLList answers with
 * one string of names ending in CR LF, so tests with several names go through sortedLines before
 * comparing. The shared paths are set afresh by init, and no test relies on what another has left
 * behind.
 */
#include "ZipArchiveBuilder.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace plat;

namespace {

// Creates missing parent folders first, so writing m_temp + "/stale.xml" also brings the Temp
// folder into being.
void writeFile(const QString &path, const QByteArray &data = "x")
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The list's lines in sorted order: the file system decides the order of the list itself.
QStringList sortedLines(const QString &list)
{
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty tail. That tail proves the final CR LF is
    // there and is removed before sorting.
    QStringList lines = list.split(QStringLiteral("\r\n"));
    if (!list.isEmpty()) {
        // every line, the last one too, ends with CR LF
        if (lines.last() != QString())
            return {QStringLiteral("<last line without CR LF>")};
        lines.removeLast();
    }
    lines.sort(Qt::CaseInsensitive);
    // Splitting an empty string still yields one empty element, so an empty list needs its own
    // answer of no lines.
    return list.isEmpty() ? QStringList() : lines;
}

} // namespace

class TestTempFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void packetsAtTopAreListed();
    void noXmlAtTop();
    void leadingBlankFromArchive();
    void earlierArchiveReplaced();
    void missingFolder();
    void failedExtractionAfterEmptying_data();
    void failedExtractionAfterEmptying();
    void unsupportedMethodLeavesNothing();
    void archiveInsideTheFolderIsKept();

    void delTempFileKeepsFoldersAndLinkTargets();

    void listKeepsRegularFilesOnly();
    void listNames_data();
    void listNames();
    void listPrefix_data();
    void listPrefix();

private:
    // Owns the directory on disk: replacing or destroying the object deletes the directory and its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_temp;
    QString m_zip;
};

// Qt Test calls this before each test function and again before each data row, so rows cannot see
// each other's files. Only the path of Temp is set here; the folder does not exist until a test or
// UnZipFile creates it.
void TestTempFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_temp = m_dir->filePath(QStringLiteral("Temp"));
    m_zip = m_dir->filePath(QStringLiteral("docs.zip"));
}

void TestTempFolder::packetsAtTopAreListed()
{
    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral("a.xml"), "<a/>")
        .addStored(QStringLiteral("docs/b.xml"), "<b/>")
        .addLzma(QStringLiteral("readme.txt"), "text beside the packets");
    QVERIFY(zip.save(m_zip));

    UnZipFile(m_temp, m_zip);

    QVERIFY(QFileInfo(m_temp + "/docs/b.xml").isFile());
    QVERIFY(QFileInfo(m_temp + "/readme.txt").isFile());
    // docs/b.xml was extracted too, but the list covers only the top level of the folder.
    QCOMPARE(GetXMLList(m_temp, QString()), QStringLiteral("a.xml\r\n"));
}

void TestTempFolder::noXmlAtTop()
{
    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral("docs/a.xml"), "<a/>").addStored(QStringLiteral("a.txt"), "t");
    QVERIFY(zip.saveWithLibzip(m_zip));

    UnZipFile(m_temp, m_zip);

    QCOMPARE(GetXMLList(m_temp, QString()), QString());
}

void TestTempFolder::leadingBlankFromArchive()
{
    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral(" lead.xml"), "<a/>");
    QVERIFY(zip.saveWithLibzip(m_zip));

    UnZipFile(m_temp, m_zip);

    // The blank stays in the name on disk and is dropped only in the list.
    QVERIFY(QFileInfo(m_temp + "/ lead.xml").isFile());
    QCOMPARE(GetXMLList(m_temp, QString()), QStringLiteral("lead.xml\r\n"));
}

void TestTempFolder::earlierArchiveReplaced()
{
    ZipArchiveBuilder first;
    first.addStored(QStringLiteral("old.xml"), "<old/>")
        .addStored(QStringLiteral("old.txt"), "t")
        .addStored(QStringLiteral("sub/kept.xml"), "<kept/>");
    QVERIFY(first.save(m_zip));
    UnZipFile(m_temp, m_zip);

    ZipArchiveBuilder second;
    second.addLzma(QStringLiteral("new.xml"), "<new/>");
    QVERIFY(second.save(m_zip));
    UnZipFile(m_temp, m_zip);

    // The second extraction first clears the files at the top, so old.xml and old.txt go, while
    // the subfolder and its content stay.
    QCOMPARE(GetXMLList(m_temp, QString()), QStringLiteral("new.xml\r\n"));
    QVERIFY(!QFile::exists(m_temp + "/old.txt"));
    QVERIFY(QFileInfo(m_temp + "/sub/kept.xml").isFile());
}

void TestTempFolder::missingFolder()
{
    // With no folder, deleting does nothing and does not create it, and listing gives an empty
    // string. UnZipFile then has to create the folder itself.
    DelTempFile(m_temp);
    QVERIFY(!QFile::exists(m_temp));
    QCOMPARE(GetXMLList(m_temp, QString()), QString());

    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("a.xml"), "<a/>");
    QVERIFY(zip.save(m_zip));
    UnZipFile(m_temp, m_zip);

    QCOMPARE(GetXMLList(m_temp, QString()), QStringLiteral("a.xml\r\n"));
}

void TestTempFolder::failedExtractionAfterEmptying_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not an archive") << QByteArray("PK but not really");
}

void TestTempFolder::failedExtractionAfterEmptying()
{
    QFETCH(QByteArray, archive);
    // The stale file shows that the folder is emptied even when the archive turns out to be
    // unreadable: it must be gone after the exception.
    writeFile(m_temp + "/stale.xml");
    writeFile(m_zip, archive);

    QVERIFY_THROWS_EXCEPTION(ArchiveError, UnZipFile(m_temp, m_zip));

    QCOMPARE(GetXMLList(m_temp, QString()), QString());
}

void TestTempFolder::unsupportedMethodLeavesNothing()
{
    ZipArchiveBuilder zip;
    // The bad entry sits between two good ones, so a.xml is already extracted when b.xml fails.
    zip.addStored(QStringLiteral("a.xml"), "<a/>")
        .addWithMethod(QStringLiteral("b.xml"), "<b/>", 98)
        .addStored(QStringLiteral("c.xml"), "<c/>");
    QVERIFY(zip.save(m_zip));

    try {
        UnZipFile(m_temp, m_zip);
        QFAIL("method 98 was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Entry(), QStringLiteral("b.xml"));
    }
    // The entry extracted before the failure is taken back.
    QCOMPARE(GetXMLList(m_temp, QString()), QString());
}

void TestTempFolder::archiveInsideTheFolderIsKept()
{
    const QString inside = m_temp + "/picked.zip";
    // Written before the archive is saved, because this call also creates the folder that will
    // hold it. Emptying must then remove stale.xml but spare the archive about to be read.
    writeFile(m_temp + "/stale.xml");
    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral("a.xml"), "<a/>");
    QVERIFY(zip.save(inside));

    UnZipFile(m_temp, inside);

    QCOMPARE(GetXMLList(m_temp, QString()), QStringLiteral("a.xml\r\n"));
    QVERIFY(QFileInfo(inside).isFile());
}

void TestTempFolder::delTempFileKeepsFoldersAndLinkTargets()
{
    const QString outside = m_dir->filePath(QStringLiteral("outside.xml"));
    writeFile(outside);
    writeFile(m_temp + "/plain.xml");
    writeFile(m_temp + "/.hidden");
    writeFile(m_temp + "/readonly.xml");
    QFile::setPermissions(m_temp + "/readonly.xml", QFile::ReadOwner);
    writeFile(m_temp + "/sub/inside.xml");
    // Both links must be removed as links: following them would delete outside.xml or the content
    // of sub.
    QVERIFY(QFile::link(outside, m_temp + "/link.xml"));
    QVERIFY(QFile::link(m_temp + "/sub", m_temp + "/linkToFolder"));

    DelTempFile(m_temp);

    // The Hidden and System filters make leftovers such as .hidden or a broken link show up here
    // instead of passing unnoticed.
    QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList({"sub"}));
    QVERIFY(QFileInfo(m_temp + "/sub/inside.xml").isFile());
    QVERIFY(QFileInfo(outside).isFile());
}

void TestTempFolder::listKeepsRegularFilesOnly()
{
    writeFile(m_temp + "/file.xml");
    writeFile(m_dir->filePath(QStringLiteral("target.xml")));
    // Each of the following entries has a matching name but is not a regular file: a folder, a
    // link to a file, a broken link and a named pipe.
    QVERIFY(QDir().mkpath(m_temp + "/folder.xml"));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("target.xml")), m_temp + "/link.xml"));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere.xml")), m_temp + "/broken.xml"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_temp + "/pipe.xml").constData(), 0600), 0);

    QCOMPARE(GetXMLList(m_temp, QString()), QStringLiteral("file.xml\r\n"));
}

void TestTempFolder::listNames_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("extension in any case")
        << QStringList({"a.xml", "B.XML", "c.Xml"}) << QStringList({"a.xml", "B.XML", "c.Xml"});
    QTest::newRow("other extensions left out")
        << QStringList({"a.xml", "a.txt", "a.xmlx", "xml", "a.xml.bak"}) << QStringList({"a.xml"});
    QTest::newRow("leading blank trimmed") << QStringList({" a.xml"}) << QStringList({"a.xml"});
    // The extension is tested on the untrimmed name: "a.xml " ends in a blank and is left out,
    // although trimming first would have let it in.
    QTest::newRow("trailing blank is no .XML name") << QStringList({"a.xml "}) << QStringList();
    // The literal is split because a \x escape takes in every hex digit that follows, and the "a"
    // of "a.xml" is one.
    QTest::newRow("control characters trimmed") << QStringList({"\t\x01"
                                                                "a.xml"})
                                                << QStringList({"a.xml"});
    QTest::newRow("hidden file listed") << QStringList({".x.xml"}) << QStringList({".x.xml"});
    // QString::trimmed() would not fit these rows: it strips a non-breaking space and leaves \x01
    // in place.
    QTest::newRow("non-breaking space kept")
        << QStringList({"\u00A0a.xml"}) << QStringList({"\u00A0a.xml"});
    QTest::newRow("no files") << QStringList() << QStringList();
}

void TestTempFolder::listNames()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    // The "no files" row writes nothing, so the folder is made here to test an empty folder and
    // not a missing one.
    QVERIFY(QDir().mkpath(m_temp));
    for (const QString &name : files)
        writeFile(m_temp + u'/' + name);

    QCOMPARE(sortedLines(GetXMLList(m_temp, QString())), listed);
}

void TestTempFolder::listPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("listed");

    // A prefix matches without regard to case and must be followed by a dot, then anything, then
    // ".xml". So PH_PI takes PH_PI.1.xml and even PH_PI..xml, where the middle part is empty, but
    // not PH_PI.xml, which has one dot too few, nor PH_PIX.1.xml.
    const QStringList files = {"PH_PI.1.xml",  "ph_pi.2.XML", "PH_PI.xml",
                               "PH_PIX.1.xml", "SL_IV.1.xml", "PH_PI..xml"};
    // Rows must stream their values in the order the columns were added: prefix, listed, files.
    QTest::addColumn<QStringList>("files");
    QTest::newRow("prefix") << "PH_PI" << QStringList({"PH_PI..xml", "PH_PI.1.xml", "ph_pi.2.XML"})
                            << files;
    QTest::newRow("empty prefix lists every XML file") << QString() << QStringList(files) << files;
    QTest::newRow("blank prefix lists every XML file") << " \t" << QStringList(files) << files;
}

void TestTempFolder::listPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, files);
    for (const QString &name : files)
        writeFile(m_temp + u'/' + name);
    // Sorted by the same rule as sortedLines, so the rows may give their names in any order.
    listed.sort(Qt::CaseInsensitive);

    QCOMPARE(sortedLines(GetXMLList(m_temp, prefix)), listed);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTempFolder)
#include "tst_tempfolder.moc"
