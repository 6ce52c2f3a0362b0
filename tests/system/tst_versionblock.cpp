/*
 * Tests the version block from both ends: EncodeVersionBlock turns named values into bytes, and
 * ReadVersionInfo scans a file for such a block and gives an optional result that is queried by
 * full key. Some tests read a probe program built with known values, at the path in VQ_PROBE_PATH.
 * Others write files into a temporary folder, with the block missing, moved about or damaged, and
 * the last reads this test program itself.
 */
#include "platform/system/VersionBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using plat::EncodeVersionBlock;
using plat::ReadVersionInfo;
using plat::VersionInfo;

namespace {

// Queries need the full key, so the same prefix goes in front of the names both when encoding and
// when looking up.
const QString kPrefix = QStringLiteral("StringFileInfo\\040904E4\\");

// The caller picks the file version, so a test can tell from the value read back that its own
// block was found.
VersionInfo::Values sampleValues(const QString &fileVersion)
{
    return {{kPrefix + QStringLiteral("FileVersion"), fileVersion},
            {kPrefix + QStringLiteral("ProductName"), QStringLiteral("Sample")}};
}

// Stops the program on failure, since QVERIFY returns without a value and cannot be used in a
// function that returns a string. The file is closed on leaving, so the bytes are on disk before
// the caller hands the path to the reader.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestVersionBlock : public QObject
{
    Q_OBJECT

private slots:
    void builtExecutableCarriesEveryValue_data();
    void builtExecutableCarriesEveryValue();
    void valuesAreLookedUpWithoutRegardToCase();
    void filesWithoutBlockGiveNothing_data();
    void filesWithoutBlockGiveNothing();
    void blockIsFoundWhereverItLies_data();
    void blockIsFoundWhereverItLies();
    void damagedBlockIsSkippedForALaterOne();
    void readerDoesNotCarryTheMarkerItself();
};

// One row for each value the probe carries. The test function also checks for a total of eight, so
// a value added to the probe needs a new row and a new count.
void TestVersionBlock::builtExecutableCarriesEveryValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CompanyName") << "CompanyName"
                                 << "Probe Works";
    QTest::newRow("FileDescription") << "FileDescription"
                                     << "Version probe for tests";
    QTest::newRow("FileVersion") << "FileVersion"
                                 << "5.2.1.8";
    QTest::newRow("InternalName") << "InternalName"
                                  << "vq_version_probe";
    QTest::newRow("LegalCopyright") << "LegalCopyright"
                                    << "Copyright (C) Probe Works";
    QTest::newRow("OriginalFilename") << "OriginalFilename"
                                      << "vq_version_probe";
    QTest::newRow("ProductName") << "ProductName"
                                 << "Version Probe";
    QTest::newRow("ProductVersion") << "ProductVersion"
                                    << "5.2.1.8";
}

void TestVersionBlock::builtExecutableCarriesEveryValue()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const auto info = ReadVersionInfo(QStringLiteral(VQ_PROBE_PATH));
    QVERIFY(info.has_value());
    // The rows catch a missing or wrong value; the count also catches an extra one.
    QCOMPARE(info->AllValues().size(), 8);
    QCOMPARE(info->Query(kPrefix + name).value_or(QStringLiteral("<none>")), expected);
}

void TestVersionBlock::valuesAreLookedUpWithoutRegardToCase()
{
    const auto info = ReadVersionInfo(QStringLiteral(VQ_PROBE_PATH));
    QVERIFY(info.has_value());
    QCOMPARE(
        info->Query(QStringLiteral("stringfileinfo\\040904e4\\FILEVERSION")).value_or(QString()),
        QStringLiteral("5.2.1.8"));
    // Only case is forgiven: the same name under a different table key is not found.
    QVERIFY(!info->Query(QStringLiteral("StringFileInfo\\040704B0\\FileVersion")).has_value());
}

void TestVersionBlock::filesWithoutBlockGiveNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("folder") << "folder";
    // 200000 bytes are more than three 64 KiB chunks (196608), so the reader has to go on past
    // several chunks before giving up.
    QTest::newRow("text file") << "text";
    QTest::newRow("empty name") << "noname";
}

