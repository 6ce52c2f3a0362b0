/*
 * Feeds entry names as raw bytes to ParseEntryName and checks what comes back. One table lists
 * names that must split into folder steps and a file name, the other names that must give no path
 * and a reason. Each table function fills the rows, and the test of the same base name then runs
 * once per row. The parser touches no disk here, so the expectations rest on the name alone.
 */
#include "platform/archive/EntryName.h"

#include <QTest>

// How entry names map to paths below the target folder, and which are refused.
class TestEntryName : public QObject
{
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

// The folders column holds the steps left after "." and empty steps are dropped and ".." has taken
// back the step before it. An empty fileName means the entry is a folder.
void TestEntryName::accepted_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("folders"); // joined with "/"
    QTest::addColumn<QByteArray>("fileName");

    QTest::newRow("top-level file") << QByteArray("a.xml") << "" << QByteArray("a.xml");
    QTest::newRow("file in folder") << QByteArray("docs/b.xml") << "docs" << QByteArray("b.xml");
    QTest::newRow("backslash separates")
        << QByteArray("docs\\b.xml") << "docs" << QByteArray("b.xml");
    QTest::newRow("folder entry") << QByteArray("docs/sub/") << "docs/sub" << QByteArray();
    QTest::newRow("dot steps dropped")
        << QByteArray("./docs/./b.xml") << "docs" << QByteArray("b.xml");
    QTest::newRow("double separator") << QByteArray("docs//b.xml") << "docs" << QByteArray("b.xml");
    QTest::newRow("dot-dot inside target")
        << QByteArray("docs/../a.xml") << "" << QByteArray("a.xml");
    // "docs" is entered and left again, and the trailing separator marks a folder, so the result
    // is the target folder itself: no steps and no file name. Without that separator the same path
    // is refused, see "file resolving to the target" below.
    QTest::newRow("dot-dot back to target folder") << QByteArray("docs/..//") << "" << QByteArray();
    QTest::newRow("leading blank kept") << QByteArray(" a.xml") << "" << QByteArray(" a.xml");
    QTest::newRow("three dots is a name")
        << QByteArray(".../a.xml") << "..." << QByteArray("a.xml");
    // A drive is one letter followed by a colon, as in "c:x.xml"; here the colon comes third.
    QTest::newRow("colon later is a name")
        << QByteArray("ab:c.xml") << "" << QByteArray("ab:c.xml");
}

void TestEntryName::accepted()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, folders);
    QFETCH(QByteArray, fileName);

    QString reason;
    const std::optional<plat::EntryPath> path = plat::ParseEntryName(name, &reason);
    QVERIFY2(path.has_value(), qPrintable(reason));
    QStringList steps;
    for (const QByteArray &step : path->folders)
        steps << QString::fromUtf8(step);
    QCOMPARE(steps.join(u'/'), folders);
    QCOMPARE(path->fileName, fileName);
}

// The reason is matched by a fragment, so its wording may change around that fragment.
void TestEntryName::refused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("reasonPart");

    QTest::newRow("empty") << QByteArray() << "no name";
    QTest::newRow("leading slash") << QByteArray("/etc/x.xml") << "absolute";
    QTest::newRow("leading backslash") << QByteArray("\\x.xml") << "absolute";
    QTest::newRow("network path") << QByteArray("\\\\server\\share\\x.xml") << "absolute";
    QTest::newRow("network path, slashes") << QByteArray("//server/share/x.xml") << "absolute";
    QTest::newRow("drive with separator") << QByteArray("C:/x.xml") << "drive";
    QTest::newRow("drive relative") << QByteArray("c:x.xml") << "drive";
    QTest::newRow("climbs out") << QByteArray("../x.xml") << "leads out";
    QTest::newRow("climbs out with backslash") << QByteArray("..\\x.xml") << "leads out";
    // The depth goes 1, 0, -1: the second ".." leaves the target although the name starts inside
    // it.
    QTest::newRow("climbs out later") << QByteArray("docs/../../x.xml") << "leads out";
    QTest::newRow("climbs out as folder") << QByteArray("a/../../") << "leads out";
    QTest::newRow("only dot-dot") << QByteArray("..") << "leads out";
    QTest::newRow("file named dot") << QByteArray(".") << "does not name a file";
    QTest::newRow("file resolving to the target")
        << QByteArray("docs/..") << "does not name a file";
}

void TestEntryName::refused()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, reasonPart);

    QString reason;
    const std::optional<plat::EntryPath> path = plat::ParseEntryName(name, &reason);
    QVERIFY(!path.has_value());
    QVERIFY2(reason.contains(reasonPart), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestEntryName)
#include "tst_entryname.moc"