void TestVersionBlock::filesWithoutBlockGiveNothing()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Stays empty for the "noname" row, which none of the branches below matches.
    QString path;
    if (kind == QLatin1String("missing"))
        path = dir.filePath(QStringLiteral("nothing.exe"));
    else if (kind == QLatin1String("empty"))
        path = writeFile(dir, QStringLiteral("empty.bin"), QByteArray());
    else if (kind == QLatin1String("folder"))
        path = dir.path();
    else if (kind == QLatin1String("text"))
        path = writeFile(dir, QStringLiteral("a.txt"), QByteArray(200000, 'x'));
    QVERIFY(!ReadVersionInfo(path).has_value());
}

void TestVersionBlock::blockIsFoundWhereverItLies_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The reader works in 64 KiB chunks: blocks at and across its boundaries matter.
    QTest::newRow("at the start") << 0 << 100;
    // Nothing follows the block, so the reader must accept an end that coincides with the end of
    // the file.
    QTest::newRow("at the very end") << 5000 << 0;
    // 65529 bytes come first, which leaves just 7 bytes of the block in the first chunk; the
    // marker is recognised only if the reader joins neighbouring chunks.
    QTest::newRow("marker cut by a chunk boundary") << 64 * 1024 - 7 << 10;
    // Here 40 bytes of the block lie in the first chunk and the rest in the next.
    QTest::newRow("values cut by a chunk boundary") << 64 * 1024 - 40 << 10;
    QTest::newRow("deep in a large file") << 3 * 64 * 1024 + 123 << 70000;
}

void TestVersionBlock::blockIsFoundWhereverItLies()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The filler differs on each side, and the zero bytes behind the block must not be read as
    // further parts, although zero bytes also separate the parts inside it.
    const QByteArray bytes = QByteArray(before, '\x90') +
                             EncodeVersionBlock(sampleValues(QStringLiteral("10.0.19041.1"))) +
                             QByteArray(after, '\0');
    const auto info = ReadVersionInfo(writeFile(dir, QStringLiteral("app"), bytes));
    QVERIFY(info.has_value());
    QCOMPARE(info->Query(kPrefix + QStringLiteral("FileVersion")).value_or(QString()),
             QStringLiteral("10.0.19041.1"));
    QCOMPARE(info->Query(kPrefix + QStringLiteral("ProductName")).value_or(QString()),
             QStringLiteral("Sample"));
}

void TestVersionBlock::damagedBlockIsSkippedForALaterOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray good = EncodeVersionBlock(sampleValues(QStringLiteral("1.2.3.4")));
    // A block cut right after its first value name (odd number of parts) does not count.
    const QByteArray damaged = good.left(good.indexOf('\0') + 1) + good.right(22);
    // The damaged block must give nothing by itself; otherwise the next check would not show that
    // the later block was the one read.
    QVERIFY(!ReadVersionInfo(writeFile(dir, QStringLiteral("damaged"), damaged)).has_value());
    // The damaged block still has its end marker, the last 22 bytes, so the search has to go on
    // behind it to reach the good one.
    const QByteArray both = damaged + QByteArray(100, ' ') + good;
    const auto info = ReadVersionInfo(writeFile(dir, QStringLiteral("both"), both));
    QVERIFY(info.has_value());
    QCOMPARE(info->Query(kPrefix + QStringLiteral("FileVersion")).value_or(QString()),
             QStringLiteral("1.2.3.4"));

    // A begin marker without an end anywhere after it.
    const QByteArray open = good.left(good.size() - 22) + QByteArray(40000, 'z');
    QVERIFY(!ReadVersionInfo(writeFile(dir, QStringLiteral("open"), open)).has_value());
}

// The reader has to know the marker in order to search for it, but a program that merely links the
// reader must not look as if it carried a block.
void TestVersionBlock::readerDoesNotCarryTheMarkerItself()
{
    // This test program links the reader but has no block of its own.
    QVERIFY(!ReadVersionInfo(QCoreApplication::applicationFilePath()).has_value());
}

QTEST_GUILESS_MAIN(TestVersionBlock)
#include "tst_versionblock.moc"
